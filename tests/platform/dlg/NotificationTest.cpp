/*
 * Checks the path from a control to its subscribers: a setter called with flag 1, or a simulated
 * user action, sends a notification, and the handlers registered for it run before the call
 * returns. LoggingBox holds four controls and routes their notifications, together with its own,
 * into a single log that the tests compare. Small local KOVCommand types act as outside
 * subscribers, to test the order of calls and what happens when either end of a subscription dies
 * first.
 */
#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A box whose handlers are its own member functions and log what reaches them.
class LoggingBox : public KOVDlgDialog {
public:
    // All subscriptions share cb_log, so each carries its own number, 1 to 7, to show which
    // registration fired. A control must exist before it is subscribed to. The combo gets two
    // lines, which makes 0 and 1 its selectable indices.
    explicit LoggingBox(KOVDialog* iParent) : KOVDlgDialog(iParent, "Box", 0xC0E00) {
        editor = new KOVDlgEditor(this, "Edt", KOVDlgEditor::IntegerStyle);
        slider = new KOVDlgSlider(this, "Slider", 0x40000);
        combo = new KOVDlgCombo(this, "Combo", 0x40000);
        check = new KOVDlgCheckButton(this, "Check", 0);
        combo->SetLine("a", -1, 64);
        combo->SetLine("b", -1, 64);
        AddAnalyseNotificationCB(editor, editor->GetEditModifyNotification(), &LoggingBox::cb_log, Data(1));
        AddAnalyseNotificationCB(slider, slider->GetSliderDragNotification(), &LoggingBox::cb_log, Data(2));
        AddAnalyseNotificationCB(combo, combo->GetComboSelectNotification(), &LoggingBox::cb_log, Data(3));
        AddAnalyseNotificationCB(check, check->GetChkBModifyNotification(), &LoggingBox::cb_log, Data(4));
        AddAnalyseNotificationCB(this, GetDiaOKNotification(), &LoggingBox::cb_log, Data(5));
        AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), &LoggingBox::cb_log, Data(6));
        AddAnalyseNotificationCB(this, GetWindCloseNotification(), &LoggingBox::cb_log, Data(7));
    }

    // Packs a small integer into the client data pointer, and cb_log casts it back. The pointer is
    // never dereferenced, so nothing has to be allocated or kept alive for it.
    static void* Data(std::intptr_t n) { return reinterpret_cast<void*>(n); }

    // Holds copies of the names, not pointers, so an entry stays readable after its sender is
    // gone. The equality operator lets a whole log be compared with an expected list.
    struct Entry {
        std::string sender;
        std::string notification;
        std::intptr_t data;
        bool operator==(const Entry& o) const {
            return sender == o.sender && notification == o.notification && data == o.data;
        }
    };
    std::vector<Entry> log;
    std::function<void()> onLog; // runs inside the handler

    KOVDlgEditor* editor;
    KOVDlgSlider* slider;
    KOVDlgCombo* combo;
    KOVDlgCheckButton* check;

private:
    void cb_log(KOVCommand* iSender, KOVNotification* iNotification, void* iData) {
        // The sender arrives as a KOVCommand and needs the cast to reach its dialog name. The cast
        // cannot give null here, because the box subscribes just to itself and its own controls.
        log.push_back({dynamic_cast<KOVDialog*>(iSender)->GetName().str(), iNotification->GetName().str(),
                       reinterpret_cast<std::intptr_t>(iData)});
        // Runs after the entry is stored, so the hook can read log.back() to see what is being
        // handled, and whatever it triggers is logged behind it.
        if (onLog)
            onLog();
    }
};

// One way to change a control from code, with the sender name and subscription number the log
// should then show.
struct Setter {
    const char* name;
    std::function<void(LoggingBox&, int)> set; // the int is the notify flag
    const char* sender;
    std::intptr_t data;
};

