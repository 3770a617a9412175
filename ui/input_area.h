#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <optional>

// The input area: an editable plain-text area that also remembers the text it was last given
// as a whole (by Move up, or a loaded file) for as long as the user has not edited it. A run
// saves that remembered text directly instead of asking the editor to rebuild it, which for
// a text of hundreds of megabytes would freeze the window.
//
// Replacing the whole text is one step that Undo reverses, so Move up never destroys the
// earlier input without a way back.
class InputArea : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit InputArea(QWidget *parent = nullptr);

    // Replaces the whole text; Undo brings the text before it back.
    void replaceText(const QString &text);

    // The whole text as a run saves it.
    QString text() const;

    bool canUndoReplace() const { return m_beforeReplace.has_value(); }

public slots:
    // Undoes the last edit: the user's own edits first, then a whole-text replacement.
    void undoEdit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setWholeText(const QString &text);

    std::optional<QString> m_source;        // the text as given, while unedited
    std::optional<QString> m_beforeReplace; // what the last replacement took away
    bool m_settingText = false;
};
