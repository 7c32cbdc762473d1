// The three capture size dialogs in real windows, driven with the mouse and the keyboard
// through sessions of the worked examples. Each row gives the answers the headless session
// tests expect; the twin beside the window checks every other control after every step.
#include "ConfigHome.h"
#include "QtDialogUnderTest.h"

#include "KOVQtEditor.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

using G = GuiAction;

// One row of the session table. The actions run in order and only the last one may close the box,
// since nothing can be driven or read in it afterwards. An empty answer does not switch off the
// comparison of window and twin; it only means that there are no fixed numbers to expect. The name
// becomes part of the test's name, so it has to be unique and free of spaces and punctuation.
struct GuiCase {
    const char* name;
    DialogArgs args;
    std::vector<GuiAction> actions;
    std::vector<ControlCheck> controls; // read before the closing action, if any
    std::optional<DialogAnswer> answer; // the caller's variables at the end
};

// GoogleTest prints a parameter through this operator; without it a failing row would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const GuiCase& c) {
    return out << c.name;
}

// The percentage expected when the row passes no percentage variable: the box has nowhere to write
// one, so the field keeps its initial value.
constexpr int kUnwritten = DialogUserSession::kUnwrittenInt;

// The first row worked through: 2500 of 1000 pixels is 250 percent, so the height becomes 500 x
// 2.5 = 1250 and the width 2500 / 100 x 2.54 = 63.5 cm. Where a value is limited, the others
// follow the limited one: 5000 typed in the tab-area box becomes 4096, and 4096 of 1000 gives 409
// percent, the fraction dropped. Rows that drag to a position in between give no answer of their
// own, because the value depends on the pixel where the thumb lands; they rely on the twin.
const GuiCase kCases[] = {
    // The capture size dialog: 1000 x 500 pixels at 100 pixels per inch, at most 4000.
    {"SizeTypingThePixelWidth",
     Size(),
     {G::TypeInto("XpixelEdt", "2500")},
     {{"XpixelEdt", "value", 2500},
      {"YpixelEdt", "value", 1250},
      {"percentEdt", "value", 250},
      {"percentSlider", "value", 250},
      {"WidthEdt", "value", 63.5},
      {"HeightEdt", "value", 31.75},
      {"YpixelSlider", "value", 1250}},
     std::nullopt},
    {"SizeDraggingThePixelWidthToItsEnd",
     Size(),
     {G::DragRight("XpixelSlider")},
     {{"XpixelEdt", "value", 4000},
      {"YpixelEdt", "value", 2000},
      {"percentEdt", "value", 400},
      {"XpixelSlider", "value", 4000}},
     std::nullopt},
    {"SizePagingTheResolutionSlider", Size(), {G::PageUpOn("dpiSlider")}, {}, std::nullopt},
    {"SizeDraggingThePercentageHalfWay",
     Size(100),
     {G::DragNear("percentSlider", 500), G::OK()},
     {},
     std::nullopt},
    {"SizeChoosingInchConvertsTheLengths",
     Size(),
     {G::ChooseLine("LengthUnit", 1)},
     {{"WidthEdt", "value", 10},
      {"HeightEdt", "value", 5},
      {"widthSlider", "max", 41},
      {"widthSlider", "value", 10},
      {"heightSlider", "max", 21},
      {"XpixelEdt", "value", 1000}},
     std::nullopt},
    {"SizeAWidthBelowTheReferenceIsRaised",
     Size(),
     {G::TypeInto("WidthEdt", "10")},
     {{"WidthEdt", "value", 25.4},
      {"HeightEdt", "value", 12.7},
      {"XpixelEdt", "value", 1000},
      {"YpixelEdt", "value", 500}},
     std::nullopt},
    {"SizeOKWritesPixelsResolutionPerInchAndPercentage",
     Size(100),
     {G::TypeInto("XpixelEdt", "2500"), G::ChooseLine("DpiUnit", 1), G::OK()},
     {{"DpiEdt", "value", 100 / 2.54}},
     DialogAnswer{2500, 1250, 100.0f, 0.f, 250}},
    {"SizeCancelWritesBackTheConstructionValues",
     Size(100),
     {G::TypeInto("XpixelEdt", "3000"), G::TypeInto("DpiEdt", "200"), G::Cancel()},
     {{"XpixelEdt", "value", 3000}, {"DpiEdt", "value", 200}},
     DialogAnswer{1000, 500, 100.0f, 0.f, 100}},
    {"SizeClosingTheWindowIsCancel",
     Size(100),
     {G::TypeInto("percentEdt", "300"), G::Close()},
     {{"XpixelEdt", "value", 3000}},
     DialogAnswer{1000, 500, 100.0f, 0.f, 100}},
    {"SizeEscapeIsClosingTheWindow",
     Size(100),
     {G::TypeInto("percentEdt", "300"), G::PressEscape()},
     {},
     DialogAnswer{1000, 500, 100.0f, 0.f, 100}},

    // The selection dialog: a percentage and a resolution.
    {"SelectionAPercentageThenOKWritesTheSize",
     Selection(),
     {G::TypeInto("percentEdt", "250"), G::OK()},
     {{"percentEdt", "value", 250}, {"percentSlider", "value", 250}},
     DialogAnswer{2500, 1250, 100.0f, 0.f, kUnwritten}},
    {"SelectionAResolutionBeyondTheMaximumIsLowered",
     Selection(),
     {G::TypeInto("DpiEdt", "500"), G::OK()},
     {{"DpiEdt", "value", 400}, {"dpiSlider", "value", 400}},
     DialogAnswer{1000, 500, 400.0f, 0.f, kUnwritten}},
    {"SelectionThePercentSliderAtItsEnd",
     Selection(100),
     {G::DragRight("percentSlider"), G::OK()},
     {{"percentEdt", "value", 400}},
     DialogAnswer{4000, 2000, 100.0f, 0.f, 400}},
    {"SelectionPerCentimetreShowsAndOKWritesPerInch",
     Selection(),
     {G::ChooseLine("DpiUnit", 1), G::OK()},
     {{"DpiEdt", "value", 100 / 2.54}, {"dpiSlider", "min", 35.971222}, {"dpiSlider", "max", 393.70078}},
     DialogAnswer{1000, 500, 100.0f, 0.f, kUnwritten}},
    {"SelectionCancelWritesBackTheConstructionValues",
     Selection(100),
     {G::TypeInto("percentEdt", "250"), G::TypeInto("DpiEdt", "300"), G::Cancel()},
     {},
     DialogAnswer{1000, 500, 100.0f, 0.f, 100}},
    {"SelectionClosingTheWindowIsCancel",
     Selection(100),
     {G::TypeInto("percentEdt", "250"), G::Close()},
     {},
     DialogAnswer{1000, 500, 100.0f, 0.f, 100}},

    // The tab-area dialog: a resolution per axis and the box that saves them.
    {"TabAreaAPixelWidthAboveTheMaximumIsLimited",
     TabArea(),
     {G::TypeInto("XpixelEdt", "5000")},
     {{"XpixelEdt", "value", 4096},
      {"YpixelEdt", "value", 2048},
      {"percentEdt", "value", 409},
      {"XpixelSlider", "value", 4096},
      {"WidthEdt", "value", 4096 * 2.54 / 100}},
     std::nullopt},
    {"TabAreaDraggingThePixelHeightToItsEnd",
     TabArea(),
     {G::DragRight("YpixelSlider")},
     {{"YpixelEdt", "value", 2048}},
     std::nullopt},
    {"TabAreaDraggingTheWidthAThirdOfTheWay",
     TabArea(),
     {G::DragNear("widthSlider", 333), G::OK()},
     {},
     std::nullopt},
    {"TabAreaAResolutionTypedPerCmIsHeldPerInch",
     TabArea(),
     {G::ChooseLine("DpiUnit", 1), G::TypeInto("XDpiEdt", "100"), G::OK()},
     {{"XDpiEdt", "value", 100}, {"WidthEdt", "value", 10}},
     DialogAnswer{1000, 500, 254, 72, 100}},
    {"TabAreaAWidthInCmSetsTheResolution",
     TabArea(),
     {G::TypeInto("WidthEdt", "10"), G::OK()},
     {{"XDpiEdt", "value", 254}, {"XdpiSlider", "value", 254}, {"XpixelEdt", "value", 1000}},
     DialogAnswer{1000, 500, 254, 72, 100}},
    {"TabAreaInchesConvertTheShownLengths",
     TabArea(),
     {G::ChooseLine("LengthUnit", 1)},
     {{"WidthEdt", "value", 10}, {"HeightEdt", "value", 6.9444447}, {"widthSlider", "max", 41.96}},
     std::nullopt},
    {"TabAreaTickingTheBoxChangesNoValue",
     TabArea(),
     {G::TickBox(true)},
     {{"Save As Default", "state", 0x40000}, {"XDpiEdt", "value", 100}, {"YDpiEdt", "value", 72}},
     std::nullopt},
    {"TabAreaCancelReturnsTheEditedValues",
     TabArea(),
     {G::TypeInto("percentEdt", "200"), G::TypeInto("YDpiEdt", "150"), G::Cancel()},
     {{"XpixelEdt", "value", 2000}},
     DialogAnswer{2000, 1000, 100, 150, 200}},
    {"TabAreaClosingTheWindowIsCancel",
     TabArea(),
     {G::TypeInto("XpixelEdt", "300"), G::Close()},
     {},
     DialogAnswer{300, 208, 100, 72, 30}},
    {"TabAreaOKReturnsTheSlidersPercentage",
     TabArea(),
     {G::TypeInto("percentEdt", "1000"), G::OK()},
     {},
     DialogAnswer{4096, 2048, 100, 72, 409}},
};

