#pragma once

#include <QByteArray>

namespace olvenar_test {

// How many processes that this user can see have `marker` in their command line, its words
// joined by NUL as /proc holds them ("sleep\0" "3171"): what a test looks for to prove that
// nothing of a run is left.
int processesWith(const QByteArray &marker);

} // namespace olvenar_test