const Setter kSetters[] = {
    {"EditorInteger", [](LoggingBox& b, int f) { b.editor->SetIntegerValue(5, f); }, "Edt", 1},
    {"EditorFloat", [](LoggingBox& b, int f) { b.editor->SetFloatValue(5.0f, f); }, "Edt", 1},
    {"Slider", [](LoggingBox& b, int f) { b.slider->SetCurrentValue(5.0f, f); }, "Slider", 2},
    {"Combo", [](LoggingBox& b, int f) { b.combo->SetSelect(1, f); }, "Combo", 3},
    {"CheckButton", [](LoggingBox& b, int f) { b.check->SetState(KOVDlgCheckButton::Checked, f); }, "Check",
     4},
};

class SetterFlag : public ::testing::TestWithParam<Setter> {};

TEST_P(SetterFlag, ZeroIsSilentOneNotifiesWithTheSubscribedData) {
    KOVDialog host(nullptr, "host", 0);
    auto* box = new LoggingBox(&host);
    GetParam().set(*box, 0);
    EXPECT_TRUE(box->log.empty());
    // The same value was just set silently, so this also pins down that the notification follows
    // the flag and not a change of value.
    GetParam().set(*box, 1);
    // An ASSERT, because the lines below index the first entry and must not run on an empty log.
    ASSERT_EQ(box->log.size(), 1u);
    EXPECT_EQ(box->log[0].sender, GetParam().sender);
    EXPECT_EQ(box->log[0].data, GetParam().data);
}

// The name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Controls, SetterFlag, ::testing::ValuesIn(kSetters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Notification, UserActionsNotify) {
    KOVDialog host(nullptr, "host", 0);
    auto* box = new LoggingBox(&host);
    // The User calls take no notify flag: accepted input notifies by itself. They run in the order
    // of the subscription numbers, so the expected log counts from 1 to 7.
    EXPECT_TRUE(box->editor->UserTypeText("42"));
    box->slider->UserDragSlider(3.0f);
    EXPECT_TRUE(box->combo->UserSelectLine(1));
    box->check->UserSetState(true);
    EXPECT_TRUE(box->UserPressOK());
    EXPECT_TRUE(box->UserPressCancel());
    box->UserPressClose();
    const std::vector<LoggingBox::Entry> expected = {{"Edt", "EditModify", 1},    {"Slider", "SliderDrag", 2},
                                                     {"Combo", "ComboSelect", 3}, {"Check", "ChkBModify", 4},
                                                     {"Box", "DiaOK", 5},         {"Box", "DiaCANCEL", 6},
                                                     {"Box", "WindClose", 7}};
    EXPECT_EQ(box->log, expected);
    EXPECT_EQ(box->editor->GetIntegerValue(), 42);
    // The state is a number and not a bool: ticking with true reads back as 0x40000.
    EXPECT_EQ(box->check->GetState(), 0x40000);
}

TEST(Notification, RefusedUserInputSendsNothing) {
    KOVDialog host(nullptr, "host", 0);
    auto* box = new LoggingBox(&host);
    // An integer editor refuses text that is no number, and the combo refuses index 2 because its
    // two lines are 0 and 1. Both report false and no handler runs.
    EXPECT_FALSE(box->editor->UserTypeText("twelve"));
    EXPECT_FALSE(box->combo->UserSelectLine(2));
    EXPECT_TRUE(box->log.empty());
}

TEST(Notification, ButtonsAbsentFromTheStyleSendNothing) {
    KOVDialog host(nullptr, "host", 0);
    // Style 0 gives this box neither button, unlike the style LoggingBox passes. Subscribing to
    // the notifications still works; it is the press that returns false and sends nothing.
    auto* bare = new KOVDlgDialog(&host, "Bare", 0);
    int heard = 0;
    // A local struct cannot use the test's local variables, so it counts through a pointer, which
    // must be set before anything is sent.
    struct Counter : KOVCommand {
        int* count;
        void cb(KOVCommand*, KOVNotification*, void*) { ++*count; }
    } counter;
    counter.count = &heard;
    counter.AddAnalyseNotificationCB(bare, bare->GetDiaOKNotification(), &Counter::cb, nullptr);
    counter.AddAnalyseNotificationCB(bare, bare->GetDiaCANCELNotification(), &Counter::cb, nullptr);
    EXPECT_FALSE(bare->UserPressOK());
    EXPECT_FALSE(bare->UserPressCancel());
    EXPECT_EQ(heard, 0);
}

