// The real program on a real X server (Xvfb): the title that the window system shows is exactly
// the window's caption, with nothing of the application's appended.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_folders.h"
#include "support/virtual_display.h"

namespace {

// Every window on the display with its title, as xwininfo lists them.
QString windowTree(const QString &display)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-display"), display, QStringLiteral("-root"),
                    QStringLiteral("-tree")});
    xwininfo.waitForFinished(10000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

// Fault: the title read "Olvenar Ver1.0 By K.Ostrade(Quendrell) — Olvenar", because the
// application's display name was set and the window system appended it.
TEST(WindowTitle, IsExactlyTheCaption)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xwininfo (package x11-utils) is not installed";
    olvenar_test::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OLVENAR_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    const QString caption = QStringLiteral("\"Olvenar Ver1.0 By K.Ostrade(Quendrell)");
    QString tree;
    olvenar_test::waitUntil([&] {
        tree = windowTree(display.name());
        return tree.contains(caption);
    }, 30000);
    program.terminate();
    program.waitForFinished(10000);

    ASSERT_TRUE(tree.contains(caption)) << tree.toStdString();
    EXPECT_TRUE(tree.contains(caption + QStringLiteral("\":"))) << tree.toStdString();
}

} // namespace
