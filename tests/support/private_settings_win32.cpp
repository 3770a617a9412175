/*
 * Redirects HKEY_CURRENT_USER to a fresh subkey named by a UUID and points the application-data
 * variables into the home; the destructor undoes both registry steps.
 */
#include "support/private_settings.h"

#include <QDir>
#include <QUuid>
#include <windows.h>

namespace olvenar_test {

PrivateSettings::PrivateSettings(const QString &home)
    : m_key(QStringLiteral("Software\\Olvenar tests\\") +
            QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    HKEY own = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(m_key.utf16()), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &own, nullptr) == ERROR_SUCCESS) {
        // The override keeps its own reference, so closing our handle leaves the redirection in
        // place.
        RegOverridePredefKey(HKEY_CURRENT_USER, own);
        RegCloseKey(own);
    }
    for (const char *name : {"LOCALAPPDATA", "APPDATA"}) {
        const QString folder = home + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        qputenv(name, QDir::toNativeSeparators(folder).toLocal8Bit());
    }
}

PrivateSettings::~PrivateSettings()
{
    // The override is lifted first, so the path below resolves against the real HKEY_CURRENT_USER,
    // where the key was created.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(m_key.utf16()));
}

} // namespace olvenar_test
