#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/diff/text_comparison.h"
#include "core/document/text_document.h"

namespace olvenar {

// Takes the next part of a text being written; false to stop the writing (a full disk).
using ByteSink = std::function<bool(std::string_view bytes)>;

// Writes the comparison of `input` and `result` as a unified diff (the format of `diff -u`,
// three lines of context), which `patch` applies to the input to give the result byte for
// byte: the lines as they are, CR LF and bytes that are not UTF-8 included, and a last line
// without a '\n' followed by the line "\ No newline at end of file". The names stand in its
// two header lines. Written a part at a time, so that a diff of a gigabyte is never held
// whole; false when the sink refused a part.
bool WriteUnifiedDiff(const TextDocument &input, const TextDocument &result,
                      const TextComparison &comparison, std::string_view inputName,
                      std::string_view resultName, const ByteSink &sink);

// The same, whole, in a string: for a diff small enough to hold.
std::string UnifiedDiffText(const TextDocument &input, const TextDocument &result,
                            const TextComparison &comparison, std::string_view inputName,
                            std::string_view resultName);

// How many bytes WriteUnifiedDiff writes, worked out from the lines without reading them.
std::size_t UnifiedDiffSize(const TextDocument &input, const TextDocument &result,
                            const TextComparison &comparison, std::string_view inputName,
                            std::string_view resultName);

} // namespace olvenar
