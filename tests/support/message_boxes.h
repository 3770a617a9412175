#pragma once

#include <QStringList>

namespace olvenar_test {

// Closes the message boxes that are open and returns their texts, as a user reads and
// dismisses them.
QStringList takeMessageBoxes();

} // namespace olvenar_test
