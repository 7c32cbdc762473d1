/*
 * Checks what the size dialog shows, returns, builds and lays out. Most of it is a table: each row
 * gives the caller's arguments, the user's actions, the control values to find and, for sessions
 * that end, the variables the caller gets back. TabAreaSession plays a row through TabAreaHarness
 * and makes sure that the caller's variables stay untouched until the dialog closes. The plain
 * tests after it walk the tree of controls, read the attachments, and look at the resource names
 * and the check button. A ConfigHome is made before every harness, since saved defaults would
 * otherwise change the starting values.
 */
#include "TabAreaHarness.h"

#include "ConfigHome.h"
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using A = TabAreaAction;

// The caller's variables after the dialog has closed. OK and Cancel both write them, so Cancel
// rows have real values here as well.
struct Outputs {
    int oXPixel;
    // The height in pixels, cut to a whole number from the physical aspect when the width was
    // typed: 300 * 17.638889 / 25.4 = 208.3 gives 208.
    int oYPixel;
    // Held per inch whatever unit is shown: 100 typed as pixels per cm comes back as 254.
    float ioXDpi;
    float ioYDpi;
    // Taken from the slider, not the editor, and so limited by its range: 1000 typed comes back as
    // 409. A row without a percent variable expects the harness's marker.
    int ioPercent;
};

struct SessionCase {
    // Also the name of the test, so letters and digits only, and no two rows alike.
    const char* name;
    TabAreaArgs args;
    // Played in order. If one of them closes the dialog it has to be the last, as the controls are
    // read just before it.
    std::vector<TabAreaAction> actions;
    std::vector<ControlCheck> controls;            // read before the closing action, if any
    // Must be given exactly when the actions end with a close: the test asserts it there and never
    // looks at it otherwise.
    std::optional<Outputs> outputs = std::nullopt; // for sessions that end with OK, Cancel or close
};

std::ostream& operator<<(std::ostream& out, const SessionCase& c) {
    return out << c.name;
}

// 1000 x 500 pixels at 100 percent, 100 pixels per inch across and 0 (so 72) down, at most 4096.
const TabAreaArgs kBase{};
// The same size with equal resolutions.
const TabAreaArgs kEven{1000, 500, 72.0f, 100.0f, 100.0f, 4096, 100};

