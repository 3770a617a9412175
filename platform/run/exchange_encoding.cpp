#include "platform/run/exchange_text.h"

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
