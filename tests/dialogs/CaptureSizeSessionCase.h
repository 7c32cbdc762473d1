#pragma once

// A user session as a table row: constructor arguments, the actions in order, then what the
// controls show and what the caller's variables hold at the end.

#include "CaptureSizeHarness.h"

#include <map>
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

// The editor each slider types into.
inline std::string EditorOfSlider(const std::string& iSlider) {
    static const std::map<std::string, std::string> editors = {
        {"XpixelSlider", "XpixelEdt"}, {"YpixelSlider", "YpixelEdt"}, {"percentSlider", "percentEdt"},
        {"widthSlider", "WidthEdt"},   {"heightSlider", "HeightEdt"}, {"dpiSlider", "DpiEdt"}};
    const auto it = editors.find(iSlider);
    return it == editors.end() ? std::string() : it->second;
}

// Plays the session. Along the way it holds the dialog to two promises: the controls a handler
// writes send nothing (only the control the user touched notifies, plus the editor a slider
// types into), and the caller's variables stay untouched until OK, Cancel or the close.
template <class Dialog> void PlaySession(const SessionCase& c) {
    CaptureSizeHarness<Dialog> h(c.args);
    const int initialPercent = h.percentVariable;
    bool closed = false;
    for (size_t i = 0; i < c.actions.size(); ++i) {
        const UserAction& a = c.actions[i];
        SCOPED_TRACE("action " + std::to_string(i) + " on " + a.control);
        ASSERT_FALSE(closed) << "no action can follow the closing one";
        closed =
            a.kind == UserAction::PressOK || a.kind == UserAction::PressCancel || a.kind == UserAction::Close;
        if (closed)
            for (const ControlCheck& check : c.controls)
                h.ExpectControl(check);
        h.Act(a);
        std::vector<std::string> expectedHeard;
        if (a.kind == UserAction::Drag)
            expectedHeard = {EditorOfSlider(a.control), a.control};
        else if (!closed)
            expectedHeard = {a.control};
        EXPECT_EQ(h.Heard(), expectedHeard);
        EXPECT_EQ(h.IsDestroyed(), closed);
        if (!closed) {
            EXPECT_TRUE(h.OutputsUntouched());
            EXPECT_EQ(h.percentVariable, initialPercent);
        }
    }
    if (!closed) {
        for (const ControlCheck& check : c.controls)
            h.ExpectControl(check);
        return;
    }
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
