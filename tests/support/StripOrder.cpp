/*
 * Numbers the strips from 0, then rearranges them: four strips in order 1 give 3, 2, 1, 0.
 */
#include "StripOrder.h"

#include <algorithm>
#include <numeric>
#include <random>

std::vector<uint32_t> StripOrder(uint32_t count, int order, unsigned seed) {
    std::vector<uint32_t> strips(count);
    std::iota(strips.begin(), strips.end(), 0u);
    if (order == 1)
        std::reverse(strips.begin(), strips.end());
    if (order == 2)
        std::shuffle(strips.begin(), strips.end(), std::mt19937(seed));
    return strips;
}
