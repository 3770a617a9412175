/*
 * Opens the SQLite settings store at the given path, or at its default when the path is empty. It
 * copies the store's open state into OpenedSettings and gives the command history the same
 * database.
 */
#include "platform/settings/opened_settings.h"

#include "platform/settings/command_history_sqlite.h"
#include "platform/settings/registry_sqlite.h"

OpenedSettings openSettings(const QString &databasePath, int waitMs)
{
    const QString path = databasePath.isEmpty() ? RegistrySqlite::defaultPath() : databasePath;
    auto database = std::make_unique<RegistrySqlite>(path, waitMs);
    OpenedSettings store;
    store.location = path;
    store.opened = database->isOpen();
    store.movedAside = database->movedAsidePath();
    store.movedAsideLink = database->linkSetAside();
    store.readOnly = database->readOnly();
    // The history keeps a reference to the database, so it is made before the pointer moves into
    // registry; moving a unique_ptr leaves the object where it is.
    store.history = std::make_unique<CommandHistorySqlite>(*database);
    store.registry = std::move(database);
    return store;
}

std::string toSettingsText(const QString &text)
{
    return text.toStdString();
}

QString fromSettingsText(const std::string &text)
{
    return QString::fromStdString(text);
}
