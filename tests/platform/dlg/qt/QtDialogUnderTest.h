#pragma once

// One capture size box in a real window (the Qt backend over the headless core) beside its
// headless twin: the same box built with the same arguments and driven through the toolkit's
// user entry points, as the headless session tests drive it. Each user action is done to the
// window with real mouse and key events and to the twin directly; afterwards every control of
// the two cores must hold the same values, every widget must show its core, and at the end
// both must have written the same answer.

#include "CaptureSizeHarness.h"
#include "KOVQtDialogBox.h"
#include "TabAreaHarness.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class DialogKind { Size, Selection, TabArea };

// The caller's variables after the box closed, whatever the dialog (yDpi only for tab-area).
struct DialogAnswer {
    int xPixel = DialogUserSession::kUnwrittenInt;
    int yPixel = DialogUserSession::kUnwrittenInt;
    float dpi = 0.f;
    float yDpi = 0.f;
    int percent = DialogUserSession::kUnwrittenInt;
};

// A user action on the window. Drags go to the track's ends or to a track position, as a hand
// can place a thumb only on a pixel.
struct GuiAction {
    enum Kind {
        Type,
        DragToMax,
        DragToPosition,
        PageUp,
        Choose,
        Tick,
        PressOK,
        PressCancel,
        CloseWindow,
        Escape
    } kind;
    std::string control;
    std::string text;
    int line = 0; // Choose: the line; Tick: 1 or 0

    static GuiAction TypeInto(const std::string& c, const std::string& t) { return {Type, c, t, 0}; }
    static GuiAction DragRight(const std::string& c) { return {DragToMax, c, "", 0}; }
    static GuiAction PageUpOn(const std::string& c) { return {PageUp, c, "", 0}; }
    // Drags the thumb to about this track position (of 1000); the twin gets the value the
    // window's slider received.
    static GuiAction DragNear(const std::string& c, int position) {
        return {DragToPosition, c, "", position};
    }
    static GuiAction ChooseLine(const std::string& c, int l) { return {Choose, c, "", l}; }
    static GuiAction TickBox(bool on) { return {Tick, "Save As Default", "", on ? 1 : 0}; }
    static GuiAction OK() { return {PressOK, "", "", 0}; }
    static GuiAction Cancel() { return {PressCancel, "", "", 0}; }
    static GuiAction Close() { return {CloseWindow, "", "", 0}; }
    static GuiAction PressEscape() { return {Escape, "", "", 0}; }
    bool Ends() const {
        return kind == PressOK || kind == PressCancel || kind == CloseWindow || kind == Escape;
    }
};

struct DialogArgs {
    DialogKind kind = DialogKind::Size;
    CaptureSizeArgs size; // size and selection
    TabAreaArgs tabArea;  // tab-area
};

// The rows' usual boxes: 1000 x 500 pixels at 100 pixels per inch, at most 4000 (tab-area: 100
// per inch across, 0 so 72 down, at most 4096).
inline DialogArgs Size(std::optional<int> percent = std::nullopt) {
    DialogArgs a;
    a.kind = DialogKind::Size;
    a.size = CaptureSizeArgs{1000, 500, 100.0f, 4000, percent};
    return a;
}

inline DialogArgs Selection(std::optional<int> percent = std::nullopt) {
    DialogArgs a = Size(percent);
    a.kind = DialogKind::Selection;
    return a;
}

inline DialogArgs TabArea() {
    DialogArgs a;
    a.kind = DialogKind::TabArea; // 1000 x 500, 100 per inch across, 72 down, at most 4096
    return a;
}

class QtDialogUnderTest {
public:
    explicit QtDialogUnderTest(const DialogArgs& iArgs);
    ~QtDialogUnderTest();

    KOVQtDialogBox& Window() { return *_window; }
    // Does the action to the window and to the twin; false (with a failure) when it could not.
    void Act(const GuiAction& iAction);
    // The cores of window and twin agree, and every widget shows its core.
    void ExpectInStep(const std::string& iStep) const;
    // A control of the window's core, as the headless tests read it.
    void ExpectControl(const ControlCheck& iCheck) const;
    bool WindowClosed() const { return !_window->IsBoxAlive() && !_window->isVisible(); }
    DialogAnswer WindowAnswer() const;
    DialogAnswer TwinAnswer() const;
    // Writes a picture of the window to the test output folder.
    void Screenshot(const std::string& iName) const;

private:
    template <class T> T* WidgetOf(const std::string& iName) const;
    // The window's size or selection dialog, and its headless twin on the same arguments.
    template <class Dialog> void MakeCaptureSize(const CaptureSizeArgs& iArgs, int* ioPercent);
    UserAction TwinAction(const GuiAction& iAction) const;
    // The value the window's slider received first in the last action, if any.
    std::optional<float> _dragged;
    std::string _watchedSlider;

    DialogAnswer _answer; // the window's box writes here; declared before the window
    std::unique_ptr<KOVQtDialogBox> _window;
    // Held by a shared pointer, which deletes the harness as what it was made (the session
    // base has no virtual destructor).
    std::shared_ptr<DialogUserSession> _twin;
    std::function<DialogAnswer()> _readTwin;
    KOVDlgDialog* _twinBox = nullptr; // dangles once the twin is destroyed
};
