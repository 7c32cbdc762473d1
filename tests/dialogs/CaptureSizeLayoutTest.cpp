// The boxes as built: controls with their parents, kinds, styles and settings in the order of
// creation, the tab-line attachments of every container, the subscriptions and the texts.

#include "KOVDlgCombo.h"
#include "KOVDlgEditor.h"
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"
#include "KOVDlgSlider.h"
#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The cast gives %X the unsigned type it expects, and 16 characters hold the longest 32-bit result
// with its prefix. Leading zeros are not printed, so a plain style reads 0x0.
std::string Hex(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(v));
    return text;
}

// "name kind style parent [settings]"
std::string Describe(const KOVDialog* c) {
    // The "?" remains for a class that none of the casts below recognises, so a control of an
    // unforeseen kind still yields a line and fails the comparison instead of vanishing from it.
    std::string kind = "?", settings;
    if (auto* e = dynamic_cast<const KOVDlgEditor*>(c)) {
        kind = "editor";
        settings = " chars " + std::to_string(e->GetMaxCharacterWidth()) + "/" +
                   std::to_string(e->GetVisibleTextWidth());
        // Only decimal editors get the precision part: the line for XpixelEdt ends after "chars
        // 5/5", the one for WidthEdt goes on with "precision 4,0".
        if (e->IsDecimal())
            settings += " precision " + std::to_string(e->GetPrecision()) + "," +
                        std::to_string(e->GetPrecisionMode());
    } else if (auto* s = dynamic_cast<const KOVDlgSlider*>(c)) {
        kind = "slider";
        settings = " steps " + std::to_string(s->GetSteps());
    } else if (auto* k = dynamic_cast<const KOVDlgCombo*>(c)) {
        kind = "combo";
        settings = " height " + std::to_string(k->GetVisibleTextHeight());
        // The brackets keep lines apart whose texts contain spaces, such as [Pixels / inch]
        // [Pixels / cm], and show the order in which they were added.
        for (int i = 0; i < k->GetLineCount(); ++i)
            settings += " [" + k->GetLine(i).str() + "]";
    } else if (dynamic_cast<const KOVDlgFrame*>(c)) {
        kind = "frame";
    } else if (dynamic_cast<const KOVDlgLabel*>(c)) {
        kind = "label";
    }
    // The control must have a parent, since its name is part of the text. DescribeTree keeps to
    // this by passing only children, never the box it starts from.
    return c->GetName().str() + " " + kind + " " + Hex(c->GetStyle()) + " " +
           c->GetParent()->GetName().str() + settings;
}

// Walks depth first, parent before children, and leaves out the starting node itself. The controls
// of Frame11 therefore come before Frame12, and the position in the list shows the order among
// siblings, not the order in which separate branches were filled.
void DescribeTree(const KOVDialog* node, std::vector<std::string>& out) {
    for (const KOVDialog* child : node->GetChildren()) {
        out.push_back(Describe(child));
        DescribeTree(child, out);
    }
}

// "H 1 5: Frame11 Frame12" per attachment, per container name.
std::map<std::string, std::vector<std::string>> Attachments(const KOVDialog* box) {
    // Keyed by name, so containers sharing a name would have their lines merged under one key.
    // That works here because the frames of a box all have different names.
    std::map<std::string, std::vector<std::string>> all;
    std::vector<const KOVDialog*> nodes = {box};
    // The vector is the queue of a breadth-first walk and grows inside the loop. It has to be read
    // by index with the size asked anew each time, because push_back can move the elements and
    // would invalidate iterators.
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (const KOVDlgTabLine& line : nodes[i]->GetAttachments()) {
            std::string text = std::string(line.horizontal ? "H " : "V ") + std::to_string(line.tabLine) +
                               " " + std::to_string(line.kind) + ":";
            for (const KOVDialog* c : line.controls)
                text += " " + c->GetName().str();
            // The key comes into being with its first attachment, so labels, editors and other
            // nodes without any leave no empty entry that the expected map would have to list.
            all[nodes[i]->GetName().str()].push_back(text);
        }
        for (const KOVDialog* child : nodes[i]->GetChildren())
            nodes.push_back(child);
    }
    return all;
}

