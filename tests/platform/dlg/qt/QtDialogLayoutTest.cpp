// The dialogs as a person sees them: the groups where the tab lines put them, every text whole,
// each label on the line of its editor, and a screenshot of each window in the test output.
#include "ConfigHome.h"
#include "QtDialogUnderTest.h"

#include "KOVDialog.h"
#include "KOVDlgLabel.h"
#include "KOVQtTabLinePlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The expected look of one dialog, in widget names. Each inner list is a chain in which neighbours
// are compared, and an empty list simply checks nothing, as for the selection dialog, which has no
// rows side by side.
struct LayoutCase {
    const char* name;
    DialogArgs args;
    std::vector<std::vector<const char*>> sideBySide; // left to right, tops level
    std::vector<std::vector<const char*>> stacked;    // top to bottom
    std::vector<std::pair<const char*, const char*>> labelOfEditor;
};

// GoogleTest prints the parameter through this when a case fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << c.name;
}

// The names must match those of the controls exactly, case included: the label is Percent but its
// editor is percentEdt.
const LayoutCase kLayouts[] = {
    {"dialog-size",
     Size(100),
     {{"Frame11", "Frame12", "Frame13"}, {"Frame311", "Frame312", "Frame313"}, {"LengthUnit", "DpiUnit"}},
     {{"Frame1", "Frame3"}, {"Frame31", "Frame32"}},
     {{"Xpixel", "XpixelEdt"},
      {"Ypixel", "YpixelEdt"},
      {"Percent", "percentEdt"},
      {"Width", "WidthEdt"},
      {"Height", "HeightEdt"},
      {"Dpi", "DpiEdt"}}},
    {"dialog-selection",
     Selection(100),
     {},
     {{"Frame1", "Frame2"}, {"Frame11", "Frame12"}, {"Frame21", "Frame22"}, {"dpiSlider", "DpiUnit"}},
     {{"Percent", "percentEdt"}, {"Dpi", "DpiEdt"}}},
    {"dialog-tabarea",
     TabArea(),
     {{"Frame11", "Frame12", "Frame13"},
      {"Frame311", "Frame312", "Frame313", "Frame314"},
      {"LengthUnit", "DpiUnit"}},
     {{"Frame1", "Frame3", "Save As Default"}, {"Frame31", "Frame32"}},
     {{"Xpixel", "XpixelEdt"},
      {"Ypixel", "YpixelEdt"},
      {"Percent", "percentEdt"},
      {"Width", "WidthEdt"},
      {"Height", "HeightEdt"},
      {"XDpi", "XDpiEdt"},
      {"YDpi", "YDpiEdt"}}},
};

// A widget's own position is relative to its parent, and the controls sit in nested groups.
// Mapping them to the window gives coordinates that can be compared.
QRect InWindow(QWidget* iWidget, QWidget* iWindow) {
    return QRect(iWidget->mapTo(iWindow, QPoint(0, 0)), iWidget->size());
}

class QtDialogLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    // A fixture member, so it exists before the test body builds the dialog and outlives it.
    ConfigHome _config;
};

