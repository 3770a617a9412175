#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Files handed to the window from outside, on the command line or by a drop, sorted into the
// one file that it opens and what it leaves unopened: the window holds one text at a time.
// Paths are local and absolute, with the platform's separators; URLs that name nothing on this
// machine's file system are kept as the user would read them.
struct OutsideFiles
{
    QString file;          // the file to open; empty when none can be
    QStringList moreFiles; // files after the first, not opened
    QStringList folders;   // not opened: a folder is no text
    QStringList notLocal;  // not opened: not a file on this machine

    bool allOpened() const
    {
        return moreFiles.isEmpty() && folders.isEmpty() && notLocal.isEmpty();
    }
};

// Sorts URLs, as a drop brings them. Whether the file can be read is not looked at here: its
// reading says so, as a click on it would.
OutsideFiles sortOutsideFiles(const QList<QUrl> &urls);

// Paths as a command line gives them, relative to the current folder, as URLs of local files.
QList<QUrl> urlsOfPaths(const QStringList &paths);
