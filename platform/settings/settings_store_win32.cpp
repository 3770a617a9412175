/*
 * Windows form: a store on the registry, shown as HKEY_CURRENT_USER, with both parameters ignored.
 * Text converts through the ANSI code page in both directions.
 */
#include "platform/settings/settings_store.h"

#include "platform/system/ansi_text_win32.h"
#include "platform/settings/registry_win32.h"

// The registry waits for no lock; every call answers at once.
SettingsStore openSettingsStore(const QString &, int)
{
    SettingsStore store;
    store.registry = std::make_unique<RegistryWin32>();
    store.location = QStringLiteral("HKEY_CURRENT_USER");
    return store;
}

std::string toSettingsText(const QString &text)
{
    return ansiFromWide(text.toStdWString());
}

QString fromSettingsText(const std::string &text)
{
    return QString::fromStdWString(wideFromAnsi(text));
}
