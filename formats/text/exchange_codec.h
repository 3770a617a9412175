#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <string>
#include <string_view>


// Text in and out of the encodings that the exchange files and saved results are offered in,
// through ICU's converters, a part at a time so that a text of a gigabyte is never held twice.

// The characters of a text that an encoding cannot hold.
struct UnencodableCharacters
{
    qint64 count = 0;
    char32_t first = 0; // the first of them
    qint64 line = 0;    // where the first stands: line and column from 1, in characters
    qint64 column = 0;
};

// What stands for a character that the encoding cannot hold, when the user runs anyway: a
// mark that a reader sees, never a look-alike.
inline constexpr char16_t kUnencodableMark = u'〓';

// Encodes UTF-8 text, given in parts that may split a character, into `encoding` (named as
// ICU names its converters: "windows-31j", "EUC-JP"...). Bytes
// that are not UTF-8 read as U+FFFD. With `crLf`, every LF without a CR before it gets one.
// Never maps a character to a look-alike: what the encoding lacks becomes kUnencodableMark (or
// the encoding's own substitute) and is counted.
class TextEncoder
{
public:
    TextEncoder(const char *encoding, bool byteOrderMark, bool crLf);
    ~TextEncoder();
    TextEncoder(const TextEncoder &) = delete;
    TextEncoder &operator=(const TextEncoder &) = delete;

    bool isOpen() const;
    // Appends the bytes of `utf8` to `out`; `last` with the final part (which may be empty).
    void encode(std::string_view utf8, bool last, QByteArray &out);
    const UnencodableCharacters &unencodable() const { return m_unencodable; }

private:
    struct Converters;
    void encodeUnits(const char16_t *units, qsizetype count, bool last, QByteArray &out);
    void followPosition(const char16_t *units, qsizetype count);

    std::unique_ptr<Converters> m_converters;
    bool m_byteOrderMark;
    bool m_crLf;
    bool m_started = false;
    bool m_afterCr = false;
    std::u16string m_units;
    UnencodableCharacters m_unencodable;
    // Where the text stands before the part being encoded, while no unencodable character
    // has been found.
    qint64 m_line = 1;
    qint64 m_column = 1;
};

// A command's output read in the chosen encoding.
struct OutputReading
{
    std::string utf8;         // the text as the areas hold it
    QString readAs;           // the encoding that it was read as, when not the chosen one
    qint64 replacedBytes = 0; // bytes that no reading fitted, shown as U+FFFD
    bool binary = false;      // not text at all: shown with U+FFFD, with a warning
};

// Bytes that are valid in `encoding` read as that (a leading byte-order mark dropped, and
// CR LF as LF with `crLf`). Otherwise they are read as input files are: a marked or
// detected encoding that fits every byte is used and named in `readAs`; else the chosen
// encoding's reading with U+FFFD, counting the bytes replaced; bytes that are not text at
// all are flagged `binary`.
OutputReading readOutputBytes(const char *encoding, bool crLf, QByteArrayView bytes);
