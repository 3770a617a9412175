#include "platform/files/input_file.h"

#include "formats/rtf/rtf_reader.h"
#include "platform/files/text_file.h"

namespace {

// The reader's failure, which knows no file, names the one that was read.
olvenar::Failure naming(const QString &path, olvenar::Failure failure)
{
    failure.subject = path.toStdString();
    return failure;
}

} // namespace

olvenar::Result<QString> readInputFile(const QString &path)
{
    const olvenar::Result<QByteArray> file = readFileBytes(path, kLargestLoadableText);
    if (!file)
        return file.failure();
    // The raw bytes decide: an RTF document may carry 8-bit bytes of any code page.
    if (olvenar::looksLikeRtf(*file)) {
        olvenar::Result<QString> rtf = olvenar::readRtf(*file);
        if (!rtf)
            return naming(path, rtf.failure());
        return rtf;
    }
    olvenar::Result<DecodedText> decoded = decodeTextFile(*file);
    if (!decoded)
        return naming(path, decoded.failure());
    return std::move(decoded->text);
}
