// Any bytes through the RTF reader: it must never crash, and its text must be valid UTF-16.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/rtf/rtf_reader.h"
#include "utf16_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool looks = olvenar::looksLikeRtf(bytes);
    const olvenar::Result<QString> result = olvenar::readRtf(bytes);
    // Whatever starts as RTF is read as far as it goes, never refused; the rest is refused as
    // not RTF.
    if (looks != result.ok())
        std::abort();
    if (!result) {
        if (result.failure().kind != olvenar::FailureKind::NotRtf)
            std::abort();
        return 0;
    }
    if (!isValidUtf16(*result))
        std::abort();
    return 0;
}
