#pragma once

#include <QString>
#include <array>
#include <string>

#include "core/result/result.h"
#include "core/text/exchange_format.h"

// The parameters as the command is given them. A run whose exchange files are in a legacy
// multibyte encoding (Shift-JIS, EUC-JP) gives its parameters in that encoding too, so that a
// script written in it reads them as it reads its text; any other run gives them as the system
// hands text to programs (UTF-8 on POSIX; on Windows the interpreter takes its line as text).
// The path in the command field stays in the file system's encoding.
//
// A character that the encoding cannot hold fails as Unencodable, as one in the text does,
// naming the parameter ("引数2") as the subject with line 0 and its column, unless
// `replaceUnencodable`: then it goes as the visible mark, and `replaced` counts it.
olvenar::Result<std::array<std::string, 3>>
parametersForCommand(const std::array<QString, 3> &parameters,
                     const olvenar::ExchangeFormat &format, bool replaceUnencodable,
                     qint64 *replaced = nullptr);
