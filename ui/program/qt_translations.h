#pragma once

#include <QLocale>

class QTranslator;

// Qt's own texts (the buttons of message boxes, the file dialog, the menus of text fields) in
// the user's language: loads Qt's translation for `locale` from where Qt keeps its
// translations and installs it in the application, which owns it. Returns it, or nullptr where
// Qt has no translation for the language (Qt's English stays). The window's own texts are no
// translator's business and stay as they are.
QTranslator *installQtTranslations(const QLocale &locale = QLocale());
