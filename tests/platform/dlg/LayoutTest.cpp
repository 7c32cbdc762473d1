/*
 * Checks how a tree of dialog controls and its tab-line attachments behave as controls are
 * created, changed and destroyed. A control is made with new and handed a parent, which then owns
 * it, so a test deletes one by hand just to watch the effect on the tree. The host on the stack is
 * the root, and its end takes whatever is left.
 */
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"
#include "KOVDlgSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Layout, AttachmentsAreKeptAsGivenAndEndAtNull) {
    KOVDialog host(nullptr, "host", 0);
    auto* frame = new KOVDlgFrame(&host, "Frame11", KOVDlgFrame::Nested);
    auto* label = new KOVDlgLabel(frame, "Xpixel", 0);
    auto* slider = new KOVDlgSlider(frame, "XpixelSlider", 0x40000);
    frame->SetHorizontalAttachment(1, KOVDlgAttachBoth, label, slider, nullptr);
    frame->SetVerticalAttachment(2, KOVDlgAttachTrailing, slider, nullptr, label); // nothing after the null
    ASSERT_EQ(frame->GetAttachments().size(), 2u);
    const KOVDlgTabLine& h = frame->GetAttachments()[0];
    EXPECT_TRUE(h.horizontal);
    EXPECT_EQ(h.tabLine, 1);
    EXPECT_EQ(h.kind, KOVDlgAttachBoth);
    EXPECT_EQ(h.controls, (std::vector<KOVDialog*>{label, slider}));
    const KOVDlgTabLine& v = frame->GetAttachments()[1];
    EXPECT_FALSE(v.horizontal);
    EXPECT_EQ(v.kind, KOVDlgAttachTrailing);
    EXPECT_EQ(v.controls, (std::vector<KOVDialog*>{slider}));
}

TEST(Layout, ADeadControlLeavesTheLayout) {
    KOVDialog host(nullptr, "host", 0);
    auto* frame = new KOVDlgFrame(&host, "Frame1", 0);
    auto* a = new KOVDlgLabel(frame, "a", 0);
    auto* b = new KOVDlgLabel(frame, "b", 0);
    frame->SetHorizontalAttachment(1, KOVDlgAttachLeading, a, b, nullptr);
    // Deleting a child directly must unhook it from both the attachment and the children of its
    // parent. A pointer left in either list would dangle.
    delete a;
    EXPECT_EQ(frame->GetAttachments()[0].controls, (std::vector<KOVDialog*>{b}));
    EXPECT_EQ(frame->GetChildren(), (std::vector<KOVDialog*>{b}));
}

TEST(Layout, ChildrenDieWithTheirParentAndAreFoundDepthFirst) {
    KOVDialog host(nullptr, "host", 0);
    auto* outer = new KOVDlgFrame(&host, "Frame1", 0);
    auto* inner = new KOVDlgFrame(outer, "Frame11", KOVDlgFrame::Nested);
    auto* label = new KOVDlgLabel(inner, "Percent", 0);
    EXPECT_EQ(host.FindChild("Percent"), label);
    EXPECT_EQ(label->GetParent(), inner);
    EXPECT_EQ(host.FindChild("Nothing"), nullptr);
    // inner and label go down with outer, so neither may be deleted separately.
    delete outer;
    EXPECT_TRUE(host.GetChildren().empty());
    EXPECT_EQ(host.FindChild("Percent"), nullptr);
}

TEST(Layout, TheNearestListenerHearsEveryChange) {
    KOVDialog host(nullptr, "host", 0);
    auto* frame = new KOVDlgFrame(&host, "Frame1", 0);
    auto* slider = new KOVDlgSlider(frame, "Slider", 0x40000);
    std::vector<std::string> atHost, atFrame;
    host.SetChangeListener(
        [&](KOVDialog* c, const char* w) { atHost.push_back(c->GetName().str() + "." + w); });
    // The frame has no listener yet, so this change climbs to the host. Once the frame has one, it
    // takes the next change and the host hears nothing more.
    slider->SetRange(0, 10, 10);
    frame->SetChangeListener(
        [&](KOVDialog* c, const char* w) { atFrame.push_back(c->GetName().str() + "." + w); });
    // The notify flag is 0, yet the change listener is still told: it does not depend on that
    // flag.
    slider->SetCurrentValue(5, 0);
    EXPECT_EQ(atHost, std::vector<std::string>{"Slider.range"});
    EXPECT_EQ(atFrame, std::vector<std::string>{"Slider.value"});
}

} // namespace
