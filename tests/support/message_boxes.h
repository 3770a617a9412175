#pragma once

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>

namespace olvenar_test {

// Closes the message boxes that are open and returns their texts, as a user reads and
// dismisses them.
QStringList takeMessageBoxes();

// Takes the message boxes that are open, as a user reads and closes them, and checks that there
// was exactly one, that it begins with `beginning` and that it says each of `pieces`.
::testing::AssertionResult oneMessageSaying(const QString &beginning,
                                            std::initializer_list<QString> pieces = {});

} // namespace olvenar_test
