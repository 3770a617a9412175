#include "platform/files/document_text.h"

olvenar::TextDocument documentOf(const QString &text)
{
    return olvenar::TextDocument::fromUtf16(std::u16string_view(
        reinterpret_cast<const char16_t *>(text.constData()), std::size_t(text.size())));
}

QString textOf(const olvenar::TextDocument &document)
{
    const std::u16string text = document.utf16(0, document.size());
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}
