#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvenar {

// A script describes itself through tag lines in its own text: "#FUNC" gives its function
// text, "#PDEF=" the default of one parameter field, "#PARM" the captions of the parameter
// fields, "#HINT" one line of help. Tag lines may stand anywhere, and every read goes through
// the whole script. Two readers scan a script: the selection reader, run when a script is
// picked, and the hint reader, run when the hint window loads.
//
// All text here is decoded UTF-8. Positions within a line count characters (code points),
// not bytes, so that a Japanese payload starts where the user counts it to start. Letter case
// is compared for the ASCII letters only; the tags are ASCII.

inline constexpr int kParameterFieldCount = 3;

// The four tags as a script holds them.
inline constexpr std::string_view kFunctionTag = "#FUNC";
inline constexpr std::string_view kDefaultTag = "#PDEF=";
inline constexpr std::string_view kCaptionTag = "#PARM";
inline constexpr std::string_view kHintTag = "#HINT";
inline constexpr std::array<std::string_view, 4> kScriptTags = {kFunctionTag, kDefaultTag,
                                                                 kCaptionTag, kHintTag};

// The lines of a decoded script. A line ends at CR LF, at LF alone or at CR alone: scripts
// written on Linux end their lines in LF alone, old Macintosh ones in CR alone, and each must
// read as the lines its author sees. The terminator is not part of the line; the last line
// need not have one; an empty text has no lines, and a text that ends in a terminator has no
// further empty line after it.
std::vector<std::string> SplitScriptLines(std::string_view text);

// What one text sets in one parameter field (0, 1 or 2).
struct FieldText
{
    int field = 0;
    std::string text;

    bool operator==(const FieldText &) const = default;
};

// The effects of one line on the window, in the order in which they are to be applied.
struct HeaderLineEffects
{
    std::optional<std::string> functionText; // "#FUNC": the new function text
    std::optional<FieldText> defaultValue;   // "#PDEF=": the new default of one field
    std::vector<FieldText> captions;         // "#PARM": new captions, from field 0 on

    bool Empty() const { return !functionText && !defaultValue && captions.empty(); }
    bool operator==(const HeaderLineEffects &) const = default;
};

// The selection reader, fed one line at a time, so that the window can show each line's
// effects as soon as the line is read. One reader serves one read of one script: the count of
// defaults taken belongs to the read, not to the line.
//
// A line carries a tag when the tag occurs anywhere in it, letter case ignored; its payload
// still starts at a fixed character of the line (the 6th for "#FUNC" and "#PARM", the 7th for
// "#PDEF="), wherever the tag stands, and is never trimmed. One line may carry several tags.
class SelectionReader
{
public:
    HeaderLineEffects ReadLine(std::string_view line);

private:
    int m_defaultsTaken = 0;
};

// Everything a whole selection read leaves behind.
struct ScriptHeader
{
    std::string functionText;          // of the last "#FUNC" line; empty when there is none
    std::vector<std::string> defaults; // of the first three "#PDEF=" lines, in file order
    std::array<std::optional<std::string>, kParameterFieldCount> captions; // none: untouched

    bool operator==(const ScriptHeader &) const = default;
};

// The selection reader over a whole decoded script.
ScriptHeader ReadScriptHeader(std::string_view scriptText);

// The hint reader, one line at a time: for a line whose first five characters are exactly
// "#HINT" (letter case significant, nothing before it), what that line adds to the hint text:
// its characters from the 6th on, then CR LF. Nothing for every other line.
std::optional<std::string> HintLineText(std::string_view line);

// The hint text of a whole decoded script: empty when it has no hint line, otherwise ending
// in CR LF.
std::string ReadHintText(std::string_view scriptText);

} // namespace olvenar
