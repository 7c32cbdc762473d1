// The order in which each handler writes its controls, read from the toolkit's change listener
// ("control.what"); the first entry is the user's own action.

#include "CaptureSizeHarness.h"

#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"

#include <gtest/gtest.h>

namespace {

using A = UserAction;

// One row of the tables below. The args build a new dialog, the before actions prepare it, and
// expected lists only what the single final action causes, beginning with the control the user
// touched.
struct OrderCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    CaptureSizeArgs args;
    std::vector<UserAction> before; // brings the dialog into the state the row needs
    UserAction action;
    Changes expected;
};

// GoogleTest prints a failing parameter through this operator, so the report shows the row's name
// and not a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << c.name;
}

// At 100 pixels per inch the 1000 pixels are 10 inches, or 25.4 cm. The maximum of 4000 leaves
// room for the values most rows enter, so limiting adds a write only where a row aims at it.
const CaptureSizeArgs kBase{1000, 500, 100.0f, 4000, std::nullopt};

// These lists are built at run time in the order of their definitions, so this one has to stay
// above the constants and tables that join it with Concat.
const Changes kLengthDisplay = {"WidthEdt.value",  "widthSlider.range",  "widthSlider.value",
                                "HeightEdt.value", "heightSlider.range", "heightSlider.value"};
// What follows once the pixel width is settled: the height editor first, then both pixel sliders,
// the percentage and the lengths. Writes to XpixelEdt itself are left to the rows, because their
// number depends on how often the value is limited.
const Changes kAfterXPixel = Concat({{"YpixelEdt.value", "XpixelSlider.value", "YpixelSlider.value",
                                      "percentEdt.value", "percentSlider.value"},
                                     kLengthDisplay});
const Changes kLengthRanges = {"widthSlider.range", "heightSlider.range"};
// Editor and slider are paired per side here, unlike kAfterXPixel, where both sliders come after
// the height editor.
const Changes kPixelsFromLengths = {"XpixelEdt.value",    "XpixelSlider.value", "YpixelEdt.value",
                                    "YpixelSlider.value", "percentEdt.value",   "percentSlider.value"};
// In centimetres both editors are written before both sliders; in inches, in the next list, each
// editor is followed by its own slider. The two must not be merged.
const Changes kLengthsCm = {"WidthEdt.value", "HeightEdt.value", "widthSlider.value", "heightSlider.value"};
const Changes kLengthsInch = {"WidthEdt.value", "widthSlider.value", "HeightEdt.value", "heightSlider.value"};
// The ranges come before the values because the longest length depends on the resolution: at 200
// per inch, 4000 pixels are 50.8 cm instead of 101.6. No pixel or percentage control appears,
// since the pixel counts stay as they are.
const Changes kAfterDpi = {"DpiEdt.value",   "dpiSlider.value",   "widthSlider.range", "heightSlider.range",
                           "WidthEdt.value", "widthSlider.value", "HeightEdt.value",   "heightSlider.value"};

