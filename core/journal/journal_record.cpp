/*
 * Turns a JournalRecord into journal bytes and reads them back. writeJournalRecord first works out
 * the body's exact size, which the header carries. It then streams the header, the tagged fields
 * and a checksum through the sink, one part at a time. readJournalRecord checks the header, the
 * size and the checksum before it parses any field. The byte helpers here serve both sides, so the
 * writer and the reader agree on widths and order, and rebuildInput turns the spans read back into
 * a document.
 */
#include "core/journal/journal_record.h"


namespace olvenar {

// A journal is a header (magic, version, length of the body), the body as tagged fields, and
// a checksum of the body; a journal cut short or scribbled over never reads as a record.
namespace {

constexpr std::string_view kMagic = "OLVJRNL\n";
constexpr std::uint32_t kVersion = 1;
// Eight magic bytes, a 4-byte version and an 8-byte body length: 20 bytes in all.
constexpr std::size_t kHeaderSize = kMagic.size() + 4 + 8;
constexpr std::size_t kChecksumSize = 8;

enum Tag : std::uint8_t {
    kInput = 1,
    kCommand = 2,
    kParameter1 = 3,
    kParameter2 = 4,
    kParameter3 = 5,
    kFormat = 6,
    kFileReference = 7, // the file an input by reference was loaded from
    kInputSpans = 8,    // that input: ranges of the file and bytes of its own
};
enum SpanKind : std::uint8_t {
    kFileRange = 0,
    kOwnBytes = 1,
};
// One tag byte, then the value's length as 8 little-endian bytes.
constexpr std::size_t kFieldHeaderSize = 1 + 8;

// FNV-1a, 64 bits: enough to tell a torn or scribbled journal from a whole one.
class Checksum
{
public:
    void add(std::string_view bytes)
    {
        for (const char c : bytes) {
            // Each byte is XORed in before the multiply, the order that FNV-1a takes.
            m_value ^= static_cast<unsigned char>(c);
            m_value *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ULL;
};

template <class Number> std::string littleEndian(Number value)
{
    std::string bytes(sizeof(Number), '\0');
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff);
    return bytes;
}

template <class Number> Number readLittleEndian(std::string_view bytes)
{
    // Reads sizeof(Number) bytes from the front, so the caller must make sure that `bytes` holds
    // that many. The final cast turns the bits back into a negative value where there was one.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        value |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<Number>(value);
}

std::string fieldHeader(Tag tag, std::size_t length)
{
    // For example, tag 2 with length 5 gives the bytes 02 05 00 00 00 00 00 00 00.
    return std::string(1, static_cast<char>(tag)) + littleEndian<std::uint64_t>(length);
}

std::string lengthPrefixed(std::string_view text)
{
    return littleEndian<std::uint64_t>(text.size()) + std::string(text);
}

std::string fileReferenceField(const FileReference &file)
{
    // The file reference's layout, which readFileReference reads back in the same order: path,
    // size, modification time, head hash, tail hash.
    return lengthPrefixed(file.path) + littleEndian<std::uint64_t>(file.size) +
           littleEndian<std::int64_t>(file.modified) + lengthPrefixed(file.headHash) +
           lengthPrefixed(file.tailHash);
}

// Reads what lengthPrefixed and littleEndian wrote, from the front of `bytes`; false when
// `bytes` ends first.
class FieldReader
{
public:
    explicit FieldReader(std::string_view bytes) : m_bytes(bytes) {}
    template <class Number> bool number(Number &value)
    {
        if (m_bytes.size() < sizeof(Number))
            return false;
        value = readLittleEndian<Number>(m_bytes);
        m_bytes.remove_prefix(sizeof(Number));
        return true;
    }
    bool text(std::string &value)
    {
        std::uint64_t length = 0;
        // The length is checked against what remains before substr, so a huge length read from
        // damaged bytes fails instead of reading past the end.
        if (!number(length) || length > m_bytes.size())
            return false;
        value = std::string(m_bytes.substr(0, length));
        m_bytes.remove_prefix(length);
        return true;
    }
    bool atEnd() const { return m_bytes.empty(); }

private:
    std::string_view m_bytes;
};

bool readFileReference(std::string_view field, FileReference &file)
{
    FieldReader reader(field);
    // atEnd makes trailing bytes after the tail hash reject the whole field.
    return reader.text(file.path) && reader.number(file.size) && reader.number(file.modified) &&
           reader.text(file.headHash) && reader.text(file.tailHash) && reader.atEnd();
}

bool readInputSpans(std::string_view field, std::vector<InputSpan> &spans)
{
    FieldReader reader(field);
    while (!reader.atEnd()) {
        std::uint8_t kind = 0;
        InputSpan span;
        if (!reader.number(kind))
            return false;
        // Each span is a kind byte, then either two 8-byte numbers (start and length) or
        // length-prefixed bytes.
        if (kind == kFileRange) {
            if (!reader.number(span.fileStart) || !reader.number(span.length))
                return false;
        } else if (kind == kOwnBytes) {
            std::string bytes;
            if (!reader.text(bytes))
                return false;
            // An own-bytes span takes its length from its bytes, so the two always agree.
            span.length = bytes.size();
            span.bytes = std::move(bytes);
        } else {
            return false;
        }
        spans.push_back(std::move(span));
    }
    return true;
}

std::string formatField(const JournalRecord &record)
{
    // Eight bytes, encoding first and then line ends; the reader rejects a format field of any
    // other size.
    return littleEndian<std::int32_t>(record.encoding) + littleEndian<std::int32_t>(record.lineEnds);
}

} // namespace

bool writeJournalRecord(const JournalRecord &record,
                        const std::function<bool(std::string_view part)> &sink)
{
    const std::array<std::pair<Tag, const std::string *>, 4> texts = {{
        {kCommand, &record.command},
        {kParameter1, &record.parameters[0]},
        {kParameter2, &record.parameters[1]},
        {kParameter3, &record.parameters[2]},
    }};
    const std::string format = formatField(record);
    // This sum must match, byte for byte, what body() writes below. Otherwise the reader finds the
    // checksum in the wrong place and reports Truncated or Garbage.
    std::size_t bodySize = kFieldHeaderSize + format.size();
    for (const auto &[tag, text] : texts)
        bodySize += kFieldHeaderSize + text->size();
    // The input is written by reference only when all three are set. An input alone goes out as
    // plain bytes under kInput.
    const bool byReference = record.input && record.inputFile && record.inputFileBytes;
    const std::string reference = byReference ? fileReferenceField(*record.inputFile) : std::string();
    std::size_t spansSize = 0;
    if (byReference) {
        record.input->forEachPiece([&](const TextBufferPtr &buffer, std::size_t, std::size_t length) {
            // A file piece costs 1 kind byte plus 16 for start and length. Any other piece costs 1
            // + 8 + its bytes. For example, one file piece and a 3-byte typed piece give 17 + 12 =
            // 29.
            spansSize += 1 + (buffer == record.inputFileBytes ? 16 : 8 + length);
        });
        // Two field headers: one for the file reference and one for the spans.
        bodySize += 2 * kFieldHeaderSize + reference.size() + spansSize;
    } else if (record.input) {
        bodySize += kFieldHeaderSize + record.input->size();
    }

    Checksum checksum;
    // Only body parts go into the checksum, never the header or the checksum itself, matching the
    // reader, which checksums just the body.
    const auto body = [&](std::string_view part) {
        checksum.add(part);
        return sink(part);
    };
    if (!sink(std::string(kMagic) + littleEndian<std::uint32_t>(kVersion) +
              littleEndian<std::uint64_t>(bodySize)))
        return false;
    for (const auto &[tag, text] : texts)
        if (!body(fieldHeader(tag, text->size()) + *text))
            return false;
    if (!body(fieldHeader(kFormat, format.size()) + format))
        return false;
    if (byReference) {
        // The spans field's header goes out alone, because its contents follow piece by piece.
        if (!body(fieldHeader(kFileReference, reference.size()) + reference) ||
            !body(fieldHeader(kInputSpans, spansSize)))
            return false;
        bool written = true;
        record.input->forEachPiece([&](const TextBufferPtr &buffer, std::size_t start,
                                       std::size_t length) {
            // After one failed write, the remaining pieces write nothing.
            if (!written)
                return;
            if (buffer == record.inputFileBytes) {
                written = body(std::string(1, char(kFileRange)) + littleEndian<std::uint64_t>(start) +
                               littleEndian<std::uint64_t>(length));
                return;
            }
            // The length and the bytes go out as two parts, so the piece's bytes are handed to the
            // sink as a view instead of being copied into a new string.
            written = body(std::string(1, char(kOwnBytes)) + littleEndian<std::uint64_t>(length)) &&
                      body(std::string_view(buffer->data() + start, length));
        });
        if (!written)
            return false;
    } else if (record.input) {
        if (!body(fieldHeader(kInput, record.input->size())))
            return false;
        bool written = true;
        record.input->forEachSpan(0, record.input->size(), [&](std::string_view span) {
            // The && stops further writes once one has failed.
            written = written && body(span);
        });
        if (!written)
            return false;
    }
    return sink(littleEndian<std::uint64_t>(checksum.value()));
}

std::variant<JournalRecord, JournalDamage> readJournalRecord(std::string_view bytes)
{
    if (bytes.size() < kHeaderSize)
        return kMagic.starts_with(bytes.substr(0, kMagic.size())) ? JournalDamage::Truncated
                                                                   : JournalDamage::Garbage;
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return JournalDamage::Garbage;
    const auto version = readLittleEndian<std::uint32_t>(bytes.substr(kMagic.size(), 4));
    // A version above kVersion is reported as newer; version 0 is never written, so it counts as
    // garbage.
    if (version > kVersion)
        return JournalDamage::NewerVersion;
    if (version == 0)
        return JournalDamage::Garbage;
    const auto bodySize = readLittleEndian<std::uint64_t>(bytes.substr(kMagic.size() + 4, 8));
    const std::string_view rest = bytes.substr(kHeaderSize);
    // Exactly 8 bytes must follow the body. With bodySize 100, a rest of 105 is Truncated and a
    // rest of 110 is Garbage. Checking bodySize against rest.size() first keeps the subtraction
    // from wrapping.
    if (bodySize > rest.size() || rest.size() - bodySize < kChecksumSize)
        return JournalDamage::Truncated;
    if (rest.size() - bodySize > kChecksumSize)
        return JournalDamage::Garbage;
    std::string_view body = rest.substr(0, bodySize);
    Checksum checksum;
    checksum.add(body);
    // The checksum is checked before any field is parsed, so a damaged body is never partly taken.
    if (checksum.value() != readLittleEndian<std::uint64_t>(rest.substr(bodySize)))
        return JournalDamage::Garbage;

    JournalRecord record;
    while (!body.empty()) {
        if (body.size() < kFieldHeaderSize)
            return JournalDamage::Garbage;
        const auto tag = static_cast<std::uint8_t>(body[0]);
        const auto length = readLittleEndian<std::uint64_t>(body.substr(1, 8));
        body.remove_prefix(kFieldHeaderSize);
        // Each field's length must fit in what is left of the body.
        if (length > body.size())
            return JournalDamage::Garbage;
        const std::string_view value = body.substr(0, length);
        body.remove_prefix(length);
        // A repeated field replaces the earlier value, except input spans, which add to those
        // already read.
        switch (tag) {
        case kInput:
            record.input = TextDocument::fromUtf8(value);
            break;
        case kCommand:
            record.command = std::string(value);
            break;
        case kParameter1:
        case kParameter2:
        case kParameter3:
            // Tags 3, 4 and 5 map to parameters 0, 1 and 2.
            record.parameters[tag - kParameter1] = std::string(value);
            break;
        case kFileReference:
            // A file reference that does not parse fails the whole record, not just the field.
            if (!readFileReference(value, record.inputFile.emplace()))
                return JournalDamage::Garbage;
            break;
        case kInputSpans:
            if (!readInputSpans(value, record.inputSpans))
                return JournalDamage::Garbage;
            break;
        case kFormat:
            // The format must be exactly the 8 bytes that formatField writes.
            if (value.size() != 8)
                return JournalDamage::Garbage;
            record.encoding = readLittleEndian<std::int32_t>(value.substr(0, 4));
            record.lineEnds = readLittleEndian<std::int32_t>(value.substr(4, 4));
            break;
        default:
            // A field that a later tool of the same version added: what this one knows of the
            // record is still whole.
            break;
        }
    }
    return record;
}

TextDocument rebuildInput(const std::vector<InputSpan> &spans, const TextBufferPtr &fileBytes)
{
    // An empty document when there are no file bytes, so that file ranges find nothing to slice.
    const TextDocument file = fileBytes ? TextDocument(fileBytes) : TextDocument();
    TextDocument input;
    for (const InputSpan &span : spans) {
        if (span.bytes) {
            // Own bytes are appended at the end, keeping the spans in their order.
            input.replace(input.size(), 0, TextDocument::fromUtf8(*span.bytes));
        } else if (fileBytes && span.fileStart <= file.size() &&
                   span.length <= file.size() - span.fileStart) {
            input.replace(input.size(), 0, file.slice(span.fileStart, span.length));
        }
    }
    return input;
}

} // namespace olvenar
