// Any bytes through the text decoder, checked against what it promises its callers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/text/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const olvenar::Result<DecodedText> decoded = decodeTextFile(bytes);
    if (decoded) {
        // A text never holds NUL.
        if (decoded->text.contains(QChar(0)))
            std::abort();
        // A lone CR has become LF: every CR left starts a CR LF.
        const QString &text = decoded->text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))
                std::abort();
        }
    } else if (decoded.failure().kind != olvenar::FailureKind::NotText ||
               !decoded.failure().character) {
        // A refusal always says why: the character that no text holds.
        std::abort();
    }
    return 0;
}
