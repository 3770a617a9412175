#pragma once

#include <QString>

#include "ui/text_view/text_view.h"

// The input area: the text a run hands to the command, editable by the user. It is a
// TextView, so a text of a gigabyte (by Move up, or a loaded file) shows at once and a run
// saves the very bytes the view holds, without rebuilding them.
//
// Replacing the whole text is one step that Undo reverses, so Move up never destroys the
// earlier input without a way back.
class InputArea : public TextView
{
    Q_OBJECT
public:
    explicit InputArea(QWidget *parent = nullptr);

    // The file whose text is on its way into the area while a large one is read (empty when
    // none). Until it is in place the area still holds the text before it, which nothing may
    // take for the file's: a run waits for it.
    void setFileOnItsWay(const QString &path) { m_fileOnItsWay = path; }
    const QString &fileOnItsWay() const { return m_fileOnItsWay; }

private:
    QString m_fileOnItsWay;
};
