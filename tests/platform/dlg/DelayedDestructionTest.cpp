#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVNotificationDispatch.h"

#include <gtest/gtest.h>

namespace {

// An editor that tells when it dies, to see when the box's controls go.
class MortalEditor : public KOVDlgEditor {
public:
    MortalEditor(KOVDialog* iParent, bool* oDead)
        : KOVDlgEditor(iParent, "Edt", IntegerStyle), _dead(oDead) {}
    ~MortalEditor() override { *_dead = true; }

private:
    bool* _dead;
};

// A box that asks for its destruction from its OK handler, then keeps using itself.
class SelfClosingBox : public KOVDlgDialog {
public:
    SelfClosingBox(KOVDialog* iParent, bool* oEditorDead) : KOVDlgDialog(iParent, "Box", 0xC0E00) {
        editor = new MortalEditor(this, oEditorDead);
        AddAnalyseNotificationCB(this, GetDiaOKNotification(), &SelfClosingBox::cb_OK, nullptr);
        AddAnalyseNotificationCB(editor, editor->GetEditModifyNotification(), &SelfClosingBox::cb_edit,
                                 nullptr);
    }
    MortalEditor* editor;
    bool aliveAfterRequest = false;
    bool pendingInHandler = false;

private:
    void cb_OK(KOVCommand*, KOVNotification*, void*) {
        RequestDelayedDestruction();
        pendingInHandler = IsDestructionRequested();
        editor->SetIntegerValue(1, 1); // a nested notification; the box must still be whole
    }
    void cb_edit(KOVCommand*, KOVNotification*, void*) { aliveAfterRequest = editor->GetIntegerValue() == 1; }
};

TEST(DelayedDestruction, TheBoxDiesAfterTheOutermostHandlerReturns) {
    KOVDialog host(nullptr, "host", 0);
    bool editorDead = false;
    auto* box = new SelfClosingBox(&host, &editorDead);
    bool sawPending = false, sawAlive = false;
    // Read the flags through a second subscriber, which runs after the box's own handler.
    struct Watcher : KOVCommand {
        SelfClosingBox* box;
        bool* pending;
        bool* alive;
        bool* editorDead;
        void cb(KOVCommand*, KOVNotification*, void*) {
            *pending = box->pendingInHandler;
            *alive = box->aliveAfterRequest && !*editorDead;
        }
    } watcher;
    watcher.box = box;
    watcher.pending = &sawPending;
    watcher.alive = &sawAlive;
    watcher.editorDead = &editorDead;
    watcher.AddAnalyseNotificationCB(box, box->GetDiaOKNotification(), &Watcher::cb, nullptr);

    ASSERT_EQ(host.GetChildren().size(), 1u);
    EXPECT_TRUE(box->UserPressOK());
    EXPECT_TRUE(sawPending);
    EXPECT_TRUE(sawAlive);
    EXPECT_TRUE(editorDead);
    EXPECT_TRUE(host.GetChildren().empty());
    EXPECT_FALSE(KOVNotificationDispatch::IsDispatching());
}

TEST(DelayedDestruction, OutsideAnyNotificationTheBoxDiesAtOnce) {
    KOVDialog host(nullptr, "host", 0);
    bool editorDead = false;
    auto* box = new SelfClosingBox(&host, &editorDead);
    box->RequestDelayedDestruction();
    EXPECT_TRUE(editorDead);
    EXPECT_TRUE(host.GetChildren().empty());
}

TEST(DelayedDestruction, AParentDyingFirstTakesThePendingBoxAlong) {
    bool editorDead = false;
    auto* host = new KOVDialog(nullptr, "host", 0);
    auto* box = new SelfClosingBox(host, &editorDead);
    {
        // A notification further out is still running, so the box only becomes pending...
        KOVNotificationDispatch::Scope outer;
        box->UserPressOK();
        EXPECT_TRUE(KOVNotificationDispatch::IsDestructionPending(box));
        EXPECT_FALSE(editorDead);
        // ...and its host window goes first, taking the box with it.
        delete host;
        EXPECT_TRUE(editorDead);
        EXPECT_FALSE(KOVNotificationDispatch::IsDestructionPending(box));
    } // the end of the outer dispatch deletes nothing a second time (ASan would tell)
    EXPECT_FALSE(KOVNotificationDispatch::IsDispatching());
}

} // namespace
