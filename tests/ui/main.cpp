// The widget tests run offscreen, with a real QApplication on the test's main thread.
#include "base/MainThread.h"
#include "support/TestProgramHome.h"
#include "ui/QtExecutor.h"
#include "ui/Theme.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const tavlen::testing::TestProgramHome home;
    // Set before QApplication exists; also when test discovery runs the program.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tavlen::Theme::applyDark(app);
    tavlen::MainThread::install(std::make_shared<tavlen::QtExecutor>(&app));
    return RUN_ALL_TESTS();
}
