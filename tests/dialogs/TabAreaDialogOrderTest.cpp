// The order in which each handler of the box with a resolution per axis writes its controls,
// read from the toolkit's change listener ("control.what"); the first entry is the user's own
// action, and a slider's second the editor it types into.

#include "TabAreaHarness.h"

#include "ConfigHome.h"

#include <gtest/gtest.h>

namespace {

using A = UserAction;

struct OrderCase {
    const char* name;
    // These actions are played first, and their own changes are not part of what is expected.
    std::vector<UserAction> before; // brings the box into the state the row needs
    UserAction action;
    // Compared entry by entry, so a missing, extra or repeated write fails as much as a wrong
    // order.
    Changes expected;
};

// GoogleTest uses this to print the parameter; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << c.name;
}

// For each axis the editor comes first, then the slider's range, then its value. The range has to
// precede the value, as a slider limits its value to the range it has at that moment.
const Changes kLengthRefresh = {"WidthEdt.value",  "widthSlider.range",  "widthSlider.value",
                                "HeightEdt.value", "heightSlider.range", "heightSlider.value"};
// The pixel width's slider is written twice, before and after the height's editor. This list is
// built from kLengthRefresh, so it must stay below it: constants of one file are initialised from
// top to bottom.
const Changes kAfterXPixel = Concat({{"XpixelSlider.value", "YpixelEdt.value", "XpixelSlider.value",
                                      "YpixelSlider.value", "percentEdt.value", "percentSlider.value"},
                                     kLengthRefresh});
// Starts with the editor the user typed in, because the handler writes the limited value back. The
// lists of the rows therefore name it twice.
const Changes kAfterXDpi = {"XDpiEdt.value", "XdpiSlider.value", "widthSlider.range", "WidthEdt.value",
                            "widthSlider.value"};

// Each row puts the user's own entries before a shared list. Typing 5000 gives "XpixelEdt.value"
// once for the typing and once for the cut to 4096, then kAfterXPixel. Dragging the slider gives
// the slider and the editor and then the same list, as the drag goes through the editor's handler.
// Choosing the unit that is already set leaves the select entry alone, so the handler returns
// without writing.
const OrderCase kHandlers[] = {
    {"PixelWidth", {}, A::TypeInto("XpixelEdt", "2000"), Concat({{"XpixelEdt.value"}, kAfterXPixel})},
    {"PixelWidthAboveTheMaximum",
     {},
     A::TypeInto("XpixelEdt", "5000"),
     Concat({{"XpixelEdt.value", "XpixelEdt.value"}, kAfterXPixel})},
    {"PixelHeight",
     {},
     A::TypeInto("YpixelEdt", "800"),
     Concat({{"YpixelEdt.value", "YpixelSlider.value", "XpixelEdt.value", "XpixelSlider.value",
              "YpixelSlider.value", "percentEdt.value", "percentSlider.value"},
             kLengthRefresh})},
    {"Percentage",
     {},
     A::TypeInto("percentEdt", "200"),
     Concat({{"percentEdt.value", "XpixelEdt.value", "XpixelSlider.value", "YpixelEdt.value",
              "YpixelSlider.value", "percentEdt.value", "percentSlider.value"},
             kLengthRefresh})},
    {"XResolution", {}, A::TypeInto("XDpiEdt", "200"), Concat({{"XDpiEdt.value"}, kAfterXDpi})},
    {"YResolution",
     {},
     A::TypeInto("YDpiEdt", "200"),
     {"YDpiEdt.value", "YDpiEdt.value", "YdpiSlider.value", "heightSlider.range", "HeightEdt.value",
      "heightSlider.value"}},
    {"Width",
     {},
     A::TypeInto("WidthEdt", "30"),
     {"WidthEdt.value", "widthSlider.range", "WidthEdt.value", "widthSlider.value", "XDpiEdt.value",
      "XdpiSlider.value"}},
    {"Height",
     {},
     A::TypeInto("HeightEdt", "20"),
     {"HeightEdt.value", "heightSlider.range", "HeightEdt.value", "heightSlider.value", "YDpiEdt.value",
      "YdpiSlider.value"}},
    {"LengthUnitToInch",
     {},
     A::Choose("LengthUnit", 1),
     {"LengthUnit.select", "WidthEdt.value", "HeightEdt.value", "widthSlider.range", "widthSlider.value",
      "heightSlider.range", "heightSlider.value"}},
    {"LengthUnitBackToCm",
     {A::Choose("LengthUnit", 1)},
     A::Choose("LengthUnit", 0),
     {"LengthUnit.select", "WidthEdt.value", "HeightEdt.value", "widthSlider.range", "widthSlider.value",
      "heightSlider.range", "heightSlider.value"}},
    {"LengthUnitUnchanged", {}, A::Choose("LengthUnit", 0), {"LengthUnit.select"}},
    {"ResolutionUnitToCm",
     {},
     A::Choose("DpiUnit", 1),
     {"DpiUnit.select", "XDpiEdt.value", "XdpiSlider.range", "XdpiSlider.value", "YDpiEdt.value",
      "YdpiSlider.range", "YdpiSlider.value"}},
    {"ResolutionUnitUnchanged", {}, A::Choose("DpiUnit", 0), {"DpiUnit.select"}},
    {"PixelWidthSlider",
     {},
     A::DragTo("XpixelSlider", 2000),
     Concat({{"XpixelSlider.value", "XpixelEdt.value"}, kAfterXPixel})},
    {"XResolutionSlider",
     {},
     A::DragTo("XdpiSlider", 300),
     Concat({{"XdpiSlider.value", "XDpiEdt.value"}, kAfterXDpi})},
    {"OKChangesNoControl", {}, A::OK(), {}},
};

class TabAreaUpdateOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    ConfigHome _config; // no saved defaults of the user's change what the box shows
};

TEST_P(TabAreaUpdateOrder, FollowsTheHandlersOrder) {
    const OrderCase& c = GetParam();
    TabAreaHarness h(TabAreaArgs{});
    for (const UserAction& a : c.before)
        h.Act(a);
    h.Act(c.action);
    EXPECT_EQ(h.changes, c.expected);
}

// The names become part of the test names, so they must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Handlers, TabAreaUpdateOrder, ::testing::ValuesIn(kHandlers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
