/*
 * Drives the dialog controls without a user: each test creates a control under a KOVDialog host,
 * sets values from code or through the User... methods, and reads back what the control holds. The
 * editor tests separate the stored number from the displayed text, and the slider tests check
 * clamping. The combo and check button tests cover the selection and the ticked state.
 */
#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One typed text for one kind of editor; decimal picks DecimalStyle over IntegerStyle.
struct TypedText {
    const char* text;
    bool decimal;
    bool accepted;
    double value; // held after the text, when accepted
};

// GoogleTest uses this to print the parameter of a failing case; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const TypedText& t) {
    return out << '"' << t.text << '"';
}

// Integers may have blanks around them and leading zeros, which do not mean octal: "0300" is 300,
// not 192. "99999999999" does not fit an int, and "1e40" is beyond the largest float, about
// 3.4e38. A decimal point is needed, not a comma, and a number followed by a unit is refused
// whole, not read as far as it goes.
const TypedText kTyped[] = {
    {"300", false, true, 300},  {" 42 ", false, true, 42},  {"+7", false, true, 7},
    {"-5", false, true, -5},    {"0300", false, true, 300}, {"12.5", false, false, 0},
    {"abc", false, false, 0},   {"", false, false, 0},      {"99999999999", false, false, 0},
    {"+-3", false, false, 0},   {"2.54", true, true, 2.54}, {"1e3", true, true, 1000},
    {"-0.5", true, true, -0.5}, {".5", true, true, 0.5},    {"nan", true, false, 0},
    {"inf", true, false, 0},    {"1e40", true, false, 0},   {"3,5", true, false, 0},
    {"12cm", true, false, 0},   {" ", true, false, 0},
};

class EditorTyping : public ::testing::TestWithParam<TypedText> {};

TEST_P(EditorTyping, AcceptsNumbersOfItsKindOnly) {
    const TypedText& t = GetParam();
    KOVDialog host(nullptr, "host", 0);
    auto* editor =
        new KOVDlgEditor(&host, "Edt", t.decimal ? KOVDlgEditor::DecimalStyle : KOVDlgEditor::IntegerStyle);
    // No row of the table yields 17, so a refused text that changed the value anyway cannot go
    // unnoticed.
    editor->SetFloatValue(17.0f, 0);
    EXPECT_EQ(editor->UserTypeText(t.text), t.accepted);
    if (t.accepted) {
        EXPECT_FLOAT_EQ(editor->GetFloatValue(), static_cast<float>(t.value));
    } else {
        EXPECT_EQ(editor->GetFloatValue(), 17.0f); // refused text leaves the value
        EXPECT_EQ(editor->GetText(), "17");
    }
}

// Turns each row into a test of its own, so one failing text does not hide the others.
INSTANTIATE_TEST_SUITE_P(Texts, EditorTyping, ::testing::ValuesIn(kTyped));

struct Shown {
    float value;
    int precision;
    const char* text;
};

TEST(Editor, HoldsTheExactFloatAndShowsItRounded) {
    // The text is rounded to the given number of decimals and loses its trailing zeros, so 25.4 is
    // not shown as "25.4000". A small negative value that rounds to zero is shown as "0", without
    // a minus sign.
    const Shown cases[] = {{25.4f, 4, "25.4"},           {1.0f / 3.0f, 4, "0.3333"},
                           {2.0f / 3.0f, 4, "0.6667"},   {100.0f, 4, "100"},
                           {1.0f / 3.0f, 6, "0.333333"}, {-0.00001f, 4, "0"},
                           {91.366905f, 4, "91.3669"},   {1.0f / 3.0f, 0, "0"}};
    for (const Shown& c : cases) {
        KOVDialog host(nullptr, "host", 0);
        auto* editor = new KOVDlgEditor(&host, "Edt", KOVDlgEditor::DecimalStyle);
        editor->SetPrecision(c.precision, 0);
        editor->SetFloatValue(c.value, 0);
        // Compared exactly: reading the value back from the text would turn 1/3 into 0.3333.
        EXPECT_EQ(editor->GetFloatValue(), c.value);
        EXPECT_EQ(editor->GetText(), c.text) << c.value;
    }
}

