// Saving a result of 100 MB as "結果を保存…" saves it: through a temporary file in the same
// folder, synced and renamed over the target. Beside it, the same bytes written plainly (with
// and without a sync), so that the figure reads as a ratio to what the disk itself costs; and
// the save in Shift-JIS with CR LF, which runs the text through the converter.
//
// usage: bench_save_result [folder; default the system's temporary folder] [repetitions; 3]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <unistd.h>

#include "bench_text.h"
#include "median_time.h"
#include "platform/files/document_text.h"
#include "platform/files/encoded_writing.h"
#include "platform/run/exchange_text.h"

namespace {

bool plainWrite(const QString &path, const olvenar::TextDocument &text, bool sync)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    bool written = true;
    text.forEachSpan(0, text.size(), [&](std::string_view span) {
        written = written && file.write(span.data(), qint64(span.size())) == qint64(span.size());
    });
    return written && (!sync || ::fsync(file.handle()) == 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX")
                               : QString());
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const olvenar::TextDocument text = documentOf(generateText(100'000'000));
    const QString path = dir.filePath(QStringLiteral("result.txt"));
    const double mb = double(text.size()) / 1e6;

    const double plain = medianMs(repetitions, [&] { return plainWrite(path, text, false); });
    const double synced = medianMs(repetitions, [&] { return plainWrite(path, text, true); });
    const double saved =
        medianMs(repetitions, [&] { return saveTextAtomically(path, text, TextEncoding{}).ok(); });
    olvenar::ExchangeFormat sjis{olvenar::ExchangeEncoding::ShiftJis, olvenar::LineEnds::CrLf};
    const double encoded = medianMs(repetitions, [&] {
        return saveTextAtomically(path, text, textEncodingOf(sjis, true)).ok();
    });

    std::printf("saving the result, %.0f MB (median of %d), in %s\n", mb, repetitions,
                qPrintable(dir.path()));
    std::printf("  plain write of the same bytes            %8.0f ms\n", plain);
    std::printf("  plain write, synced to the disk          %8.0f ms\n", synced);
    std::printf(
        "  saved, UTF-8 with LF (atomic, synced)    %8.0f ms  %5.2fx plain, %5.2fx synced\n", saved,
        saved / plain, saved / synced);
    std::printf(
        "  saved, Shift-JIS with CR LF              %8.0f ms  %5.2fx plain, %5.2fx synced\n",
        encoded, encoded / plain, encoded / synced);
    return 0;
}
