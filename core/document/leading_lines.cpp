#include "core/document/leading_lines.h"

LeadingLines leadingLines(const olvenar::TextDocument &text, std::size_t limit)
{
    LeadingLines sample;
    if (text.size() <= limit) {
        sample.text = text;
    } else {
        // lineOf(limit) is the line that the byte past the limit belongs to: everything
        // before its start is whole lines within the limit.
        std::size_t end = text.lineStart(text.lineOf(limit));
        if (end == 0)
            end = text.characterStart(limit);
        sample.text = text.slice(0, end);
        sample.cut = true;
    }
    const olvenar::TextDocument &kept = sample.text;
    const bool lastLineOpen = !kept.empty() && kept.byteAt(kept.size() - 1) != '\n';
    sample.lines = kept.newlineCount() + (lastLineOpen ? 1 : 0);
    return sample;
}
