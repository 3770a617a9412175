#include "ui/script/script_selection.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/script/script_command.h"
#include "core/script/script_header.h"
#include "core/settings/remembered_folders.h"
#include "core/text/file_pattern.h"
#include "platform/desktop/script_files.h"
#include "platform/files/text_file.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/input/file_drop_target.h"
#include "ui/input/outside_files.h"
#include "ui/messages/failure_text.h"
#include "ui/messages/opening_messages.h"
#include "ui/panes/panes_controller.h"
#include "ui/script/hint_window.h"
#include "ui/widgets/fitted_caption.h"
#include "ui/window/command_script.h"
#include "ui/window/window_host.h"

namespace {

const QString kNoCaption = QStringLiteral("なし");
const QColor kLeftoverTint(0xff, 0xdf, 0xa8);
const char *const kOwnToolTip = "olvenarOwnToolTip";

// Tints a parameter field that an earlier script left, and says so in its tooltip.
void markLeftover(QLineEdit *field, bool leftover)
{
    if (!field->property(kOwnToolTip).isValid())
        field->setProperty(kOwnToolTip, field->toolTip());
    if (field->property("leftover").toBool() == leftover)
        return;
    field->setProperty("leftover", leftover);
    QPalette palette;
    if (leftover)
        palette.setColor(QPalette::Base, kLeftoverTint);
    field->setPalette(palette);
    const QString own = field->property(kOwnToolTip).toString();
    field->setToolTip(leftover
                          ? QStringLiteral("前のスクリプトの引数です。今のコマンドにも付きます"
                                           "（「引数を消去」Ctrl+Shift+Delete で消せます）\n") +
                                own
                          : own);
}

} // namespace

