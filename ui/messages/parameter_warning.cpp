/*
 * Explains, per parameter, what the shell will do with a special symbol it holds. The what helper
 * gives the shared clause, and the status line and the detailed tooltip both wrap it. Quoted text
 * is cut to 60 characters so a long parameter cannot flood the message.
 */
#include "ui/messages/parameter_warning.h"

namespace {

// The longest piece of a parameter quoted back in a message.
constexpr qsizetype kQuotedLength = 60;

QString quoted(const QString &text)
{
    // A 61-character text becomes its first 60 characters plus an ellipsis. Text of 60 characters
    // or fewer is left as it is.
    return text.size() > kQuotedLength ? text.left(kQuotedLength) + QChar(0x2026) : text;
}

QString what(const olvenar::ShellSymbol &symbol)
{
    // The target file is quoted too, so a long name is cut the same way.
    const QString file = quoted(QString::fromStdString(symbol.file));
    switch (symbol.symbol) {
    case '>':
        // With namesOutput set, the symbol is the >& form, which redirects to another stream
        // rather than to a file.
        if (symbol.namesOutput)
            return QStringLiteral("「>&」で出力の行き先が変わります");
        // An empty file name means the name comes from the following word, which is not known
        // here.
        if (file.isEmpty())
            return QStringLiteral("「>」で、次の語を名前とするファイルに書き込まれます");
        return QStringLiteral("「>」でファイル「%1」に書き込まれます").arg(file);
    case '<':
        if (symbol.namesOutput)
            return QStringLiteral("「<&」で入力の元が変わります");
        if (file.isEmpty())
            return QStringLiteral("「<」で、次の語を名前とするファイルから読み込まれます");
        return QStringLiteral("「<」でファイル「%1」から読み込まれます").arg(file);
    case '|':
        return QStringLiteral("「|」で出力が次のコマンドに渡されます");
    case ';':
        return QStringLiteral("「;」でコマンドがそこで区切られます");
    case '&':
        return QStringLiteral("「&」でコマンドがそこで区切られます");
    case '$':
        return QStringLiteral("「$」は変数の値に置き換えられます");
    case '`':
        return QStringLiteral("「`」で囲んだ部分がコマンドとして実行されます");
    case '^':
        return QStringLiteral("「^」は消え、次の文字がそのまま渡されます");
    case '%':
        return QStringLiteral("「%」で囲んだ名前が環境変数の値に置き換えられます");
    default:
        break;
    }
    // Any other symbol still gets a generic sentence that shows the character itself.
    return QStringLiteral("「%1」はシェルが特別に扱います").arg(QLatin1Char(symbol.symbol));
}

} // namespace

QString parameterWarning(int field, const olvenar::ShellSymbol &symbol)
{
    // Fields count from 0 but the user sees them from 1: field 0 shows as 引数1.
    return QStringLiteral("引数%1: ").arg(field + 1) + what(symbol);
}

QString parameterWarningDetails(int field, const QString &parameter,
                                const olvenar::ShellSymbol &symbol)
{
    QString text =
        QStringLiteral("引数%1「%2」: ").arg(field + 1).arg(quoted(parameter)) + what(symbol);
    // Only a redirect to a plain file adds where the file is created and the warning that it will
    // be overwritten.
    if (symbol.symbol == '>' && !symbol.namesOutput)
        text += QStringLiteral("。ファイルはコマンドを実行するフォルダーに作られ、同じ名前のファイ"
                               "ルがあれば上書きされます");
    // Each helper ends without a full stop, so it is added here once, after any extra sentence.
    return text + QStringLiteral("。");
}

QString parameterWarningHeading()
{
    return QStringLiteral(
        "引数に、シェルが特別に扱う記号があります。その部分はコマンドに引数として渡りません。");
}

QString parameterWarningAdvice()
{
    return QStringLiteral("記号を引数の文字のまま渡すには、「ファイル」→「引数を1つの語として渡す」"
                          "をオンにしてください。");
}
