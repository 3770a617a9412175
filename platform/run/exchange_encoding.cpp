#include "platform/run/exchange_text.h"

const char *icuEncodingName(olvenar::ExchangeEncoding encoding)
{
    switch (encoding) {
    case olvenar::ExchangeEncoding::PlatformDefault:
        return nullptr;
    case olvenar::ExchangeEncoding::Utf8:
        return "UTF-8";
    case olvenar::ExchangeEncoding::ShiftJis:
        // Code page 932 with the NEC and IBM rows, so that the characters that differ between
        // Shift-JIS tables (～ ∥ － ￠ ￡ ￢) come back as Windows wrote them.
        return "windows-31j";
    case olvenar::ExchangeEncoding::EucJp:
        return "EUC-JP";
    case olvenar::ExchangeEncoding::Utf16LeBom:
        return "UTF-16LE";
    }
    return nullptr;
}

TextEncoding textEncodingOf(const olvenar::ExchangeFormat &format, bool replaceUnencodable)
{
    const char *name = icuEncodingName(format.encoding);
    return TextEncoding{
        .icuName = name ? name : platformExchangeEncodingName(),
        .byteOrderMark = format.encoding == olvenar::ExchangeEncoding::Utf16LeBom,
        .crLf = format.lineEnds == olvenar::LineEnds::CrLf,
        .replaceUnencodable = replaceUnencodable,
    };
}
