/*
 * On POSIX both ends do nothing; the home is not used.
 */
#include "support/private_settings.h"

namespace olvenar_test {

PrivateSettings::PrivateSettings(const QString &) {}

PrivateSettings::~PrivateSettings() = default;

} // namespace olvenar_test
