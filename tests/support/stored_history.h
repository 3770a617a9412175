#pragma once

#include <QString>
#include <string>
#include <vector>

namespace olvenar_test {

// The commands that the settings file at `settingsPath` keeps in its history, newest first,
// read as a second program would read them.
std::vector<std::string> storedCommands(const QString &settingsPath);

} // namespace olvenar_test