// Two NaNs count as equal here, which == would deny. The size and selection boxes start with a NaN
// resolution, so a box that wrote none on either side still compares as the same. Other values
// must match exactly, without a tolerance.
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A new fixture is made for each row, and the dialog is a local of the test body, so the settings
// home exists before the dialog is built and outlives it.
class QtDialogSession : public ::testing::TestWithParam<GuiCase> {
protected:
    ConfigHome _config; // no saved defaults, and none of the user's
};

TEST_P(QtDialogSession, PlaysAsTheHeadlessSession) {
    const GuiCase& c = GetParam();
    QtDialogUnderTest dialog(c.args);
    // Checked once before any action, so that a difference in the starting state is not blamed on
    // the first action.
    dialog.ExpectInStep("construction");
    for (size_t i = 0; i < c.actions.size(); ++i) {
        const GuiAction& a = c.actions[i];
        SCOPED_TRACE("action " + std::to_string(i) + " on " + a.control);
        // A closing action destroys the box, and ExpectControl needs it alive, so the row's
        // controls are read just before that action.
        if (a.Ends())
            for (const ControlCheck& check : c.controls)
                dialog.ExpectControl(check);
        dialog.Act(a);
        dialog.ExpectInStep("after action " + std::to_string(i));
        // Checked after each action, not only the last: an entry or a drag that closed the box by
        // accident fails here, at the action that did it.
        EXPECT_EQ(dialog.WindowClosed(), a.Ends());
    }
    // Rows without a closing action still have their box open, and their controls are read in the
    // final state.
    if (!dialog.WindowClosed())
        for (const ControlCheck& check : c.controls)
            dialog.ExpectControl(check);
    // With the box still open there is no final answer to compare, so these rows end here.
    if (!dialog.WindowClosed())
        return;
    const DialogAnswer ours = dialog.WindowAnswer(), twin = dialog.TwinAnswer();
    // The window and the headless twin wrote the very same answer...
    EXPECT_EQ(ours.xPixel, twin.xPixel);
    EXPECT_EQ(ours.yPixel, twin.yPixel);
    EXPECT_TRUE(SameFloat(ours.dpi, twin.dpi)) << ours.dpi << " vs " << twin.dpi;
    EXPECT_TRUE(SameFloat(ours.yDpi, twin.yDpi)) << ours.yDpi << " vs " << twin.yDpi;
    EXPECT_EQ(ours.percent, twin.percent);
    // The row gives no numbers of its own; agreement with the twin was the whole check.
    if (!c.answer)
        return;
    // ... and the one the worked example gives.
    EXPECT_EQ(ours.xPixel, c.answer->xPixel);
    EXPECT_EQ(ours.yPixel, c.answer->yPixel);
    // Compared with a tolerance of a few float steps, because a resolution shown per centimetre is
    // divided by 2.54 and multiplied back, and need not return to exactly 100.
    EXPECT_FLOAT_EQ(ours.dpi, c.answer->dpi);
    // Only the tab-area box has a second resolution; the other rows carry a 0 there that no box
    // wrote.
    if (c.args.kind == DialogKind::TabArea) {
        EXPECT_FLOAT_EQ(ours.yDpi, c.answer->yDpi);
    }
    EXPECT_EQ(ours.percent, c.answer->percent);
}

