/*
 * Words the messages for text an encoding cannot hold, and the notes on how a command's output was
 * read. Characters show as themselves with their code point. Counts use Japanese number
 * formatting. A failure's place is a line and column in the text, or a column in a named parameter
 * when it has no line.
 */
#include "ui/messages/encoding_messages.h"

#include <QLocale>

namespace {

// The character itself where it can be shown, with its code point either way.
QString describeCharacter(char32_t character)
{
    // At least four uppercase hex digits: 0x3042 gives U+3042, 0x9 gives U+0009, and 0x1F600 gives
    // U+1F600.
    const QString code =
        QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    // Control characters, DEL and values past the last Unicode code point have no glyph worth
    // showing, so only their code appears.
    if (character < 0x20 || character == 0x7F || character > 0x10FFFF)
        return code;
    return QStringLiteral("「%1」(%2)").arg(QString::fromUcs4(&character, 1), code);
}

QString counted(qint64 count)
{
    // Japanese formatting groups the digits, so 12345 becomes 12,345.
    return QLocale(QLocale::Japanese).toString(count);
}

// Where the first such character stands: in the text by line and column, or in a parameter,
// which has no lines (the failure names it), by column.
QString placeOf(const olvenar::Failure &failure)
{
    if (failure.line <= 0 && !failure.subject.empty())
        return QStringLiteral("%1 の %2 文字目")
            .arg(QString::fromStdString(failure.subject), counted(failure.column));
    return QStringLiteral("%1 行目 %2 文字目").arg(counted(failure.line), counted(failure.column));
}

} // namespace

QString unencodableMessage(const olvenar::Failure &failure, const QString &encoding,
                           const QString &action)
{
    // A failure without a character falls back to U+FFFD, so the message always names something.
    // The failure's size is how many characters cannot be encoded.
    return QStringLiteral("文字コード %1 では表せない文字があります。\n\n"
                          "最初の文字: %2（%3）\n"
                          "表せない文字の数: %4 個\n\n"
                          "別の文字コードを選ぶか、表せない文字を「〓」に置き換えて%5できます。")
        .arg(encoding, describeCharacter(failure.character.value_or(0xFFFD)), placeOf(failure),
             counted(failure.size), action);
}

QString unencodableStatus(const olvenar::Failure &failure, const QString &encoding)
{
    return QStringLiteral("%1 では表せない文字が %2 個あります（最初は %3）")
        .arg(encoding, counted(failure.size), placeOf(failure));
}

QString scriptEncodingNote(const QString &encoding)
{
    return QStringLiteral("文字コード: %1（スクリプトに合わせました）").arg(encoding);
}

QString replacedCharactersNote(qint64 count, const QString &encoding)
{
    // Each arg call fills the lowest remaining placeholder: first %1 with the encoding, then %2
    // with the count.
    return QStringLiteral("%1 で表せない %2 文字を「〓」に置き換えて実行しました").arg(encoding).arg(count);
}

QString outputReadAsNote(const QString &readAs, const QString &encoding)
{
    // The chosen encoding fills %1 and the encoding the output was read as fills %2.
    return QStringLiteral("結果は %1 ではないため、%2 として表示しました").arg(encoding, readAs);
}

QString outputReplacedNote(qint64 bytes, const QString &encoding)
{
    // The bytes are those that fit no reading and show as the U+FFFD replacement character.
    return QStringLiteral("結果のうち %1 バイトは %2 として読めないため、"
                          "「\uFFFD」で表示しています")
        .arg(counted(bytes), encoding);
}

QString outputBinaryNote()
{
    return QStringLiteral("警告: 結果はテキストではありません（バイナリ）。"
                          "読めないバイトを「\uFFFD」で表示しています");
}
