#pragma once

// `value` brought to at most `high`, then to at least `low`: where the bounds cross, `low`
// wins, as the dialogs' rules keep their last bound. A NaN passes unchanged.
template <class T> T KOVBounded(T value, T low, T high) {
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}
