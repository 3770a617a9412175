#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The few parts of a desktop entry file (the freedesktop.org format that describes an
// application to the desktop) that are needed to open a file with that application.
struct DesktopEntry
{
    QString exec;          // the Exec line, string escapes already undone
    QString tryExec;       // a program that must be installed for the entry to count
    bool terminal = false; // the application runs inside a terminal
    bool hidden = false;   // the entry was deleted by the user or the system
};

// Reads the "[Desktop Entry]" group of a file's text; nothing when the group or its Exec line
// is missing.
std::optional<DesktopEntry> parseDesktopEntry(const QString &text);

// The argument list that an Exec line gives for opening `filePath`: the line is split at
// spaces outside double quotes, quotes and escapes are undone, and the file field codes
// (%f %F %u %U) become the path as one argument; other field codes are dropped and "%%" is a
// percent sign. A line without a file code gets the path as its last argument. Nothing for a
// line with no program or with unbalanced quotes.
std::optional<QStringList> execArguments(const QString &exec, const QString &filePath);
