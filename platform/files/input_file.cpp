#include "platform/files/input_file.h"

#include <QDir>

#include "formats/rtf/rtf_reader.h"
#include "platform/files/text_file.h"

InputFile readInputFile(const QString &path)
{
    InputFile result;
    const FileBytes file = readFileBytes(path, kLargestLoadableText);
    if (!file.ok) {
        result.error = file.error;
        return result;
    }
    // The raw bytes decide: an RTF document may carry 8-bit bytes of any code page.
    if (olvenar::looksLikeRtf(file.bytes)) {
        olvenar::RtfText rtf = olvenar::readRtf(file.bytes);
        if (!rtf.ok) {
            result.error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + rtf.error;
            return result;
        }
        result.ok = true;
        result.text = std::move(rtf.text);
        return result;
    }
    DecodedText decoded = decodeTextFile(file.bytes);
    if (!decoded.isText) {
        result.error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + decoded.problem;
        return result;
    }
    result.ok = true;
    result.text = std::move(decoded.text);
    return result;
}
