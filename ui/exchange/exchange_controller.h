#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "core/text/exchange_format.h"

class CommandScript;
class ElidedLabel;
class ExchangeMenu;
class WindowHost;

// How runs exchange their text: "ファイル" → "文字コード", remembered in the settings; the
// encoding of a script written in Shift-JIS or EUC-JP, which its runs follow until the user
// picks in the menu while it is in the command field; and, in the status area's corner, the
// encoding and line ends that the next run will use.
class ExchangeController : public QObject
{
    Q_OBJECT
public:
    ExchangeController(WindowHost &host, const CommandScript &script, QObject *parent = nullptr);

    // The format of a run of `scriptPath` (empty for a command typed by hand).
    olvenar::ExchangeChoice formatForRun(const QString &scriptPath);
    // The menu's choice.
    const olvenar::ExchangeFormat &chosen() const { return m_chosen; }

    // Puts `format` in place as the menu's choice, as a pick in the menu does (a format
    // brought back from the journal).
    void restoreChoice(const olvenar::ExchangeFormat &format);

    // A script was read, its bytes as `decodedAs` ("Shift_JIS", "UTF-8"...).
    void noteScript(const QString &path, const QString &decodedAs);
    // Shows what the next run will use; the command field changed.
    void showNextRun();

signals:
    // The menu's choice changed.
    void chosenChanged();

private:
    void choose(const olvenar::ExchangeFormat &format);
    std::optional<olvenar::ExchangeEncoding> scriptEncodingOf(const QString &path);

    WindowHost &m_host;
    const CommandScript &m_script;
    ExchangeMenu *m_menu = nullptr;
    ElidedLabel *m_state = nullptr;
    olvenar::ExchangeFormat m_chosen;
    // The scripts read so far, with the encoding that their runs follow (none for UTF-8 and
    // ASCII), and those for which the user has picked in the menu since.
    QHash<QString, std::optional<olvenar::ExchangeEncoding>> m_scriptEncodings;
    QSet<QString> m_scriptsFollowingMenu;
};

// The format as the status area and the messages name it: "Shift-JIS / CR LF".
QString exchangeFormatText(const olvenar::ExchangeFormat &format);
// The encoding's name alone, as the menu shows it.
QString exchangeEncodingName(const olvenar::ExchangeFormat &format);
