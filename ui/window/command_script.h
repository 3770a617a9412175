#pragma once

#include <QString>

// Which script the command field's text came from. A pick in the script pane and an entry
// taken from the history fill the field with a script's command; the field names that script
// while it holds that very text. The run, the history and the exchange encoding all ask here.
class CommandScript
{
public:
    void filledByPick(const QString &command, const QString &script);
    void filledByRecall(const QString &command, const QString &script);

    // The script whose command `command` is; empty for a command typed by hand.
    QString scriptOf(const QString &command) const;

private:
    QString m_pickedCommand;
    QString m_pickedScript;
    QString m_recalledCommand;
    QString m_recalledScript;
};