TEST(Editor, IntegerEditorHoldsIntegers) {
    KOVDialog host(nullptr, "host", 0);
    auto* editor = new KOVDlgEditor(&host, "Edt", KOVDlgEditor::IntegerStyle);
    editor->SetIntegerValue(1150, 0);
    EXPECT_EQ(editor->GetIntegerValue(), 1150);
    EXPECT_EQ(editor->GetText(), "1150");
    editor->SetFloatValue(114.99f, 0); // truncated, as every conversion to int
    EXPECT_EQ(editor->GetIntegerValue(), 114);
    editor->SetFloatValue(1e20f, 0); // saturated, not undefined
    EXPECT_EQ(editor->GetIntegerValue(), 2147483647);
}

struct SliderCase {
    float min, max, set, expected;
};

// The maximum is applied first and the minimum last, which matters only for a range upside down.
// With 1000 to 800 and 900 set, 900 is cut to 800 and then raised to 1000; the other order would
// end at 800.
TEST(Slider, ValueStaysInTheRangeMaximumFirst) {
    const SliderCase cases[] = {{100, 400, 250, 250},
                                {100, 400, 500, 400},
                                {100, 400, 50, 100},
                                {1000, 800, 900, 1000}, // a range upside down: the minimum wins
                                {0, 41, 41, 41}};
    for (const SliderCase& c : cases) {
        KOVDialog host(nullptr, "host", 0);
        auto* slider = new KOVDlgSlider(&host, "Slider", 0x40000);
        slider->SetRange(c.min, c.max, 10);
        slider->SetCurrentValue(c.set, 0);
        EXPECT_EQ(slider->GetCurrentValue(), c.expected) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_EQ(slider->GetSteps(), 10);
    }
}

TEST(Slider, ANewRangeMovesTheThumbIntoIt) {
    KOVDialog host(nullptr, "host", 0);
    auto* slider = new KOVDlgSlider(&host, "Slider", 0x40000);
    slider->SetRange(0, 102.6f, 10);
    slider->SetCurrentValue(63.5f, 0);
    // 63.5 was valid in the old range. Setting the new one must pull it down to 41 at once,
    // without another SetCurrentValue.
    slider->SetRange(0, 41, 10);
    EXPECT_EQ(slider->GetCurrentValue(), 41.0f);
    // A drag by the user obeys the same limits as a value set from code.
    slider->UserDragSlider(1e9f);
    EXPECT_EQ(slider->GetCurrentValue(), 41.0f);
}

TEST(Combo, LinesAppendAndLineZeroIsChosenFirst) {
    KOVDialog host(nullptr, "host", 0);
    auto* combo = new KOVDlgCombo(&host, "Combo", 0x40000);
    EXPECT_EQ(combo->GetSelect(), -1);
    combo->SetVisibleTextHeight(1);
    combo->SetLine("cm", -1, 64);
    combo->SetLine("inch", -1, 64);
    EXPECT_EQ(combo->GetLineCount(), 2);
    EXPECT_EQ(combo->GetLine(0).str(), "cm");
    EXPECT_EQ(combo->GetLine(1).str(), "inch");
    EXPECT_EQ(combo->GetSelect(), 0);
    EXPECT_TRUE(combo->UserSelectLine(1));
    EXPECT_EQ(combo->GetSelect(), 1);
    // An index just past the end or below zero is refused and leaves the earlier choice in place.
    EXPECT_FALSE(combo->UserSelectLine(2));
    EXPECT_FALSE(combo->UserSelectLine(-1));
    EXPECT_EQ(combo->GetSelect(), 1);
}

// The ticked state is 0x40000 and not 1, so code must test for nonzero or for this value;
// comparing with 1 would fail, and narrowing to 16 bits would give 0.
TEST(CheckButton, TickedIsTheFlagValue) {
    KOVDialog host(nullptr, "host", 0);
    auto* check = new KOVDlgCheckButton(&host, "Save As Default", 0);
    EXPECT_EQ(check->GetState(), 0);
    check->UserSetState(true);
    EXPECT_EQ(check->GetState(), 0x40000);
    check->SetState(0, 0);
    EXPECT_EQ(check->GetState(), 0);
}

} // namespace
