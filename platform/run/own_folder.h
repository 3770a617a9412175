#pragma once

#include <QString>

// Folders that the tool may remove on its own, without being asked: its own, and nothing that
// a link leads to. Implemented per platform.

// True when `path` is a folder itself, not a link to one (nor a junction), and belongs to the
// user running the tool.
bool isOwnPlainFolder(const QString &path);

// Removes the folder `path` and everything in it. A link inside is removed as a link; what it
// points to is never touched. Refuses a folder that is not isOwnPlainFolder at the moment it
// is opened. False when anything stayed.
bool removeOwnFolderTree(const QString &path);
