/*
 * Checks that journal records written through a sink read back unchanged. Every cut-short, altered
 * or foreign byte string must read as a JournalDamage value rather than a record.
 * readJournalRecord returns a variant holding either a JournalRecord or a JournalDamage, and
 * bytesOf gathers what writeJournalRecord hands out into one string. An input backed by a file is
 * journalled as spans and rebuilt later with rebuildInput against whatever file bytes are then at
 * hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/journal/journal_record.h"

using olvenar::JournalDamage;
using olvenar::JournalRecord;
using olvenar::TextDocument;

namespace {

// The sink receives the record in parts and returns true to ask for more; appending the parts in
// order yields the whole journal.
std::string bytesOf(const JournalRecord &record)
{
    std::string bytes;
    EXPECT_TRUE(olvenar::writeJournalRecord(record, [&](std::string_view part) {
        bytes.append(part);
        return true;
    }));
    return bytes;
}

// The parameters include an empty one and one with Japanese text and spaces, so each must survive
// as its own entry.
JournalRecord typedRecord(std::string_view input)
{
    JournalRecord record;
    record.input = TextDocument::fromUtf8(input);
    record.command = " perl /home/u/tr.pl";
    record.parameters = {"-x", "", "日本語 の 引数"};
    record.encoding = 2;
    record.lineEnds = 1;
    return record;
}

} // namespace

TEST(JournalRecord, ReadsBackWhatWasWrittenByteForByte)
{
    // A text edited in several places is several pieces; the journal holds their bytes in order.
    TextDocument edited = TextDocument::fromUtf8("first line\nsecond line\n");
    // Inserting in the middle and then replacing the first character leaves the text made of
    // several pieces rather than one buffer.
    edited = edited.replace(6, 0, TextDocument::fromUtf8("改行\r\n"));
    edited = edited.replace(0, 1, TextDocument::fromUtf8("F"));
    // An input reset to nothing must stay distinct from an empty input after a round trip.
    JournalRecord noInput = typedRecord("");
    noInput.input.reset();
    JournalRecord inPieces = typedRecord("");
    inPieces.input = edited;

    // The invalid-UTF-8 case passes its length of 30 explicitly so that the embedded NUL and the
    // bytes after it are kept.
    const JournalRecord cases[] = {
        typedRecord("typed text\n"),
        typedRecord(""),
        typedRecord(std::string_view("bytes \xff\xfe not UTF-8 \0 and a NUL", 30)),
        typedRecord("CR LF\r\nand a last line without its end"),
        noInput,
        inPieces,
        JournalRecord{},
    };
    for (const JournalRecord &record : cases) {
        auto read = olvenar::readJournalRecord(bytesOf(record));
        ASSERT_TRUE(std::holds_alternative<JournalRecord>(read));
        const JournalRecord &back = std::get<JournalRecord>(read);
        EXPECT_EQ(back, record);
        // Presence is checked on its own so that a missing input can never read back as an empty
        // one.
        EXPECT_EQ(back.input.has_value(), record.input.has_value());
        if (record.input) {
            EXPECT_EQ(back.input->utf8(), record.input->utf8());
        }
    }
}

TEST(JournalRecord, EveryCutOfAJournalReadsAsTruncatedNeverAsARecord)
{
    const std::string whole = bytesOf(typedRecord("a text that was typed\n"));
    // Every prefix from zero bytes up to one byte short of the whole must be Truncated, never a
    // shorter record.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        auto read = olvenar::readJournalRecord(std::string_view(whole).substr(0, length));
        ASSERT_TRUE(std::holds_alternative<JournalDamage>(read)) << "cut at " << length;
        EXPECT_EQ(std::get<JournalDamage>(read), JournalDamage::Truncated) << "cut at " << length;
    }
}

TEST(JournalRecord, ScribbledNewerOrForeignBytesAreNotARecord)
{
    const std::string whole = bytesOf(typedRecord("a text that was typed\n"));
    std::string flipped = whole;
    // XOR with 0x20 changes a single bit in the middle of the body, and the reader must still
    // refuse it as Garbage.
    flipped[whole.size() / 2] ^= 0x20; // a bit of the body
    std::string newer = whole;
    newer[8] = 2; // the version
    // A byte appended after a whole record is Garbage too, as are 5000 zero bytes and text long
    // enough for a header.
    const std::pair<std::string, JournalDamage> cases[] = {
        {flipped, JournalDamage::Garbage},
        {whole + "x", JournalDamage::Garbage},
        {std::string(5000, '\0'), JournalDamage::Garbage},
        {"not a journal at all, but long enough for a header", JournalDamage::Garbage},
        {newer, JournalDamage::NewerVersion},
    };
    for (const auto &[bytes, damage] : cases) {
        auto read = olvenar::readJournalRecord(bytes);
        ASSERT_TRUE(std::holds_alternative<JournalDamage>(read));
        EXPECT_EQ(std::get<JournalDamage>(read), damage);
    }
}

TEST(JournalRecord, StopsWhenTheSinkRefuses)
{
    int parts = 0;
    // The sink refuses the first part it is given, so writing must return false without offering a
    // second part.
    EXPECT_FALSE(olvenar::writeJournalRecord(typedRecord("text"), [&](std::string_view) {
        ++parts;
        return false;
    }));
    EXPECT_EQ(parts, 1);
}

TEST(JournalRecord, AnInputFromAFileIsWrittenAsRangesOfItPlusWhatWasTyped)
{
    std::string file;
    // Lines are added until the file reaches 4u << 20 = 4,194,304 bytes.
    for (int line = 0; file.size() < (4u << 20); ++line)
        file += "line " + std::to_string(line) + " of the file\n";
    const olvenar::TextBufferPtr fileBytes = olvenar::TextBuffer::copyOf(file);
    TextDocument edited(fileBytes);
    edited.replace(1000, 0, TextDocument::fromUtf8("typed 日本語"));
    // Removes the 50,000 bytes that start at offset 2,000,000 of the edited text.
    edited.replace(2'000'000, 50'000, TextDocument()); // a stretch removed
    edited.replace(edited.size(), 0, TextDocument::fromUtf8("\npasted at the end"));

    JournalRecord record = typedRecord("");
    record.input = edited;
    record.inputFile = olvenar::FileReference{"/data/日本/input.txt", file.size(), 1234567890123,
                                              std::string(32, 'h'), std::string(32, 't')};
    record.inputFileBytes = fileBytes;
    const std::string bytes = bytesOf(record);
    // Under 1000 bytes for a file of over four million shows that only ranges of the file were
    // written.
    EXPECT_LT(bytes.size(), 1000u) << "the file's bytes were copied";

    auto read = olvenar::readJournalRecord(bytes);
    ASSERT_TRUE(std::holds_alternative<JournalRecord>(read));
    const JournalRecord &back = std::get<JournalRecord>(read);
    // An input journalled as spans reads back with no input of its own; it is rebuilt only through
    // rebuildInput.
    EXPECT_FALSE(back.input);
    EXPECT_EQ(back.inputFile, record.inputFile);
    EXPECT_EQ(olvenar::rebuildInput(back.inputSpans, fileBytes).utf8(), edited.utf8());
    // The file changed or gone: what was typed and pasted comes back, in order.
    EXPECT_EQ(olvenar::rebuildInput(back.inputSpans, nullptr).utf8(),
              "typed 日本語\npasted at the end");
    // A shorter file than the journal knows leaves out the ranges it no longer has.
    const auto shorter = olvenar::TextBuffer::copyOf(std::string_view(file).substr(0, 500));
    // The first range covers the first 1000 bytes of the file, and the 500-byte file holds only
    // half of it, yet that range is dropped whole; only the typed and pasted text remains.
    EXPECT_EQ(olvenar::rebuildInput(back.inputSpans, shorter).utf8(),
              "typed 日本語\npasted at the end");
}
