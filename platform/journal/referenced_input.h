#pragma once

#include <QString>
#include <mutex>
#include <optional>

#include "core/journal/journal_record.h"

// An input journaled by reference to the file it was loaded from.

// Completes `file` (its size, modification time and the hashes of its first and last
// megabyte) for the file at `file.path`, which `bytes` were loaded from; false when the file
// on the disk is not those bytes any more (another size, another first or last megabyte) or
// cannot be read: the input must then be journaled whole.
bool identifyReferencedFile(olvenar::FileReference &file, const olvenar::TextBuffer &bytes);

// The file that an input was loaded from, with its loaded bytes: the first identify() hashes
// its ends; later ones, while the file keeps its size and time, only look at those. Any thread.
class ReferencedFile
{
public:
    ReferencedFile(const QString &path, olvenar::TextBufferPtr bytes);
    // The file's reference as identifyReferencedFile completes it; none when the file is not
    // the loaded bytes any more.
    std::optional<olvenar::FileReference> identify();
    const olvenar::TextBufferPtr &bytes() const { return m_bytes; }

private:
    QString m_path;
    olvenar::TextBufferPtr m_bytes;
    std::mutex m_mutex;
    std::optional<olvenar::FileReference> m_known;
};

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
