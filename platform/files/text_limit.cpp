#include "platform/files/text_limit.h"

#include <algorithm>

namespace {

// Beside its bytes a text keeps its index: about a twentieth of its size for ordinary lines.
constexpr qint64 kNeedPerByteTimes16 = 17;

// Where the system says nothing about its memory: what the tool used to hold at most.
constexpr qint64 kWithoutAnAnswer = qint64(512) << 20;

// A mapped text's index: a sixteenth of its bytes for ordinary lines, as above.
constexpr qint64 kMappedNeedPerByteTimes16 = 1;

} // namespace

qint64 largestLoadableText()
{
    const qint64 available = availableMemoryBytes();
    if (available <= 0)
        return kWithoutAnAnswer;
    return std::max<qint64>(available / 2 / kNeedPerByteTimes16 * 16, qint64(1) << 20);
}

qint64 largestMappableText()
{
    const qint64 readable = largestLoadableText();
    const qint64 available = availableMemoryBytes();
    if (available <= 0)
        return readable;
    qint64 largest = available / 2 / kMappedNeedPerByteTimes16 * 16;
    const qint64 addressSpace = addressSpaceLeftBytes();
    if (addressSpace >= 0)
        largest = std::min(largest, addressSpace / (16 + kMappedNeedPerByteTimes16) * 16);
    return std::max(largest, readable);
}
