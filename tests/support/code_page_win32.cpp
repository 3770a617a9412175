/*
 * Gives the system's ANSI code page, and fails a test program linked with it before any test runs
 * when OLVENAR_EXPECTED_ANSI_CODE_PAGE asks for another.
 */
#include "support/code_page_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <windows.h>

namespace olvenar_test {

unsigned ansiCodePage()
{
    return GetACP();
}

namespace {

class ExpectedAnsiCodePage : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char *expected = std::getenv("OLVENAR_EXPECTED_ANSI_CODE_PAGE");
        // Unset or empty asks for none, so any code page passes.
        if (expected && *expected) {
            ASSERT_EQ(std::to_string(GetACP()), expected)
                << "the system's ANSI code page is not the one this run asked for";
        }
    }
};

[[maybe_unused]] ::testing::Environment *const g_expected =
    ::testing::AddGlobalTestEnvironment(new ExpectedAnsiCodePage);

} // namespace

} // namespace olvenar_test
