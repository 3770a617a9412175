#pragma once

#include <QString>
#include <QStringList>

#include "core/result/result.h"

// One folder as a pane shows it: its subfolders and the files that match the pane's pattern,
// each sorted as a person sorts names (letter case ignored, numbers by value: "file2" before
// "file10"). Hidden entries (names that start with ".") are left out, as the platforms' own
// lists leave them out, and so are pipes, sockets, devices and links to them, which hold no
// text to load.
struct FolderListing
{
    QStringList subfolders;
    QStringList files;
};

// Reads `folder` (absolute) from the disk, now. Fails with the folder as the subject: NotFound,
// NotAFolder or AccessDenied.
olvenar::Result<FolderListing> readFolder(const QString &folder, const QString &pattern);

// Sorts names as readFolder does.
void sortNames(QStringList &names);
