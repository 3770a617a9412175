#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "ui/script/hint_window.h"

class CommandScript;
class PanesController;
class WindowHost;

// The script picked in the script pane: its path, the command field filled by its extension,
// its tag lines in the function label, the parameter fields and their captions; "ヒント",
// which shows its hint lines in a window of their own; and scripts dropped on the script pane.
class ScriptSelection : public QObject
{
    Q_OBJECT
public:
    ScriptSelection(WindowHost &host, PanesController &panes, CommandScript &commandScript,
                    QObject *parent = nullptr);
    ~ScriptSelection() override;

    // The script picked last; empty until one is. Not kept between runs of the tool.
    const QString &scriptPath() const { return m_scriptPath; }
    HintWindow *hintWindow() const { return m_hint; }

    // Picks the script at `path`, as a click on it in the script pane does.
    void select(const QString &path);

signals:
    // A script was read; its bytes as `decodedAs` ("Shift_JIS", "UTF-8"...).
    void scriptRead(const QString &path, const QString &decodedAs);

private:
    void setCaption(int field, const QString &caption);
    QString hintTextOfSelectedScript() const;
    void showHint();
    void onFilesDropped(const QList<QUrl> &urls);

    WindowHost &m_host;
    PanesController &m_panes;
    CommandScript &m_commandScript;
    QString m_scriptPath;
    QPointer<HintWindow> m_hint;
};
