/*
 * Windows form: the registry itself, with the path ignored. Text crosses through the ANSI
 * code-page helpers.
 */
#include "platform/settings_store.h"

#include "platform/ansi_text_win32.h"
#include "platform/registry_win32.h"

std::unique_ptr<olvenar::RegistryApi> openSettingsStore(const QString &)
{
    return std::make_unique<RegistryWin32>();
}

std::string toSettingsText(const QString &text)
{
    return ansiFromWide(text.toStdWString());
}

QString fromSettingsText(const std::string &text)
{
    return QString::fromStdWString(wideFromAnsi(text));
}
