/*
 * Words a comparison refused for want of memory, a diff too big for the clipboard, and a diff not
 * saved. Sizes show as whole megabytes rounded up, and save failures reuse the general failure
 * text.
 */
#include "ui/messages/diff_messages.h"

#include "ui/messages/failure_text.h"

namespace {

// Megabytes, rounded up: a need is never understated.
QString megabytes(std::int64_t bytes)
{
    // A negative size counts as 0, and the rest rounds up: 1 byte gives 1, 1048576 gives 1,
    // 1048577 gives 2.
    const std::int64_t mib = std::int64_t(1) << 20;
    return QString::number(qlonglong((std::max<std::int64_t>(bytes, 0) + mib - 1) / mib));
}

} // namespace

QString comparisonRefusedStatus()
{
    return QStringLiteral("変更: メモリーが足りないため計算しません");
}

QString comparisonRefusedDetails(const olvenar::Failure &failure)
{
    // The failure's size is what the comparison needs and its limit is what is free, so the
    // message shows the need first.
    return QStringLiteral("入力と結果を比べるには約 %1 MB のメモリーが要りますが、いま使えるのは"
                          "約 %2 MB です。差分は計算しませんでした。")
        .arg(megabytes(failure.size), megabytes(failure.limit));
}

QString diffTooLargeToCopyMessage(std::size_t bytes, std::size_t limit)
{
    return QStringLiteral("差分が大きすぎるため、クリップボードにはコピーしませんでした (約 %1 MB、"
                          "上限 %2 MB)。「差分を保存…」でファイルに保存してください。")
        .arg(megabytes(std::int64_t(bytes)), megabytes(std::int64_t(limit)));
}

QString diffNotSavedMessage(const olvenar::Failure &failure)
{
    return QStringLiteral("差分を保存できませんでした。\n%1").arg(failureText(failure));
}
