// The tab-area dialog's saved defaults across two real windows: what the first one saves with
// its box ticked, the second one starts from, as the headless defaults tests say.
#include "ConfigHome.h"
#include "QtDialogUnderTest.h"

#include "KOVSettingRepository.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using G = GuiAction;

std::string Shown(QtDialogUnderTest& iDialog, const char* iEditor) {
    auto* edit = qobject_cast<QLineEdit*>(iDialog.Window().WidgetOf(iEditor));
    return edit ? edit->text().toStdString() : std::string("(no editor)");
}

TEST(QtTabAreaDefaults, TheNextWindowStartsFromWhatTheFirstSaved) {
    ConfigHome config;
    {
        QtDialogUnderTest first(TabArea());
        first.Act(G::TypeInto("XDpiEdt", "300"));
        first.Act(G::TypeInto("YDpiEdt", "150"));
        first.Act(G::TypeInto("percentEdt", "200"));
        first.Act(G::TickBox(true));
        first.ExpectInStep("before OK");
        first.Act(G::OK());
        ASSERT_TRUE(first.WindowClosed());
        EXPECT_EQ(first.WindowAnswer().percent, 200);
    }
    // The same settings file kovdialog uses.
    KOVSettingRepository* store = KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
    ASSERT_NE(store, nullptr);
    int saved = 0;
    ASSERT_EQ(store->ReadSetting("SaveSettings", &saved, 1), KOVSettingStatus::OK);
    EXPECT_EQ(saved, 1);

    // The caller's resolutions (50 and 60 here) give way to the stored ones.
    DialogArgs args = TabArea();
    args.tabArea = TabAreaArgs{1000, 500, 72, 50, 60, 4096, 100};
    QtDialogUnderTest second(args);
    second.ExpectInStep("construction from the saved defaults");
    EXPECT_EQ(Shown(second, "XDpiEdt"), "300");
    EXPECT_EQ(Shown(second, "YDpiEdt"), "150");
    EXPECT_EQ(Shown(second, "percentEdt"), "200");
    auto* box = qobject_cast<QCheckBox*>(second.Window().WidgetOf("Save As Default"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    second.ExpectControl({"WidthEdt", "value", 1000 * 2.54 / 300});
    // The stored percentage moved the reference: 100 percent is now 500 x 250.
    second.Act(G::TypeInto("percentEdt", "100"));
    second.ExpectControl({"XpixelEdt", "value", 500});
    second.ExpectControl({"YpixelEdt", "value", 250});
    second.Act(G::Cancel());
    EXPECT_FLOAT_EQ(second.WindowAnswer().dpi, 300);
    EXPECT_FLOAT_EQ(second.WindowAnswer().yDpi, 150);
}

} // namespace
