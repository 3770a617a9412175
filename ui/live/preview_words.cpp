/*
 * Builds the preview feature's words: why no sandbox can be made, a note on a sampled input, and
 * how a preview ended. An empty string means there is nothing to say, and setNote hides the note
 * for it.
 */
#include "ui/live/preview_words.h"

#include "ui/messages/failure_text.h"
#include "ui/run/outcome_text.h"
#include "ui/widgets/grouped_count.h"

QString sandboxLackText(const SandboxCheck &check)
{
    switch (check.lack) {
    case SandboxCheck::Lack::Nothing:
        return QString();
    case SandboxCheck::Lack::Program:
        return QStringLiteral(
            "自動実行には bwrap（bubblewrap パッケージ）が要ります。"
            "入れるまでは、変更のできないサンドボックスを作れないため使えません。");
    case SandboxCheck::Lack::Namespaces:
        return QStringLiteral("このシステムではサンドボックスを作れないため（ユーザー名前空間が"
                              "使えません）、自動実行は使えません。\n%1")
            .arg(check.systemWords);
    case SandboxCheck::Lack::NotOnThisSystem:
        // Leaves the switch, so this case shares the general text below with any value that no
        // case names.
        break;
    }
    return QStringLiteral("このシステムには変更のできないサンドボックスがないため、"
                          "自動実行は使えません。");
}

QString sampleNote(std::size_t lines)
{
    return QStringLiteral("プレビュー: 先頭 1 MB（%1 行）").arg(groupedCount(lines));
}

QString previewEndText(const PreviewEnd &end)
{
    const QString prefix = QStringLiteral("プレビュー: ");
    switch (end.what) {
    case PreviewEnd::What::Shown:
    case PreviewEnd::What::Cancelled:
        return QString();
    case PreviewEnd::What::TimedOut:
        // Integer division gives whole seconds and drops any remainder.
        return prefix + QStringLiteral("%1 秒を過ぎたので止めました")
                            .arg(PreviewRunner::kTimeLimitMs / 1000);
    case PreviewEnd::What::OutputLimit:
        // Shifting right by 20 gives whole mebibytes.
        return prefix + QStringLiteral("出力が %1 MB に達したので止めました")
                            .arg(PreviewRunner::kOutputLimit >> 20);
    case PreviewEnd::What::Failed:
        break;
    }
    // A failed preview whose command got to run is described by its outcome, such as its exit
    // code. Any other failure is described by the cycle's failure.
    if (end.cycle.what == RunCycleEnd::What::Loaded ||
        end.cycle.what == RunCycleEnd::What::StoppedWhileRunning)
        return prefix + describeOutcome(end.outcome);
    return prefix + failureText(end.cycle.failure);
}
