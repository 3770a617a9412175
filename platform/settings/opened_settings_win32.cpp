#include "platform/settings/opened_settings.h"

#include "platform/settings/command_history_file.h"
#include "platform/settings/registry_win32.h"
#include "platform/system/ansi_text_win32.h"

// The registry waits for no lock; every call answers at once. The history's file waits for
// the other copies' lock as long as the caller allows.
OpenedSettings openSettings(const QString &, int waitMs)
{
    OpenedSettings store;
    store.registry = std::make_unique<RegistryWin32>();
    store.history = std::make_unique<CommandHistoryFile>(CommandHistoryFile::defaultPath(), waitMs);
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
