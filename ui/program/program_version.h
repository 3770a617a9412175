#pragma once

// The program's version, as --version, the help menu and the package give it. CMake reads it
// from here (the project's version), so that it is written in one place.
inline constexpr char kProgramVersion[] = "1.0";
