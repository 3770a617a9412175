/*
 * Opens a store of its own on the settings file and collects each loaded entry's command in the
 * order Load gives them. When Load yields nothing, the result is an empty vector.
 */
#include "support/stored_history.h"

#include "platform/settings/command_history_sqlite.h"
#include "platform/settings/registry_sqlite.h"

namespace olvenar_test {

std::vector<std::string> storedCommands(const QString &settingsPath)
{
    RegistrySqlite store(settingsPath);
    std::vector<std::string> commands;
    if (auto loaded = CommandHistorySqlite(store).Load()) {
        for (const auto &entry : *loaded)
            commands.push_back(entry.command);
    }
    return commands;
}

} // namespace olvenar_test
