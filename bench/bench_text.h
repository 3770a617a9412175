#pragma once

#include <QString>

// A text like the logs and exports that users filter: lines of 40 to 120 characters, about
// one in ten of them Japanese, the same for the same size on every run.
QString generateText(qsizetype utf8Bytes);
