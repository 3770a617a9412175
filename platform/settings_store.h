#pragma once

#include <QString>
#include <memory>
#include <string>

#include "logic/registry_api.h"

// The current user's settings store on this platform, under the registry interface that the
// registry layer works on: the registry itself on Windows; elsewhere a SQLite file of the
// tool's own, at `databasePath`, or at its default place when that is empty (Windows has no
// such file and ignores it).
std::unique_ptr<olvenar::RegistryApi> openSettingsStore(const QString &databasePath);

// A text of the windows (a folder) in the store's narrow form, and back: UTF-8 on POSIX, the
// ANSI code page on Windows, where a character that the code page lacks becomes "?".
std::string toSettingsText(const QString &text);
QString fromSettingsText(const std::string &text);
