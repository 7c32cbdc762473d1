/*
 * Plays scripted user sessions against the full capture size dialog and compares the controls, and
 * the values handed back to the caller, with fixed numbers. The starting size and percentage give
 * a reference size, which is the lower limit for pixels and lengths; the maximum gives the upper
 * one. Pixels, lengths, percentage and resolution are tied together, so a change to one control is
 * checked through its effect on the others. A last test answers the dialog more than once before
 * it is destroyed and expects only the first answer to count.
 */
#include "CaptureSizeSessionCase.h"

#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVNotificationDispatch.h"

#include <gtest/gtest.h>

namespace {

using A = UserAction;
using Harness = CaptureSizeHarness<KOVMMediaCaptureSizeDialog>;

// Lower end of the resolution slider, per inch; the row per centimetre expects the same limit
// divided by 2.54, 35.971222. It also raises the resolution given at construction, so 72 is shown
// as this value. A typed resolution may go below it: typing 0 gives 1 in the editor while the
// slider stops here.
constexpr float kDpiMin = 91.366905f;

// Leaving out percent stands for a caller without a percentage variable; the dialog then starts at
// 100 percent and OK hands back only size and resolution. The size is x by y pixels, dpi is per
// inch, and max limits the longer side.
CaptureSizeArgs Args(int x, int y, float dpi, int max, std::optional<int> percent = std::nullopt) {
    return CaptureSizeArgs{x, y, dpi, max, percent};
}

// 1000 x 500 pixels at 100 pixels per inch, at most 4000 pixels, unless a row says otherwise.
const CaptureSizeArgs kBase = Args(1000, 500, 100, 4000);
// The same start with a percentage variable, for rows that check what OK or Cancel does with it.
// At 100 percent the reference stays 1000 x 500, whereas 600 x 300 at 50 percent would make it
// 1200 x 600.
const CaptureSizeArgs kBasePercent = Args(1000, 500, 100, 4000, 100);

// Each row holds a name, the start values, the actions, the control properties to check and the
// values handed back, which stay empty if no answer is given. Length sliders end one unit above
// the longest length: 4000 * 2.54 / 100 + 1 = 102.6 cm, or 41 inches. A typed resolution is
// lowered until the stored lengths fit the maximum on both sides. With a maximum of 5, the height
// may have 2 pixels, and 2 * 2.54 / 12.7 gives 0.4, less than the 0.5 the width would allow.
const SessionCase kSessions[] = {
    {"ConstructionShowsTheGivenSize",
     kBase,
     {},
     {{"XpixelEdt", "value", 1000},  {"YpixelEdt", "value", 500},     {"percentEdt", "value", 100},
      {"DpiEdt", "value", 100},      {"WidthEdt", "value", 25.4},     {"HeightEdt", "value", 12.7},
      {"XpixelSlider", "min", 1000}, {"XpixelSlider", "max", 4000},   {"XpixelSlider", "value", 1000},
      {"YpixelSlider", "min", 500},  {"YpixelSlider", "max", 2000},   {"percentSlider", "min", 100},
      {"percentSlider", "max", 400}, {"percentSlider", "value", 100}, {"widthSlider", "min", 0},
      {"widthSlider", "max", 102.6}, {"widthSlider", "value", 25.4},  {"heightSlider", "max", 51.8},
      {"dpiSlider", "min", kDpiMin}, {"dpiSlider", "max", 1000},      {"dpiSlider", "value", 100},
      {"LengthUnit", "select", 0},   {"DpiUnit", "select", 0}},
     {}},
    {"DraggingThePixelWidthTypesIntoItsEditor",
     kBase,
     {A::DragTo("XpixelSlider", 2500)},
     {{"XpixelEdt", "value", 2500},
      {"YpixelEdt", "value", 1250},
      {"percentEdt", "value", 250},
      {"percentSlider", "value", 250},
      {"WidthEdt", "value", 63.5},
      {"widthSlider", "value", 63.5},
      {"HeightEdt", "value", 31.75},
      {"YpixelSlider", "value", 1250}},
     {}},
    // The stored 25.4 cm still rule the resolution limit: at most 4000 pixels need 400 per inch.
    {"APixelEditKeepsTheStoredWidth",
     kBase,
     {A::DragTo("XpixelSlider", 2500), A::TypeInto("DpiEdt", "500")},
     {{"DpiEdt", "value", 400}, {"XpixelEdt", "value", 2500}, {"WidthEdt", "value", 15.875}},
     {}},
    {"ChoosingInchConvertsTheLengths",
     kBase,
     {A::Choose("LengthUnit", 1)},
     {{"WidthEdt", "value", 10},
      {"HeightEdt", "value", 5},
      {"widthSlider", "max", 41},
      {"widthSlider", "value", 10},
      {"heightSlider", "max", 21},
      {"heightSlider", "value", 5},
      {"XpixelEdt", "value", 1000}},
     {}},
    {"ChoosingCmAgainRestoresTheLengths",
     kBase,
     {A::Choose("LengthUnit", 1), A::Choose("LengthUnit", 0), A::TypeInto("DpiEdt", "500")},
     {{"WidthEdt", "value", 6.35},
      {"HeightEdt", "value", 3.175},
      {"widthSlider", "max", 4000 * 2.54 / 400 + 1},
      {"DpiEdt", "value", 400}},
     {}},
    {"ChoosingTheShownUnitAgainChangesNothing",
     kBase,
     {A::Choose("LengthUnit", 0), A::Choose("DpiUnit", 0)},
     {{"WidthEdt", "value", 25.4}, {"widthSlider", "max", 102.6}, {"DpiEdt", "value", 100}},
     {}},
    // 10 cm is below the 25.4 cm the reference needs; the truncated pixels (999 x 499) are raised.
    {"AWidthBelowTheReferenceIsRaised",
     kBase,
     {A::TypeInto("WidthEdt", "10")},
     {{"WidthEdt", "value", 25.4},
      {"HeightEdt", "value", 12.7},
      {"XpixelEdt", "value", 1000},
      {"YpixelEdt", "value", 500},
      {"percentEdt", "value", 100}},
     {}},
    // Above the reference nothing raises the truncated counts: 50.8 cm and 25.4 cm give 1999 x 999.
    {"AHeightKeepsTheReferenceProportion",
     kBase,
     {A::TypeInto("HeightEdt", "25.4")},
     {{"HeightEdt", "value", 25.4},
      {"WidthEdt", "value", 50.8},
      {"XpixelEdt", "value", 1999},
      {"YpixelEdt", "value", 999},
      {"percentEdt", "value", 199}},
     {}},
    {"AnInchWidthBelowTheMinimumShowsOneInch",
     Args(100, 50, 100, 4000),
     {A::Choose("LengthUnit", 1), A::TypeInto("WidthEdt", "0.3")},
     {{"WidthEdt", "value", 1},
      {"HeightEdt", "value", 1},
      {"XpixelEdt", "value", 100},
      {"YpixelEdt", "value", 50}},
     {}},
    {"OKWritesPixelsResolutionPerInchAndPercentage",
     kBasePercent,
     {A::DragTo("XpixelSlider", 2500), A::Choose("DpiUnit", 1), A::OK()},
     {{"DpiEdt", "value", 100 / 2.54}},
     {2500, 1250, 100.0f, 250}},
    {"CancelWritesBackTheConstructionValues",
     kBasePercent,
     {A::TypeInto("XpixelEdt", "3000"), A::TypeInto("DpiEdt", "200"), A::Cancel()},
     {{"XpixelEdt", "value", 3000}, {"DpiEdt", "value", 200}},
     {1000, 500, 100.0f, std::nullopt}},
    {"ClosingTheWindowIsCancel",
     kBasePercent,
     {A::TypeInto("percentEdt", "300"), A::CloseWindow()},
     {{"XpixelEdt", "value", 3000}},
     {1000, 500, 100.0f, std::nullopt}},
    {"OKWithoutPercentVariableWritesSizeAndResolution",
     kBase,
     {A::OK()},
     {},
     {1000, 500, 100.0f, std::nullopt}},
    {"APercentageMovesTheReference",
     Args(600, 300, 100, 4000, 50),
     {},
     {{"percentEdt", "value", 50},
      {"XpixelSlider", "min", 1200},
      {"XpixelSlider", "max", 4000},
      {"YpixelSlider", "min", 600},
      {"YpixelSlider", "max", 2000},
      {"percentSlider", "max", 4000 * 100 / 1200.0}},
     {}},
    {"ASquareReferenceGetsTheMaximumOnBothSides",
     Args(800, 800, 100, 2000),
     {},
     {{"XpixelSlider", "max", 2000}, {"YpixelSlider", "max", 2000}, {"percentSlider", "max", 250}},
     {}},
    // The length is measured at the resolution given, the limit only applies afterwards.
    {"ALowResolutionIsRaisedAndCancelGivesItBack",
     Args(1000, 500, 72, 4000),
     {A::Cancel()},
     {{"DpiEdt", "value", kDpiMin},
      {"WidthEdt", "value", 1000 * 2.54 / 72},
      {"HeightEdt", "value", 500 * 2.54 / 72}},
     {1000, 500, 72.0f, std::nullopt}},
    {"AHighResolutionIsLoweredAndOKWritesIt",
     Args(1000, 500, 1200, 4000),
     {A::OK()},
     {{"DpiEdt", "value", 1000}, {"dpiSlider", "value", 1000}},
     {1000, 500, 1000.0f, std::nullopt}},
    {"APercentageAboveTheMaximumGivesTheMaximum",
     kBase,
     {A::TypeInto("percentEdt", "1000")},
     {{"XpixelEdt", "value", 4000},
      {"YpixelEdt", "value", 2000},
      {"percentEdt", "value", 400},
      {"percentSlider", "value", 400},
      {"WidthEdt", "value", 101.6}},
     {}},
    {"APercentageBelowHundredGivesTheReference",
     kBase,
     {A::TypeInto("percentEdt", "1000"), A::TypeInto("percentEdt", "10")},
     {{"XpixelEdt", "value", 1000}, {"YpixelEdt", "value", 500}, {"percentEdt", "value", 100}},
     {}},
    // 1150 / 1000 * 100 falls just below 115.
    {"APercentageShowsTruncatedInTheEditorOnly",
     kBasePercent,
     {A::TypeInto("percentEdt", "115"), A::OK()},
     {{"XpixelEdt", "value", 1150},
      {"YpixelEdt", "value", 575},
      {"percentEdt", "value", 114},
      {"percentSlider", "value", 115}},
     {1150, 575, 100.0f, 115}},
    {"ATypedResolutionIsLoweredUntilTheWidthFits",
     kBase,
     {A::TypeInto("DpiEdt", "500")},
     {{"DpiEdt", "value", 400},
      {"dpiSlider", "value", 400},
      {"WidthEdt", "value", 6.35},
      {"HeightEdt", "value", 3.175},
      {"XpixelEdt", "value", 1000}},
     {}},
    {"AResolutionOfZeroBecomesOne",
     kBase,
     {A::TypeInto("DpiEdt", "0"), A::OK()},
     {{"DpiEdt", "value", 1}, {"dpiSlider", "value", kDpiMin}},
     {1000, 500, 1.0f, std::nullopt}},
    // The editor comes back limited to 1000 per inch while the resolution itself stays 2000.
    {"TheResolutionUnitRoundTripKeepsTheResolution",
     Args(1000, 500, 100, 100000),
     {A::TypeInto("DpiEdt", "2000"), A::Choose("DpiUnit", 1), A::Choose("DpiUnit", 0), A::OK()},
     {{"DpiEdt", "value", 1000}, {"dpiSlider", "min", kDpiMin}, {"dpiSlider", "max", 1000}},
     {1000, 500, 2000.0f, std::nullopt}},
    {"PerCentimetreTheResolutionSliderRangeFollows",
     kBase,
     {A::Choose("DpiUnit", 1)},
     {{"DpiEdt", "value", 100 / 2.54},
      {"dpiSlider", "min", 35.971222},
      {"dpiSlider", "max", 393.70078},
      {"dpiSlider", "value", 100 / 2.54}},
     {}},
    {"TheResolutionSliderPerCentimetre",
     kBase,
     {A::Choose("DpiUnit", 1), A::DragTo("dpiSlider", 50), A::OK()},
     {{"DpiEdt", "value", 50}, {"dpiSlider", "value", 50}},
     {1000, 500, 127.0f, std::nullopt}},
    {"TheResolutionSliderPerInch",
     kBase,
     {A::DragTo("dpiSlider", 300), A::OK()},
     {{"DpiEdt", "value", 300}, {"WidthEdt", "value", 1000 * 2.54 / 300}},
     {1000, 500, 300.0f, std::nullopt}},
    {"ThePixelHeightSliderFollowsTheStoredAspect",
     kBase,
     {A::DragTo("YpixelSlider", 1000)},
     {{"YpixelEdt", "value", 1000}, {"XpixelEdt", "value", 2000}, {"percentEdt", "value", 200}},
     {}},
    {"ThePercentSliderTypesTruncated",
     kBase,
     {A::DragTo("percentSlider", 250.7f)},
     {{"percentEdt", "value", 250}, {"XpixelEdt", "value", 2500}, {"percentSlider", "value", 250}},
     {}},
    // The slider gives 50.8 cm; the truncated conversion gives one pixel less than 2000.
    {"TheWidthSliderTypesItsValue",
     kBase,
     {A::DragTo("widthSlider", 50.8f)},
     {{"WidthEdt", "value", 50.8},
      {"HeightEdt", "value", 25.4},
      {"XpixelEdt", "value", 1999},
      {"YpixelEdt", "value", 999}},
     {}},
    {"TheWidthSliderIsRaisedToTheReference",
     kBase,
     {A::DragTo("widthSlider", 5)},
     {{"WidthEdt", "value", 25.4}, {"XpixelEdt", "value", 1000}},
     {}},
    // 10 inch are 25.4 cm in single precision, just short of 1000 pixels once truncated.
    {"TheHeightSliderInInch",
     kBase,
     {A::Choose("LengthUnit", 1), A::DragTo("heightSlider", 10)},
     {{"HeightEdt", "value", 10},
      {"WidthEdt", "value", 20},
      {"YpixelEdt", "value", 999},
      {"XpixelEdt", "value", 1999}},
     {}},
    {"AMaximumBelowTheReferenceLimitsToTheReference",
     Args(1000, 500, 100, 800),
     {A::TypeInto("XpixelEdt", "900")},
     {{"XpixelEdt", "value", 1000},
      {"YpixelEdt", "value", 500},
      {"XpixelSlider", "min", 1000},
      {"XpixelSlider", "max", 800},
      {"XpixelSlider", "value", 1000},
      {"percentSlider", "max", 80}},
     {}},
    {"PixelsAboveTheMaximumAreLowered",
     kBase,
     {A::TypeInto("XpixelEdt", "5000")},
     {{"XpixelEdt", "value", 4000}, {"YpixelEdt", "value", 2000}, {"percentEdt", "value", 400}},
     {}},
    // A maximum of 0 or less counts as 1 (the shorter side's then rounds to 0): a typed
    // resolution lowered to fit it stops at 1 pixel per inch, never 0 and infinite lengths.
    {"AMaximumOfZeroKeepsTheResolutionAtLeastOne",
     Args(1000, 500, 100, 0),
     {A::TypeInto("DpiEdt", "300"), A::OK()},
     {{"DpiEdt", "value", 1},
      {"WidthEdt", "value", 2540},
      {"HeightEdt", "value", 1270},
      {"XpixelSlider", "max", 1}},
     {1000, 500, 1.0f, std::nullopt}},
    // Small maxima lower a typed resolution below 1 pixel per inch, and it keeps that value.
    {"ASmallMaximumLowersTheResolutionBelowOne",
     Args(1000, 500, 100, 5),
     {A::TypeInto("DpiEdt", "300"), A::OK()},
     {{"DpiEdt", "value", 0.4}, {"WidthEdt", "value", 6350}, {"HeightEdt", "value", 3175}},
     {1000, 500, 0.4f, std::nullopt}},
    {"ANegativeMaximumCountsAsOne",
     Args(1000, 500, 100, -7),
     {A::TypeInto("DpiEdt", "50"), A::OK()},
     {{"DpiEdt", "value", 1}, {"WidthEdt", "value", 2540}},
     {1000, 500, 1.0f, std::nullopt}},
    {"NonPositiveInputsCountAsSaneValues",
     Args(0, -5, 0, 4000, 0),
     {A::Cancel()},
     {{"XpixelEdt", "value", 1},
      {"YpixelEdt", "value", 1},
      {"DpiEdt", "value", kDpiMin},
      {"percentEdt", "value", 100},
      {"XpixelSlider", "min", 1}},
     {0, -5, 0.0f, std::nullopt}},
};

// Needs no members: it only ties the row type to the test below and to the table, and all three
// must use this same class name.
class CaptureSizeDialogSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(CaptureSizeDialogSession, PlaysAsTheRulesSay) {
    // The row is data only, so a new rule needs a new row and no new test code. Expected numbers
    // are best worked out by hand with the truncation in mind: 50.8 cm at 100 per inch is expected
    // as 1999 pixels, not 2000.
    PlaySession<KOVMMediaCaptureSizeDialog>(GetParam());
}

// The name goes into the test's name, so a row must not repeat another's name or contain spaces or
// punctuation; GoogleTest rejects such names when it registers the tests.
INSTANTIATE_TEST_SUITE_P(Sessions, CaptureSizeDialogSession, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A second answer while the first one's destruction is still pending (a host that sends
// Cancel from within its own OK handling, say) writes nothing: the first answer stands.
template <class Dialog> void CheckAnswerOnce() {
    // The percentage variable is given so that its value can be checked too. Every start value
    // differs from what OK will write, except the resolution, so a later Cancel that wrote would
    // show.
    CaptureSizeHarness<Dialog> h(CaptureSizeArgs{1000, 500, 100.0f, 4000, 100});
    // 250 percent of 1000 x 500 is 2500 x 1250, within the maximum of 4000, so nothing is limited
    // and the percentage stays 250.
    h.Act(UserAction::TypeInto("percentEdt", "250"));
    {
        // While this scope is open the destruction that an answer causes stays pending, which
        // keeps h.dialog usable for the calls after OK. Without it the dialog could be gone after
        // the first answer, and the next calls would use a destroyed object.
        KOVNotificationDispatch::Scope outer;
        EXPECT_TRUE(h.dialog->UserPressOK());
        // Proves that the case is really set up: if the dialog were already destroyed here, the
        // second answer would not be tested at all.
        EXPECT_FALSE(h.IsDestroyed());
        // The late Cancel still returns true, as OK did, although it must change nothing. On its
        // own it would put back the 1000 x 500 given at construction.
        EXPECT_TRUE(h.dialog->UserPressCancel());
        // Closing the window counts as Cancel, as the session rows show, so this is a third answer
        // and a second chance to overwrite the result.
        h.dialog->UserPressClose();
    }
    // The inner block has ended and with it the scope, so the pending destruction must have taken
    // place by now; the ignored answers must not prevent it.
    EXPECT_TRUE(h.IsDestroyed());
    // Read only after the destruction, so a write made while the dialog goes away would be caught
    // as well. Had Cancel or closing won, these would be 1000 and 500 again.
    EXPECT_EQ(h.oXPixel, 2500);
    EXPECT_EQ(h.oYPixel, 1250);
    // An exact comparison is possible because the resolution was never edited. It equals the start
    // value, so this line alone cannot tell OK from Cancel; the pixels and the percentage do that.
    EXPECT_EQ(h.oDpi, 100.0f);
    EXPECT_EQ(h.percentVariable, 250);
}

} // namespace

// A plain test, because there is one fixed sequence and no table. The check is a template over the
// dialog type and needs only the harness and the three UserPress calls, so another dialog with the
// same controls and results can use it.
TEST(CaptureSizeDialogAnswer, TheFirstAnswerIsTheOnlyOne) {
    CheckAnswerOnce<KOVMMediaCaptureSizeDialog>();
}
