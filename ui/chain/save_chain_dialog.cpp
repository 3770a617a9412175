/*
 * Shows a chain's steps, takes a description, hint lines and a target file name, and writes them
 * as a script for the given command interpreter. save checks the name, resolves a relative path
 * against the starting folder, adds the interpreter's extension, builds and encodes the text, and
 * only then writes. It asks first when the file exists. Each problem goes through tell as a
 * warning box, and the dialog stays open for another try. A successful write emits saved with the
 * final path and then accepts.
 */
#include "ui/chain/save_chain_dialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/script/chain_script.h"
#include "platform/desktop/script_files.h"
#include "platform/files/script_writing.h"
#include "ui/messages/failure_text.h"

namespace {

// A name that is free in `folder`: "chain.sh", else "chain-2.sh" and so on.
QString freeName(const QString &folder, olvenar::CommandInterpreter interpreter)
{
    // The extension comes from the interpreter. Example: with chain and chain-2 both present, the
    // loop tries chain-2, then returns chain-3 with that extension.
    const QString extension =
        QString::fromStdString(std::string(olvenar::ChainScriptExtension(interpreter)));
    QString name = QStringLiteral("chain") + extension;
    // Free only when the dialog opens; a file created later is caught by the replace question in
    // save.
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = QStringLiteral("chain-%1").arg(n) + extension;
    return name;
}

QString problemText(olvenar::ChainScriptNameProblem problem, const QString &name)
{
    switch (problem) {
    case olvenar::ChainScriptNameProblem::Empty:
        return QStringLiteral("ファイル名を入力してください。");
    case olvenar::ChainScriptNameProblem::ControlCharacter:
        return QStringLiteral("ファイル名に改行やタブなどの制御文字は使えません。");
    case olvenar::ChainScriptNameProblem::PercentSign:
        return QStringLiteral("ファイル名に「%」は使えません。コマンドの実行時に、"
                              "変数の記号として読み替えられてしまうためです。");
    case olvenar::ChainScriptNameProblem::Reserved:
        return QStringLiteral("「%1」はファイル名として使えません。").arg(name);
    }
    // Reached only if problem holds a value none of the cases covers; the message is then empty.
    return QString();
}

} // namespace

SaveChainDialog::SaveChainDialog(std::vector<std::string> steps, const QString &folder,
                                 olvenar::CommandInterpreter interpreter, QWidget *parent)
    : QDialog(parent)
    , m_steps(std::move(steps))
    , m_folder(folder)
    , m_interpreter(interpreter)
{
    setObjectName(QStringLiteral("SaveChainDialog"));
    setWindowTitle(QStringLiteral("手順をスクリプトとして保存"));

    m_stepList = new QListWidget(this);
    m_stepList->setObjectName(QStringLiteral("ChainSteps"));
    m_stepList->setAccessibleName(QStringLiteral("手順"));
    // The list is read-only and kept out of the Tab order.
    m_stepList->setSelectionMode(QAbstractItemView::NoSelection);
    m_stepList->setFocusPolicy(Qt::NoFocus);
    // Numbering from 1 is for display only; m_steps keeps the bare steps that get written.
    for (std::size_t i = 0; i < m_steps.size(); ++i)
        m_stepList->addItem(QStringLiteral("%1. ").arg(i + 1) + QString::fromStdString(m_steps[i]));

    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("ChainDescription"));
    m_description->setAccessibleName(QStringLiteral("説明"));
    m_description->setPlaceholderText(QStringLiteral("スクリプトの機能 (#FUNC)"));
    m_hints = new QPlainTextEdit(this);
    m_hints->setObjectName(QStringLiteral("ChainHints"));
    m_hints->setAccessibleName(QStringLiteral("ヒント"));
    m_hints->setPlaceholderText(QStringLiteral("1 行ずつ #HINT になります (省略可)"));
    // Tab moves focus out of the hints box instead of inserting a tab character.
    m_hints->setTabChangesFocus(true);
    m_fileName = new QLineEdit(
        QDir::toNativeSeparators(QDir(m_folder).filePath(freeName(m_folder, m_interpreter))), this);
    m_fileName->setObjectName(QStringLiteral("ChainFileName"));
    m_fileName->setAccessibleName(QStringLiteral("ファイル名"));
    auto *browse = new QPushButton(QStringLiteral("参照…"), this);
    browse->setObjectName(QStringLiteral("ChainBrowse"));
    connect(browse, &QPushButton::clicked, this, &SaveChainDialog::browse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(browse);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("手順:"), m_stepList);
    form->addRow(QStringLiteral("説明:"), m_description);
    form->addRow(QStringLiteral("ヒント:"), m_hints);
    form->addRow(QStringLiteral("ファイル名:"), fileRow);

    // Save is wired to save() rather than accept, so the dialog closes only when write succeeds.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("ChainSave"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SaveChainDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, 420);
    m_description->setFocus();
}

