// The cost of a journal write: 10 MB typed (the whole text written through a temporary file,
// synced and renamed, the previous generation kept) and a gigabyte loaded from a file with one
// edit, journaled by reference (the file's ends hashed once when it is shown; at the write its
// size and time looked at, its ranges and the edit written). Each is split into what the window's thread does (taking the
// record: the document shares its pieces) and what the worker does; beside them, a plain
// synced write of the same 10 MB, as the disk's own cost.
//
// usage: bench_journal [folder; default the system's temporary folder] [repetitions; 5]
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
#include "core/journal/journal_record.h"
#include "platform/files/input_file.h"
#include "platform/journal/instance_journal.h"
#include "platform/journal/referenced_input.h"

namespace {

olvenar::JournalRecord fieldsOnly()
{
    olvenar::JournalRecord record;
    record.command = "sort -r";
    record.parameters = {"-k", "2", ""};
    return record;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir(parent.isEmpty() ? QString() : parent + QStringLiteral("/bench-journal-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    InstanceJournal journal(dir.filePath(QStringLiteral("journals")));

    // 10 MB typed: the whole text goes into the journal.
    const QByteArray typedBytes = generateText(10 << 20).toUtf8();
    olvenar::TextDocument typed =
        olvenar::TextDocument::fromUtf8(std::string_view(typedBytes.constData(), typedBytes.size()));
    typed.replace(typed.size() / 2, 0, olvenar::TextDocument::fromUtf8("one more line\n"));
    olvenar::JournalRecord record = fieldsOnly();
    const double typedTaking = medianMs(repetitions, [&] {
        olvenar::JournalRecord taken = fieldsOnly();
        taken.input = typed;
        return taken.input->size() == typed.size();
    });
    record.input = typed;
    const double typedWriting = medianMs(repetitions, [&] { return bool(journal.write(record)); });
    const double plainWriting = medianMs(repetitions, [&] {
        QFile file(dir.filePath(QStringLiteral("plain")));
        if (!file.open(QIODevice::WriteOnly) || file.write(typedBytes) != typedBytes.size())
            return false;
        file.flush();
        return ::fsync(file.handle()) == 0;
    });
    std::printf("10 MB typed:        window thread %6.1f µs   worker %6.1f ms   (plain synced write %.1f ms, ratio %.2f)\n",
                typedTaking * 1000, typedWriting, plainWriting, typedWriting / plainWriting);

    // A gigabyte loaded from a file and edited once: a reference and the edit.
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    {
        QFile file(large);
        const QByteArray block = generateText(16 << 20).toUtf8();
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        while (file.size() < (qint64(1) << 30))
            file.write(block);
    }
    olvenar::Result<olvenar::TextDocument> loaded = readInputDocument(large);
    if (!loaded) {
        std::fprintf(stderr, "the gigabyte could not be loaded\n");
        return 1;
    }
    const olvenar::TextBufferPtr fileBytes = loaded->soleBufferShared();
    olvenar::TextDocument edited = *loaded;
    edited.replace(edited.size() / 2, 0, olvenar::TextDocument::fromUtf8("typed in the middle"));
    const double referenceTaking = medianMs(repetitions, [&] {
        olvenar::JournalRecord taken = fieldsOnly();
        taken.input = edited;
        taken.inputFile = olvenar::FileReference{.path = large.toStdString()};
        taken.inputFileBytes = fileBytes;
        return true;
    });
    // What the window starts on a worker once the file is shown, before any edit.
    ReferencedFile source(large, fileBytes);
    const double identifying = medianMs(1, [&] { return source.identify().has_value(); });
    qint64 journalSize = 0;
    const double referenceWriting = medianMs(repetitions, [&] {
        olvenar::JournalRecord byReference = fieldsOnly();
        byReference.input = edited;
        byReference.inputFileBytes = fileBytes;
        byReference.inputFile = source.identify();
        if (!byReference.inputFile)
            return false;
        const bool written = bool(journal.write(byReference));
        journalSize = QFile(journal.path()).size();
        return written;
    });
    std::printf("1 GB by reference:  window thread %6.1f µs   worker %6.1f ms   (journal of %lld bytes; target under 50 ms; the file's ends hashed once it was shown, before the edit: %.1f ms)\n",
                referenceTaking * 1000, referenceWriting, static_cast<long long>(journalSize),
                identifying);
    journal.remove();
    return 0;
}
