#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/script/script_command.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The dialog of "手順をスクリプトとして保存…": the chain's steps as read-only lines, a one-line
// description that becomes "#FUNC", optional lines that become "#HINT", and the file name, in
// the script pane's folder unless the user names another. Saving writes the script at once
// and atomically; an existing file is replaced only after a question, and a name that the
// command field could not carry to the interpreter is refused in plain words. After a refusal
// or a failure the dialog stays open with everything the user typed.
class SaveChainDialog : public QDialog
{
    Q_OBJECT
public:
    // `steps` as the interpreter ran them; `folder` where the file goes by default.
    SaveChainDialog(std::vector<std::string> steps, const QString &folder,
                    olvenar::CommandInterpreter interpreter, QWidget *parent = nullptr);

signals:
    // The script was written at `path`.
    void saved(const QString &path);

private:
    void save();
    void write(const QString &path, const QByteArray &bytes, bool replaceExisting);
    void browse();
    void tell(const QString &text);

    std::vector<std::string> m_steps;
    QString m_folder;
    olvenar::CommandInterpreter m_interpreter;
    QListWidget *m_stepList = nullptr;
    QLineEdit *m_description = nullptr;
    QPlainTextEdit *m_hints = nullptr;
    QLineEdit *m_fileName = nullptr;
};
