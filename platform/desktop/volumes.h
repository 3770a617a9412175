#pragma once

#include <QList>
#include <QString>
#include <optional>

// What a pane's drive list offers: the drive letters on Windows; elsewhere the file systems a
// user recognises as places of their own (the root, the home folder, real disks and removable
// media), never the system's pseudo file systems.
struct Volume
{
    QString label;    // the text the drive list shows
    QString rootPath; // the folder the drive stands for: absolute, "/" as separator
    bool operator==(const Volume &) const = default;
};

// The drives of this machine as they are now, in the order the drive list shows them.
QList<Volume> listVolumes();

// The index of the volume that holds `path`: the one whose root is the longest leading part
// of the path, whole names only ("/home/ann" does not hold "/home/anna"). -1 when none does,
// also for a relative or empty path. Letter case counts as the platform's file names count it.
int volumeHolding(const QList<Volume> &volumes, const QString &path);

// The drive that holds `path` among the drives of this machine.
std::optional<Volume> driveOfPath(const QString &path);

// Whether the platform's file names differ by letter case.
Qt::CaseSensitivity fileNameCaseSensitivity();
