/*
 * Wires the 文字コード submenu to the settings, to the encodings of scripts that were read, and to a
 * label in the status area's corner. The menu's choice is read from the settings at construction,
 * and each pick stores it again. A pick also marks the script in the command field as following
 * the menu. The runs and the label both pass the chosen format, the script's recorded encoding and
 * that mark to ExchangeFormatForRun. Each change to the command field, each pick and each script
 * read redraws the label.
 */
#include "ui/exchange/exchange_controller.h"

#include <QLineEdit>
#include <QMenu>

#include "core/settings/run_options.h"
#include "platform/files/text_file.h"
#include "ui/exchange/exchange_menu.h"
#include "ui/messages/encoding_messages.h"
#include "ui/widgets/elided_label.h"
#include "ui/window/command_script.h"
#include "ui/window/window_host.h"

ExchangeController::ExchangeController(WindowHost &host, const CommandScript &script,
                                       QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_script(script)
{
    setObjectName(QStringLiteral("ExchangeController"));
    m_menu = new ExchangeMenu(
        m_host.addMenu(MenuSection::FileRunOptions, QStringLiteral("文字コード")), this);
    // The saved format replaces the default format that the menu checked in its own constructor;
    // show() sends no chosen signal, so nothing is stored back here.
    m_chosen = olvenar::ReadExchangeFormat(m_host.settings());
    m_menu->show(m_chosen);
    connect(m_menu, &ExchangeMenu::chosen, this, &ExchangeController::choose);

    m_state = new ElidedLabel(Qt::ElideRight);
    m_state->setObjectName(QStringLiteral("ExchangeState"));
    m_state->setAccessibleDescription(QStringLiteral("次の実行の文字コードと改行"));
    m_host.placeInStatusArea(StatusPlace::Corner, m_state);
    // The script named in the command field decides the next run's format, so each edit of the
    // field redraws the label.
    connect(m_host.controls().command, &QLineEdit::textChanged, this,
            &ExchangeController::showNextRun);
    showNextRun();
}

void ExchangeController::choose(const olvenar::ExchangeFormat &format)
{
    m_chosen = format;
    // Stored at every pick, including one made through restoreChoice.
    olvenar::StoreExchangeFormat(m_host.settings(), format);
    // A pick made while a script of its own encoding is in the command field is the user's
    // word for that script too.
    const QString script = m_script.scriptOf(m_host.controls().command->text());
    // An empty name (a command typed by hand) is never recorded.
    if (!script.isEmpty())
        m_scriptsFollowingMenu.insert(script);
    showNextRun();
    // Sent after the label is redrawn, so anything listening sees the label already up to date.
    emit chosenChanged();
}

void ExchangeController::restoreChoice(const olvenar::ExchangeFormat &format)
{
    // choose() never touches the menu, and the menu only signals a user's pick, so without this
    // line the checked items would still show the old format.
    m_menu->show(format);
    choose(format);
}

void ExchangeController::noteScript(const QString &path, const QString &decodedAs)
{
    // A later reading of the same path replaces its encoding, but leaves the path in
    // m_scriptsFollowingMenu if it was there.
    m_scriptEncodings.insert(path, olvenar::ScriptExchangeEncoding(decodedAs.toStdString()));
    showNextRun();
}

std::optional<olvenar::ExchangeEncoding> ExchangeController::scriptEncodingOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The result is cached, so each path is read from disk at most once.
    if (!m_scriptEncodings.contains(path)) {
        // A script that came from the history was never read here: it is read as a pick
        // reads it.
        const olvenar::Result<DecodedText> script = loadTextFile(path);
        m_scriptEncodings.insert(path,
                                 olvenar::ScriptExchangeEncoding(
                                     script ? script->encodingName.toStdString() : std::string()));
    }
    return m_scriptEncodings.value(path);
}

olvenar::ExchangeChoice ExchangeController::formatForRun(const QString &scriptPath)
{
    return olvenar::ExchangeFormatForRun(m_chosen, scriptEncodingOf(scriptPath),
                                         m_scriptsFollowingMenu.contains(scriptPath));
}

void ExchangeController::showNextRun()
{
    // Only scripts read already: a script recalled from the history is read when it runs.
    const QString script = m_script.scriptOf(m_host.controls().command->text());
    // This uses a lookup, not scriptEncodingOf, so a keystroke never reads a file; a script that
    // has not been read yet counts as having no encoding of its own.
    const auto known = m_scriptEncodings.constFind(script);
    const olvenar::ExchangeChoice next = olvenar::ExchangeFormatForRun(
        m_chosen, known != m_scriptEncodings.cend() ? *known : std::nullopt,
        m_scriptsFollowingMenu.contains(script));
    QString text = exchangeFormatText(next.format);
    if (next.followsScript)
        text += QStringLiteral("（スクリプトに合わせました）");
    m_state->setFullText(text);
    m_state->setToolTip(QStringLiteral("次の実行で tmp1.txt と tmp2.txt が使う文字コードと改行"
                                       "（「ファイル」→「文字コード」で変えられます）"));
}

QString exchangeEncodingName(const olvenar::ExchangeFormat &format)
{
    return QString::fromUtf8(olvenar::ExchangeEncodingName(format.encoding));
}

QString exchangeFormatText(const olvenar::ExchangeFormat &format)
{
    // Anything other than CrLf is shown as LF: Shift-JIS with CrLf gives "Shift-JIS / CR LF".
    return exchangeEncodingName(format) + (format.lineEnds == olvenar::LineEnds::CrLf
                                               ? QStringLiteral(" / CR LF")
                                               : QStringLiteral(" / LF"));
}
