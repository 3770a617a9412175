/*
 * Starts Xvfb on a free display and reads back the display number the server writes to its output
 * once it is ready. The number becomes name() as ":n". Any failure leaves the name empty, and the
 * server is terminated when the object ends.
 */
#include "support/virtual_display.h"

#include <QStandardPaths>

#include "support/test_folders.h"

namespace olvenar_test {

VirtualDisplay::VirtualDisplay(const QStringList &options, const QString &screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Without Xvfb on the PATH nothing is started and name() stays empty.
    if (xvfb.isEmpty())
        return;
    // -displayfd: the server picks a free display and writes its number when it is ready.
    m_server.start(xvfb, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                     QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                             options);
    if (!m_server.waitForStarted(10000))
        return;
    // The wait's result is not checked: if no line arrives, the trimmed read is empty and the name
    // stays empty.
    waitUntil([&] { return m_server.canReadLine(); }, 20000);
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty())
        m_name = QStringLiteral(":") + QString::fromLatin1(number);
}

VirtualDisplay::~VirtualDisplay()
{
    m_server.terminate();
    // The object gives the server up to five seconds to exit after terminate.
    m_server.waitForFinished(5000);
}

} // namespace olvenar_test
