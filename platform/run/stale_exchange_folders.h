#pragma once

#include <QString>

// Removes, from `parent`, the private working folders (see ExchangeFolder) of instances that
// are no longer running: killed, crashed, or gone with the power. A folder is removed only
// when everything says that it is such a folder: its name is one that an instance gives its
// folder; it is a folder itself, not a link to one; it belongs to the user running the tool;
// it holds the lock file of an instance; and that lock can be taken, because its owner no
// longer runs. Nothing inside is followed: a link in it is removed, never what it points to.
// Anything else is left exactly as it is.
void removeStaleExchangeFolders(const QString &parent);
