/*
 * Reads a desktop entry's text into DesktopEntry and turns its Exec line into the argument list
 * for one file. Parsing undoes the string escapes first, and execArguments then splits the result
 * with splitExec, which undoes quotes, before it replaces the field codes. Because of this order,
 * the escapes that the quoting step needs survive the first pass.
 */
#include "formats/desktop_entry/desktop_entry.h"

namespace {

// The string escapes of a value; an unknown escape stays as written, because the Exec line's
// own quoting comes after these and uses some of them.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        // For example, a backslash before "$" keeps both characters, so splitExec can still read
        // it as an escape inside quotes.
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

bool isTrue(const QString &value)
{
    // Only the word true counts, with surrounding spaces ignored; "True" or "1" reads as false.
    return value.trimmed() == QLatin1String("true");
}

std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                QStringLiteral("\"`$\\").contains(exec.at(i + 1)))
                word += exec.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            // A quote opens a quoted part without ending the word, so a"b c"d becomes the single
            // word ab cd.
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                word += c;
            inWord = true;
        }
    }
    // An unclosed quote, as in prog "file, gives nothing instead of a guessed split.
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(const QString &text)
{
    DesktopEntry entry;
    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    // Trimming each line also removes a trailing CR, so a file with CRLF line ends reads the same
    // as one with LF.
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry group, so keys under a later [Desktop Action
            // ...] header are ignored.
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            sawEntryGroup = sawEntryGroup || inEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntryGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        // A key that appears twice keeps its last value, and a localized key such as Exec[de] is
        // not matched.
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("Terminal"))
            entry.terminal = isTrue(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = isTrue(value);
    }
    if (!sawEntryGroup || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<QStringList> execArguments(const QString &exec, const QString &filePath)
{
    const std::optional<QStringList> words = splitExec(exec);
    // An empty first word, as from "" alone, names no program, so the result is nothing.
    if (!words || words->isEmpty() || words->first().isEmpty())
        return std::nullopt;
    QStringList arguments;
    bool pathPlaced = false;
    for (const QString &word : *words) {
        QString argument;
        bool droppedCode = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != QLatin1Char('%') || i + 1 == word.size()) {
                argument += word.at(i);
                continue;
            }
            const QChar code = word.at(++i);
            // Every file code takes the path, so "app %f %u" puts the path in twice and appends no
            // extra copy.
            if (QStringLiteral("fFuU").contains(code)) {
                argument += filePath;
                pathPlaced = true;
            } else if (code == QLatin1Char('%')) {
                argument += QLatin1Char('%');
            } else {
                droppedCode = true;
            }
        }
        // A word that was nothing but codes we leave out ("%i", "%c") vanishes with them.
        if (!(droppedCode && argument.isEmpty()))
            arguments.append(argument);
    }
    if (arguments.isEmpty())
        return std::nullopt;
    // For example, "app --new" becomes app, --new and then the path.
    if (!pathPlaced)
        arguments.append(filePath);
    return arguments;
}