// A value within its limits is not written back to the pixel width editor, so 2000 gives one
// XpixelEdt entry, while 5000 gives a second when it is lowered to 4000. The percentage editor is
// written again after the pixels, since its number is recomputed from them.
const OrderCase kFullDialog[] = {
    {"PixelWidth", kBase, {}, A::TypeInto("XpixelEdt", "2000"), Concat({{"XpixelEdt.value"}, kAfterXPixel})},
    {"PixelWidthAboveTheMaximum",
     kBase,
     {},
     A::TypeInto("XpixelEdt", "5000"),
     Concat({{"XpixelEdt.value", "XpixelEdt.value"}, kAfterXPixel})},
    // Limited first to the maximum, then to the reference: the editor is written twice.
    {"PixelWidthWithTheMaximumBelowTheReference",
     {1000, 500, 100.0f, 800, std::nullopt},
     {},
     A::TypeInto("XpixelEdt", "900"),
     Concat({{"XpixelEdt.value", "XpixelEdt.value", "XpixelEdt.value"}, kAfterXPixel})},
    {"PixelHeight",
     kBase,
     {},
     A::TypeInto("YpixelEdt", "1000"),
     Concat({{"YpixelEdt.value", "XpixelEdt.value", "XpixelSlider.value", "YpixelSlider.value",
              "percentEdt.value", "percentSlider.value"},
             kLengthDisplay})},
    {"Percentage",
     kBase,
     {},
     A::TypeInto("percentEdt", "200"),
     Concat({{"percentEdt.value", "XpixelEdt.value", "YpixelEdt.value", "XpixelSlider.value",
              "YpixelSlider.value", "percentEdt.value", "percentSlider.value"},
             kLengthDisplay})},
    {"WidthInCm",
     kBase,
     {},
     A::TypeInto("WidthEdt", "30"),
     Concat({{"WidthEdt.value"}, kLengthRanges, kLengthsCm, kPixelsFromLengths})},
    {"WidthInInch",
     kBase,
     {A::Choose("LengthUnit", 1)},
     A::TypeInto("WidthEdt", "12"),
     Concat({{"WidthEdt.value"}, kLengthRanges, kLengthsInch, kPixelsFromLengths})},
    {"HeightInCm",
     kBase,
     {},
     A::TypeInto("HeightEdt", "20"),
     Concat({{"HeightEdt.value"}, kLengthRanges, kLengthsCm, kPixelsFromLengths})},
    {"Resolution", kBase, {}, A::TypeInto("DpiEdt", "200"), Concat({{"DpiEdt.value"}, kAfterDpi})},
    {"LengthUnitToInch",
     kBase,
     {},
     A::Choose("LengthUnit", 1),
     {"LengthUnit.select", "WidthEdt.value", "HeightEdt.value", "widthSlider.range", "widthSlider.value",
      "heightSlider.range", "heightSlider.value"}},
    {"LengthUnitUnchanged", kBase, {}, A::Choose("LengthUnit", 0), {"LengthUnit.select"}},
    {"ResolutionUnitToCm",
     kBase,
     {},
     A::Choose("DpiUnit", 1),
     {"DpiUnit.select", "DpiEdt.value", "dpiSlider.range", "dpiSlider.value"}},
    {"PixelWidthSlider",
     kBase,
     {},
     A::DragTo("XpixelSlider", 2000),
     Concat({{"XpixelSlider.value", "XpixelEdt.value"}, kAfterXPixel})},
    {"ResolutionSlider",
     kBase,
     {},
     A::DragTo("dpiSlider", 300),
     Concat({{"dpiSlider.value", "DpiEdt.value"}, kAfterDpi})},
    {"OKChangesNoControl", kBase, {}, A::OK(), {}},
};

// clang-format off
const OrderCase kSelectionDialog[] = {
    // name                args   before action                            changes, in order
    {"Percentage",         kBase, {},    A::TypeInto("percentEdt", "200"), {"percentEdt.value", "percentEdt.value", "percentSlider.value"}},
    {"Resolution",         kBase, {},    A::TypeInto("DpiEdt", "200"),     {"DpiEdt.value", "DpiEdt.value", "dpiSlider.value"}},
    {"ResolutionUnitToCm", kBase, {},    A::Choose("DpiUnit", 1),          {"DpiUnit.select", "DpiEdt.value", "dpiSlider.range", "dpiSlider.value"}},
    {"PercentSlider",      kBase, {},    A::DragTo("percentSlider", 200),  {"percentSlider.value", "percentEdt.value", "percentEdt.value", "percentSlider.value"}},
    {"ResolutionSlider",   kBase, {},    A::DragTo("dpiSlider", 300),      {"dpiSlider.value", "DpiEdt.value", "DpiEdt.value", "dpiSlider.value"}},
};
// clang-format on

template <class Dialog> void CheckOrder(const OrderCase& c) {
    // Each row gets its own harness and dialog, so no state passes from one row to the next.
    CaptureSizeHarness<Dialog> h(c.args);
    for (const UserAction& a : c.before)
        h.Act(a);
    // The rows with before actions list none of those changes in expected, so the comparison below
    // concerns this action alone.
    h.Act(c.action);
    // Compares the whole sequence: a missing, extra or repeated write fails just as two swapped
    // ones do.
    EXPECT_EQ(h.changes, c.expected);
}

class FullDialogUpdateOrder : public ::testing::TestWithParam<OrderCase> {};
TEST_P(FullDialogUpdateOrder, FollowsTheHandlersOrder) {
    CheckOrder<KOVMMediaCaptureSizeDialog>(GetParam());
}
// The row's name replaces the default numeric index, so one row can be picked with a test filter
// and keeps its name when rows are inserted above it.
INSTANTIATE_TEST_SUITE_P(Handlers, FullDialogUpdateOrder, ::testing::ValuesIn(kFullDialog),
                         [](const auto& info) { return std::string(info.param.name); });

// A separate fixture lets both tables use row names such as Percentage without a clash. Here a
// typed percentage or resolution leads only to its own editor and slider, with no pixel or length
// writes.
class SelectionDialogUpdateOrder : public ::testing::TestWithParam<OrderCase> {};
TEST_P(SelectionDialogUpdateOrder, FollowsTheHandlersOrder) {
    CheckOrder<KOVMMediaCaptureSizeSelectionDialog>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Handlers, SelectionDialogUpdateOrder, ::testing::ValuesIn(kSelectionDialog),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