// Names each test after its row instead of its index, so that moving or adding rows does not
// rename the others.
INSTANTIATE_TEST_SUITE_P(Sessions, QtDialogSession, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that is not a number is refused: the field shows the last valid value, marked, and no
// handler ran (the twin, given the same text, refuses it too and nothing differs).
TEST(QtDialogEditor, ARefusedTextIsShownRefusedAndKeepsTheValue) {
    ConfigHome config;
    // Among them a number with a letter behind it, a sign without digits and a fraction, which a
    // field of whole pixels cannot take.
    for (const char* text : {"12a", "-", "3.5", ""}) {
        SCOPED_TRACE(text);
        // Each text gets a new dialog, so a mark left by the previous text cannot make this one
        // pass.
        QtDialogUnderTest dialog(Size());
        dialog.Act(GuiAction::TypeInto("XpixelEdt", text));
        dialog.ExpectInStep("after the refused text");
        auto* edit = qobject_cast<QLineEdit*>(dialog.Window().WidgetOf("XpixelEdt"));
        ASSERT_NE(edit, nullptr);
        // 1000 is the width the box was built with, the last valid value.
        EXPECT_EQ(edit->text(), "1000");
        EXPECT_FALSE(edit->styleSheet().isEmpty()) << "the refusal is not shown";
        EXPECT_TRUE(edit->toolTip().contains("not a whole number")) << edit->toolTip().toStdString();
        // The height would have been rescaled had the width's handler run; 500 is its starting
        // value.
        dialog.ExpectControl({"YpixelEdt", "value", 500});
        // The next accepted entry clears the mark.
        dialog.Act(GuiAction::TypeInto("XpixelEdt", "2000"));
        // This is the widget fetched before the second entry, so the mark has to be cleared on the
        // same field.
        EXPECT_TRUE(edit->styleSheet().isEmpty());
        // Doubling the width from 1000 to 2000 doubles the height from 500, which shows that the
        // field works again after a refusal.
        dialog.ExpectControl({"YpixelEdt", "value", 1000});
    }
}

} // namespace