void SaveChainDialog::save()
{
    QString path = m_fileName->text().trimmed();
    // Relative names resolve against the folder the dialog was given, not the process's working
    // directory.
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = QDir(m_folder).filePath(path);
    const QFileInfo target(path);
    // An empty field is checked as an empty name, so the name check reports it as Empty.
    const QString name = path.isEmpty() ? QString() : target.fileName();
    if (const auto problem =
            olvenar::ProblemWithChainScriptName(name.toStdString(), m_interpreter)) {
        tell(problemText(*problem, name));
        return;
    }
    // A missing folder is reported, never created.
    if (!target.absoluteDir().exists()) {
        tell(QStringLiteral("フォルダー「%1」がありません。")
                 .arg(QDir::toNativeSeparators(target.absolutePath())));
        return;
    }
    // The name gets the interpreter's extension, and the field shows the exact path used,
    // including in the replace question.
    path = target.absoluteDir().filePath(QString::fromStdString(
        olvenar::WithChainScriptExtension(name.toStdString(), m_interpreter)));
    m_fileName->setText(QDir::toNativeSeparators(path));

    olvenar::ChainScript script;
    script.description = m_description->text().toStdString();
    // Each line becomes one hint, empty lines included; an empty box splits into one empty hint.
    for (const QString &line : m_hints->toPlainText().split(QLatin1Char('\n')))
        script.hints.push_back(line.toStdString());
    // Copied, not moved, so the steps are still there for another attempt after a failure.
    script.steps = m_steps;
    const std::optional<QByteArray> bytes =
        encodeScriptText(QString::fromStdString(olvenar::ChainScriptText(script, m_interpreter)));
    // Nothing is written when some character cannot be encoded for the script.
    if (!bytes) {
        tell(QStringLiteral(
            "説明、ヒント、手順のどれかに、スクリプトの文字コードで書けない文字があります。"));
        return;
    }
    if (!QFileInfo::exists(path)) {
        write(path, *bytes, false);
        return;
    }
    auto *question = new QMessageBox(QMessageBox::Question, windowTitle(),
                                     QStringLiteral("「%1」は既にあります。置き換えますか？")
                                         .arg(QDir::toNativeSeparators(path)),
                                     QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName(QStringLiteral("ReplaceScriptQuestion"));
    question->setDefaultButton(QMessageBox::No);
    question->button(QMessageBox::Yes)->setText(QStringLiteral("置き換える"));
    question->button(QMessageBox::No)->setText(QStringLiteral("キャンセル"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    // The bytes are copied into the lambda because the optional is local to save and gone by the
    // time the question is answered.
    connect(question, &QMessageBox::buttonClicked, this,
            [this, question, path, bytes = *bytes](QAbstractButton *answer) {
                // Any other answer leaves the dialog open with nothing written.
                if (question->standardButton(answer) == QMessageBox::Yes)
                    write(path, bytes, true);
            });
    question->open();
}

void SaveChainDialog::write(const QString &path, const QByteArray &bytes, bool replaceExisting)
{
    const olvenar::Result<void> written = writeScriptFile(path, bytes, replaceExisting);
    // On failure the dialog stays open with its entries intact.
    if (!written) {
        tell(QStringLiteral("スクリプトを保存できませんでした。\n") +
             failureText(written.failure()));
        return;
    }
    // saved is emitted before accept, so listeners run while the dialog still exists.
    emit saved(path);
    accept();
}

void SaveChainDialog::browse()
{
    const QString chosen = QFileDialog::getSaveFileName(
        this, windowTitle(), m_fileName->text(), QString(), nullptr,
        QFileDialog::DontConfirmOverwrite); // the dialog asks itself, when saving
    // A cancelled file dialog returns an empty string and leaves the field unchanged.
    if (!chosen.isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(chosen));
}

void SaveChainDialog::tell(const QString &text)
{
    // Opened with open() and deleted on close, so the caller returns at once and nothing keeps the
    // box.
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SaveChainMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
