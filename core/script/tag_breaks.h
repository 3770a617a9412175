#pragma once

#include <string>
#include <string_view>

namespace olvenar {

// The tool writes scripts of its own (a chain saved as a script) that hold the user's text: a
// description, hints and the steps. The selection reader finds a tag anywhere in a line, so
// that text must never carry a tag itself, or a hint such as "see #PDEF=;rm x" would fill a
// parameter field when the script is picked.

// Whether `text` holds one of the four tags anywhere, letter case ignored as the selection
// reader ignores it.
bool HoldsScriptTag(std::string_view text);

// `text` with every tag broken by an invisible WORD JOINER (U+2060) after its "#": the line
// shows the same characters, and no reader takes it for a tag. Reversible: a "#" that already
// had joiners before a tag name gets one more, so that MendScriptTags gives `text` back
// exactly, whatever it held.
std::string BreakScriptTags(std::string_view text);

// The text that BreakScriptTags was given, from what it wrote.
std::string MendScriptTags(std::string_view text);

} // namespace olvenar
