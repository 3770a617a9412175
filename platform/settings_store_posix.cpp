/*
 * POSIX form: a SQLite store at the given path, or at the default one when the path is empty.
 * Settings text is UTF-8 through Qt's conversions.
 */
#include "platform/settings_store.h"

#include "platform/registry_sqlite.h"

std::unique_ptr<olvenar::RegistryApi> openSettingsStore(const QString &databasePath)
{
    return std::make_unique<RegistrySqlite>(databasePath.isEmpty() ? RegistrySqlite::defaultPath()
                                                                   : databasePath);
}

std::string toSettingsText(const QString &text)
{
    return text.toStdString();
}

QString fromSettingsText(const std::string &text)
{
    return QString::fromStdString(text);
}