// Supplies the parent window and the variables whose addresses the constructors take. The tests
// below inspect a box as built and never answer it, so they do not look at these values
// afterwards.
struct BoxFixture {
    KOVDialog host{nullptr, "host", 0};
    int x = 0, y = 0, percent = 100;
    float dpi = 0;
};

TEST(CaptureSizeDialogLayout, ControlsInTheOrderOfCreation) {
    BoxFixture f;
    auto* box = new KOVMMediaCaptureSizeDialog(&f.host, 1000, 500, 100, &f.x, &f.y, &f.dpi, 4000, &f.percent);
    EXPECT_EQ(box->GetName().str(), "PixelOption");
    EXPECT_EQ(box->GetStyle(), 0xC0E00);
    EXPECT_EQ(box->GetDefaultButton(), 0);
    std::vector<std::string> tree;
    DescribeTree(box, tree);
    // Each line is name, kind, style, parent and settings. Whole vectors are compared, so an
    // extra, missing or moved control fails as well as a changed setting. Names count letter by
    // letter, with their uneven capitals: WidthEdt, but widthSlider.
    const std::vector<std::string> expected = {
        "Frame1 frame 0x0 PixelOption",
        "Frame11 frame 0xC0000 Frame1",
        "Xpixel label 0x0 Frame11",
        "XpixelEdt editor 0x200000 Frame11 chars 5/5",
        "XpixelSlider slider 0x40000 Frame11 steps 10",
        "Frame12 frame 0xC0000 Frame1",
        "Ypixel label 0x0 Frame12",
        "YpixelEdt editor 0x200000 Frame12 chars 5/5",
        "YpixelSlider slider 0x40000 Frame12 steps 10",
        "Frame13 frame 0xC0000 Frame1",
        "Percent label 0x0 Frame13",
        "percentEdt editor 0x200000 Frame13 chars 6/6",
        "percentSlider slider 0x40000 Frame13 steps 10",
        "Frame3 frame 0x0 PixelOption",
        "Frame31 frame 0xC0000 Frame3",
        "Frame311 frame 0xC0000 Frame31",
        "Width label 0x0 Frame311",
        "WidthEdt editor 0x400000 Frame311 chars 6/6 precision 4,0",
        "widthSlider slider 0x40000 Frame311 steps 10",
        "Frame312 frame 0xC0000 Frame31",
        "Height label 0x0 Frame312",
        "HeightEdt editor 0x400000 Frame312 chars 6/6 precision 4,0",
        "heightSlider slider 0x40000 Frame312 steps 10",
        "Frame313 frame 0xC0000 Frame31",
        "Dpi label 0x0 Frame313",
        "DpiEdt editor 0x400000 Frame313 chars 6/6 precision 4,0",
        "dpiSlider slider 0x40000 Frame313 steps 10",
        "Frame32 frame 0xC0000 Frame3",
        "LengthUnit combo 0x40000 Frame32 height 1 [cm] [inch]",
        "DpiUnit combo 0x40000 Frame32 height 1 [Pixels / inch] [Pixels / cm]",
    };
    EXPECT_EQ(tree, expected);
}

