#pragma once

#include <string_view>

namespace olvenar {

// Whether `part` occurs anywhere in `text`, with the ASCII letters compared without regard to
// case and every other byte compared exactly. Meant for ASCII `part`s in UTF-8 text: no byte
// of a multi-byte UTF-8 character is ASCII, so a match never starts or ends inside one.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part);

// Whether `text` begins with `part`, compared as ContainsIgnoringAsciiCase compares.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view part);

} // namespace olvenar
