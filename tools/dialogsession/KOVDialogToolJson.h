#pragma once

#include <nlohmann/json.hpp>

// A float as JSON with 9 significant digits (enough to give back the same float), null when it
// is not finite.
nlohmann::ordered_json KOVDialogToolFloat(float iValue);
