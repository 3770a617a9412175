// The real program on a real X server (Xvfb): the title that the window system shows is exactly
// the window's caption, with nothing of the application's appended.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_folders.h"

namespace {

// An X server of its own on a free display, for the life of the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // -displayfd: the server picks a free display and writes its number when it is ready.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        olvenar_test::waitUntil([&] { return m_server.canReadLine(); }, 20000);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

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
    VirtualDisplay display;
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
