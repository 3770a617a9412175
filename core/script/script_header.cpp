/*
 * Reads the tag lines of a decoded script. SplitScriptLines cuts the text into lines.
 * SelectionReader::ReadLine turns each line into its effects, taking payloads at fixed character
 * positions through FromCharacter. ReadScriptHeader folds those effects into one ScriptHeader: a
 * later function text replaces an earlier one, and defaults are appended in order. The hint reader
 * is separate and stricter: HintLineText takes only lines that begin with the exact tag, and
 * ReadHintText joins what they give.
 */
#include "core/script/script_header.h"

#include "core/text/ascii_case.h"

namespace olvenar {

namespace {

// Positions are 1-based characters: "#FUNC" has five characters, so its payload begins with the
// 6th, and "#PDEF=" has six, so its payload begins with the 7th.
constexpr std::size_t kFunctionPayloadStart = 6;
constexpr std::size_t kDefaultPayloadStart = 7;
constexpr std::size_t kCaptionPayloadStart = 6;
constexpr std::size_t kHintPayloadStart = 6;

// A UTF-8 continuation byte has the top bits 10, so skipping these bytes makes each multi-byte
// character count as one step.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The line from its `position`-th character (1-based) to its end; empty when the line ends
// before that character.
std::string_view FromCharacter(std::string_view line, std::size_t position)
{
    std::size_t i = 0;
    // Example: "#FUNC あ" at position 6 skips five characters and returns " あ", keeping the space.
    // A bare "#FUNC" returns empty.
    for (std::size_t skipped = 1; skipped < position && i < line.size(); ++skipped) {
        ++i;
        while (i < line.size() && IsContinuationByte(line[i]))
            ++i;
    }
    return line.substr(i);
}

// Items are split at every space, so an item holds no space and is blank exactly when empty.
std::vector<FieldText> CaptionsOf(std::string_view payload)
{
    std::vector<FieldText> captions;
    std::size_t start = 0;
    // At most three captions are taken, and later items are dropped. An empty item between two
    // spaces takes no field: "a  b" gives "a" to field 0 and "b" to field 1.
    while (start < payload.size() &&
           captions.size() < static_cast<std::size_t>(kParameterFieldCount)) {
        std::size_t end = payload.find(' ', start);
        if (end == std::string_view::npos)
            end = payload.size();
        if (end > start) {
            captions.push_back({static_cast<int>(captions.size()),
                                std::string(payload.substr(start, end - start))});
        }
        start = end + 1;
    }
    return captions;
}

} // namespace

std::vector<std::string> SplitScriptLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A CR or an LF each end a line, and the step below counts CR LF as one terminator, so
        // "a\r\nb" gives two lines, not three.
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

HeaderLineEffects SelectionReader::ReadLine(std::string_view line)
{
    HeaderLineEffects effects;
    if (ContainsIgnoringAsciiCase(line, kFunctionTag))
        effects.functionText = std::string(FromCharacter(line, kFunctionPayloadStart));
    // The count is tested before anything else, so from the fourth default line on nothing
    // happens at all.
    if (m_defaultsTaken < kParameterFieldCount && ContainsIgnoringAsciiCase(line, kDefaultTag)) {
        effects.defaultValue =
            FieldText{m_defaultsTaken, std::string(FromCharacter(line, kDefaultPayloadStart))};
        // This counts only defaults actually taken, so it numbers fields 0, 1 and 2 in file order.
        ++m_defaultsTaken;
    }
    if (ContainsIgnoringAsciiCase(line, kCaptionTag))
        effects.captions = CaptionsOf(FromCharacter(line, kCaptionPayloadStart));
    return effects;
}

ScriptHeader ReadScriptHeader(std::string_view scriptText)
{
    ScriptHeader header;
    SelectionReader reader;
    for (const std::string &line : SplitScriptLines(scriptText)) {
        HeaderLineEffects effects = reader.ReadLine(line);
        if (effects.functionText)
            header.functionText = std::move(*effects.functionText);
        if (effects.defaultValue)
            header.defaults.push_back(std::move(effects.defaultValue->text));
        // Only the fields named on a "#PARM" line are replaced; the others keep any caption set by
        // an earlier line.
        for (FieldText &caption : effects.captions)
            header.captions[static_cast<std::size_t>(caption.field)] = std::move(caption.text);
    }
    return header;
}

std::optional<std::string> HintLineText(std::string_view line)
{
    // The comparison is case-sensitive and anchored at the start, unlike the selection reader; a
    // line shorter than the tag cannot match.
    if (line.substr(0, kHintTag.size()) != kHintTag)
        return std::nullopt;
    std::string text(FromCharacter(line, kHintPayloadStart));
    text += "\r\n";
    return text;
}

std::string ReadHintText(std::string_view scriptText)
{
    std::string hints;
    for (const std::string &line : SplitScriptLines(scriptText)) {
        if (std::optional<std::string> text = HintLineText(line))
            hints += *text;
    }
    return hints;
}

} // namespace olvenar
