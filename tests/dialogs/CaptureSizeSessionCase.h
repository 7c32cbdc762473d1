#pragma once

// A user session as a table row: constructor arguments, the actions in order, then what the
// controls show and what the caller's variables hold at the end.

#include "CaptureSizeHarness.h"

#include <ostream>

struct OutputCheck {
    std::optional<int> oXPixel; // nullopt: never written
    std::optional<int> oYPixel;
    std::optional<float> oDpi;
    std::optional<int> ioPercent; // nullopt: left as the caller gave it
};

struct SessionCase {
    const char* name;
    CaptureSizeArgs args;
    std::vector<UserAction> actions;
    std::vector<ControlCheck> controls; // read before the closing action, if any
    OutputCheck outputs;
};

inline std::ostream& operator<<(std::ostream& out, const SessionCase& c) {
    return out << c.name;
}

// Plays the session. Along the way it holds the dialog to two promises: the controls a handler
// writes send nothing (only the control the user touched notifies, plus the editor a slider
// types into), and the caller's variables stay untouched until OK, Cancel or the close.
template <class Dialog> void PlaySession(const SessionCase& c) {
    CaptureSizeHarness<Dialog> h(c.args);
    const int initialPercent = h.percentVariable;
    const bool closed = h.PlayChecked(c.actions, c.controls, [&] {
        EXPECT_TRUE(h.OutputsUntouched());
        EXPECT_EQ(h.percentVariable, initialPercent);
    });
    if (!closed)
        return;
    const auto untouchedOr = [](std::optional<int> v) {
        return v.value_or(CaptureSizeHarness<Dialog>::kUnwrittenInt);
    };
    EXPECT_EQ(h.oXPixel, untouchedOr(c.outputs.oXPixel));
    EXPECT_EQ(h.oYPixel, untouchedOr(c.outputs.oYPixel));
    if (c.outputs.oDpi)
        EXPECT_FLOAT_EQ(h.oDpi, *c.outputs.oDpi);
    else
        EXPECT_TRUE(std::isnan(h.oDpi));
    EXPECT_EQ(h.percentVariable, c.outputs.ioPercent.value_or(initialPercent));
}
