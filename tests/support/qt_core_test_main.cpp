// Entry point of the tests of window-free objects that need Qt's event loop but no window: a
// QCoreApplication, with the program's settings and working folders pointed at a temporary
// home that is removed at the end.
#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/test_folders.h"

int main(int argc, char **argv)
{
    olvenar_test::TemporaryHome home;
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