// How the numbers come about, for 1000 x 500 at 100 and 72 per inch: the longer side gets the
// maximum 4096 and the other its share, 2048. The percentage ends at 4096 * 100 / 1000 = 409.6. A
// width is pixels * 2.54 / resolution, 25.4 cm, and its slider ends one unit beyond the largest
// width, 104.0384 + 1. Typing a length changes the resolution and not the pixels: 10 cm for 1000
// pixels is 254 per inch. Typing pixels keeps the resolution and changes the length.
const SessionCase kSessions[] = {
    {"ConstructionShowsTheCallersValues",
     kBase,
     {},
     {{"XpixelEdt", "value", 1000},       {"YpixelEdt", "value", 500},
      {"percentEdt", "value", 100},       {"XDpiEdt", "value", 100},
      {"YDpiEdt", "value", 72},           {"WidthEdt", "value", 25.4},
      {"HeightEdt", "value", 17.638889},  {"XpixelSlider", "min", 1},
      {"XpixelSlider", "max", 4096},      {"XpixelSlider", "value", 1000},
      {"YpixelSlider", "min", 1},         {"YpixelSlider", "max", 2048},
      {"YpixelSlider", "value", 500},     {"percentSlider", "min", 1},
      {"percentSlider", "max", 409.6},    {"percentSlider", "value", 100},
      {"widthSlider", "min", 1},          {"widthSlider", "max", 105.0384},
      {"widthSlider", "value", 25.4},     {"heightSlider", "min", 1},
      {"heightSlider", "max", 73.248886}, {"heightSlider", "value", 17.638889},
      {"XdpiSlider", "min", 1},           {"XdpiSlider", "max", 4096},
      {"XdpiSlider", "value", 100},       {"YdpiSlider", "max", 2048},
      {"YdpiSlider", "value", 72},        {"LengthUnit", "select", 0},
      {"DpiUnit", "select", 0},           {"Save As Default", "state", 0}}},
    {"APixelWidthAboveTheMaximumIsLimited",
     kBase,
     {A::TypeInto("XpixelEdt", "5000")},
     {{"XpixelEdt", "value", 4096},
      {"YpixelEdt", "value", 2048},
      {"percentEdt", "value", 409},
      {"percentSlider", "value", 409},
      {"XpixelSlider", "value", 4096},
      {"YpixelSlider", "value", 2048},
      {"WidthEdt", "value", 4096 * 2.54 / 100},
      {"widthSlider", "min", 0},
      {"widthSlider", "max", 105.0384},
      {"HeightEdt", "value", 2048 * 2.54 / 72}}},
    // The stored physical size (25.4 x 17.638889 cm) gives the aspect, not the pixels.
    {"APixelWidthFollowsThePhysicalAspect",
     kBase,
     {A::TypeInto("XpixelEdt", "300")},
     {{"YpixelEdt", "value", 208},
      {"percentEdt", "value", 30},
      {"WidthEdt", "value", 7.62},
      {"HeightEdt", "value", 208 * 2.54 / 72}}},
    {"APixelWidthOfZeroGivesOnePixel",
     kBase,
     {A::TypeInto("XpixelEdt", "0")},
     {{"XpixelEdt", "value", 1},
      {"YpixelEdt", "value", 1},
      {"percentEdt", "value", 1},
      {"percentSlider", "value", 1}}},
    // 25.4 / 17.638889 in single precision times 1000 lies just below 1440.
    {"APixelHeightFollowsThePhysicalAspect",
     kBase,
     {A::TypeInto("YpixelEdt", "1000")},
     {{"XpixelEdt", "value", 1439},
      {"YpixelEdt", "value", 1000},
      {"percentEdt", "value", 143},
      {"WidthEdt", "value", 1439 * 2.54 / 100},
      {"HeightEdt", "value", 1000 * 2.54 / 72}}},
    {"APercentageScalesBothAxesAndStaysAsTyped",
     kBase,
     {A::TypeInto("percentEdt", "1000")},
     {{"XpixelEdt", "value", 4096},
      {"YpixelEdt", "value", 2048},
      {"percentEdt", "value", 1000},
      {"percentSlider", "value", 409.6}}},
    {"APercentageOf200DoublesTheReference",
     kBase,
     {A::TypeInto("percentEdt", "200")},
     {{"XpixelEdt", "value", 2000},
      {"YpixelEdt", "value", 1000},
      {"XpixelSlider", "value", 2000},
      {"YpixelSlider", "value", 1000},
      {"WidthEdt", "value", 50.8},
      {"HeightEdt", "value", 1000 * 2.54 / 72}}},
    {"ANegativeResolutionBecomesOne",
     kBase,
     {A::TypeInto("XDpiEdt", "-5")},
     {{"XDpiEdt", "value", 1},
      {"XdpiSlider", "value", 1},
      {"WidthEdt", "value", 2540},
      {"widthSlider", "max", 4096 * 2.54 + 1},
      {"XpixelEdt", "value", 1000}}},
    // Held at 1 pixel per inch at least, so a tiny positive value cannot blow the lengths up.
    {"AResolutionBelowOneBecomesOne",
     kBase,
     {A::TypeInto("XDpiEdt", "0.0001")},
     {{"XDpiEdt", "value", 1}, {"WidthEdt", "value", 2540}}},
    {"AResolutionPerCmBelowOnePerInchBecomesOnePerInch",
     kBase,
     {A::Choose("DpiUnit", 1), A::TypeInto("YDpiEdt", "0.2"), A::OK()},
     {{"YDpiEdt", "value", 0.39370078}, {"HeightEdt", "value", 1270}},
     Outputs{1000, 500, 100, 1, 100}},
    {"AResolutionEditKeepsThePixelsAndTheOtherAxis",
     kBase,
     {A::TypeInto("YDpiEdt", "254")},
     {{"YDpiEdt", "value", 254},
      {"HeightEdt", "value", 5},
      {"heightSlider", "max", 2048 / 100.0 + 1},
      {"YpixelEdt", "value", 500},
      {"XDpiEdt", "value", 100},
      {"WidthEdt", "value", 25.4}}},
    {"PixelsPerCmShowsTheResolutionDivided",
     kBase,
     {A::Choose("DpiUnit", 1), A::OK()},
     {{"XDpiEdt", "value", 39.370079},
      {"YDpiEdt", "value", 72 / 2.54},
      {"XdpiSlider", "min", 0.39370078},
      {"XdpiSlider", "max", 4096},
      {"XdpiSlider", "value", 39.370079},
      {"YdpiSlider", "max", 2048}},
     Outputs{1000, 500, 100, 72, 100}},
    {"AResolutionTypedPerCmIsHeldPerInch",
     kBase,
     {A::Choose("DpiUnit", 1), A::TypeInto("XDpiEdt", "100"), A::OK()},
     {{"XDpiEdt", "value", 100}, {"WidthEdt", "value", 10}},
     Outputs{1000, 500, 254, 72, 100}},
    {"PixelsPerInchAgainShowsTheResolution",
     kBase,
     {A::Choose("DpiUnit", 1), A::Choose("DpiUnit", 0)},
     {{"XDpiEdt", "value", 100},
      {"YDpiEdt", "value", 72},
      {"XdpiSlider", "min", 1},
      {"XdpiSlider", "value", 100}}},
    {"AWidthInCmSetsTheResolution",
     kBase,
     {A::TypeInto("WidthEdt", "10"), A::OK()},
     {{"XDpiEdt", "value", 254},
      {"XdpiSlider", "value", 254},
      {"WidthEdt", "value", 10},
      {"widthSlider", "min", 0},
      {"widthSlider", "max", 105.0384},
      {"XpixelEdt", "value", 1000}},
     Outputs{1000, 500, 254, 72, 100}},
    {"AWidthWithPixelsPerCmShowsPerCm",
     kBase,
     {A::Choose("DpiUnit", 1), A::TypeInto("WidthEdt", "10")},
     {{"XDpiEdt", "value", 100}, {"XdpiSlider", "value", 100}}},
    {"AWidthBeyondTheMaximumIsLimited",
     kBase,
     {A::TypeInto("WidthEdt", "500")},
     {{"WidthEdt", "value", 104.0384}, {"XDpiEdt", "value", 1000 * 2.54 / 104.0384}}},
    {"AWidthBelowOneCmBecomesOne",
     kBase,
     {A::TypeInto("WidthEdt", "0.2")},
     {{"WidthEdt", "value", 1}, {"XDpiEdt", "value", 2540}}},
    {"AnInchWidthOfHalfAnInchShowsOneInch",
     kBase,
     {A::Choose("LengthUnit", 1), A::TypeInto("WidthEdt", "0.5"), A::OK()},
     {{"WidthEdt", "value", 1},
      {"widthSlider", "value", 1},
      {"XDpiEdt", "value", 2000},
      {"widthSlider", "max", 4096 * 2.54 / 100 / 2.54 + 1}},
     Outputs{1000, 500, 2000, 72, 100}},
    {"AHeightSetsTheVerticalResolution",
     kBase,
     {A::TypeInto("HeightEdt", "12.7")},
     {{"YDpiEdt", "value", 100},
      {"YdpiSlider", "value", 100},
      {"HeightEdt", "value", 12.7},
      {"heightSlider", "max", 2048 * 2.54 / 72 + 1},
      {"YpixelEdt", "value", 500}}},
    {"InchesConvertTheShownLengths",
     kBase,
     {A::Choose("LengthUnit", 1)},
     {{"WidthEdt", "value", 10},
      {"HeightEdt", "value", 6.9444447},
      {"widthSlider", "max", 41.96},
      {"widthSlider", "value", 10},
      {"heightSlider", "max", 29.444445},
      {"heightSlider", "value", 6.9444447}}},
    {"CmAgainConvertsBack",
     kBase,
     {A::Choose("LengthUnit", 1), A::Choose("LengthUnit", 0)},
     {{"WidthEdt", "value", 25.4},
      {"HeightEdt", "value", 17.638889},
      {"widthSlider", "max", 105.0384},
      {"heightSlider", "max", 73.248886}}},
    {"ThePixelHandlersShowInches",
     kBase,
     {A::Choose("LengthUnit", 1), A::TypeInto("XpixelEdt", "2000")},
     {{"WidthEdt", "value", 20}, {"widthSlider", "max", 41.96}, {"XpixelEdt", "value", 2000}}},
    {"DraggingThePixelWidthTypesIt",
     kEven,
     {A::DragTo("XpixelSlider", 2500.7f)},
     {{"XpixelEdt", "value", 2500},
      {"YpixelEdt", "value", 1250},
      {"percentEdt", "value", 250},
      {"XpixelSlider", "value", 2500}}},
    {"DraggingThePixelHeightTypesIt",
     kEven,
     {A::DragTo("YpixelSlider", 750)},
     {{"XpixelEdt", "value", 1500}, {"YpixelEdt", "value", 750}, {"percentEdt", "value", 150}}},
    {"DraggingThePercentageTypesIt",
     kEven,
     {A::DragTo("percentSlider", 150.9f)},
     {{"percentEdt", "value", 150},
      {"XpixelEdt", "value", 1500},
      {"YpixelEdt", "value", 750},
      {"percentSlider", "value", 150}}},
    {"DraggingTheWidthTypesIt",
     kEven,
     {A::DragTo("widthSlider", 50)},
     {{"WidthEdt", "value", 50}, {"XDpiEdt", "value", 50.8}, {"XpixelEdt", "value", 1000}}},
    {"DraggingTheHeightTypesIt",
     kEven,
     {A::DragTo("heightSlider", 25.4f)},
     {{"HeightEdt", "value", 25.4}, {"YDpiEdt", "value", 50}}},
    {"DraggingAResolutionTypesIt",
     kEven,
     {A::DragTo("XdpiSlider", 200), A::DragTo("YdpiSlider", 50)},
     {{"XDpiEdt", "value", 200},
      {"WidthEdt", "value", 12.7},
      {"YDpiEdt", "value", 50},
      {"HeightEdt", "value", 25.4}}},
    {"CancelReturnsTheEditedValues",
     kBase,
     {A::TypeInto("percentEdt", "200"), A::TypeInto("YDpiEdt", "150"), A::Cancel()},
     {{"XpixelEdt", "value", 2000}},
     Outputs{2000, 1000, 100, 150, 200}},
    {"ClosingTheWindowIsCancel",
     kBase,
     {A::TypeInto("XpixelEdt", "300"), A::CloseWindow()},
     {},
     Outputs{300, 208, 100, 72, 30}},
    // The returned percentage is the slider's, which its range limits.
    {"OKReturnsTheSlidersPercentage",
     kBase,
     {A::TypeInto("percentEdt", "1000"), A::OK()},
     {},
     Outputs{4096, 2048, 100, 72, 409}},
    {"EqualReferenceSidesBothGetTheMaximum",
     TabAreaArgs{800, 800, 72, 100, 100, 2000, 100},
     {},
     {{"XpixelSlider", "max", 2000}, {"YpixelSlider", "max", 2000}, {"percentSlider", "max", 250}}},
    // The reference is rounded: 333 pixels at 40 percent stand for 832.5, so 833.
    {"TheReferenceSizeIsRounded",
     TabAreaArgs{333, 111, 72, 100, 100, 4096, 40},
     {A::TypeInto("percentEdt", "100")},
     {{"XpixelEdt", "value", 833}, {"YpixelEdt", "value", 278}}},
    {"TallReferenceGivesTheHeightTheMaximum",
     TabAreaArgs{500, 1000, 72, 100, 100, 4096, 100},
     {},
     {{"XpixelSlider", "max", 2048}, {"YpixelSlider", "max", 4096}, {"percentSlider", "max", 409.6}}},
    // Inputs a caller must not give: each is counted as the nearest usable value.
    {"ANullPercentCountsAsAHundred",
     TabAreaArgs{1000, 500, 72, 100, 0, 4096, std::nullopt},
     {A::TypeInto("percentEdt", "50"), A::OK()},
     {{"percentEdt", "value", 50}, {"XpixelEdt", "value", 500}},
     Outputs{500, 250, 100, 72, TabAreaHarness::kUnwrittenInt}},
    {"APercentOfZeroCountsAsAHundred",
     TabAreaArgs{1000, 500, 72, 100, 0, 4096, 0},
     {},
     {{"percentEdt", "value", 100}, {"percentSlider", "value", 100}, {"percentSlider", "max", 409.6}}},
    {"NoUsableResolutionCountsAsOne",
     TabAreaArgs{1000, 500, 0, 0, -3, 4096, 100},
     {},
     {{"XDpiEdt", "value", 1}, {"YDpiEdt", "value", 1}, {"WidthEdt", "value", 2540}}},
    {"SizesOfZeroCountAsOne",
     TabAreaArgs{0, -7, 72, 100, 100, 4096, 100},
     {},
     {{"XpixelEdt", "value", 1}, {"YpixelEdt", "value", 1}, {"XpixelSlider", "max", 4096}}},
    // 32-bit products would overflow here; the reference still comes out right.
    {"LargeSizesDoNotOverflow",
     TabAreaArgs{30000000, 20000000, 72, 100, 100, 2000000000, 100},
     {},
     {{"XpixelSlider", "max", 2000000000},
      {"YpixelSlider", "max", 1333333333},
      {"percentSlider", "max", 6666.6665}}},
};