// The hook below must check for the slider: setting the editor with flag 1 calls the hook again,
// and without the check it would recurse without end.
TEST(Notification, SubscribersRunInTheOrderTheySubscribedAndMayNest) {
    KOVDialog host(nullptr, "host", 0);
    auto* box = new LoggingBox(&host);
    // The slider's handler types into the editor, as a dialog's slider rule does.
    box->onLog = [box] {
        if (box->log.back().sender == "Slider")
            box->editor->SetIntegerValue(7, 1);
    };
    struct Late : KOVCommand {
        std::vector<std::string>* log;
        void cb(KOVCommand*, KOVNotification* n, void*) { log->push_back("late " + n->GetName().str()); }
    } late;
    std::vector<std::string> lateLog;
    late.log = &lateLog;
    // Subscribed after the box's handler for the same notification, so it runs second. One drag
    // logs Slider, then the hook sets the editor, which logs Edt, and then late is called.
    late.AddAnalyseNotificationCB(box->slider, box->slider->GetSliderDragNotification(), &Late::cb, nullptr);
    box->slider->UserDragSlider(1.0f);
    ASSERT_EQ(box->log.size(), 2u);
    EXPECT_EQ(box->log[0].sender, "Slider");
    EXPECT_EQ(box->log[1].sender, "Edt"); // nested, before the later subscriber of the slider
    EXPECT_EQ(lateLog, std::vector<std::string>{"late SliderDrag"});
}

TEST(Notification, ADeadSubscriberIsNotCalled) {
    KOVDialog host(nullptr, "host", 0);
    auto* box = new LoggingBox(&host);
    struct Listener : KOVCommand {
        int count = 0;
        void cb(KOVCommand*, KOVNotification*, void*) { ++count; }
    };
    // On the heap, so that the test can end its life while the editor is still there.
    auto* listener = new Listener;
    listener->AddAnalyseNotificationCB(box->editor, box->editor->GetEditModifyNotification(), &Listener::cb,
                                       nullptr);
    // Two subscribers: the box's own handler and the listener.
    EXPECT_EQ(box->editor->CountSubscriptions(box->editor->GetEditModifyNotification()), 2);
    // The destructor withdraws the subscription from the editor. Otherwise the next notification
    // would call into freed memory.
    delete listener;
    EXPECT_EQ(box->editor->CountSubscriptions(box->editor->GetEditModifyNotification()), 1);
    box->editor->SetIntegerValue(3, 1);
    EXPECT_EQ(box->log.size(), 1u);
}

TEST(Notification, ASubscriberOutlivesItsDeadNotifier) {
    struct Listener : KOVCommand {
        int count = 0;
        void cb(KOVCommand*, KOVNotification*, void*) { ++count; }
    } listener;
    {
        // This host ends with the inner block and takes its editor along, while the listener lives
        // on.
        KOVDialog host(nullptr, "host", 0);
        auto* editor = new KOVDlgEditor(&host, "Edt", KOVDlgEditor::IntegerStyle);
        listener.AddAnalyseNotificationCB(editor, editor->GetEditModifyNotification(), &Listener::cb,
                                          nullptr);
        editor->SetIntegerValue(1, 1);
    }
    // The dead editor is forgotten: the listener still works with a new one, and its own
    // destruction at the end of the test touches nothing dead (ASan would tell).
    KOVDialog host(nullptr, "host", 0);
    auto* editor = new KOVDlgEditor(&host, "Edt", KOVDlgEditor::IntegerStyle);
    listener.AddAnalyseNotificationCB(editor, editor->GetEditModifyNotification(), &Listener::cb, nullptr);
    editor->SetIntegerValue(2, 1);
    // One call from each editor: the second subscription is neither lost nor doubled.
    EXPECT_EQ(listener.count, 2);
}

} // namespace
