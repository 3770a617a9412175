#pragma once

#include <QtGlobal>
#include <utility>

#include "ui/text_view/text_rows.h"

// Where the caret goes by character and by word, and which word a double click selects:
// pure functions over a text and its rows. Each looks at one row or two, never at the whole
// text, as a keystroke must cost the same in a text of hundreds of megabytes.
//
// A character is what a user sees as one: a surrogate pair, a letter with its combining
// marks, and "\r\n" are each one step.
qsizetype nextCharacterPosition(const TextRows &rows, qsizetype pos);
qsizetype previousCharacterPosition(const TextRows &rows, qsizetype pos);

// Ctrl+Right lands at the start of the next word, past the spaces after this one; a run of
// punctuation counts as a word of its own. Ctrl+Left goes back to the start of a word.
qsizetype nextWordPosition(const TextRows &rows, qsizetype pos);
qsizetype previousWordPosition(const TextRows &rows, qsizetype pos);

// The word around `pos` as [start, end), for a double click. Japanese text has no spaces, so
// a change of script (kanji to kana to Latin) ends a word as well.
std::pair<qsizetype, qsizetype> wordAt(const TextRows &rows, qsizetype pos);
