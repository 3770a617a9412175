#include "formats/rtf/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formats/rtf/rtf_code_pages.h"
#include "formats/rtf/rtf_control_words.h"
#include "formats/rtf/rtf_text_sink.h"
#include "formats/rtf/rtf_tokenizer.h"

namespace olvenar {

namespace {

using namespace rtf;

enum class Destination : uint8_t {
    Text,
    FontTable,
    Skipped,
};

// What a group changes and its closing brace restores.
struct GroupState
{
    Destination destination = Destination::Text;
    bool hidden = false;
    int32_t font = -1;          // -1: the document's default font
    int32_t fallbackLength = 1; // \ucN: how many characters follow "\uN" for older readers
};

// A font's character set decides; "\cpgN" only where the font names no set of its own.
struct FontCodePages
{
    int fromCharset = 0;
    int named = 0; // \cpgN
    int codePage() const { return fromCharset ? fromCharset : named; }
};

// No real document nests groups a thousand deep. Past this depth groups share the deepest
// kept state, so that a document of nothing but "{" keeps its memory bounded; its text still
// shows.
constexpr size_t kDeepestKeptGroup = size_t(1) << 20;
// A font table holds a few hundred fonts at most; past this many, fonts use the document's
// code page.
constexpr size_t kMostFonts = 1 << 15;

class Reader
{
public:
    explicit Reader(QByteArrayView document);
    QString run();

private:
    GroupState &group() { return m_groups.back(); }
    bool textVisible() { return group().destination == Destination::Text && !group().hidden; }
    int currentCodePage();

    void passOverSkipped(const Token &token);
    bool passOverFallback(Token &token);
    void openGroup();
    void closeGroup();
    void onControlWord(const Token &token);
    void onFontTableWord(const WordMeaning &meaning, const Token &token);
    void onControlSymbol(char symbol);
    void addUnicode(int32_t value);

