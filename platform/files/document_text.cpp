#include "platform/files/document_text.h"

#include "core/document/utf8.h"
#include "formats/text/memory_pages.h"

#include <memory>
#include <string>
#include <thread>

namespace {

// Below this one thread encodes and indexes: a second one costs more than it saves.
constexpr std::size_t kParallelEncodingFrom = std::size_t(4) << 20;

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

olvenar::TextDocument documentOf(const QString &text)
{
    const std::u16string_view units(reinterpret_cast<const char16_t *>(text.constData()),
                                    std::size_t(text.size()));
    if (units.size() < kParallelEncodingFrom)
        return olvenar::TextDocument::fromUtf16(units);
    // A decoded file of hundreds of megabytes: two halves are encoded side by side, the second
    // appended to the first in the one string that the text then keeps, and indexed on both
    // cores. The halves meet between characters, never inside a surrogate pair. A reserve of
    // three bytes a unit costs only the pages that the bytes fill.
    std::size_t middle = units.size() / 2;
    if (isHighSurrogate(units[middle - 1]))
        ++middle;
    std::string bytes;
    bytes.reserve(3 * units.size());
    std::string second;
    std::thread encoder([&] {
        second.reserve(3 * (units.size() - middle));
        olvenar::utf8::appendUtf8(units.substr(middle), second);
    });
    olvenar::utf8::appendUtf8(units.substr(0, middle), bytes);
    encoder.join();
    bytes.append(second);
    second = std::string();
    return documentOfUtf8(std::move(bytes));
}

olvenar::TextDocument documentOfUtf8(std::string utf8)
{
    // The string keeps the bytes where they are; its pages go back in steps when it goes.
    auto owner = std::make_shared<const std::string>(std::move(utf8));
    const char *data = owner->data();
    const std::size_t size = owner->size();
    const qsizetype capacity = qsizetype(owner->capacity());
    return olvenar::TextDocument(olvenar::TextBuffer::make(
        data, size, releasedInSteps(std::move(owner), data, capacity), 2));
}

QString textOf(const olvenar::TextDocument &document)
{
    const std::u16string text = document.utf16(0, document.size());
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}
