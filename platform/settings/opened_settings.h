#pragma once

#include <QString>
#include <memory>
#include <string>

#include "core/history/command_history.h"
#include "core/settings/registry_functions.h"

// The current user's settings store on this platform as the window opened it: the registry
// itself on Windows; elsewhere a SQLite file of the tool's own, at `databasePath`, or at its
// default place when that is empty (Windows has no such file and ignores it). A call may wait
// up to `waitMs` while another program holds the store locked.
//
// The command history lives in the same SQLite file; on Windows in a file of its own
// (CommandHistoryFile), since the registry is no place for hundreds of long texts.
struct OpenedSettings
{
    std::unique_ptr<olvenar::RegistryFunctions> registry;
    // Declared after `registry`, whose connection it may use, so that it goes first.
    std::unique_ptr<olvenar::CommandHistoryStore> history;
    QString location;   // where the settings live, for the user
    bool opened = true; // false: nothing can be read or stored in this session
    QString movedAside; // where a damaged store file was moved at open; empty when none was
    bool movedAsideLink = false; // what was moved aside was a link, whose target is untouched
    bool readOnly = false; // opened and read, but changes cannot be kept (a read-only folder)
};

OpenedSettings openSettings(const QString &databasePath, int waitMs);

// A text of the windows (a folder) in the store's narrow form, and back: UTF-8 on POSIX, the
// ANSI code page on Windows, where a character that the code page lacks becomes "?".
std::string toSettingsText(const QString &text);
QString fromSettingsText(const std::string &text);