TEST(CaptureSizeDialogLayout, TabLineAttachments) {
    BoxFixture f;
    // Built with a null percentage address, and Frame13 with its three controls is expected all
    // the same: the percentage row does not depend on the caller wanting the value back.
    auto* box = new KOVMMediaCaptureSizeDialog(&f.host, 1000, 500, 100, &f.x, &f.y, &f.dpi, 4000, nullptr);
    const auto group = [](const char* label, const char* editor, const char* slider, int labelKind) {
        const std::string k = std::to_string(labelKind);
        return std::vector<std::string>{
            "H 1 " + k + ": " + label + " " + editor, std::string("H 2 5: ") + slider,
            std::string("V 1 1: ") + label + " " + slider, std::string("V 2 4: ") + editor + " " + slider};
    };
    // Three frames on one horizontal line, each with its own pair of vertical lines: 1 and 2 for
    // the first, 3 and 4 for the second, 5 and 6 for the third.
    const auto stack = [](const char* a, const char* b, const char* c) {
        const std::string sa = a, sb = b, sc = c;
        return std::vector<std::string>{"H 1 5: " + sa + " " + sb + " " + sc,
                                        "V 1 1: " + sa,
                                        "V 2 4: " + sa,
                                        "V 3 1: " + sb,
                                        "V 4 4: " + sb,
                                        "V 5 1: " + sc,
                                        "V 6 4: " + sc};
    };
    // Within a container the attachments must come in exactly this order, as must the controls
    // named on a line, because both end up in compared text. The order of the containers is free,
    // since the map sorts them.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"PixelOption",
         {"H 1 1: Frame1", "H 2 4: Frame1", "H 3 1: Frame3", "H 4 4: Frame3", "V 1 1: Frame1 Frame3",
          "V 2 4: Frame1 Frame3"}},
        {"Frame1", stack("Frame11", "Frame12", "Frame13")},
        {"Frame11", group("Xpixel", "XpixelEdt", "XpixelSlider", 5)},
        {"Frame12", group("Ypixel", "YpixelEdt", "YpixelSlider", 5)},
        {"Frame13", group("Percent", "percentEdt", "percentSlider", 5)},
        {"Frame3", {"H 1 5: Frame31", "H 2 5: Frame32", "V 1 5: Frame31 Frame32"}},
        {"Frame31", stack("Frame311", "Frame312", "Frame313")},
        {"Frame311", group("Width", "WidthEdt", "widthSlider", 1)},
        {"Frame312", group("Height", "HeightEdt", "heightSlider", 1)},
        {"Frame313", group("Dpi", "DpiEdt", "dpiSlider", 1)},
        {"Frame32",
         {"H 1 5: LengthUnit DpiUnit", "V 1 1: LengthUnit", "V 2 4: LengthUnit", "V 3 1: DpiUnit",
          "V 4 4: DpiUnit"}},
    };
    // Comparing whole maps also catches a container that has attachments but is not listed above.
    EXPECT_EQ(Attachments(box), expected);
}

TEST(CaptureSizeSelectionDialogLayout, ControlsAndAttachments) {
    BoxFixture f;
    // This box has only the percentage and the resolution. Each has an outer frame holding two
    // inner ones: label and editor in the first, slider in the second, where DpiUnit joins
    // dpiSlider.
    auto* box = new KOVMMediaCaptureSizeSelectionDialog(&f.host, 1000, 500, 100, &f.x, &f.y, &f.dpi, 4000,
                                                        &f.percent);
    EXPECT_EQ(box->GetName().str(), "PixelOption");
    EXPECT_EQ(box->GetStyle(), 0xC0E00);
    EXPECT_EQ(box->GetDefaultButton(), 0);
    std::vector<std::string> tree;
    DescribeTree(box, tree);
    const std::vector<std::string> expectedTree = {
        "Frame1 frame 0x0 PixelOption",
        "Frame11 frame 0xC0000 Frame1",
        "Percent label 0x0 Frame11",
        "percentEdt editor 0x200000 Frame11 chars 6/6",
        "Frame12 frame 0xC0000 Frame1",
        "percentSlider slider 0x40000 Frame12 steps 10",
        "Frame2 frame 0x0 PixelOption",
        "Frame21 frame 0xC0000 Frame2",
        "Dpi label 0x0 Frame21",
        "DpiEdt editor 0x400000 Frame21 chars 6/6 precision 4,0",
        "Frame22 frame 0xC0000 Frame2",
        "dpiSlider slider 0x40000 Frame22 steps 10",
        "DpiUnit combo 0x40000 Frame22 height 1 [Pixels / inch] [Pixels / cm]",
    };
    EXPECT_EQ(tree, expectedTree);
    const auto pair = [](const std::string& a, const std::string& b) {
        return std::vector<std::string>{"H 1 1: " + a, "H 2 4: " + a,           "H 3 1: " + b,
                                        "H 4 4: " + b, "V 1 1: " + a + " " + b, "V 2 4: " + a + " " + b};
    };
    const auto labelled = [](const std::string& label, const std::string& editor) {
        return std::vector<std::string>{"H 1 1: " + label + " " + editor, "H 2 4: " + label + " " + editor,
                                        "V 1 1: " + label, "V 2 4: " + editor};
    };
    const std::map<std::string, std::vector<std::string>> expected = {
        {"PixelOption", pair("Frame1", "Frame2")},
        {"Frame1", pair("Frame11", "Frame12")},
        {"Frame2", pair("Frame21", "Frame22")},
        {"Frame11", labelled("Percent", "percentEdt")},
        {"Frame12",
         {"H 1 1: percentSlider", "H 2 4: percentSlider", "V 1 1: percentSlider", "V 2 4: percentSlider"}},
        {"Frame21", labelled("Dpi", "DpiEdt")},
        {"Frame22", pair("dpiSlider", "DpiUnit")},
    };
    EXPECT_EQ(Attachments(box), expected);
}