    Tokenizer m_tokens;
    TextSink m_sink;
    std::vector<GroupState> m_groups;
    size_t m_groupsPastKept = 0;
    size_t m_groupsInsideSkipped = 0;
    int32_t m_fallbackToSkip = 0;
    std::unordered_map<int32_t, FontCodePages> m_fonts;
    int32_t m_fontBeingDefined = -1;
    int32_t m_defaultFont = -1;
    int m_documentCodePage = kWesternCodePage;
};

Reader::Reader(QByteArrayView document)
    : m_tokens(document)
    , m_groups(1)
{
}

QString Reader::run()
{
    for (Token token = m_tokens.next(); token.kind != TokenKind::End; token = m_tokens.next()) {
        if (group().destination == Destination::Skipped) {
            passOverSkipped(token);
            continue;
        }
        if (m_fallbackToSkip > 0 && passOverFallback(token))
            continue;
        switch (token.kind) {
        case TokenKind::GroupOpen:
            openGroup();
            break;
        case TokenKind::GroupClose:
            closeGroup();
            break;
        case TokenKind::ControlWord:
            onControlWord(token);
            break;
        case TokenKind::ControlSymbol:
            onControlSymbol(token.symbol);
            break;
        case TokenKind::HexByte:
            if (textVisible())
                m_sink.addByte(char(token.byte), currentCodePage());
            break;
        case TokenKind::Text:
            if (textVisible())
                m_sink.addBytes(std::string_view(token.data.data(), size_t(token.data.size())),
                                currentCodePage());
            break;
        case TokenKind::Binary: // only pictures and objects carry raw data
        case TokenKind::End:
            break;
        }
    }
    return m_sink.take();
}

int Reader::currentCodePage()
{
    const int32_t font = group().font >= 0 ? group().font : m_defaultFont;
    const auto found = m_fonts.find(font);
    if (found != m_fonts.end() && found->second.codePage() != 0)
        return found->second.codePage();
    return m_documentCodePage;
}

// Inside a skipped destination only braces count, to find where it ends; nested groups are
// counted rather than kept, so pictures and embedded data cost no state.
void Reader::passOverSkipped(const Token &token)
{
    if (token.kind == TokenKind::GroupOpen) {
        ++m_groupsInsideSkipped;
    } else if (token.kind == TokenKind::GroupClose) {
        if (m_groupsInsideSkipped > 0)
            --m_groupsInsideSkipped;
        else
            closeGroup();
    }
}

// The characters after "\uN" stand in for it in readers without Unicode: a "\'hh" byte, a
// literal byte, a control word or "\binN" data each count as one. A brace ends them early.
// Returns whether the token was used up; a text run may be only partly.
bool Reader::passOverFallback(Token &token)
{
    switch (token.kind) {
    case TokenKind::GroupOpen:
    case TokenKind::GroupClose:
    case TokenKind::End:
        m_fallbackToSkip = 0;
        return false;
    case TokenKind::Text: {
        const qsizetype skipped = std::min<qsizetype>(token.data.size(), m_fallbackToSkip);
        m_fallbackToSkip -= int32_t(skipped);
        token.data = token.data.sliced(skipped);
        return token.data.isEmpty();
    }
    case TokenKind::ControlWord:
    case TokenKind::ControlSymbol:
    case TokenKind::HexByte:
    case TokenKind::Binary:
        --m_fallbackToSkip;
        return true;
    }
    return false;
}

void Reader::openGroup()
{
    if (m_groups.size() >= kDeepestKeptGroup) {
        ++m_groupsPastKept;
        return;
    }
    m_groups.push_back(m_groups.back());
}

void Reader::closeGroup()
{
    if (m_groupsPastKept > 0) {
        --m_groupsPastKept;
        return;
    }
    // A closing brace without its opening one is ignored; the state outside every group stays.
    if (m_groups.size() > 1)
        m_groups.pop_back();
}

void Reader::onControlWord(const Token &token)
{
    const WordMeaning *meaning = lookUpControlWord(token.word);
    if (!meaning)
        return;
    if (group().destination == Destination::FontTable) {
        onFontTableWord(*meaning, token);
        return;
    }
    const int32_t parameter = token.parameter;
    switch (meaning->action) {
    case WordAction::Character:
        if (textVisible())
            m_sink.addCharacter(char16_t(meaning->value));
        break;
    case WordAction::LineEnd:
        if (textVisible())
            m_sink.addLineEnd();
        break;
    case WordAction::Break:
        if (textVisible())
            m_sink.addBreak();
        break;
    case WordAction::CellEnd:
        if (textVisible())
            m_sink.addCellEnd();
        break;
    case WordAction::SkipDestination:
        group().destination = Destination::Skipped;
        break;
    case WordAction::FontTable:
        group().destination = Destination::FontTable;
        break;
    case WordAction::Font:
        if (token.hasParameter)
            group().font = parameter;
        break;
    case WordAction::DefaultFont:
        if (token.hasParameter)
            m_defaultFont = parameter;
        break;
    case WordAction::DocumentCodePage:
        if (token.hasParameter)
            m_documentCodePage = parameter;
        break;
    case WordAction::DocumentCharacterSet:
        m_documentCodePage = meaning->value;
        break;
    case WordAction::Unicode:
        if (!token.hasParameter)
            break;
        if (textVisible())
            addUnicode(parameter);
        m_fallbackToSkip = group().fallbackLength;
        break;
    case WordAction::FallbackLength:
        group().fallbackLength = token.hasParameter ? std::max<int32_t>(parameter, 0) : 1;
        break;
    case WordAction::Plain:
        group().font = -1;
        group().hidden = false;
        break;
    case WordAction::Hidden:
        group().hidden = !token.hasParameter || parameter != 0;
        break;
    case WordAction::FontCharset:
    case WordAction::FontCodePage:
        break; // they describe fonts only inside the font table
    }
}

// The font table: each "\fN" starts a font, whose "\fcharsetN" or "\cpgN" gives the code page
// of the bytes written in it. Its names and everything else are passed over.
void Reader::onFontTableWord(const WordMeaning &meaning, const Token &token)
{
    if (!token.hasParameter)
        return;
    switch (meaning.action) {
    case WordAction::Font:
        m_fontBeingDefined = token.parameter;
        break;
    case WordAction::FontCharset:
    case WordAction::FontCodePage: {
        if (m_fontBeingDefined < 0)
            break;
        auto found = m_fonts.find(m_fontBeingDefined);
        if (found == m_fonts.end()) {
            if (m_fonts.size() >= kMostFonts)
                break;
            found = m_fonts.emplace(m_fontBeingDefined, FontCodePages{}).first;
        }
        if (meaning.action == WordAction::FontCharset)
            found->second.fromCharset = codePageOfCharset(token.parameter);
        else
            found->second.named = token.parameter;
        break;
    }
    case WordAction::SkipDestination:
        group().destination = Destination::Skipped;
        break;
    case WordAction::Unicode:
        m_fallbackToSkip = group().fallbackLength;
        break;
    case WordAction::FallbackLength:
        group().fallbackLength = std::max<int32_t>(token.parameter, 0);
        break;
    default:
        break;
    }
}

void Reader::onControlSymbol(char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        if (textVisible())
            m_sink.addByte(symbol, currentCodePage());
        break;
    case '~': // non-breaking space
        if (textVisible())
            m_sink.addCharacter(0x00A0);
        break;
    case '_': // non-breaking hyphen
        if (textVisible())
            m_sink.addCharacter(0x2011);
        break;
    case '\n': // a backslash before a line end is a paragraph end
        if (textVisible())
            m_sink.addLineEnd();
        break;
    case '*': // a destination that a reader which does not know it passes over
        group().destination = Destination::Skipped;
        break;
    default: // "\-" (an optional hyphen, invisible unless a line breaks there) and the rest
        break;
    }
}

void Reader::addUnicode(int32_t value)
{
    // The parameter is a signed 16-bit number: characters past U+7FFF are written negative.
    if (value < 0)
        value += 0x10000;
    if (value == 0)
        return;
    if (value < 0 || value > 0x10FFFF) {
        m_sink.addUnit(0xFFFD);
    } else if (value <= 0xFFFF) {
        m_sink.addUnit(char16_t(value));
    } else {
        // Some writers put a whole code point past U+FFFF in one "\uN".
        m_sink.addUnit(QChar::highSurrogate(char32_t(value)));
        m_sink.addUnit(QChar::lowSurrogate(char32_t(value)));
    }
}

qsizetype rtfStart(QByteArrayView bytes)
{
    qsizetype start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' ||
                                    bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    return bytes.sliced(start).startsWith("{\\rtf") ? start : -1;
}

} // namespace

bool looksLikeRtf(QByteArrayView bytes)
{
    return rtfStart(bytes) >= 0;
}

Result<QString> readRtf(QByteArrayView bytes)
{
    const qsizetype start = rtfStart(bytes);
    if (start < 0)
        return Failure{.kind = FailureKind::NotRtf};
    return Reader(bytes.sliced(start)).run();
}

} // namespace olvenar
