#pragma once

#include <cstddef>

#include "core/document/text_document.h"

// The start of a text, for a look at what a command makes of it: the whole text when it is
// no larger than the limit, otherwise its first whole lines within the limit, sharing the
// text's bytes.
struct LeadingLines
{
    olvenar::TextDocument text;
    std::size_t lines = 0; // in `text`: its line ends, and a last line without one
    bool cut = false;      // the text was larger than the limit
};

// A first line longer than the limit is cut at the last whole character within it.
LeadingLines leadingLines(const olvenar::TextDocument &text, std::size_t limit);
