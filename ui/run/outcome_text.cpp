/*
 * Turns a RunOutcome into the one-line status the window shows, and formats durations, sizes and
 * progress. explainOutcome assembles the line in a fixed order: how the command ended, what its
 * status means, the elapsed time, the first line of standard error, and then the tool's own notes.
 * Those notes cover overflowed error output, leftover processes and a write cut short, and
 * explainOutcome also picks the tone. describeOutcome is the same without a meaning or a time.
 */
#include "ui/run/outcome_text.h"

#include <QLocale>

#include "platform/run/interpreter.h"
#include "ui/messages/run_messages.h"

namespace {

// More than the line can show; the whole of standard error is a click away.
constexpr qsizetype kLongestErrorLine = 1000;

QString firstLine(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(QLatin1Char('\n'));
    // The text is trimmed before and after taking the first line, so "\n  oops\nmore" gives
    // "oops". A line over 1000 characters keeps 1000 and gains an ellipsis.
    const QString line = (end < 0 ? trimmed : trimmed.left(end)).trimmed();
    return line.size() > kLongestErrorLine ? line.left(kLongestErrorLine) + QChar(0x2026) : line;
}

// What the signals that end commands in everyday use mean to someone who did not send them.
QString signalMeaning(const QString &abbreviation)
{
    static const std::pair<const char *, const char *> kMeanings[] = {
        {"HUP", "端末の切断"},
        {"INT", "割り込み"},
        {"QUIT", "終了の指示"},
        {"ILL", "不正な命令"},
        {"TRAP", "トラップ"},
        {"ABRT", "異常終了"},
        {"BUS", "バスエラー"},
        {"FPE", "演算エラー"},
        {"KILL", "強制終了"},
        {"USR1", "ユーザー定義のシグナル"},
        {"SEGV", "不正なメモリアクセス"},
        {"USR2", "ユーザー定義のシグナル"},
        {"PIPE", "書き込み先のパイプが閉じられた"},
        {"ALRM", "タイマー"},
        {"TERM", "終了の要求"},
        {"XCPU", "CPU 時間の上限を超えた"},
        {"XFSZ", "ファイルサイズの上限を超えた"},
    };
    // The table is searched in order. An abbreviation that is not in it yields an empty meaning,
    // and signalText then shows "SIG" plus the abbreviation alone.
    for (const auto &[name, meaning] : kMeanings) {
        if (abbreviation == QLatin1String(name))
            return QString::fromUtf8(meaning);
    }
    return QString();
}

// "シグナル 9 (SIGKILL: 強制終了)", or with the system's name for a signal the tool has no
// words of its own for.
QString signalText(int signal)
{
    const QString abbreviation = signalAbbreviation(signal);
    const QString meaning = signalMeaning(abbreviation);
    QString named;
    if (!abbreviation.isEmpty())
        named = QStringLiteral("SIG") + abbreviation +
                (meaning.isEmpty() ? QString() : QStringLiteral(": ") + meaning);
    else
        named = signalName(signal);
    // There are three forms: the abbreviation with or without a meaning, the system's name where
    // there is no abbreviation, and the bare number when both are empty. A signal whose
    // abbreviation is "PIPE" gives "シグナル n (SIGPIPE: 書き込み先のパイプが閉じられた)".
    return named.isEmpty() ? QStringLiteral("シグナル %1").arg(signal)
                           : QStringLiteral("シグナル %1 (%2)").arg(signal).arg(named);
}

QString statusText(const RunOutcome &outcome)
{
    switch (outcome.end) {
    case RunOutcome::End::Exited: {
        QString text = QStringLiteral("終了コード %1").arg(outcome.exitCode);
        // A nonzero result marks an exit code that stands for a signal; that signal is then named
        // after the code.
        if (const int signal = signalOfExitStatus(outcome.exitCode))
            text += QStringLiteral(": コマンドが") + signalText(signal) +
                    QStringLiteral(" で終了しました");
        return text;
    }
    case RunOutcome::End::Signalled:
        return signalText(outcome.signal) + QStringLiteral(" で終了しました");
    case RunOutcome::End::Stopped:
        return QStringLiteral("停止しました。結果エリアはそのままです。");
    case RunOutcome::End::FailedToStart:
        return QStringLiteral("コマンドを開始できませんでした: %1").arg(outcome.startError);
    }
    return QString();
}

QString meaningText(olvenar::StatusMeaning meaning)
{
    using M = olvenar::StatusMeaning;
    // Success and Failure add nothing, so only the four specific meanings are appended to the
    // status.
    switch (meaning) {
    case M::NotFound:
        return QStringLiteral("コマンドが見つかりません");
    case M::NotExecutable:
        return QStringLiteral(
            "コマンドを実行できません (実行の許可がないか、プログラムではありません)");
    case M::NoMatch:
        return QStringLiteral("一致する行はありませんでした (エラーではありません)");
    case M::Differences:
        return QStringLiteral("違いがありました (エラーではありません)");
    case M::Success:
    case M::Failure:
        break;
    }
    return QString();
}

OutcomeTone toneOf(const RunOutcome &outcome, olvenar::StatusMeaning meaning)
{
    switch (outcome.end) {
    case RunOutcome::End::Exited:
        // An exit is plain for success, no match or differences, and a failure for any other
        // meaning, NotFound included. Signalled and FailedToStart fall through to Failure.
        return meaning == olvenar::StatusMeaning::Success ||
                       meaning == olvenar::StatusMeaning::NoMatch ||
                       meaning == olvenar::StatusMeaning::Differences
                   ? OutcomeTone::Plain
                   : OutcomeTone::Failure;
    case RunOutcome::End::Stopped:
        return OutcomeTone::Stopped;
    case RunOutcome::End::Signalled:
    case RunOutcome::End::FailedToStart:
        break;
    }
    return OutcomeTone::Failure;
}

} // namespace

