#pragma once

#include <QString>
#include <memory>

#include "core/result/result.h"

class QLockFile;
class QTemporaryDir;

// The private working folder of one running instance: "tmp1.txt" (what a run reads),
// "tmp2.txt" (what it writes) and the command's error output live here, never in the
// current directory, so a run cannot overwrite a user's own file of that name, no other user
// can plant a link in it, and two running copies keep apart. Made on first use, readable by
// the user alone, and removed with everything in it when the object goes.
//
// The folder holds a lock file for as long as the instance runs. An instance that was killed
// or crashed cannot remove its folder; the next instance to make one removes it instead, once
// the lock file shows that its owner is gone (see stale_exchange_folders.h).
class ExchangeFolder
{
public:
    // `parent` is where the folder is made; empty means the system's temporary folder.
    explicit ExchangeFolder(QString parent = QString());
    ~ExchangeFolder();
    ExchangeFolder(const ExchangeFolder &) = delete;
    ExchangeFolder &operator=(const ExchangeFolder &) = delete;

    // Makes the folder if it does not exist (again) or can no longer be written to. A failure
    // names the parent folder as its subject, with the system's message.
    olvenar::Result<void> ensure();

    QString path() const;
    QString inputPath() const;
    QString outputPath() const;
    QString errorOutputPath() const;

    // The name of the lock file inside every instance's folder, and of the folders themselves.
    static QString lockFileName();
    static QString folderNamePrefix();

private:
    QString parentPath() const;

    QString m_parent;
    bool m_leftoversRemoved = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QLockFile> m_lock; // goes first, so that the folder is not removed under it
};