class TabAreaSession : public ::testing::TestWithParam<SessionCase> {
protected:
    ConfigHome _config; // no saved defaults, and none of the user's
};

TEST_P(TabAreaSession, Plays) {
    const SessionCase& c = GetParam();
    TabAreaHarness h(c.args);
    // Copied after construction, because the dialog may already have written a saved percentage
    // into the caller's variable by then. What matters below is that playing the actions changes
    // nothing more.
    const float callerXDpi = h.ioXDpi;
    const float callerYDpi = h.ioYDpi;
    const int callerPercent = h.percent;
    // The callback holds for the open dialog: every action before the closing one has been played
    // and the caller must not have seen any of it. The result tells whether the session ended.
    const bool closed = h.PlayChecked(c.actions, c.controls, [&] {
        // The harness fills the size variables with this marker, so a write of any real size
        // shows.
        EXPECT_EQ(h.oXPixel, TabAreaHarness::kUnwrittenInt);
        EXPECT_EQ(h.oYPixel, TabAreaHarness::kUnwrittenInt);
        // Compared exactly, unlike after the close: nothing was written, so there is no rounding
        // to allow for.
        EXPECT_EQ(h.ioXDpi, callerXDpi);
        EXPECT_EQ(h.ioYDpi, callerYDpi);
        EXPECT_EQ(h.percent, callerPercent);
    });
    // A row that leaves the dialog open has nothing more to check; its controls were compared in
    // PlayChecked.
    if (!closed)
        return;
    // Stops here if a closing row was written without outputs, as the lines below dereference
    // them.
    ASSERT_TRUE(c.outputs.has_value());
    EXPECT_EQ(h.oXPixel, c.outputs->oXPixel);
    EXPECT_EQ(h.oYPixel, c.outputs->oYPixel);
    // A few units in the last place are allowed, because a resolution may have gone through a
    // conversion by 2.54 and back.
    EXPECT_FLOAT_EQ(h.ioXDpi, c.outputs->ioXDpi);
    EXPECT_FLOAT_EQ(h.ioYDpi, c.outputs->ioYDpi);
    EXPECT_EQ(h.percent, c.outputs->ioPercent);
}

