// A script's text through the line splitter and both tag-line readers. The first byte picks
// the mode: even, the rest is taken as UTF-8 as it stands (including invalid UTF-8, which a
// caller could hand over); odd, the rest goes through the text decoder first, as a script
// file does when it is picked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/script/script_header.h"
#include "formats/text/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool decodeFirst = (data[0] & 1) != 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    if (decodeFirst) {
        const olvenar::Result<DecodedText> decoded =
            decodeTextFile(QByteArrayView(text.data(), qsizetype(text.size())));
        if (!decoded)
            return 0;
        text = decoded->text.toStdString();
    }

    const std::vector<std::string> lines = olvenar::SplitScriptLines(text);
    if (text.empty() && !lines.empty())
        std::abort();
    std::size_t lineBytes = 0;
    olvenar::SelectionReader reader;
    for (const std::string &line : lines) {
        // The terminators are never part of a line.
        if (line.find_first_of("\r\n") != std::string::npos)
            std::abort();
        lineBytes += line.size();
        const olvenar::HeaderLineEffects effects = reader.ReadLine(line);
        if (effects.defaultValue
            && (effects.defaultValue->field < 0
                || effects.defaultValue->field >= olvenar::kParameterFieldCount))
            std::abort();
        if (effects.captions.size() > std::size_t(olvenar::kParameterFieldCount))
            std::abort();
        for (const olvenar::FieldText &caption : effects.captions)
            if (caption.field < 0 || caption.field >= olvenar::kParameterFieldCount)
                std::abort();
        (void)olvenar::HintLineText(line);
    }
    if (lineBytes > text.size())
        std::abort();

    const olvenar::ScriptHeader header = olvenar::ReadScriptHeader(text);
    if (header.defaults.size() > std::size_t(olvenar::kParameterFieldCount))
        std::abort();
    const std::string hint = olvenar::ReadHintText(text);
    if (!hint.empty() && !std::string_view(hint).ends_with("\r\n"))
        std::abort();
    return 0;
}
