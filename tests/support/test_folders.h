#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "support/private_settings.h"

namespace olvenar_test {

// Points HOME, TMPDIR and the XDG folders at a fresh temporary folder for the life of the
// object, so that no test reads or writes the real user's files; the settings store is the
// program's own there too (PrivateSettings).
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldTmp;
    PrivateSettings m_settings;
};

// The bytes of a file as they are on the disk; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// Replaces a file's bytes with 5,000 bytes that no reader takes for anything of its own, as a
// disk or another program that scribbled over it leaves it. Returns those bytes; empty when
// the file could not be written.
QByteArray overwriteWithGarbage(const QString &path);

// Runs the current thread's events until `condition` holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000);

} // namespace olvenar_test
