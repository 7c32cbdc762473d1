#pragma once

#include <cstdint>
#include <vector>

// The orders a streaming writer must accept its strips in: 0 first to last, 1 last to first,
// 2 shuffled (the same shuffle for the same seed).
std::vector<uint32_t> StripOrder(uint32_t count, int order, unsigned seed);