// Makes one test of each row, so a failing session is reported under its own name and does not
// stop the others.
INSTANTIATE_TEST_SUITE_P(TabAreaDialog, TabAreaSession, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// Every control in creation order, depth first: name, parent, kind and style.
TEST(TabAreaDialog, BuildsItsControlsInOrder) {
    ConfigHome config;
    TabAreaHarness h(TabAreaArgs{});
    // One control reduced to what is compared. The parent's name is kept because the flat list
    // would otherwise lose the nesting.
    struct Node {
        std::string name;
        std::string parent;
        std::string kind;
        int style;
        bool operator==(const Node& o) const {
            return name == o.name && parent == o.parent && kind == o.kind && style == o.style;
        }
    };
    std::vector<Node> nodes;
    // A std::function rather than auto, since the lambda calls itself through this variable and
    // needs its type beforehand.
    std::function<void(KOVDialog*)> walk = [&](KOVDialog* node) {
        for (KOVDialog* child : node->GetChildren()) {
            // The first cast that succeeds names the kind, so a class has to be asked for before
            // any class it derives from. "?" matches no expected entry and makes an unknown
            // control fail.
            const char* kind = dynamic_cast<KOVDlgEditor*>(child)        ? "editor"
                               : dynamic_cast<KOVDlgSlider*>(child)      ? "slider"
                               : dynamic_cast<KOVDlgCombo*>(child)       ? "combo"
                               : dynamic_cast<KOVDlgCheckButton*>(child) ? "check"
                               : dynamic_cast<KOVDlgLabel*>(child)       ? "label"
                               : dynamic_cast<KOVDlgFrame*>(child)       ? "frame"
                                                                         : "?";
            // Added before its children are visited, so a parent always stands ahead of what it
            // contains.
            nodes.push_back({child->GetName().str(), node->GetName().str(), kind, child->GetStyle()});
            walk(child);
        }
    };
    // Starts below the dialog, which is therefore not in the list itself but appears as the parent
    // "PixelOption".
    walk(h.dialog);
    const int N = 0xC0000, I = 0x200000, D = 0x400000, S = 0x40000;
    // The block that is repeated seven times in this dialog: a frame holding a label, an editor
    // and a slider, created in that order. Only the names and the editor's style differ.
    auto group = [&](const char* frame, const char* parent, const char* label, const char* editor, int style,
                     const char* slider) {
        return std::vector<Node>{{frame, parent, "frame", N},
                                 {label, frame, "label", 0},
                                 {editor, frame, "editor", style},
                                 {slider, frame, "slider", S}};
    };
    // Built in the order walk produces, so a frame's whole contents come before the next frame on
    // its level.
    std::vector<Node> expected = {{"Frame1", "PixelOption", "frame", 0}};
    for (auto part : {group("Frame11", "Frame1", "Xpixel", "XpixelEdt", I, "XpixelSlider"),
                      group("Frame12", "Frame1", "Ypixel", "YpixelEdt", I, "YpixelSlider"),
                      group("Frame13", "Frame1", "Percent", "percentEdt", I, "percentSlider")})
        expected.insert(expected.end(), part.begin(), part.end());
    // Comes after all of Frame1's contents, although both hang directly under the dialog.
    expected.push_back({"Frame3", "PixelOption", "frame", 0});
    expected.push_back({"Frame31", "Frame3", "frame", N});
    for (auto part : {group("Frame311", "Frame31", "Width", "WidthEdt", D, "widthSlider"),
                      group("Frame312", "Frame31", "Height", "HeightEdt", D, "heightSlider"),
                      group("Frame313", "Frame31", "XDpi", "XDpiEdt", D, "XdpiSlider"),
                      group("Frame314", "Frame31", "YDpi", "YDpiEdt", D, "YdpiSlider")})
        expected.insert(expected.end(), part.begin(), part.end());
    // A sibling of Frame31, so it follows the four groups inside that one.
    expected.push_back({"Frame32", "Frame3", "frame", N});
    expected.push_back({"LengthUnit", "Frame32", "combo", S});
    expected.push_back({"DpiUnit", "Frame32", "combo", S});
    expected.push_back({"Save As Default", "PixelOption", "check", 0});
    // An ASSERT because the loop uses the index of one list in the other, and would run past the
    // end if they differed in length.
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(nodes[i] == expected[i])
            << i << ": " << nodes[i].name << " under " << nodes[i].parent << " (" << nodes[i].kind << ", "
            << nodes[i].style << "), expected " << expected[i].name;

    // The properties checked from here on are not part of a Node and are read control by control.
    EXPECT_EQ(h.dialog->GetStyle(), 0xC0E00);
    EXPECT_EQ(h.dialog->GetDefaultButton(), 0);
    EXPECT_EQ(h.dialog->FindChild("Frame1")->GetTitle(), KOVUnicodeString("Pixel Size"));
    for (const char* name : {"XpixelEdt", "YpixelEdt"}) {
        EXPECT_EQ(h.Editor(name)->GetMaxCharacterWidth(), 5) << name;
        EXPECT_EQ(h.Editor(name)->GetVisibleTextWidth(), 5) << name;
    }
    EXPECT_EQ(h.Editor("percentEdt")->GetMaxCharacterWidth(), 4);
    EXPECT_EQ(h.Editor("percentEdt")->GetVisibleTextWidth(), 4);
    // The editors for lengths and resolutions share one set of limits, while the whole-number
    // editors above have only their widths checked.
    for (const char* name : {"WidthEdt", "HeightEdt", "XDpiEdt", "YDpiEdt"}) {
        EXPECT_EQ(h.Editor(name)->GetMaxCharacterWidth(), 6) << name;
        EXPECT_EQ(h.Editor(name)->GetPrecision(), 6) << name;
        EXPECT_EQ(h.Editor(name)->GetPrecisionMode(), 0) << name;
    }
    const std::pair<const char*, std::vector<const char*>> combos[] = {
        {"LengthUnit", {"cm", "inch"}}, {"DpiUnit", {"Pixels / inch", "Pixels / cm"}}};
    for (const auto& [name, lines] : combos) {
        KOVDlgCombo* combo = h.Combo(name);
        // Ends the test on a wrong count, before GetLine is asked for a line that may not be
        // there. The cast avoids comparing a signed with an unsigned number.
        ASSERT_EQ(combo->GetLineCount(), int(lines.size())) << name;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(combo->GetLine(int(i)), KOVUnicodeString(lines[i])) << name;
        EXPECT_EQ(combo->GetVisibleTextHeight(), 1) << name;
    }
    // Asks four of the seven sliders, taken from both the pixel block and the physical block.
    for (const char* name : {"XpixelSlider", "percentSlider", "widthSlider", "YdpiSlider"})
        EXPECT_EQ(h.Slider(name)->GetSteps(), 10) << name;
}

TEST(TabAreaDialog, LaysOutThePixelBlockThePhysicalBlockAndTheBox) {
    ConfigHome config;
    TabAreaHarness h(TabAreaArgs{});
    auto lines = [&](const char* container) {
        // The dialog is not its own child and so is taken directly; every other container is
        // looked up by name.
        KOVDialog* node = std::string(container) == "PixelOption" ? h.dialog : h.dialog->FindChild(container);
        std::vector<std::string> out;
        for (const KOVDlgTabLine& line : node->GetAttachments()) {
            std::string text = std::string(line.horizontal ? "H" : "V") + std::to_string(line.tabLine) + " " +
                               std::to_string(int(line.kind));
            // Controls attached in one entry share a text, so attaching them one by one would give
            // a different list.
            for (const KOVDialog* control : line.controls)
                text += " " + control->GetName().str();
            out.push_back(text);
        }
        return out;
    };
    using V = std::vector<std::string>;
    // Frame1 and Frame3 are attached to the same two vertical lines and so share both. The check
    // button has horizontal lines only.
    EXPECT_EQ(lines("PixelOption"),
              (V{"H1 1 Frame1", "H2 4 Frame1", "H3 1 Frame3", "H4 4 Frame3", "H5 1 Save As Default",
                 "H6 4 Save As Default", "V1 1 Frame1 Frame3", "V2 4 Frame1 Frame3"}));
    // The three pixel groups share one horizontal line, and each has a pair of vertical lines to
    // itself: 1 and 2, 3 and 4, 5 and 6.
    EXPECT_EQ(lines("Frame1"), (V{"H1 5 Frame11 Frame12 Frame13", "V1 1 Frame11", "V2 4 Frame11",
                                  "V3 1 Frame12", "V4 4 Frame12", "V5 1 Frame13", "V6 4 Frame13"}));
    // Stands for the three pixel groups. The label and the editor are on the first line, the
    // slider on the second, and the slider is attached on both sides.
    EXPECT_EQ(lines("Frame12"), (V{"H1 5 Ypixel YpixelEdt", "H2 5 YpixelSlider", "V1 1 Ypixel YpixelSlider",
                                   "V2 4 YpixelEdt YpixelSlider"}));
    EXPECT_EQ(lines("Frame3"), (V{"H1 5 Frame31", "H2 5 Frame32", "V1 5 Frame31 Frame32"}));
    // Like Frame1 but with four groups, hence eight vertical lines.
    EXPECT_EQ(lines("Frame31"), (V{"H1 5 Frame311 Frame312 Frame313 Frame314", "V1 1 Frame311",
                                   "V2 4 Frame311", "V3 1 Frame312", "V4 4 Frame312", "V5 1 Frame313",
                                   "V6 4 Frame313", "V7 1 Frame314", "V8 4 Frame314"}));
    // Stands for the four physical groups. It differs from a pixel group in the kind of its first
    // line, 1 where Frame12 has 5.
    EXPECT_EQ(lines("Frame314"),
              (V{"H1 1 YDpi YDpiEdt", "H2 5 YdpiSlider", "V1 1 YDpi YdpiSlider", "V2 4 YDpiEdt YdpiSlider"}));
    // The two combos sit side by side, each between its own pair of vertical lines.
    EXPECT_EQ(lines("Frame32"), (V{"H1 5 LengthUnit DpiUnit", "V1 1 LengthUnit", "V2 4 LengthUnit",
                                   "V3 1 DpiUnit", "V4 4 DpiUnit"}));
}

TEST(TabAreaDialog, NamesItsResourcesThenTheBasesOnes) {
    ConfigHome config;
    TabAreaHarness h(TabAreaArgs{});
    // Index 0 gives the dialog's own name, and an index below 0 is treated the same way.
    EXPECT_STREQ(h.dialog->GetResourceFilename(0), "KOVMMediaCaptureSizeTabAreaSelectionDialog");
    EXPECT_STREQ(h.dialog->GetResourceFilename(-2), "KOVMMediaCaptureSizeTabAreaSelectionDialog");
    // The qualified call goes past the dialog's override, so this is the base's own first answer.
    const char* base = h.dialog->KOVDlgDialog::GetResourceFilename(0);
    // The dialog's name takes up index 0, so the base's entries move up by one: index 1 here must
    // equal index 0 there.
    const char* mine = h.dialog->GetResourceFilename(1);
    // The base may have no name to give; then both must be null, and the texts are compared only
    // if neither is.
    EXPECT_EQ(mine == nullptr, base == nullptr);
    if (mine && base) {
        EXPECT_STREQ(mine, base);
    }
    // The shipped texts are found through that name.
    EXPECT_EQ(h.dialog->FindChild("Xpixel")->GetTitle(), KOVUnicodeString("Width (pixels):"));
}

TEST(TabAreaDialog, TickingTheBoxChangesNoValue) {
    ConfigHome config;
    TabAreaHarness h(TabAreaArgs{});
    h.Act(TabAreaAction::Tick(true));
    // Only the box itself was heard, so ticking it sets off none of the handlers that recompute
    // sizes.
    EXPECT_EQ(h.Heard(), (std::vector<std::string>{"Save As Default"}));
    EXPECT_EQ(h.Editor("XpixelEdt")->GetIntegerValue(), 1000);
    // Ticking does not hand anything to the caller either; the outputs are written when the dialog
    // closes.
    EXPECT_EQ(h.oXPixel, TabAreaHarness::kUnwrittenInt);
}

} // namespace
