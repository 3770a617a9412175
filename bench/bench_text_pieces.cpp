// The pieces of a run cycle that grow with the text, each on its own: saving the input,
// reading the result, and indexing it for the result area; and the conversions to and from
// UTF-16 that the areas no longer make for a whole text, for comparison.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench_text.h"
#include "platform/files/document_text.h"
#include "platform/run/exchange_file.h"
#include "platform/run/exchange_text.h"
#include "ui/text_view/text_view.h"

namespace {

const QString &text10MB()
{
    static const QString text = generateText(10'000'000);
    return text;
}

const olvenar::TextDocument &document10MB()
{
    static const olvenar::TextDocument document = documentOf(text10MB());
    return document;
}

void EncodeExchangeText(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeExchangeText(text10MB()));
    state.SetBytesProcessed(state.iterations() * 10'000'000);
}

void DecodeExchangeText(benchmark::State &state)
{
    const QByteArray bytes = encodeExchangeText(text10MB());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeExchangeText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BuildRowIndex(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(olvenar::BuildRowIndex(document10MB()));
    state.SetBytesProcessed(state.iterations() * 10'000'000);
}

// The one pass over every byte of a loaded result: its line ends, its UTF-16 counts and
// whether it is UTF-8, on one core and on two.
void IndexTextBuffer(benchmark::State &state)
{
    static const QByteArray bytes = generateText(10'000'000).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(olvenar::TextBuffer::make(bytes.data(), std::size_t(bytes.size()),
                                                           nullptr, unsigned(state.range(0))));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void WriteThenReadExchangeFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp1.txt"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeExchangeFile(path, document10MB()));
        benchmark::DoNotOptimize(readExchangeDocument(path));
    }
    state.SetBytesProcessed(state.iterations() * 10'000'000);
}

} // namespace

BENCHMARK(EncodeExchangeText)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeExchangeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildRowIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexTextBuffer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteThenReadExchangeFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
