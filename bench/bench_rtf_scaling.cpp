// How the RTF reader's time and memory grow with hostile input: deep and unclosed groups, huge
// "\binN" and "\ucN" counts, endless control words, code pages switching at every byte. Each
// case is read at three sizes, each reading in a child process of its own so that its peak
// memory is its own; the table shows seconds, the memory the reading added above its input, and
// how both grew against the input (a linear reader grows 4x when its input does).
//
//   bench_rtf_scaling [smallest size in MB, default 4]

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "formats/rtf/rtf_reader.h"

namespace {

using Generator = std::function<QByteArray(qsizetype bytes)>;

QByteArray repeated(const QByteArray &head, const QByteArray &piece, qsizetype bytes,
                    const QByteArray &tail = {})
{
    QByteArray out = head;
    out.reserve(bytes + tail.size() + piece.size());
    while (out.size() < bytes)
        out.append(piece);
    out.append(tail);
    return out;
}

struct Case
{
    const char *name;
    Generator make;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"plain text", [](qsizetype n) { return repeated("{\\rtf1 ", "Some text\\par ", n, "}"); }},
        {"nested groups, closed",
         [](qsizetype n) {
             QByteArray out("{\\rtf1 ");
             out.reserve(n + 16);
             out.append(n / 2, '{').append('x').append(n / 2, '}');
             return out;
         }},
        {"unclosed groups", [](qsizetype n) { return repeated("{\\rtf1 ", "{", n); }},
        {"unclosed groups with text", [](qsizetype n) { return repeated("{\\rtf1 ", "{a", n); }},
        {"huge \\binN",
         [](qsizetype n) { return repeated("{\\rtf1 \\bin2147483647 ", "{\\}x", n); }},
        {"huge \\ucN", [](qsizetype n) { return repeated("{\\rtf1 \\uc2147483647 \\u12354 ", "ab\\'41", n); }},
        {"one endless control word", [](qsizetype n) { return repeated("{\\rtf1 \\", "a", n); }},
        {"endless parameter", [](qsizetype n) { return repeated("{\\rtf1 \\fs", "9", n); }},
        {"control words", [](qsizetype n) { return repeated("{\\rtf1 ", "\\b\\i0\\fs24 ", n); }},
        {"code page switch per byte",
         [](qsizetype n) {
             return repeated("{\\rtf1{\\fonttbl{\\f0\\fcharset128;}{\\f1\\fcharset204;}}",
                             "\\f0\\'82\\'a0\\f1\\'c0", n);
         }},
        {"surrogate halves", [](qsizetype n) { return repeated("{\\rtf1 ", "\\u-10179?\\u-8704?\\u-10179?", n); }},
        {"nested skipped destinations", [](qsizetype n) { return repeated("{\\rtf1 ", "{\\*\\x ", n); }},
        {"font table of many fonts",
         [](qsizetype n) {
             QByteArray out("{\\rtf1{\\fonttbl");
             for (int font = 0; out.size() < n; ++font)
                 out.append("{\\f" + QByteArray::number(font) + "\\fcharset128 F;}");
             return out;
         }},
    };
    return all;
}

struct Reading
{
    double seconds = 0;
    double addedMegabytes = 0;
    bool ok = false;
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads the case in a child, so that the peak memory measured is this reading's alone.
Reading readInChild(const Case &c, qsizetype bytes)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const QByteArray input = c.make(bytes);
        const long before = peakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        const olvenar::Result<QString> text = olvenar::readRtf(input);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Reading reading{seconds, double(peakKilobytes() - before) / 1024.0, text.ok()};
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &reading, sizeof reading);
        _exit(0);
    }
    close(pipeEnds[1]);
    Reading reading;
    const bool got = read(pipeEnds[0], &reading, sizeof reading) == sizeof reading;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status))
        reading.ok = false;
    return reading;
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype smallest = (argc > 1 ? std::atoll(argv[1]) : 4) << 20;
    const qsizetype sizes[] = {smallest, smallest * 4, smallest * 16};
    std::printf("%-30s %8s %9s %10s %11s %11s\n", "case", "MB", "seconds", "added MB",
                "time grew", "memory grew");
    for (const Case &c : cases()) {
        Reading previous;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const Reading reading = readInChild(c, sizes[i]);
            if (!reading.ok) {
                std::printf("%-30s %8lld  FAILED\n", c.name, static_cast<long long>(sizes[i] >> 20));
                break;
            }
            std::string timeGrowth = "-", memoryGrowth = "-";
            if (i > 0) {
                timeGrowth = std::to_string(reading.seconds / std::max(previous.seconds, 1e-6));
                memoryGrowth = previous.addedMegabytes >= 1
                                   ? std::to_string(reading.addedMegabytes / previous.addedMegabytes)
                                   : std::string("-");
            }
            std::printf("%-30s %8lld %9.3f %10.1f %11.11s %11.11s\n", c.name,
                        static_cast<long long>(sizes[i] >> 20), reading.seconds,
                        reading.addedMegabytes, timeGrowth.c_str(), memoryGrowth.c_str());
            previous = reading;
        }
    }
    return 0;
}
