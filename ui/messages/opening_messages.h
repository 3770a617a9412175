#pragma once

#include <QString>
#include <QStringList>

// The words for what the window was handed from outside, on its command line or by a drop,
// and did not open: files after the first (one text at a time), folders, and URLs that are no
// file on this machine. Each is named, one to a line. Empty when all lists are.
QString notOpenedText(const QStringList &moreFiles, const QStringList &folders,
                      const QStringList &notLocal);

// A file dropped on the script pane that the pane does not list as a script.
QString notAScriptText(const QString &path, const QString &scriptPatterns);
