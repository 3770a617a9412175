#pragma once

#include <QString>
#include <QStringList>

// One folder as a pane shows it: its subfolders and the files that match the pane's pattern,
// each sorted as a person sorts names (letter case ignored, numbers by value: "file2" before
// "file10"). Hidden entries (names that start with ".") are left out, as the platforms' own
// lists leave them out.
struct FolderListing
{
    QString error; // why the folder could not be read, for the user; empty when it was
    QStringList subfolders;
    QStringList files;
};

// Reads `folder` (absolute) from the disk, now.
FolderListing readFolder(const QString &folder, const QString &pattern);

// Sorts names as readFolder does.
void sortNames(QStringList &names);
