#include "formats/rtf/rtf_control_words.h"

#include <unordered_map>
#include <utility>

namespace olvenar::rtf {

namespace {

using A = WordAction;

const std::pair<std::string_view, WordMeaning> kWords[] = {
    // Text structure. Lines end in "\n", as in the input area; table cells are separated by
    // tabs and rows by line ends, so that a table reads as tab-separated lines.
    {"par", {A::LineEnd}},
    {"line", {A::LineEnd}},
    {"page", {A::Break}},
    {"column", {A::Break}},
    {"sect", {A::Break}},
    {"tab", {A::Character, u'\t'}},
    {"cell", {A::CellEnd}},
    {"nestcell", {A::CellEnd}},
    {"row", {A::LineEnd}},
    {"nestrow", {A::LineEnd}},

    // Special characters written as words.
    {"emdash", {A::Character, 0x2014}},
    {"endash", {A::Character, 0x2013}},
    {"emspace", {A::Character, 0x2003}},
    {"enspace", {A::Character, 0x2002}},
    {"qmspace", {A::Character, 0x2005}},
    {"bullet", {A::Character, 0x2022}},
    {"lquote", {A::Character, 0x2018}},
    {"rquote", {A::Character, 0x2019}},
    {"ldblquote", {A::Character, 0x201C}},
    {"rdblquote", {A::Character, 0x201D}},
    {"zwbo", {A::Character, 0x200B}},
    {"zwnbo", {A::Character, 0x2060}},
    {"zwj", {A::Character, 0x200D}},
    {"zwnj", {A::Character, 0x200C}},
    {"ltrmark", {A::Character, 0x200E}},
    {"rtlmark", {A::Character, 0x200F}},

    // Code pages and fonts, for "\'hh" bytes.
    {"fonttbl", {A::FontTable}},
    {"f", {A::Font}},
    {"fcharset", {A::FontCharset}},
    {"cpg", {A::FontCodePage}},
    {"deff", {A::DefaultFont}},
    {"ansicpg", {A::DocumentCodePage}},
    {"ansi", {A::DocumentCharacterSet, 1252}},
    {"mac", {A::DocumentCharacterSet, 10000}},
    {"pc", {A::DocumentCharacterSet, 437}},
    {"pca", {A::DocumentCharacterSet, 850}},

    // Unicode characters and their fallbacks for older readers.
    {"u", {A::Unicode}},
    {"uc", {A::FallbackLength}},

    {"plain", {A::Plain}},
    {"v", {A::Hidden}},

    // Destinations that hold no text the user reads: tables of the document's resources,
    // its properties, pictures and embedded data, page furniture, footnotes (they would land
    // in the middle of a sentence), field instructions (the field's result is shown), and
    // the picture fallback written for readers that know less than this one. Any destination
    // marked "\*" is passed over as well.
    {"colortbl", {A::SkipDestination}},
    {"stylesheet", {A::SkipDestination}},
    {"info", {A::SkipDestination}},
    {"pict", {A::SkipDestination}},
    {"nonshppict", {A::SkipDestination}},
    {"objdata", {A::SkipDestination}},
    {"objclass", {A::SkipDestination}},
    {"objname", {A::SkipDestination}},
    {"header", {A::SkipDestination}},
    {"headerl", {A::SkipDestination}},
    {"headerr", {A::SkipDestination}},
    {"headerf", {A::SkipDestination}},
    {"footer", {A::SkipDestination}},
    {"footerl", {A::SkipDestination}},
    {"footerr", {A::SkipDestination}},
    {"footerf", {A::SkipDestination}},
    {"footnote", {A::SkipDestination}},
    {"ftnsep", {A::SkipDestination}},
    {"ftnsepc", {A::SkipDestination}},
    {"ftncn", {A::SkipDestination}},
    {"aftnsep", {A::SkipDestination}},
    {"aftnsepc", {A::SkipDestination}},
    {"aftncn", {A::SkipDestination}},
    {"fldinst", {A::SkipDestination}},
    {"themedata", {A::SkipDestination}},
    {"colorschememapping", {A::SkipDestination}},
    {"datastore", {A::SkipDestination}},
    {"latentstyles", {A::SkipDestination}},
    {"listtable", {A::SkipDestination}},
    {"listoverridetable", {A::SkipDestination}},
    {"rsidtbl", {A::SkipDestination}},
    {"generator", {A::SkipDestination}},
    {"xmlnstbl", {A::SkipDestination}},
    {"mmathPr", {A::SkipDestination}},
    {"filetbl", {A::SkipDestination}},
    {"revtbl", {A::SkipDestination}},
    {"pgdsctbl", {A::SkipDestination}},
    {"protusertbl", {A::SkipDestination}},
    {"template", {A::SkipDestination}},
    {"bkmkstart", {A::SkipDestination}},
    {"bkmkend", {A::SkipDestination}},
    {"xe", {A::SkipDestination}},
    {"tc", {A::SkipDestination}},
};

} // namespace

const WordMeaning *lookUpControlWord(std::string_view word)
{
    static const std::unordered_map<std::string_view, WordMeaning> words(std::begin(kWords),
                                                                         std::end(kWords));
    const auto found = words.find(word);
    return found == words.end() ? nullptr : &found->second;
}

} // namespace olvenar::rtf
