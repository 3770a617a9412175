#pragma once

#include <QString>

#include "platform/files/text_limit.h"

// Saving the input text to the exchange file and loading the result back. Both are plain
// functions so that a run can do them on a worker thread: a text of hundreds of megabytes
// must not freeze the window.

struct ExchangeWrite
{
    bool ok = false;
    QString error; // the system's message for what went wrong
};

ExchangeWrite writeExchangeFile(const QString &path, const QString &text);

struct ExchangeRead
{
    bool ok = false;
    QString text;
    QString error; // the system's message, or why the result was refused
};

// The most a result may hold: past this the tool refuses to load it rather than run out of
// memory.
inline constexpr qint64 kLargestLoadableResult = kLargestLoadableText;

ExchangeRead readExchangeFile(const QString &path, qint64 largest = kLargestLoadableResult);
