// The tray item as a panel reads it over a bus of the test's own: its label beside the
// picture and its tooltip, for each stage of the timer, and the clicks on it.
#include "ui/TrayController.h"

#include "ui/EndToEndTestSupport.h"
#include "ui/PopupWindow.h"
#include "ui/WidgetSnapshot.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/StatusNotifierPanel.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QMenu>

#include <string>
#include <vector>

namespace tavlen {
namespace {

using testing::eventually;
using testing::generous;

std::vector<std::string> stdStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& text : list) out.push_back(text.toStdString());
    return out;
}

class TrayControllerTest : public ::testing::Test {
protected:
    TrayControllerTest()
        : appBus(QDBusConnection::connectToBus(bus.address(), QStringLiteral("tray-controller-app"))),
          panel(bus.address()) {}
    ~TrayControllerTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("tray-controller-app")); }

    testing::PrivateSessionBus bus;
    QDBusConnection appBus;
    testing::StatusNotifierPanel panel;
    PopupWindow popup{true};
};

TEST_F(TrayControllerTest, TheLabelBesideThePictureAndTheTooltipCarryTheTimeOnlyWhileClockedIn) {
    panel.start();
    TrayController tray(popup, appBus);
    tray.show({"timer", ""});
    ASSERT_FALSE(panel.waitForItem().isEmpty());
    EXPECT_EQ(panel.label(), "");
    EXPECT_EQ(panel.toolTipTitle(), "tavlen");

    struct Shown {
        MenuBarLabel label;
        QString toolTip;
    };
    const std::vector<Shown> shown{
        {{"brain.head.profile", "25:00"}, "25:00"},
        {{"cup.and.saucer.fill", "4:59"}, "4:59"},
        {{"brain.head.profile", "+1:15"}, "+1:15"},
        {{"timer", ""}, "tavlen"},
    };
    for (const auto& row : shown) {
        SCOPED_TRACE(row.label.symbol + " " + row.label.time);
        tray.show(row.label);
        EXPECT_EQ(panel.label().toStdString(), row.label.time);
        EXPECT_EQ(panel.toolTipTitle(), row.toolTip);
    }
    // Panels redraw the label when it is announced.
    EXPECT_TRUE(eventually([&] { return stdStrings(panel.announcedLabels()); },
                           std::vector<std::string>{"25:00", "4:59", "+1:15", ""}, generous));
}

TEST_F(TrayControllerTest, AnItemShownBeforeThePanelStartedRegistersWhenItComes) {
    TrayController tray(popup, appBus);
    tray.show({"brain.head.profile", "25:00"});
    panel.start();
    ASSERT_FALSE(panel.waitForItem().isEmpty());
    EXPECT_EQ(panel.label(), "25:00");
    EXPECT_TRUE(tray.hasTray());
}

TEST_F(TrayControllerTest, AClickOnTheItemTogglesThePopupAndARightClickOpensTheMenu) {
    panel.start();
    TrayController tray(popup, appBus);
    tray.show({"timer", ""});
    ASSERT_FALSE(panel.waitForItem().isEmpty());

    panel.click(QStringLiteral("Activate"), 100, 10);
    ASSERT_TRUE(eventually([&] { return popup.isVisible(); }, true, generous));
    panel.click(QStringLiteral("Activate"), 100, 10);
    ASSERT_TRUE(eventually([&] { return popup.isVisible(); }, false, generous));

    panel.click(QStringLiteral("ContextMenu"), 100, 10);
    ASSERT_TRUE(eventually([&] { return tray.contextMenu()->isVisible(); }, true, generous));
    tray.contextMenu()->hide();
}

}  // namespace
}  // namespace tavlen
