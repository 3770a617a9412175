#pragma once

#include <QString>

#include "core/journal/journal_record.h"

// An input journaled by reference to the file it was loaded from.

// Completes `file` (its size, modification time and the hashes of its first and last
// megabyte) for the file at `file.path`, which `bytes` were loaded from; false when the file
// on the disk is not those bytes any more (another size, another first or last megabyte) or
// cannot be read: the input must then be journaled whole.
bool identifyReferencedFile(olvenar::FileReference &file, const olvenar::TextBuffer &bytes);

// An input brought back from a journal.
struct RestoredInput
{
    olvenar::TextDocument text;
    // The file's bytes, when it is still the file the journal knew: the next journal refers to
    // them again. Null when the file changed or is gone, and `text` holds only what was typed.
    olvenar::TextBufferPtr fileBytes;
};

// The input that `spans` describe over the file `file` names.
RestoredInput restoreReferencedInput(const olvenar::FileReference &file,
                                     const std::vector<olvenar::InputSpan> &spans);
