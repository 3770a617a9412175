#pragma once

// The ANSI code page of the system that a test runs on. A run may ask for one through
// OLVENAR_EXPECTED_ANSI_CODE_PAGE (Wine takes it from the locale that it is started with); a
// test program linked with code_page_win32.cpp then fails at once when the system has another,
// instead of testing the wrong thing.
namespace olvenar_test {

unsigned ansiCodePage();

} // namespace olvenar_test
