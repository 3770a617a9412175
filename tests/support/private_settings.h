#pragma once

#include <QString>

namespace olvenar_test {

// Gives the test program a settings store and application-data folders of its own for the
// life of the object, inside the temporary home `home`, so that test programs that run one
// after another or side by side never see each other's settings. On POSIX the temporary home's
// XDG folders hold them already. On Windows the registry is one for the whole user: the
// program's HKEY_CURRENT_USER becomes a fresh key of its own (removed at the end), and
// LOCALAPPDATA and APPDATA point into the home.
class PrivateSettings
{
public:
    explicit PrivateSettings(const QString &home);
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings &) = delete;
    PrivateSettings &operator=(const PrivateSettings &) = delete;

private:
    QString m_key;
};

} // namespace olvenar_test
