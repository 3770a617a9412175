// How a file name is matched against a pane's pattern list.
#include <gtest/gtest.h>

#include <vector>

#include "core/text/file_pattern.h"

namespace {

using olvenar::MatchesFilePattern;

// Patterns are split at semicolons with spaces around them ignored, and an empty list or empty
// entries match nothing. A trailing ".*" also accepts a name with no dot, so "*.*" lists Makefile
// and "readme.*" lists readme. A pattern must cover the whole name, so "count.pl.bak" fails
// "*.pl".
TEST(MatchesFilePattern, MatchesWildcardsIgnoringLetterCase)
{
    struct Case
    {
        const char *name;
        const char *patterns;
        bool listed;
    };
    const char *scripts = "*.pl;*.awk;*.bat";
    // "?" is exactly one character even when that character is Japanese, so matching counts
    // characters, not UTF-8 bytes: "表1.txt" fits "表?.TXT" but "data10.csv" does not fit
    // "data?.csv".
    const std::vector<Case> cases = {
        {"notes.txt", "*.*", true},
        {"Makefile", "*.*", true},
        {".profile", "*.*", true},
        {"archive.tar.gz", "*.*", true},
        {"readme", "readme.*", true},
        {"readme.md", "README.*", true},
        {"readmes", "readme.*", false},
        {"count.pl", scripts, true},
        {"RUN.BAT", scripts, true},
        {"Total.Awk", scripts, true},
        {"count.pl.bak", scripts, false},
        {"perl", scripts, false},
        {"deploy.sh", scripts, false},
        {"deploy.SH", "*.pl;*.awk;*.bat;*.sh", true},
        {"x.pl", "*.awk; *.pl ", true},
        {"data1.csv", "data?.csv", true},
        {"data10.csv", "data?.csv", false},
        {"data.csv", "data?.csv", false},
        {"表1.txt", "表?.TXT", true},
        {"表.txt", "?.txt", true},
        {"日本語.txt", "*語.txt", true},
        {"abxbc", "a*b*c", true},
        {"abx", "a*b*c", false},
        {"anything", "*", true},
        {"", "*", true},
        {"a.b", "", false},
        {"a.b", ";;", false},
        {"a.b", "a.c", false},
    };
    // The trace shows the name and the pattern list of whichever case fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " against " << c.patterns);
        EXPECT_EQ(MatchesFilePattern(c.name, c.patterns), c.listed);
    }
}

} // namespace