ScriptSelection::ScriptSelection(WindowHost &host, PanesController &panes,
                                 CommandScript &commandScript, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_panes(panes)
    , m_commandScript(commandScript)
{
    setObjectName(QStringLiteral("ScriptSelection"));
    const MainWindowControls &ui = m_host.controls();
    connect(ui.hint, &QPushButton::clicked, this, &ScriptSelection::showHint);
    connect(&m_panes, &PanesController::fileChosen, this, [this](int pane, const QString &path) {
        if (pane == olvenar::kScriptPane)
            select(path);
    });
    const int script = olvenar::kScriptPane;
    auto *target = new FileDropTarget({ui.fileLists[script]->viewport(),
                                       ui.folderLists[script]->viewport(), ui.driveLists[script]},
                                      this);
    connect(target, &FileDropTarget::dropped, this, &ScriptSelection::onFilesDropped);

    connect(ui.command, &QLineEdit::textChanged, this, &ScriptSelection::followFields);
    for (QLineEdit *parameter : ui.parameters)
        connect(parameter, &QLineEdit::textChanged, this, &ScriptSelection::followFields);
    auto *clear = new QAction(QStringLiteral("引数を消去"), this);
    clear->setObjectName(QStringLiteral("ClearParameters"));
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    clear->setShortcutContext(Qt::WindowShortcut);
    m_host.windowWidget()->addAction(clear); // the key works with the menu closed
    m_host.addAction(MenuSection::FileParameters, clear);
    connect(clear, &QAction::triggered, this, &ScriptSelection::clearParameters);
}

ScriptSelection::~ScriptSelection()
{
    // The hint window has no owner; it goes with the program.
    delete m_hint;
}

void ScriptSelection::select(const QString &path)
{
    const MainWindowControls &ui = m_host.controls();
    m_scriptPath = path;
    if (const auto command =
            olvenar::ScriptCommand(path.toStdString(), platformCommandInterpreter())) {
        ui.command->setText(QString::fromStdString(*command));
        // Remembered with the command in the history while the field holds it.
        m_commandScript.filledByPick(ui.command->text(), path);
    }

    const olvenar::Result<DecodedText> script = loadTextFile(path);
    if (!script) {
        // The label, the fields and the captions keep what the previous script gave them.
        m_host.showMessage(failureText(script.failure()));
        return;
    }
    emit scriptRead(path, script->encodingName);
    for (int k = 0; k < 3; ++k)
        setCaption(k, kNoCaption);
    m_functionText.clear();

    olvenar::SelectionReader reader;
    for (const std::string &line : olvenar::SplitScriptLines(script->text.toStdString())) {
        const olvenar::HeaderLineEffects effects = reader.ReadLine(line);
        if (effects.functionText)
            m_functionText = QString::fromStdString(*effects.functionText);
        if (effects.defaultValue)
            ui.parameters[std::size_t(effects.defaultValue->field)]->setText(
                QString::fromStdString(effects.defaultValue->text));
        for (const olvenar::FieldText &caption : effects.captions)
            setCaption(caption.field, QString::fromStdString(caption.text));
    }
    m_heldWhenLeft.reset();
    followFields();
}

bool ScriptSelection::commandNamesScript() const
{
    // Options added to the script's command keep it the script's; another command does not.
    return !m_scriptPath.isEmpty() && m_host.controls().command->text().contains(m_scriptPath);
}

void ScriptSelection::followFields()
{
    const MainWindowControls &ui = m_host.controls();
    const bool names = commandNamesScript();
    // The label speaks for the picked script while the command is that script's.
    const QString function = names ? m_functionText : QString();
    if (ui.function->text() != function) {
        ui.function->setText(function);
        fitCaption(ui.function);
    }
    if (names || m_scriptPath.isEmpty())
        m_heldWhenLeft.reset();
    else if (!m_heldWhenLeft) {
        m_heldWhenLeft.emplace();
        for (std::size_t k = 0; k < 3; ++k)
            (*m_heldWhenLeft)[k] = ui.parameters[k]->text();
    }
    std::array<QString, 3> leftover;
    QStringList values;
    for (std::size_t k = 0; k < 3; ++k) {
        QLineEdit *field = ui.parameters[k];
        const QString text = field->text();
        if (m_heldWhenLeft && !text.isEmpty() && text == (*m_heldWhenLeft)[k]) {
            leftover[k] = text;
            values << text;
        }
        markLeftover(field, !leftover[k].isEmpty());
    }
    if (leftover != m_leftover) {
        m_leftover = leftover;
        emit leftoverParametersChanged(values);
    }
}

void ScriptSelection::clearParameters()
{
    for (QLineEdit *field : m_host.controls().parameters)
        field->clear();
}

void ScriptSelection::setCaption(int field, const QString &caption)
{
    const MainWindowControls &ui = m_host.controls();
    QLabel *label = ui.parameterCaptions[std::size_t(field)];
    label->setText(caption);
    fitCaption(label);
    // The field is named by the caption that stands above it.
    ui.parameters[std::size_t(field)]->setAccessibleName(caption);
}

QString ScriptSelection::hintTextOfSelectedScript() const
{
    if (m_scriptPath.isEmpty())
        return QStringLiteral("スクリプトが選択されていません。バッチプログラムの一覧でスクリプト"
                              "を選んでから、もう一度「ヒント」を押してください。");
    const olvenar::Result<DecodedText> script = loadTextFile(m_scriptPath);
    if (!script)
        return QStringLiteral("スクリプトを読めません。\n") + failureText(script.failure());
    QString hints = QString::fromStdString(olvenar::ReadHintText(script->text.toStdString()));
    // Each hint line ends in CR LF; the text box separates lines by LF alone.
    hints.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return hints;
}

void ScriptSelection::showHint()
{
    // While the window is open a press only brings it to the front; it goes on showing the
    // hints of the script that was selected when it opened.
    if (!m_hint) {
        m_hint = new HintWindow;
        m_hint->setHintText(hintTextOfSelectedScript());
    }
    m_hint->show();
    m_hint->raise();
    m_hint->activateWindow();
}

void ScriptSelection::onFilesDropped(const QList<QUrl> &urls)
{
    const OutsideFiles files = sortOutsideFiles(urls);
    if (!files.allOpened())
        m_host.showMessage(notOpenedText(files.moreFiles, files.folders, files.notLocal));
    if (files.file.isEmpty())
        return;
    FolderPane *pane = m_panes.pane(olvenar::kScriptPane);
    const QFileInfo script(files.file);
    // Only what the pane would list can be picked, as only a listed file can be clicked.
    if (!olvenar::MatchesFilePattern(script.fileName().toStdString(),
                                     pane->pattern().toStdString())) {
        m_host.showMessage(notAScriptText(files.file, pane->pattern()));
        return;
    }
    // The pane shows the script where it lies and selects it; then it is picked as a click on
    // it picks it.
    if (const olvenar::Result<void> moved = pane->setFileName(files.file); !moved) {
        m_host.showMessage(failureText(moved.failure()));
        return;
    }
    select(files.file);
}
