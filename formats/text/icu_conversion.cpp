#include "formats/text/icu_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

#include "formats/text/memory_pages.h"

namespace {

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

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
std::optional<QString> runConverter(UConverter *converter, QByteArrayView bytes)
{
    QString text(bytes.size() + 16, Qt::Uninitialized);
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

Converter openConverter(const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(encoding, &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

} // namespace

std::optional<QString> convertStrictly(const char *encoding, QByteArrayView bytes)
{
    const Converter converter = openConverter(encoding);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return runConverter(converter.get(), bytes);
}

QString convertReplacing(const char *encoding, QByteArrayView bytes, qsizetype &replaced)
{
    replaced = 0;
    const Converter converter = openConverter(encoding);
    if (!converter) {
        replaced = bytes.size();
        return QString(bytes.size(), QChar::ReplacementCharacter);
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), substituteCounting, &replaced, nullptr, nullptr, &status);
    std::optional<QString> text = runConverter(converter.get(), bytes);
    return text ? *std::move(text) : QString();
}
