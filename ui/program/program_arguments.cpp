/*
 * Turns the command line into a ProgramArguments request and answers the requests that need no
 * window. Each reader builds a fresh QCommandLineParser through describeTo, so parsing and the
 * help text share one description of the options and the positional file. readProgramArguments
 * needs no application object. answerWithoutWindow does need one, because programName reads
 * QCoreApplication::arguments.
 */
#include "ui/program/program_arguments.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include "ui/program/program_version.h"

namespace {

const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("Show this help and exit."));
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("Show the version and exit."));

// Built afresh for each use: a parser keeps what it parsed last.
void describeTo(QCommandLineParser &parser)
{
    // "-file.txt" is one unknown option named "file.txt", not the letters f, i, l, e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Olvenar, a workbench for text-filter scripts: runs a Perl, awk or shell script, or a\n"
        "command such as \"sort -r\", over the text in its input area and shows what it wrote.\n"
        "\n"
        "Given a file, Olvenar loads it into the input area as a click on it in the input pane\n"
        "does (plain text in any common encoding, or an RTF document's text) and moves the\n"
        "input pane to its folder. One file is opened at a time; a file whose name begins\n"
        "with \"-\" is given after \"--\". Each start is a separate workbench with its own\n"
        "private working folder, also while another one runs."));
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A text file or RTF document to load."),
                                 QStringLiteral("[file]"));
}

void print(std::FILE *stream, const QString &text)
{
    // The text is converted to the local 8-bit encoding, written as raw bytes and flushed at once,
    // so nothing stays in the C buffer when the status is returned.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The program's name as a user types it, whatever path started it.
QString programName()
{
    const QStringList arguments = QCoreApplication::arguments();
    // An empty list falls back to the fixed name; otherwise only the last path component is kept,
    // so "/usr/local/bin/olvenar" becomes "olvenar".
    return arguments.isEmpty() ? QStringLiteral("olvenar")
                               : QFileInfo(arguments.first()).fileName();
}

QString helpText()
{
    QCommandLineParser parser;
    describeTo(parser);
    QString text = parser.helpText();
    // The parser names the program by the path it was started from.
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage)) {
        // The program path runs from just after "Usage: " to the next space, and that span is
        // replaced: "Usage: /opt/x/olvenar [options] [file]" becomes "Usage: olvenar [options]
        // [file]".
        const qsizetype end = text.indexOf(QLatin1Char(' '), usage.size());
        text.replace(usage.size(), end - usage.size(), programName());
    }
    return text;
}

} // namespace

QStringList programArgumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

ProgramArguments readProgramArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    describeTo(parser);
    ProgramArguments read;
    // A parse failure, such as an unknown option "-x", gives Refuse with the parser's message, and
    // no files are read then.
    if (!parser.parse(arguments)) {
        read.action = ProgramArguments::Action::Refuse;
        read.error = parser.errorText();
        return read;
    }
    // Help wins over version when both are given; the positional files are collected either way.
    if (parser.isSet(kHelp))
        read.action = ProgramArguments::Action::ShowHelp;
    else if (parser.isSet(kVersion))
        read.action = ProgramArguments::Action::ShowVersion;
    // The files come in command-line order, and arguments after "--" count as files even when they
    // begin with "-".
    read.files = parser.positionalArguments();
    return read;
}

int answerWithoutWindow(const ProgramArguments &arguments)
{
    // Help and version exit with 0. A refusal prints the error and then the help on standard
    // error, and gives 2. Start prints nothing and returns 0, leaving the caller to go on.
    switch (arguments.action) {
    case ProgramArguments::Action::ShowHelp:
        print(stdout, helpText());
        return 0;
    case ProgramArguments::Action::ShowVersion:
        // As GNU programs say it: the command, the package, the version.
        print(stdout,
              QStringLiteral("olvenar (Olvenar) %1\n").arg(QString::fromLatin1(kProgramVersion)));
        return 0;
    case ProgramArguments::Action::Refuse:
        print(stderr, programName() + QStringLiteral(": ") + arguments.error +
                          QStringLiteral("\n\n") + helpText());
        return 2;
    case ProgramArguments::Action::Start:
        break;
    }
    return 0;
}
