#pragma once

#include <QString>
#include <vector>

// Where each display row of a text starts. Built once per text, off the UI thread when the
// text is large (buildRowIndex is a pure function); a row is one line of the text, or a
// slice of a very long line so that no row ever makes painting or hit-testing costly.
struct RowIndex
{
    std::vector<qsizetype> starts; // offset of each row's first character in the text
    qsizetype longestRow = 0;      // length in characters of the longest row
};

RowIndex buildRowIndex(const QString &text);

// The rows an edit touched: rows [first, first + removedRows) of the index before the edit
// became rows [first, first + insertedRows) after it. Later rows hold the same characters
// as before, only moved in the text and renumbered.
struct RowSplice
{
    qsizetype first = 0;
    qsizetype removedRows = 0;
    qsizetype insertedRows = 0;
};

// Brings `index`, built for a text, up to date after the characters [position, position +
// removedLength) of that text were replaced by insertedLength others; `text` is the text as
// it is after the edit. Only the lines the edit touched are scanned again, so a keystroke in
// a text of hundreds of megabytes costs time in the length of its line, not of the text. The
// rows come out as buildRowIndex(text) would make them; longestRow only ever grows, so after
// an edit that shortened the longest row it may stay higher than the truth.
RowSplice spliceRowIndex(RowIndex &index, const QString &text, qsizetype position,
                         qsizetype removedLength, qsizetype insertedLength);
