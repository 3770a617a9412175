#pragma once

#include <QString>

// A file picked in the input pane, as the input area shows it: an RTF document as its visible
// text, any other file as decoded plain text. A file that is not text, too large, vanished or
// unreadable gives a message instead, and nothing is shown.
struct InputFile
{
    bool ok = false;
    QString text;
    QString error; // says what went wrong and names the file; empty when ok
};

InputFile readInputFile(const QString &path);
