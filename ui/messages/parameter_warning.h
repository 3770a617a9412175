#pragma once

#include <QString>

#include "core/command/shell_symbols.h"

// What the status area says about a parameter that holds the interpreter's special
// characters: what the interpreter will do with the character, in plain words, and how to
// pass it as it stands. `field` counts from 0.

// One clause for the status line: "引数1: 「>」でファイル「500ms」に書き込まれます".
QString parameterWarning(int field, const olvenar::ShellSymbol &symbol);

// The same at length, naming the parameter's text, for the tooltip and screen readers.
QString parameterWarningDetails(int field, const QString &parameter,
                                const olvenar::ShellSymbol &symbol);

// The heading and the way out, around the detailed warnings.
QString parameterWarningHeading();
QString parameterWarningAdvice();
