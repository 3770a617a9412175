#pragma once

#include <QString>

#include <string>

#include "core/document/text_document.h"

// Between Qt's strings and the text areas' documents (UTF-8 bytes, see core/document).
olvenar::TextDocument documentOf(const QString &text);
// A document that keeps `utf8` as its bytes, without a copy, indexed on two cores.
olvenar::TextDocument documentOfUtf8(std::string utf8);
// Decodes the whole document: as costly as the text is long.
QString textOf(const olvenar::TextDocument &document);
