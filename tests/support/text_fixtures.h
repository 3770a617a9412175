#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>
#include <vector>

// Texts as real files hold them, shared by the tests of decoding and of loading files.

// So that a failed comparison shows the texts themselves.
void PrintTo(const QString &text, std::ostream *out);

namespace olvenar_test {

// Japanese as a Windows user types it: the full-width tilde that Shift_JIS writes as 0x8160,
// the circled and Roman numerals of the NEC rows, and CR LF line ends, kept as written.
QString japaneseText();

// The bytes of `text` in `encoding`, made by ICU so that the fixture is exact; a character
// that the encoding lacks fails the test instead of turning into a substitute.
QByteArray encoded(const QString &text, const char *encoding);

// Bytes that are no text in any encoding: a program's or an image's, or a text with a stray
// NUL.
struct NotText
{
    const char *name;
    QByteArray bytes;
};
std::vector<NotText> notTextCases();

} // namespace olvenar_test
