// The tray item as a panel reads it over a bus of the test's own: its picture, its label
// beside the picture and its tooltip, for each stage of the timer, and the clicks on it.
#include "ui/TrayController.h"

#include "ui/EndToEndTestSupport.h"
#include "ui/PopupWindow.h"
#include "ui/WidgetSnapshot.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/StatusNotifierPanel.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using testing::eventually;
using testing::generous;

double relativeLuminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a pixel as seen on `panel`.
QColor seenOn(QRgb pixel, const QColor& panel) {
    const double alpha = qAlpha(pixel) / 255.0;
    const auto mix = [&](int channel, int under) { return qRound(channel * alpha + under * (1 - alpha)); };
    return QColor(mix(qRed(pixel), panel.red()), mix(qGreen(pixel), panel.green()), mix(qBlue(pixel), panel.blue()));
}

// The share of the square that stands out from `panel` as clearly as graphics must (3:1).
double shareStandingOut(const QImage& picture, const QColor& panel) {
    int standing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            standing += contrastRatio(seenOn(picture.pixel(x, y), panel), panel) >= 3;
        }
    }
    return double(standing) / (picture.width() * picture.height());
}

// The share of the picture's opaque pixels that stand out from its commonest colour: the
// marks drawn on it.
double shareOfMarks(const QImage& picture) {
    std::map<QRgb, int> counts;
    std::vector<QColor> opaque;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) < 255) continue;
            ++counts[picture.pixel(x, y)];
            opaque.emplace_back(picture.pixel(x, y));
        }
    }
    if (opaque.empty()) return 0;
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const QColor ground(commonest->first);
    const auto marks =
        std::count_if(opaque.begin(), opaque.end(), [&](const QColor& c) { return contrastRatio(c, ground) >= 3; });
    return double(marks) / double(opaque.size());
}

// The height of the rows where two pictures of one size clearly differ, as a share of it.
double heightOfDifference(const QImage& a, const QImage& b) {
    int top = a.height();
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (difference < 96) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return bottom < top ? 0 : double(bottom - top + 1) / a.height();
}

std::vector<std::string> stdStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& text : list) out.push_back(text.toStdString());
    return out;
}

// How the user reaches the popup: through the tray, where it hangs from the item, or as an
// ordinary window that is shown and whose closing quits.
std::string reached(const TrayController& tray, const PopupWindow& popup) {
    const bool quits = QGuiApplication::quitOnLastWindowClosed();
    if (tray.hasTray() && popup.isPopup() && !popup.isVisible() && !quits) return "tray";
    if (!tray.hasTray() && !popup.isPopup() && popup.isVisible() && quits && popup.testAttribute(Qt::WA_QuitOnClose)) {
        return "window";
    }
    return "neither";
}

class TrayControllerTest : public ::testing::Test {
protected:
    TrayControllerTest()
        : appBus(QDBusConnection::connectToBus(bus.address(), QStringLiteral("tray-controller-app"))),
          panel(bus.address()) {}
    ~TrayControllerTest() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-controller-app"));
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    }

    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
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

TEST_F(TrayControllerTest, ThePictureStandsOutOnLightAndOnDarkPanels) {
    panel.start();
    TrayController tray(popup, appBus);
    tray.show({"timer", ""});
    ASSERT_FALSE(panel.waitForItem().isEmpty());
    const std::vector<MenuBarLabel> labels{
        {"timer", ""}, {"brain.head.profile", "25:00"}, {"cup.and.saucer.fill", "4:59"}};
    for (const auto& label : labels) {
        tray.show(label);
        const auto pictures = panel.pictures();
        ASSERT_FALSE(pictures.isEmpty()) << label.symbol;
        for (const auto& picture : pictures) {
            SCOPED_TRACE(label.symbol + " " + label.time + " at " + std::to_string(picture.width()) + " px");
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(picture.width(), picture.height());
            EXPECT_GE(shareStandingOut(picture, Qt::white), 0.5);
            EXPECT_GE(shareStandingOut(picture, QColor(0x2B, 0x2B, 0x2B)), 0.5);
            EXPECT_GE(shareStandingOut(picture, Qt::black), 0.5);
            EXPECT_GE(shareOfMarks(picture), 0.05);
        }
    }
}

TEST_F(TrayControllerTest, TheMinutesLeftFillAReadablePartOfTheSquareAndChangeOnlyWithThem) {
    panel.start();
    TrayController tray(popup, appBus);
    tray.show({"timer", ""});
    ASSERT_FALSE(panel.waitForItem().isEmpty());
    // Pairs of times whose minutes differ in every digit: what changes is the drawn time.
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"25:00", "14:00"}, {"100:00", "63:00"}, {"+1:15", "+8:15"}};
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first + " then " + second);
        tray.show({"brain.head.profile", first});
        const auto before = panel.pictures();
        tray.show({"brain.head.profile", second});
        const auto after = panel.pictures();
        ASSERT_EQ(before.size(), after.size());
        ASSERT_FALSE(before.isEmpty());
        for (qsizetype i = 0; i < before.size(); ++i) {
            ASSERT_EQ(before[i].size(), after[i].size());
            // 9 of 22 pixels: as tall as the digits of a panel's own clock.
            EXPECT_GE(heightOfDifference(before[i], after[i]), 0.4) << before[i].width() << " px";
        }
    }

    // The ticks within a minute change the label only: the panel is not asked to redraw
    // the picture every second.
    tray.show({"brain.head.profile", "24:59"});
    ASSERT_TRUE(
        eventually([&] { return panel.announcedLabels().value(panel.announcedLabels().size() - 1).toStdString(); },
                   std::string("24:59"), generous));
    const int icons = panel.announcedIcons();
    const auto picturesAt59 = panel.pictures();
    tray.show({"brain.head.profile", "24:58"});
    ASSERT_TRUE(
        eventually([&] { return panel.announcedLabels().value(panel.announcedLabels().size() - 1).toStdString(); },
                   std::string("24:58"), generous));
    EXPECT_EQ(panel.announcedIcons(), icons);
    EXPECT_EQ(panel.pictures(), picturesAt59);
}

