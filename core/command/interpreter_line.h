#pragma once

#include <string>
#include <string_view>

namespace olvenar {

// How the platform's own command interpreter is given a composed line. The command and its
// parameters pass through untouched. The two exchange files live in the instance's private
// working folder, not the current directory, and are connected to the interpreter process
// itself as its standard input and output: a redirection written into the line would bind to
// the last simple command of a pipeline or a list alone, and the commands before it would
// read and write nothing.

// The command interpreter that runs the command field on a platform.
enum class CommandInterpreter { PosixShell, WindowsCmd };

// A word for the POSIX shell that stands for exactly `text`.
std::string PosixShellQuote(std::string_view text);

// Whether the POSIX shell reads `text` as one literal word as it stands: a list of what is
// safe rather than of what is special, for the shell gives meaning to more characters than one
// remembers (spaces, quotes, $, `, \, globs, ~, #, =, and so on). Letters, digits, non-ASCII
// characters and / . _ - + : @ % , are safe. The empty text is not a word.
bool IsPlainPosixShellWord(std::string_view text);

// A parameter as one word for the interpreter, so that spaces and the interpreter's special
// characters in it reach the command as they were typed. A parameter that needs no quotes is
// returned as it is, and an empty one stays empty, so that it still adds no argument.
//  - POSIX shell: single quotes, unless the text is a plain word.
//  - cmd: double quotes when the text holds a space, a tab or one of
//    & | < > ( ) [ ] { } ^ = ; ! ' + , ` ~ % "; a double quote inside is doubled, and
//    backslashes before a double quote or the closing one are doubled, as programs split
//    their command line. cmd still expands %NAME% between double quotes: nothing written into
//    a line can stop that.
std::string QuoteParameter(std::string_view text, CommandInterpreter interpreter);

// The script for `/bin/sh -c`: the command body alone.
std::string PosixShellScript(std::string_view composedLine);

// The argument text after cmd.exe's own name. `/s /c "…"` makes cmd strip exactly the outer
// pair of quotes, so a quoted script path at the start of the command stays intact.
std::string WindowsInterpreterArguments(std::string_view composedLine);

} // namespace olvenar
