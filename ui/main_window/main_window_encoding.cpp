// The exchange files' encoding: "ファイル" → "文字コード", remembered in the settings store; the
// encoding of a script written in Shift-JIS or EUC-JP, which its runs follow until the user
// picks in the menu for it; a text that the encoding cannot hold, which stops the run before
// the command starts; and what the status line says about how the output read.
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/settings/run_options.h"
#include "platform/files/text_file.h"
#include "ui/main_window/exchange_menu.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/status_line.h"
#include "ui/messages/encoding_messages.h"

void MainWindow::createExchangeMenu()
{
    m_exchangeMenu = new ExchangeMenu(m_fileMenu, this);
    m_exchangeFormat = olvenar::ReadExchangeFormat(*m_registry);
    m_exchangeMenu->show(m_exchangeFormat);
    connect(m_exchangeMenu, &ExchangeMenu::chosen, this, &MainWindow::onExchangeFormatChosen);
}

void MainWindow::onExchangeFormatChosen(const olvenar::ExchangeFormat &format)
{
    m_exchangeFormat = format;
    olvenar::StoreExchangeFormat(*m_registry, format);
    // A pick made while a script of its own encoding is in the command field is the user's
    // word for that script too.
    const QString script = scriptPathOfCommand();
    if (!script.isEmpty())
        m_scriptsFollowingMenu.insert(script);
}

void MainWindow::noteScriptEncoding(const QString &path, const QString &decodedAs)
{
    m_scriptEncodings.insert(path, olvenar::ScriptExchangeEncoding(decodedAs.toStdString()));
}

std::optional<olvenar::ExchangeEncoding> MainWindow::scriptEncodingOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    if (!m_scriptEncodings.contains(path)) {
        // A script that came from the history was never read here: it is read as a pick
        // reads it.
        const olvenar::Result<DecodedText> script = loadTextFile(path);
        noteScriptEncoding(path, script ? script->encodingName : QString());
    }
    return m_scriptEncodings.value(path);
}

olvenar::ExchangeFormat MainWindow::exchangeFormatForRun(const QString &scriptPath,
                                                         bool &followsScript)
{
    followsScript = false;
    olvenar::ExchangeFormat format = m_exchangeFormat;
    if (m_scriptsFollowingMenu.contains(scriptPath))
        return format;
    if (const auto own = scriptEncodingOf(scriptPath)) {
        format.encoding = *own;
        followsScript = true;
    }
    return format;
}

QString MainWindow::encodingNameOf(const olvenar::ExchangeFormat &format)
{
    return QString::fromUtf8(olvenar::ExchangeEncodingName(format.encoding));
}

void MainWindow::askToReplaceUnencodable(const olvenar::Failure &failure, const QString &encoding,
                                         const QString &action, const QString &buttonName,
                                         std::function<void(bool replace)> then)
{
    m_status->showMessage(unencodableStatus(failure, encoding));
    auto *box =
        new QMessageBox(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        unencodableMessage(failure, encoding, action), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("UnencodableMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *replace =
        box->addButton(QStringLiteral("置き換えて") + action, QMessageBox::AcceptRole);
    replace->setObjectName(buttonName);
    box->button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(box, &QMessageBox::finished, this,
            [box, replace, then = std::move(then)] { then(box->clickedButton() == replace); });
    box->open();
}

void MainWindow::offerToRunAnyway(const olvenar::Failure &failure)
{
    askToReplaceUnencodable(
        failure, encodingNameOf(m_lastRequest.format), QStringLiteral("実行"),
        QStringLiteral("RunReplacing"), [this](bool replace) {
            RunRequest again = std::exchange(m_lastRequest, RunRequest());
            if (!replace || m_cycle->isRunning())
                return;
            again.replaceUnencodable = true;
            if (const olvenar::Result<void> started = m_cycle->start(std::move(again)); !started)
                m_status->showMessage(unencodableStatus(started.failure(), QString()));
        });
}

void MainWindow::showOutputNotes(const OutputReport &report)
{
    QStringList notes;
    if (m_runFollowsScript)
        notes << scriptEncodingNote(encodingNameOf(m_runFormat));
    if (report.binary)
        notes << outputBinaryNote();
    else if (!report.readAs.isEmpty())
        notes << outputReadAsNote(report.readAs, encodingNameOf(m_runFormat));
    else if (report.replacedBytes > 0)
        notes << outputReplacedNote(report.replacedBytes, encodingNameOf(m_runFormat));
    if (!notes.isEmpty())
        m_status->appendNote(notes.join(QStringLiteral("　")));
}
