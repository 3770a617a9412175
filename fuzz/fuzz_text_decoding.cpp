// Any bytes through the text decoder, checked against what it promises its callers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/text/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DecodedText decoded = decodeTextFile(bytes);
    if (decoded.isText) {
        // A text never holds NUL, and has no reason to be refused.
        if (decoded.text.contains(QChar(0)) || !decoded.problem.isEmpty())
            std::abort();
        // A lone CR has become LF: every CR left starts a CR LF.
        const QString &text = decoded.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))
                std::abort();
        }
    } else if (decoded.problem.isEmpty()) {
        // A refusal always says why.
        std::abort();
    }
    return 0;
}
