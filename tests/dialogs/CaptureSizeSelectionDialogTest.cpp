/*
 * Plays whole user sessions on the box that offers only a percentage and a resolution. Each table
 * row gives the constructor arguments, the actions, what the controls should show and what the
 * caller's variables should hold. PlaySession builds a new box per row, checks the controls just
 * before the closing action and reads the variables after it, so a row without a closing action
 * tests the controls alone. The last test stands apart from the table because it answers the same
 * box twice, which a session does not allow.
 */
#include "CaptureSizeSessionCase.h"

#include "KOVMMediaCaptureSizeSelectionDialog.h"
#include "KOVNotificationDispatch.h"

#include <gtest/gtest.h>

namespace {

using A = UserAction;

// Written out as a number instead of taken from the rules class, so the sessions do not simply
// repeat that class's own result.
constexpr float kDpiMin = 91.366905f;

// The longer side may grow from 1000 to 4000 pixels, which is where the 400 percent maximum comes
// from. At 100 per inch the picture is 10 inches wide, so 4000 pixels also limit a typed
// resolution to 400.
const CaptureSizeArgs kBase{1000, 500, 100.0f, 4000, std::nullopt};
// The same box with a percentage variable; at 100 percent the reference size is still 1000 by 500.
const CaptureSizeArgs kBasePercent{1000, 500, 100.0f, 4000, 100};

// Percentages refer to the reference size, so 250 gives 2500 by 1250. A size given at 50 percent,
// 600 by 300, has a reference of 1200 by 600, and its slider ends at 4000 * 100 / 1200, about 333.
// Typing 115 gives 1150 pixels; the quotient in double lies just below 115, so the editor shows
// 114 while slider and variable hold 115. Cancel writes back the resolution as given, 1200, even
// where the editor shows it lowered to 1000. Empty outputs belong to rows that never close the
// box.
const SessionCase kSessions[] = {
    {"ConstructionShowsPercentageAndResolution",
     kBase,
     {},
     {{"percentEdt", "value", 100},
      {"percentSlider", "min", 100},
      {"percentSlider", "max", 400},
      {"percentSlider", "value", 100},
      {"DpiEdt", "value", 100},
      {"dpiSlider", "min", kDpiMin},
      {"dpiSlider", "max", 1000},
      {"dpiSlider", "value", 100},
      {"DpiUnit", "select", 0}},
     {}},
    {"APercentageThenOKWritesTheSize",
     kBase,
     {A::TypeInto("percentEdt", "250"), A::OK()},
     {{"percentEdt", "value", 250}, {"percentSlider", "value", 250}},
     {2500, 1250, 100.0f, std::nullopt}},
    {"APercentageVariableReceivesThePercentage",
     kBasePercent,
     {A::TypeInto("percentEdt", "250"), A::OK()},
     {},
     {2500, 1250, 100.0f, 250}},
    {"APercentageAboveTheMaximumGivesTheMaximum",
     kBase,
     {A::TypeInto("percentEdt", "1000"), A::OK()},
     {{"percentEdt", "value", 400}, {"percentSlider", "value", 400}},
     {4000, 2000, 100.0f, std::nullopt}},
    {"APercentageBelowHundredGivesTheReference",
     kBase,
     {A::TypeInto("percentEdt", "10"), A::OK()},
     {{"percentEdt", "value", 100}},
     {1000, 500, 100.0f, std::nullopt}},
    // The 25.4 cm given at construction need 3000 pixels at 300 per inch, within the maximum.
    {"AResolutionWithinTheMaximumIsKept",
     kBase,
     {A::TypeInto("DpiEdt", "300"), A::OK()},
     {{"DpiEdt", "value", 300}, {"dpiSlider", "value", 300}},
     {1000, 500, 300.0f, std::nullopt}},
    {"AResolutionBeyondTheMaximumIsLowered",
     kBase,
     {A::TypeInto("DpiEdt", "500"), A::OK()},
     {{"DpiEdt", "value", 400}, {"dpiSlider", "value", 400}},
     {1000, 500, 400.0f, std::nullopt}},
    // The physical size never changes here: a larger percentage does not lower the limit.
    {"TheLimitMeasuresTheConstructionSize",
     kBase,
     {A::TypeInto("percentEdt", "300"), A::TypeInto("DpiEdt", "500"), A::OK()},
     {{"DpiEdt", "value", 400}},
     {3000, 1500, 400.0f, std::nullopt}},
    {"PerCentimetreShowsAndOKWritesPerInch",
     kBase,
     {A::Choose("DpiUnit", 1), A::OK()},
     {{"DpiEdt", "value", 100 / 2.54},
      {"dpiSlider", "min", 35.971222},
      {"dpiSlider", "max", 393.70078},
      {"dpiSlider", "value", 100 / 2.54}},
     {1000, 500, 100.0f, std::nullopt}},
    {"BackToPerInch",
     kBase,
     {A::Choose("DpiUnit", 1), A::Choose("DpiUnit", 0)},
     {{"DpiEdt", "value", 100}, {"dpiSlider", "min", kDpiMin}, {"dpiSlider", "max", 1000}},
     {}},
    {"CancelWritesBackTheConstructionValues",
     kBasePercent,
     {A::TypeInto("percentEdt", "250"), A::TypeInto("DpiEdt", "300"), A::Cancel()},
     {},
     {1000, 500, 100.0f, std::nullopt}},
    {"ClosingTheWindowIsCancel",
     kBasePercent,
     {A::TypeInto("percentEdt", "250"), A::CloseWindow()},
     {},
     {1000, 500, 100.0f, std::nullopt}},
    {"ThePercentSliderTypesIntoItsEditor",
     kBase,
     {A::DragTo("percentSlider", 250.5f), A::OK()},
     {{"percentEdt", "value", 250}, {"percentSlider", "value", 250}},
     {2500, 1250, 100.0f, std::nullopt}},
    {"TheResolutionSliderTypesIntoItsEditor",
     kBase,
     {A::DragTo("dpiSlider", 300), A::OK()},
     {{"DpiEdt", "value", 300}},
     {1000, 500, 300.0f, std::nullopt}},
    {"TheResolutionSliderPerCentimetre",
     kBase,
     {A::Choose("DpiUnit", 1), A::DragTo("dpiSlider", 50), A::OK()},
     {{"DpiEdt", "value", 50}},
     {1000, 500, 127.0f, std::nullopt}},
    {"APercentageShowsTruncatedInTheEditorOnly",
     kBasePercent,
     {A::TypeInto("percentEdt", "115"), A::OK()},
     {{"percentEdt", "value", 114}, {"percentSlider", "value", 115}},
     {1150, 575, 100.0f, 115}},
    {"APercentageMovesTheReference",
     {600, 300, 100.0f, 4000, 50},
     {A::OK()},
     {{"percentEdt", "value", 50}, {"percentSlider", "max", 4000 * 100 / 1200.0}},
     {600, 300, 100.0f, 100}},
    {"AHighResolutionIsLowered",
     {1000, 500, 1200.0f, 4000, std::nullopt},
     {A::Cancel()},
     {{"DpiEdt", "value", 1000}},
     {1000, 500, 1200.0f, std::nullopt}},
    {"NonPositiveInputsCountAsSaneValues",
     {-3, 0, -1.0f, 4000, -20},
     {A::OK()},
     {{"percentEdt", "value", 100}, {"DpiEdt", "value", kDpiMin}},
     {1, 1, kDpiMin, 100}},
    // A maximum of 0 or less counts as 1 (the shorter side's then rounds to 0): a typed
    // resolution lowered to fit it stops at 1 pixel per inch, never 0 and infinite lengths.
    {"AMaximumOfZeroKeepsTheResolutionAtLeastOne",
     {1000, 500, 100.0f, 0, std::nullopt},
     {A::TypeInto("DpiEdt", "300"), A::OK()},
     {{"DpiEdt", "value", 1}, {"dpiSlider", "value", kDpiMin}}, // a slider keeps to its range
     {1000, 500, 1.0f, std::nullopt}},
    {"ANegativeMaximumCountsAsOne",
     {1000, 500, 100.0f, -7, std::nullopt},
     {A::TypeInto("DpiEdt", "50"), A::OK()},
     {{"DpiEdt", "value", 1}},
     {1000, 500, 1.0f, std::nullopt}},
};

class CaptureSizeSelectionDialogSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(CaptureSizeSelectionDialogSession, PlaysAsTheRulesSay) {
    PlaySession<KOVMMediaCaptureSizeSelectionDialog>(GetParam());
}

// The row's name becomes part of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores only, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Sessions, CaptureSizeSelectionDialogSession, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(CaptureSizeSelectionDialogAnswer, TheFirstAnswerIsTheOnlyOne) {
    CaptureSizeHarness<KOVMMediaCaptureSizeSelectionDialog> h(CaptureSizeArgs{1000, 500, 100.0f, 4000, 100});
    // Makes the two answers distinguishable: OK would write 300, Cancel writes back 100.
    h.Act(UserAction::TypeInto("DpiEdt", "300"));
    {
        // The second press needs a box that still exists after Cancel, so both presses run inside
        // one dispatch scope. The block ends that scope before the destruction is checked.
        KOVNotificationDispatch::Scope outer;
        EXPECT_TRUE(h.dialog->UserPressCancel());
        // True is expected here too, although this press changes nothing any more; the return
        // value does not tell which answer counted.
        EXPECT_TRUE(h.dialog->UserPressOK());
    }
    // From here on h.dialog dangles, so only the harness's own variables are read.
    EXPECT_TRUE(h.IsDestroyed());
    // The width would be 1000 after either answer; the resolution on the next line is what shows
    // that Cancel won.
    EXPECT_EQ(h.oXPixel, 1000);
    EXPECT_EQ(h.oDpi, 100.0f);
    EXPECT_EQ(h.percentVariable, 100) << "Cancel leaves the percentage alone";
}
