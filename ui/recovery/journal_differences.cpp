/*
 * Builds the text that compares a leftover journal record with the window's current state, and
 * shows it in a dialog. journalDifferencesText gives one "now → before" line for each field that
 * differs, and a single line when the encoding or line ends differ. It then reports the input area
 * as not edited before, the same, too large to compare, or a unified diff capped at
 * kShownDiffBytes. openJournalDifferences presents that text read-only, in a fixed-width font
 * without wrapping, so the diff columns line up.
 */
#include "ui/recovery/journal_differences.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/diff/unified_diff.h"
#include "platform/files/text_limit.h"

namespace {

// The dialog shows the start of a larger diff: a text view given hundreds of megabytes holds the
// window for minutes, and the start is what tells the user which work this is.
constexpr std::size_t kShownDiffBytes = std::size_t(1) << 20;

// The unified diff of `comparison`, cut at a line's end within kShownDiffBytes, with a note
// of its whole size when it was cut.
QString shownDiff(const olvenar::TextDocument &current, const olvenar::TextDocument &journal,
                  const olvenar::TextComparison &comparison)
{
    constexpr std::string_view kNow = "いまの入力欄";
    constexpr std::string_view kBefore = "前回の入力欄";
    std::string shown;
    const bool whole = olvenar::WriteUnifiedDiff(
        current, journal, comparison, kNow, kBefore, [&shown](std::string_view part) {
            // Each part is appended up to the room left, and the callback returns false as soon as
            // a part was cut. With 10 bytes of room, a 25-byte part adds 10 bytes and returns
            // false; `whole` tells whether every part fitted.
            const std::size_t room = kShownDiffBytes - shown.size();
            shown.append(part.substr(0, room));
            return part.size() <= room;
        });
    if (whole)
        return QString::fromStdString(shown);
    // Drops the partly kept last line. If no newline was kept at all, rfind gives npos, and npos +
    // 1 wraps to 0, so nothing is shown but the note.
    shown.resize(shown.rfind('\n') + 1);
    // The whole size takes a second pass, since the capped writer's output stops at the cap.
    const std::size_t size = olvenar::UnifiedDiffSize(current, journal, comparison, kNow, kBefore);
    return QString::fromStdString(shown) +
           QStringLiteral("…（差分は %1 バイトあります。ここには先頭の %2 バイトだけを示します）\n")
               .arg(QLocale::c().toString(qulonglong(size)),
                    QLocale::c().toString(qulonglong(shown.size())));
}

QString fieldLine(const QString &name, const std::string &journal, const std::string &now)
{
    // Equal fields give an empty string, so only differences appear; the current value is printed
    // first, then the journal's.
    if (journal == now)
        return {};
    return QStringLiteral("%1: いま「%2」→ 前回「%3」\n")
        .arg(name, QString::fromStdString(now), QString::fromStdString(journal));
}

QString inputDifferences(const olvenar::JournalRecord &journal, const olvenar::JournalRecord &now)
{
    if (!journal.input)
        return QStringLiteral("入力欄: 前回は編集されていませんでした。\n");
    // A current record without input is compared as an empty document.
    const olvenar::TextDocument current = now.input.value_or(olvenar::TextDocument());
    if (olvenar::SameBytes(*journal.input, current))
        return QStringLiteral("入力欄: 同じです。\n");
    // The comparison may use three quarters of the available memory, so 8 GiB available gives 6
    // GiB. Where the amount is unknown (negative), the limit stays at the largest size_t.
    std::size_t limit = std::size_t(-1);
    if (const qint64 available = availableMemoryBytes(); available >= 0)
        limit = std::size_t(available) / 4 * 3;
    const auto comparison = olvenar::CompareTexts(current, *journal.input, limit);
    // Both no result and a failed result lead to the "too large" line.
    if (!comparison || !comparison->ok())
        return QStringLiteral("入力欄: 違いますが、大きすぎるため比べませんでした。\n");
    return shownDiff(current, *journal.input, comparison->value());
}

} // namespace

QString journalDifferencesText(const olvenar::JournalRecord &journal,
                               const olvenar::JournalRecord &now)
{
    QString text = fieldLine(QStringLiteral("コマンド"), journal.command, now.command);
    // Parameters are numbered from 1 in the text: index 0 is shown as 引数1.
    for (std::size_t k = 0; k < journal.parameters.size(); ++k)
        text += fieldLine(QStringLiteral("引数%1").arg(k + 1), journal.parameters[k],
                          now.parameters[k]);
    // Encoding and line ends share one line, which shows no values.
    if (journal.encoding != now.encoding || journal.lineEnds != now.lineEnds)
        text += QStringLiteral("文字コード: 前回と違います。\n");
    return text + inputDifferences(journal, now);
}

QDialog *openJournalDifferences(QWidget *parent, const QString &text)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("JournalDifferences"));
    dialog->setWindowTitle(QStringLiteral("前回の作業との差分"));
    // The dialog deletes itself on close, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *view = new QPlainTextEdit(text, dialog);
    view->setObjectName(QStringLiteral("JournalDifferencesText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(640, 420);
    // open() returns at once and makes the dialog window-modal; the caller learns of its end
    // through finished.
    dialog->open();
    return dialog;
}
