#pragma once

#include <functional>

// Every user action a widget forwards to the core goes through here, so the box can look,
// once the core has run the dialog's handlers, whether the dialog destroyed itself.
using KOVQtUserInput = std::function<void(const std::function<void()>& iAction)>;
