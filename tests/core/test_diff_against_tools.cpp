// The comparison against the tools it must agree with: for a table of inputs and the commands
// that filter them, the lines added and removed are the numbers of lines that `diff` marks
// '>' and '<', and `patch` applied to the input with the written diff gives the result byte
// for byte. The awkward texts are in the table: CR LF lines, a last line without its end, an
// empty input or result, bytes that are not UTF-8, Japanese.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/diff/text_comparison.h"
#include "core/diff/unified_diff.h"

namespace fs = std::filesystem;
using olvenar::TextDocument;

namespace {

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

// Runs `command` through the shell; its status.
int shell(const std::string &command)
{
    return std::system(command.c_str());
}

class DiffAgainstTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (shell("command -v diff >/dev/null && command -v patch >/dev/null") != 0)
            GTEST_SKIP() << "diff and patch are needed (scripts/install-deps.sh installs them)";
        char pattern[] = "/tmp/olvenar-diff-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }
    fs::path file(const char *name) const { return m_folder / name; }

    fs::path m_folder;
};

// How many lines of `diff`'s output begin with `mark`.
long long diffLines(const fs::path &input, const fs::path &result, char mark, const fs::path &out)
{
    shell("diff " + quoted(input) + " " + quoted(result) + " > " + quoted(out));
    std::istringstream lines(readFile(out));
    long long count = 0;
    for (std::string line; std::getline(lines, line);)
        count += !line.empty() && line[0] == mark;
    return count;
}

} // namespace

TEST_F(DiffAgainstTools, CountsAsDiffDoesAndPatchGivesTheResultBack)
{
    struct Case
    {
        const char *name;
        std::string input;
        const char *command; // reads the input, writes the result
    };
    std::string manyLines;
    for (int k = 0; k < 300; ++k)
        manyLines += "line " + std::to_string(k % 37) + " of " + std::to_string(k) + "\n";
    const Case cases[] = {
        {"a line changed", "alpha\nbeta\ngamma\n", "sed 's/beta/BETA/'"},
        {"lines removed and added", manyLines, "awk 'NR % 7 == 0 { next } NR % 11 == 0 { print \"new\" } { print }'"},
        {"sorted", manyLines, "LC_ALL=C sort"},
        {"reversed", manyLines, "tac"},
        {"duplicates dropped", manyLines, "LC_ALL=C sort -u"},
        {"CR LF lines", "one\r\ntwo\r\nthree\r\n", "sed 's/two/2/'"},
        {"CR LF made LF", "one\r\ntwo\r\nthree\r\n", "tr -d '\\r'"},
        {"the last line without its end", "first\nsecond\nlast", "sed 's/first/1st/'"},
        {"the end of the last line taken", "first\nsecond\n", "head -c -1"},
        {"the end of the last line given", "first\nsecond", "cat; echo"},
        {"an empty input", "", "printf 'made\\nfrom nothing\\n'"},
        {"an empty result", "some\ntext\n", "true"},
        {"bytes that are not UTF-8", "caf\xe9\n\xff\xfe\x80\nplain\n", "sed 's/plain/PLAIN/'"},
        {"Japanese", "今日は晴れ\n明日は雨\n明後日は曇り\n", "sed 's/雨/雪/'"},
        {"nothing shared", "a\nb\nc\n", "tr a-z A-Z"},
        {"nothing changed", "same\ntext\n", "cat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = file("input.txt");
        const fs::path result = file("result.txt");
        writeFile(input, c.input);
        ASSERT_LE(shell(std::string(c.command) + " < " + quoted(input) + " > " + quoted(result)), 1);
        const std::string resultBytes = readFile(result);

        const TextDocument a = TextDocument::fromUtf8(c.input);
        const TextDocument b = TextDocument::fromUtf8(resultBytes);
        auto comparison = olvenar::CompareTexts(a, b, std::size_t(1) << 30);
        ASSERT_TRUE(comparison && comparison->ok());
        EXPECT_EQ((long long)comparison->value().added, diffLines(input, result, '>', file("out")));
        EXPECT_EQ((long long)comparison->value().removed, diffLines(input, result, '<', file("out")));

        const std::string diff =
            olvenar::UnifiedDiffText(a, b, comparison->value(), "入力", "結果");
        writeFile(file("change.diff"), diff);
        const fs::path patched = file("patched.txt");
        fs::remove(patched);
        if (comparison->value().identical()) {
            EXPECT_TRUE(diff.empty());
            continue;
        }
        ASSERT_EQ(shell("patch --quiet -o " + quoted(patched) + " " + quoted(input) + " < "
                        + quoted(file("change.diff"))),
                  0)
            << diff;
        EXPECT_EQ(readFile(patched), resultBytes) << diff;
    }
}
