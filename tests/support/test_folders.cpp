/*
 * Shared test helpers: a temporary home that redirects HOME, TMPDIR and the XDG folders for its
 * lifetime, a wait that pumps events until a condition holds, and small file readers and writers.
 */
#include "support/test_folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace olvenar_test {

TemporaryHome::TemporaryHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/olvenar-test-home-XXXXXX"))
    , m_oldHome(qgetenv("HOME"))
    , m_oldTmp(qgetenv("TMPDIR"))
    , m_settings(m_dir.path())
{
    const QByteArray home = QFile::encodeName(m_dir.path());
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    qputenv("HOME", home);
    qputenv("TMPDIR", home + "/tmp");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    // Qt expects XDG_RUNTIME_DIR to exist and to be open to its owner only, which is why the
    // folder is created and restricted to owner read, write and execute.
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TemporaryHome::~TemporaryHome()
{
    qputenv("HOME", m_oldHome);
    qputenv("TMPDIR", m_oldTmp);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Each pass runs events for at most 20 ms so the condition is checked often, and the short
        // sleep stops an idle loop from spinning. A condition that already holds returns true
        // before the deadline is ever checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray overwriteWithGarbage(const QString &path)
{
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += char(i * 7919 % 251);
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(garbage) == garbage.size();
    return written ? garbage : QByteArray();
}

} // namespace olvenar_test