TEST_P(QtDialogLayout, IsReadableAndTidy) {
    const LayoutCase& c = GetParam();
    QtDialogUnderTest dialog(c.args);
    KOVQtDialogBox& window = dialog.Window();
    // A missing widget is reported by name and yields an empty rectangle, so the test carries on
    // instead of crashing.
    const auto at = [&](const char* name) {
        QWidget* w = window.WidgetOf(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? InWindow(w, &window) : QRect();
    };
    EXPECT_EQ(window.windowTitle(), "Capture Size");
    for (const auto& row : c.sideBySide)
        for (size_t i = 1; i < row.size(); ++i) {
            // QRect::right() is the last pixel inside, not the one after it. A widget at 0 with
            // width 100 has right 99, so a neighbour starting at 100 passes and one starting at 99
            // overlaps and fails.
            EXPECT_LT(at(row[i - 1]).right(), at(row[i]).left())
                << row[i - 1] << " is not left of " << row[i];
            EXPECT_EQ(at(row[i - 1]).top(), at(row[i]).top())
                << row[i - 1] << " and " << row[i] << " do not line up";
        }
    for (const auto& column : c.stacked)
        for (size_t i = 1; i < column.size(); ++i)
            EXPECT_LT(at(column[i - 1]).bottom(), at(column[i]).top())
                << column[i - 1] << " is not above " << column[i];
    for (const auto& [label, editor] : c.labelOfEditor) {
        const QRect l = at(label), e = at(editor);
        EXPECT_LT(l.right(), e.left()) << label << " is not left of its editor";
        // Label and editor may differ in height, so their centres are compared, not their tops.
        // The slack of 2 pixels absorbs rounding to whole pixels.
        EXPECT_LE(std::abs(l.center().y() - e.center().y()), 2) << label << " is not on its editor's line";
    }
    // No text is clipped: every label, field, list and box is at least as wide as its text.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Checked first because an empty text has width 0 and would pass the width check below.
        EXPECT_FALSE(label->text().isEmpty()) << label->objectName().toStdString() << " has no text";
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->objectName().toStdString();
    }
    // The field's frame and margins take up part of its width, so 8 pixels are not counted as room
    // for text.
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        EXPECT_GE(edit->width() - 8, edit->fontMetrics().horizontalAdvance(edit->text()))
            << edit->objectName().toStdString() << " clips '" << edit->text().toStdString() << "'";
    // The size hint includes the arrow as well as the text, so it is the better measure here; the
    // same goes for the tick of a check box.
    for (QComboBox* combo : window.findChildren<QComboBox*>())
        EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->objectName().toStdString();
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
    // Everything lies inside the window.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() == &window) {
            // Just the window's visible direct children are checked, as deeper widgets are laid
            // out inside those.
            EXPECT_TRUE(window.rect().contains(InWindow(w, &window))) << w->objectName().toStdString();
        }
    // The EXPECT checks above do not end the test, so the picture is taken even when one of them
    // has failed.
    dialog.Screenshot(c.name);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, QtDialogLayout, ::testing::ValuesIn(kLayouts), [](const auto& info) {
    // GoogleTest does not accept a dash in a test name, so dialog-size becomes dialog_size.
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
});

// The tab-line reading the widgets are placed by, on a container made for it.
TEST(QtTabLinePlacement, ReadsKindsAsSpansAndHolds) {
    // Horizontal tab lines decide the rows and vertical ones the columns. A span runs from its
    // first line up to its second, so {1, 2} is a single cell. All four children are plain labels,
    // since just their attachments matter here.
    KOVDialog frame(nullptr, "Frame", 0);
    auto* label = new KOVDlgLabel(&frame, "label", 0);
    auto* editor = new KOVDlgLabel(&frame, "editor", 0);
    auto* slider = new KOVDlgLabel(&frame, "slider", 0);
    auto* loose = new KOVDlgLabel(&frame, "loose", 0);
    frame.SetHorizontalAttachment(1, KOVDlgAttachBoth, label, editor, nullptr);
    frame.SetHorizontalAttachment(2, KOVDlgAttachBoth, slider, nullptr);
    frame.SetVerticalAttachment(1, KOVDlgAttachLeading, label, slider, nullptr);
    frame.SetVerticalAttachment(3, KOVDlgAttachTrailing, editor, slider, nullptr);
    const std::vector<KOVQtPlacement> p = KOVQtPlaceChildren(frame);
    // The placements come in the order the children were created, and the child without an
    // attachment gets one too.
    ASSERT_EQ(p.size(), 4u);
    using S = KOVQtSpan;
    EXPECT_EQ(p[0].row, (S{1, 2, S::Fill}));
    EXPECT_EQ(p[0].column, (S{1, 2, S::Leading}));
    EXPECT_EQ(p[1].row, (S{1, 2, S::Fill}));
    EXPECT_EQ(p[1].column, (S{2, 3, S::Trailing}));
    EXPECT_EQ(p[2].row, (S{2, 3, S::Fill}));
    EXPECT_EQ(p[2].column, (S{1, 3, S::Fill}));
    // Named by no tab line: a row of its own below the others, at the first column.
    EXPECT_EQ(p[3].child, loose);
    // The slider's row ends at 3, so the next free row runs from 3 to 4.
    EXPECT_EQ(p[3].row, (S{3, 4, S::Leading}));
    EXPECT_EQ(p[3].column, (S{1, 2, S::Leading}));
}

} // namespace
