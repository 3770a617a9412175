#pragma once

#include <string>
#include <string_view>

// Text between the tool's own forms and the system's: UTF-8 (the window-free logic's text),
// UTF-16 (the wide functions of the system, and Qt) and the system's ANSI code page (the
// narrow text of the registry functions and of the exchange files). Plain C++ over the
// system's converters, so that it builds and runs without Qt.

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

std::wstring wideFromAnsi(std::string_view ansi);

// A character that the ANSI code page cannot hold becomes "?", visibly: never a look-alike
// (the system's best fit would quietly turn "∞" into "8" or a full-width letter into a plain
// one), and never at the cost of the characters around it. `allHeld` (may be null) tells
// whether every character was held.
std::string ansiFromWide(std::wstring_view wide, bool *allHeld = nullptr);
