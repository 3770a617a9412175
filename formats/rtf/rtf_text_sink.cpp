#include "formats/rtf/rtf_text_sink.h"

namespace olvenar::rtf {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

void TextSink::addByte(char byte, int codePage)
{
    addBytes(std::string_view(&byte, 1), codePage);
}

void TextSink::addBytes(std::string_view bytes, int codePage)
{
    if (bytes.empty())
        return;
    flushPendingHalf();
    if (!m_bytes.empty() && m_bytesCodePage != codePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(bytes);
    m_endsWithCell = false;
}

void TextSink::addUnit(char16_t unit)
{
    flushBytes();
    m_endsWithCell = false;
    if (QChar::isHighSurrogate(unit)) {
        flushPendingHalf();
        m_highHalf = unit;
        return;
    }
    if (QChar::isLowSurrogate(unit)) {
        if (m_highHalf) {
            m_text.append(QChar(m_highHalf));
            m_text.append(QChar(unit));
            m_highHalf = 0;
        } else {
            m_text.append(QChar(kReplacement));
        }
        return;
    }
    flushPendingHalf();
    m_text.append(QChar(unit));
}

void TextSink::addCharacter(char16_t character)
{
    settle();
    m_text.append(QChar(character));
    m_endsWithCell = false;
}

void TextSink::addLineEnd()
{
    settle();
    if (m_endsWithCell)
        m_text.chop(1);
    addCharacter(u'\n');
}

void TextSink::addBreak()
{
    settle();
    if (!m_text.isEmpty() && !m_text.endsWith(u'\n'))
        addLineEnd();
}

void TextSink::addCellEnd()
{
    addCharacter(u'\t');
    m_endsWithCell = true;
}

QString TextSink::take()
{
    settle();
    m_endsWithCell = false;
    return std::move(m_text);
}

void TextSink::flushBytes()
{
    if (m_bytes.empty())
        return;
    m_decoder.decode(m_bytesCodePage, m_bytes, m_text);
    m_bytes.clear();
}

void TextSink::flushPendingHalf()
{
    if (m_highHalf) {
        m_text.append(QChar(kReplacement));
        m_highHalf = 0;
    }
}

void TextSink::settle()
{
    flushBytes();
    flushPendingHalf();
}

} // namespace olvenar::rtf
