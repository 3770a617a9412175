// Entry point of every test that needs a QApplication. The tests run offscreen, and the
// program's settings and working folders point at a temporary home that is removed at the end.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/test_folders.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    olvenar_test::TemporaryHome home;
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