QString describeOutcome(const RunOutcome &outcome)
{
    // Failure gives no meaning text and -1 gives no time, so only the end and the notes remain.
    return explainOutcome(outcome, olvenar::StatusMeaning::Failure, -1).text;
}

OutcomeText explainOutcome(const RunOutcome &outcome, olvenar::StatusMeaning meaning,
                           qint64 elapsedMs)
{
    OutcomeText said;
    said.tone = toneOf(outcome, meaning);
    said.text = statusText(outcome);
    if (outcome.end == RunOutcome::End::Exited) {
        if (const QString means = meaningText(meaning); !means.isEmpty())
            said.text += QStringLiteral(": ") + means;
    }
    // A command that never started gets no time.
    if (elapsedMs >= 0 && outcome.end != RunOutcome::End::FailedToStart)
        said.text += QStringLiteral(" (") + durationText(elapsedMs) + QLatin1Char(')');
    // Standard error is quoted only for a command that exited or was signalled.
    if (outcome.end == RunOutcome::End::Exited || outcome.end == RunOutcome::End::Signalled) {
        // The command's own words stay beside the tool's.
        if (const QString error = firstLine(outcome.errorOutput); !error.isEmpty())
            said.text += QStringLiteral(" — ") + error;
    }
    // What the tool did or found beyond the command's own end.
    if (outcome.errorOutputOverflowed)
        said.text += QStringLiteral("　") + errorOutputOverflowNote(CommandRunner::kErrorOutputLimit);
    if (outcome.leftoverProcesses > 0)
        said.text += QStringLiteral("　") + leftoverProcessesNote(outcome.leftoverProcesses);
    // A write cut short makes the tone Failure even after a plain exit.
    if (outcome.cutShort != WriteRoom::Enough) {
        said.text += QStringLiteral("　") + (outcome.cutShort == WriteRoom::FileSizeLimit
                                                ? cutShortByFileSizeLimitNote()
                                                : cutShortByFullDiskNote());
        said.tone = OutcomeTone::Failure;
    }
    return said;
}

QString durationText(qint64 ms)
{
    // C locale keeps "." as the decimal point. Under 10 s one decimal is shown: 1234 gives "1.2
    // 秒".
    if (ms < 10'000)
        return QStringLiteral("%1 秒").arg(QLocale::c().toString(double(ms) / 1000.0, 'f', 1));
    const qint64 seconds = ms / 1000;
    // Whole seconds are truncated, so 59999 gives "59 秒".
    if (seconds < 60)
        return QStringLiteral("%1 秒").arg(seconds);
    // 125000 gives "2 分 05 秒", with the seconds padded to two digits.
    if (seconds < 3600)
        return QStringLiteral("%1 分 %2 秒")
            .arg(seconds / 60)
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // 3725000 ms is 3725 s, which gives "1 時間 02 分"; the seconds are dropped.
    return QStringLiteral("%1 時間 %2 分")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QString dataSizeText(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 バイト").arg(bytes);
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // The units step by 1000. The 999.95 threshold moves values that would print as "1000.0" up a
    // unit: 999960 bytes is 999.96 KB, which becomes 0.99996 MB and prints "1.0 MB". Beyond TB,
    // the value simply grows.
    while (value >= 999.95 && unit + 1 < int(std::size(kUnits))) {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QLocale::c().toString(value, 'f', 1),
                                       QLatin1String(kUnits[unit]));
}

QString progressText(qint64 elapsedMs, qint64 outputBytes)
{
    // The elapsed time is truncated to whole seconds.
    return QStringLiteral("実行中… %1 秒、出力 %2")
        .arg(elapsedMs / 1000)
        .arg(dataSizeText(outputBytes));
}

QString stoppingText()
{
    return QStringLiteral("停止しています…");
}
