#pragma once

#include <QtGlobal>

// The most bytes of text the tool loads into one of its text areas, whether from a file or
// from a command's output. A text takes about three times its bytes once decoded and laid out
// in rows, and both areas may hold one, so past this the tool refuses to load a text rather
// than run out of memory; texts of hundreds of megabytes stay well inside it.
inline constexpr qint64 kLargestLoadableText = qint64(512) << 20;