// Every notification the dialog needs has exactly one subscription, its own.
TEST(CaptureSizeDialogLayout, OneSubscriptionPerNotification) {
    BoxFixture f;
    auto* box = new KOVMMediaCaptureSizeDialog(&f.host, 1000, 500, 100, &f.x, &f.y, &f.dpi, 4000, nullptr);
    // These three are sent by the box itself, so they are counted on it and not on a child.
    EXPECT_EQ(box->CountSubscriptions(box->GetDiaOKNotification()), 1);
    EXPECT_EQ(box->CountSubscriptions(box->GetDiaCANCELNotification()), 1);
    EXPECT_EQ(box->CountSubscriptions(box->GetWindCloseNotification()), 1);
    // The editors lie two or three frames deep, so FindChild has to search below the direct
    // children of the box.
    for (const char* name : {"XpixelEdt", "YpixelEdt", "percentEdt", "WidthEdt", "HeightEdt", "DpiEdt"}) {
        auto* e = dynamic_cast<KOVDlgEditor*>(box->FindChild(name));
        // The cast gives null for a missing name and for a control of another class, so this
        // covers both. It must be an ASSERT, which leaves the test, because the next line uses the
        // pointer.
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->CountSubscriptions(e->GetEditModifyNotification()), 1) << name;
    }
    for (const char* name :
         {"XpixelSlider", "YpixelSlider", "percentSlider", "widthSlider", "heightSlider", "dpiSlider"}) {
        auto* s = dynamic_cast<KOVDlgSlider*>(box->FindChild(name));
        ASSERT_NE(s, nullptr) << name;
        // With no subscription a drag would go unanswered; with two the box would be called twice
        // for one drag.
        EXPECT_EQ(s->CountSubscriptions(s->GetSliderDragNotification()), 1) << name;
    }
    for (const char* name : {"LengthUnit", "DpiUnit"}) {
        auto* c = dynamic_cast<KOVDlgCombo*>(box->FindChild(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->CountSubscriptions(c->GetComboSelectNotification()), 1) << name;
    }
}

TEST(CaptureSizeDialogLayout, ResourceNamesAndShippedTexts) {
    BoxFixture f;
    // Both boxes live under the same host and both are named PixelOption, so they are told apart
    // by pointer, not by name.
    auto* full = new KOVMMediaCaptureSizeDialog(&f.host, 1000, 500, 100, &f.x, &f.y, &f.dpi, 4000, nullptr);
    auto* reduced =
        new KOVMMediaCaptureSizeSelectionDialog(&f.host, 1000, 500, 100, &f.x, &f.y, &f.dpi, 4000, nullptr);
    EXPECT_STREQ(full->GetResourceFilename(0), "KOVMMediaCaptureSizeDialog");
    // Each box has a single resource name: index 0 gives it and index 1 already gives null.
    EXPECT_EQ(full->GetResourceFilename(1), nullptr);
    EXPECT_STREQ(reduced->GetResourceFilename(0), "KOVMMediaCaptureSizeSelectionDialog");
    EXPECT_EQ(reduced->GetResourceFilename(1), nullptr);
    // The casts give the list one element type, which it needs for deduction, since the two
    // pointers have different types.
    for (KOVDlgDialog* box : {static_cast<KOVDlgDialog*>(full), static_cast<KOVDlgDialog*>(reduced)}) {
        // Only the presence of a text is checked, so titles can be reworded without touching this
        // test.
        EXPECT_FALSE(box->GetTitle().str().empty());
        for (const char* label : {"Percent", "Dpi"})
            EXPECT_FALSE(box->FindChild(label)->GetTitle().str().empty()) << label;
    }
    // These four labels exist only in the full box, which is why they stand outside the loop over
    // both.
    for (const char* label : {"Xpixel", "Ypixel", "Width", "Height"})
        EXPECT_FALSE(full->FindChild(label)->GetTitle().str().empty()) << label;
}

} // namespace
