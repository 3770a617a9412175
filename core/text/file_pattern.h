#pragma once

#include <string_view>

namespace olvenar {

// Whether a file name matches a pattern list: wildcard patterns separated by ";", where "*"
// stands for any run of characters and "?" for exactly one; letter case is ignored for the
// ASCII letters, other characters (UTF-8) must be equal. A pattern that ends in ".*" also
// matches where the name ends before that dot ("readme.*" takes "readme"), so that "*.*"
// lists every file, also one without an extension, as the platforms' own file lists do.
// Spaces around a pattern are ignored; empty patterns in the list match nothing.
bool MatchesFilePattern(std::string_view name, std::string_view patternList);

} // namespace olvenar