TEST_F(TrayControllerTest, AnItemShownBeforeThePanelStartedRegistersWhenItComes) {
    TrayController tray(popup, appBus);
    tray.show({"brain.head.profile", "25:00"});
    panel.start();
    ASSERT_FALSE(panel.waitForItem().isEmpty());
    EXPECT_EQ(panel.label(), "25:00");
    EXPECT_TRUE(eventually([&] { return tray.hasTray(); }, true, generous));
}

TEST_F(TrayControllerTest, ThePopupHangsFromTheItemOnlyWhereAHostShowsItAndIsAWindowElsewhere) {
    struct Start {
        std::string desktop;
        bool watcher;
        bool host;
        bool refusesItems;
        std::string reached;
    };
    const std::vector<Start> starts{
        {"a panel", true, true, false, "tray"},
        {"a watcher whose panel crashed", true, false, false, "window"},
        {"a watcher that refuses the item", true, true, true, "window"},
        {"no watcher", false, false, false, "window"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.desktop);
        panel.watcher().setHostRegistered(start.host);
        panel.watcher().setRefusesItems(start.refusesItems);
        if (start.watcher) panel.start();
        {
            PopupWindow startPopup(true);
            TrayController tray(startPopup, appBus);
            tray.show({"brain.head.profile", "25:00"});
            tray.keepPopupReachable();
            EXPECT_TRUE(eventually([&] { return reached(tray, startPopup); }, start.reached, generous));
            // The window's title carries the time; the popup's, which nobody sees, does not.
            EXPECT_EQ(startPopup.windowTitle(), start.reached == "window" ? "tavlen — 25:00" : "tavlen");
        }
        panel.stop();
    }
}

TEST_F(TrayControllerTest, ThePopupFollowsTheWatcherAsHostsAndWatchersComeAndGo) {
    panel.watcher().setHostRegistered(false);
    panel.watcher().setRefusesItems(true);
    panel.start();
    TrayController tray(popup, appBus);
    tray.show({"brain.head.profile", "25:00"});
    tray.keepPopupReachable();
    ASSERT_TRUE(eventually([&] { return reached(tray, popup); }, std::string("window"), generous));
    EXPECT_EQ(popup.windowTitle(), "tavlen — 25:00");

    // A host registers, from when on the watcher takes items: the item is offered again.
    panel.watcher().setRefusesItems(false);
    panel.watcher().setHostRegistered(true);
    ASSERT_TRUE(eventually([&] { return reached(tray, popup); }, std::string("tray"), generous));
    EXPECT_FALSE(panel.watcher().registeredItems().isEmpty());
    EXPECT_EQ(popup.windowTitle(), "tavlen");

    // The panel crashes, taking its watcher with it, and starts again.
    panel.stop();
    ASSERT_TRUE(eventually([&] { return reached(tray, popup); }, std::string("window"), generous));
    panel.start();
    ASSERT_TRUE(eventually([&] { return reached(tray, popup); }, std::string("tray"), generous));
    EXPECT_FALSE(panel.watcher().registeredItems().isEmpty());

    // Its host leaves, and the watcher says so.
    panel.watcher().setHostRegistered(false);
    ASSERT_TRUE(eventually([&] { return reached(tray, popup); }, std::string("window"), generous));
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

TEST_F(TrayControllerTest, AClickOpensThePopupByThePointThePanelNamesElseByTheCursor) {
    panel.start();
    TrayController tray(popup, appBus);
    tray.show({"timer", ""});
    ASSERT_FALSE(panel.waitForItem().isEmpty());
    // At either side of the screen, so that the popup cannot be by both.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint cursor(screen.left() + 10, screen.center().y());
    const QPoint named(screen.right() - 10, screen.top() + 10);
    QCursor::setPos(cursor);
    ASSERT_EQ(QCursor::pos(), cursor);

    struct Click {
        QPoint sent;
        QPoint by;
    };
    // Many panels name no point: they send (0, 0).
    for (const auto& [sent, by] : std::vector<Click>{{named, named}, {QPoint(0, 0), cursor}}) {
        SCOPED_TRACE(std::to_string(sent.x()) + "," + std::to_string(sent.y()));
        panel.click(QStringLiteral("Activate"), sent.x(), sent.y());
        ASSERT_TRUE(eventually([&] { return popup.isVisible(); }, true, generous));
        EXPECT_LE(popup.geometry().left(), by.x());
        EXPECT_GE(popup.geometry().right(), by.x());
        panel.click(QStringLiteral("Activate"), sent.x(), sent.y());
        ASSERT_TRUE(eventually([&] { return popup.isVisible(); }, false, generous));
    }
}

}  // namespace
}  // namespace tavlen
