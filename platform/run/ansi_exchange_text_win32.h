#pragma once

#include <string>
#include <string_view>

// The exchange files on Windows, as the system's own tools write and read plain text: the ANSI
// code page, lines ending in CR LF, no byte-order mark. Builds without Qt.

// Every line end of `text` (LF, or CR LF already) becomes CR LF. A character that the code page
// cannot hold becomes "?" (see ansiFromWide); `allHeld` says whether any did.
std::string encodeAnsiExchangeText(std::wstring_view text, bool *allHeld = nullptr);

// CR LF becomes LF, the line end of the text areas; a lone CR or LF stays as it is.
std::wstring decodeAnsiExchangeText(std::string_view bytes);
