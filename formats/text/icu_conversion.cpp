#include "formats/text/icu_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <thread>

#include "formats/text/icu_converter.h"
#include "formats/text/memory_pages.h"

namespace {

// Substitutes like ICU's own callback, counting what it substitutes. The calls for reset,
// close and clone carry no bad bytes and are not counted.
void substituteCounting(const void *context, UConverterToUnicodeArgs *args, const char *codeUnits,
                        int32_t length, UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        ++*static_cast<qsizetype *>(const_cast<void *>(context));
    UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, reason, error);
}

// Runs the whole of `bytes` through `converter`. None of our encodings makes more UTF-16
// units than it reads bytes, nor does a substitution, so one allocation nearly always does;
// the loop grows the text if a converter ever proves that wrong.
std::optional<QString> runConverter(UConverter *converter, QByteArrayView bytes,
                                    qsizetype room = -1)
{
    QString text(std::max(room, bytes.size() + 16), Qt::Uninitialized);
    adviseLargePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
    const char *source = bytes.data();
    const char *const sourceEnd = bytes.data() + bytes.size();
    qsizetype written = 0;
    for (;;) {
        auto *start = reinterpret_cast<UChar *>(text.data());
        UChar *target = start + written;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, start + text.size(), &source, sourceEnd, nullptr, true,
                       &status);
        written = target - start;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(text.size() + text.size() / 2 + 16);
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        text.truncate(written);
        return text;
    }
}

// Below this one converter reads the whole: a second thread costs more than it saves.
constexpr qsizetype kParallelFrom = qsizetype(8) << 20;

// Where a large text in `encoding` can be cut into two that convert on their own: just after
// a line feed near the middle. In these encodings every character is one to four bytes read
// without a state carried from line to line, and 0x0A is a line feed wherever it stands,
// never the second byte of a character; 0 where there is no such place, or in another
// encoding (UTF-16 and UTF-32, whose 0x0A bytes lie inside other characters).
qsizetype halfwayCut(const char *encoding, QByteArrayView bytes)
{
    static constexpr std::string_view kCuttable[] = {"UTF-8", "windows-31j", "Shift_JIS", "EUC-JP",
                                                     "windows-1252"};
    if (bytes.size() < kParallelFrom ||
        std::find(std::begin(kCuttable), std::end(kCuttable), std::string_view(encoding)) ==
            std::end(kCuttable))
        return 0;
    constexpr qsizetype kLookAhead = qsizetype(1) << 20;
    const qsizetype middle = bytes.size() / 2;
    const void *newline = std::memchr(bytes.data() + middle, '\n',
                                      std::size_t(std::min(kLookAhead, bytes.size() - middle)));
    return newline ? static_cast<const char *>(newline) - bytes.data() + 1 : 0;
}

// Converts `bytes` with a converter of `encoding` made ready by `prepare`, in two halves side
// by side where the text can be cut (halfwayCut): the second half's text is appended to the
// first's, which has room for both. `counts` gets what each half's `prepare` counted.
template <typename Prepare>
std::optional<QString> convertInHalves(const char *encoding, QByteArrayView bytes, Prepare prepare,
                                       qsizetype (&counts)[2])
{
    const qsizetype cut = halfwayCut(encoding, bytes);
    const auto convert = [&](int half, QByteArrayView part,
                             qsizetype room) -> std::optional<QString> {
        const IcuConverter converter = openIcuConverter(encoding);
        if (!converter || !prepare(converter.get(), counts[half]))
            return std::nullopt;
        return runConverter(converter.get(), part, room);
    };
    if (cut == 0)
        return convert(0, bytes, -1);
    std::optional<QString> second;
    std::thread worker([&] { second = convert(1, bytes.sliced(cut), -1); });
    std::optional<QString> first = convert(0, bytes.first(cut), bytes.size() + 16);
    worker.join();
    if (!first || !second)
        return std::nullopt;
    first->append(*second);
    return first;
}

} // namespace

std::optional<QString> convertStrictly(const char *encoding, QByteArrayView bytes)
{
    qsizetype unused[2] = {0, 0};
    return convertInHalves(
        encoding, bytes,
        [](UConverter *converter, qsizetype &) {
            UErrorCode status = U_ZERO_ERROR;
            ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                &status);
            return U_SUCCESS(status);
        },
        unused);
}

QString convertReplacing(const char *encoding, QByteArrayView bytes, qsizetype &replaced)
{
    replaced = 0;
    if (!openIcuConverter(encoding)) {
        replaced = bytes.size();
        return QString(bytes.size(), QChar::ReplacementCharacter);
    }
    qsizetype counted[2] = {0, 0};
    std::optional<QString> text = convertInHalves(
        encoding, bytes,
        [](UConverter *converter, qsizetype &count) {
            UErrorCode status = U_ZERO_ERROR;
            ucnv_setToUCallBack(converter, substituteCounting, &count, nullptr, nullptr, &status);
            return U_SUCCESS(status);
        },
        counted);
    replaced = counted[0] + counted[1];
    return text ? *std::move(text) : QString();
}
