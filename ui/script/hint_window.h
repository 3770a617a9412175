#pragma once

#include <QWidget>

class QPlainTextEdit;

// Form2, the hint window: the help lines of the script selected when it was opened. It has no
// owner, so the main window stays usable beside it and either can be closed first; the
// program ends when the last of them is closed.
class HintWindow : public QWidget
{
    Q_OBJECT
public:
    HintWindow();

    // Shows `text` in the text box, replacing what it held.
    void setHintText(const QString &text);
    QString hintText() const;

private:
    QPlainTextEdit *m_text = nullptr;
};
