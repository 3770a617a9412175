#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <array>
#include <optional>

#include "ui/script/hint_window.h"

class CommandScript;
class PanesController;
class WindowHost;

// The script picked in the script pane: its path, the command field filled by its extension,
// its tag lines in the function label, the parameter fields and their captions; "ヒント",
// which shows its hint lines in a window of their own; and scripts dropped on the script pane.
//
// Parameters stay when the command changes, so that one left by the script stands out once
// the command field no longer names it: the field is tinted, the function label no longer
// speaks for the command, and "引数を消去" (Ctrl+Shift+Delete) empties all three.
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
    // The parameters that the picked script left and the command field no longer asks for,
    // as typed; empty strings for fields that are the user's own or empty.
    const std::array<QString, 3> &leftoverParameters() const { return m_leftover; }

signals:
    // A script was read; its bytes as `decodedAs` ("Shift_JIS", "UTF-8"...).
    void scriptRead(const QString &path, const QString &decodedAs);
    // The parameters left by the picked script changed; the non-empty ones, in order.
    void leftoverParametersChanged(const QStringList &values);

private:
    void setCaption(int field, const QString &caption);
    QString hintTextOfSelectedScript() const;
    void showHint();
    void onFilesDropped(const QList<QUrl> &urls);
    bool commandNamesScript() const;
    void followFields();
    void clearParameters();

    WindowHost &m_host;
    PanesController &m_panes;
    CommandScript &m_commandScript;
    QString m_scriptPath;
    QString m_functionText; // the picked script's, shown while the command names the script
    QPointer<HintWindow> m_hint;
    // What the parameter fields held when the command stopped naming the picked script; a
    // field that still holds it is left over from the script.
    std::optional<std::array<QString, 3>> m_heldWhenLeft;
    std::array<QString, 3> m_leftover;
};
