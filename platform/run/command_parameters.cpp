/*
 * Turns the command's three parameters into the bytes it is given. They go as UTF-8 unless
 * exchange text is handed over as bytes and the format is Shift-JIS or EUC-JP. In that case each
 * parameter is converted with a TextEncoder, and characters the encoding lacks either fail the
 * call or are counted in replaced.
 */
#include "platform/run/command_parameters.h"

#include <QByteArray>

#include "formats/text/exchange_codec.h"
#include "platform/run/exchange_text.h"

namespace {

bool isLegacyMultibyte(olvenar::ExchangeEncoding encoding)
{
    return encoding == olvenar::ExchangeEncoding::ShiftJis ||
           encoding == olvenar::ExchangeEncoding::EucJp;
}

} // namespace

olvenar::Result<std::array<std::string, 3>>
parametersForCommand(const std::array<QString, 3> &parameters,
                     const olvenar::ExchangeFormat &format, bool replaceUnencodable,
                     qint64 *replaced)
{
    std::array<std::string, 3> bytes;
    const bool encode = exchangeTextIsHeldBytes() && isLegacyMultibyte(format.encoding);
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const QByteArray utf8 = parameters[k].toUtf8();
        if (!encode) {
            bytes[k] = utf8.toStdString();
            continue;
        }
        // A fresh encoder for each parameter keeps one parameter's unencodable count and column
        // from carrying into the next.
        TextEncoder encoder(icuEncodingName(format.encoding), false, false);
        QByteArray encoded;
        encoder.encode(std::string_view(utf8.constData(), std::size_t(utf8.size())), true, encoded);
        const UnencodableCharacters &lacking = encoder.unencodable();
        if (lacking.count > 0 && !replaceUnencodable)
            return olvenar::Failure{.kind = olvenar::FailureKind::Unencodable,
                                    .subject = "引数" + std::to_string(k + 1),
                                    .size = lacking.count,
                                    .character = lacking.first,
                                    .line = 0,
                                    .column = lacking.column};
        // The count is added to, not set, so the caller starts it at zero.
        if (replaced)
            *replaced += lacking.count;
        bytes[k] = encoded.toStdString();
    }
    return bytes;
}
