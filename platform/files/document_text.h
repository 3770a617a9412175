#pragma once

#include <QString>

#include "core/document/text_document.h"

// Between Qt's strings and the text areas' documents (UTF-8 bytes, see core/document).
olvenar::TextDocument documentOf(const QString &text);
// Decodes the whole document: as costly as the text is long.
QString textOf(const olvenar::TextDocument &document);
