#pragma once

#include <unicode/ucnv.h>

#include <memory>

// An ICU converter that closes itself.
struct IcuConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using IcuConverter = std::unique_ptr<UConverter, IcuConverterCloser>;

// The converter of `encoding` (an ICU name or alias), or null where ICU has none.
inline IcuConverter openIcuConverter(const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter converter(ucnv_open(encoding, &status));
    return U_FAILURE(status) ? nullptr : std::move(converter);
}
