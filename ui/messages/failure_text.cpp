/*
 * Turns a Failure into the single sentence the user reads, choosing the wording by the failure's
 * kind. File-related kinds go through namingSubject, which puts the subject path, with native
 * separators, in front of the text. Folder and drive kinds, and the editor start failure, put the
 * subject inside the sentence instead. Sizes are written with C-locale digits.
 */
#include "ui/messages/failure_text.h"

#include <QDir>
#include <QLocale>

using olvenar::Failure;
using olvenar::FailureKind;

namespace {

// "<file>: <what happened>", or either alone when the other is missing.
QString namingSubject(const Failure &failure, const QString &text)
{
    // There are three shapes: text alone with no subject, subject alone with empty text, and
    // otherwise "subject: text".
    if (failure.subject.empty())
        return text;
    const QString subject = QDir::toNativeSeparators(QString::fromStdString(failure.subject));
    if (text.isEmpty())
        return subject;
    return subject + QStringLiteral(": ") + text;
}

// Why bytes are not text: the character found in them that no text holds.
QString notTextText(const Failure &failure)
{
    const QString refused = QStringLiteral("テキストファイルではないため読み込めません");
    if (!failure.character)
        return refused;
    // NUL gets its name because U+0000 says little to a user. Other characters show as U+ and at
    // least four uppercase hex digits, for example U+FEFF.
    const QString character = *failure.character == U'\0'
                                  ? QStringLiteral("NUL")
                                  : QStringLiteral("U+%1")
                                        .arg(uint(*failure.character), 4, 16, QLatin1Char('0'))
                                        .toUpper();
    return refused + QStringLiteral(" (%1 文字を含みます)").arg(character);
}

// What a special file is, in the words of a user who picked it by its name.
QString specialFileText(olvenar::SpecialFile special)
{
    // Other, and any value no case names, leaves the switch and gets the generic wording below.
    switch (special) {
    case olvenar::SpecialFile::Pipe:
        return QStringLiteral("パイプ（FIFO）");
    case olvenar::SpecialFile::Socket:
        return QStringLiteral("ソケット");
    case olvenar::SpecialFile::CharacterDevice:
        return QStringLiteral("キャラクターデバイス");
    case olvenar::SpecialFile::BlockDevice:
        return QStringLiteral("ブロックデバイス");
    case olvenar::SpecialFile::Other:
        break;
    }
    return QStringLiteral("特殊なファイル");
}

} // namespace

QString failureText(const Failure &failure)
{
    // Converted once up front, because System and the fallback after the switch both use it.
    const QString systemMessage = QString::fromStdString(failure.systemMessage);
    switch (failure.kind) {
    case FailureKind::System:
        // When starting the editor fails, the subject is the editor's name, not a file path. It
        // goes into the sentence as it is, without separator conversion.
        if (failure.operation == olvenar::Operation::Start)
            return QStringLiteral("テキストエディター「%1」を起動できませんでした: %2")
                .arg(QString::fromStdString(failure.subject), systemMessage);
        return namingSubject(failure, systemMessage);
    // The size is the file's length and the limit is half of the memory free now, as the message
    // itself tells the user.
    case FailureKind::TooLarge:
        return namingSubject(
            failure,
            QStringLiteral("ファイルが大きすぎて読み込めません (%1 バイト、上限 %2 バイト)。"
                           "上限は、いま使えるメモリの半分です。")
                .arg(QLocale::c().toString(qint64(failure.size)),
                     QLocale::c().toString(qint64(failure.limit))));
    // Here the limit holds the length that was expected and the size holds what was read, so the
    // arguments swap: expected 100, read 60 shows as 100 then 60.
    case FailureKind::Shrank:
        return namingSubject(
            failure, QStringLiteral("読み込みの途中でファイルが短くなりました (%1 バイトのはずが "
                                    "%2 バイト)。もう一度読み込んでください。")
                         .arg(QLocale::c().toString(qint64(failure.limit)),
                              QLocale::c().toString(qint64(failure.size))));
    case FailureKind::NotText:
        return namingSubject(failure, notTextText(failure));
    case FailureKind::NotRtf:
        return namingSubject(failure, QStringLiteral("RTF 文書ではありません"));
    // These kinds name no subject, so their text is fixed.
    case FailureKind::NothingSelected:
        return QStringLiteral("ファイルが選択されていません。"
                              "編集するファイルを一覧から選んでください。");
    case FailureKind::NoProgram:
        return QStringLiteral("テキストエディターが見つかりません。"
                              "テキストファイルを開く既定のアプリケーションを設定するか、"
                              "テキストエディター（gedit、kate、mousepad など）を"
                              "インストールしてください。");
    // The folder panes name a folder, or the path whose drive they looked for; without a
    // subject no folder or no drive was named at all.
    case FailureKind::NotFound:
        // An empty subject means no folder was given at all, rather than one that went missing.
        if (failure.subject.empty())
            return QStringLiteral("フォルダーが指定されていません。");
        return QStringLiteral("フォルダー「%1」が見つかりません。"
                              "削除されたか、取り外された可能性があります。")
            .arg(QString::fromStdString(failure.subject));
    case FailureKind::NotAFolder:
        return QStringLiteral("「%1」はフォルダーではありません。")
            .arg(QString::fromStdString(failure.subject));
    case FailureKind::AccessDenied:
        return QStringLiteral("フォルダー「%1」を開く権限がありません。")
            .arg(QString::fromStdString(failure.subject));
    case FailureKind::AlreadyExists:
        return namingSubject(failure, QStringLiteral("同じ名前のファイルが既にあります"));
    case FailureKind::Unencodable:
        // The counts go in as plain numbers, without locale formatting.
        return namingSubject(
            failure, QStringLiteral("選んだ文字コードでは表せない文字が %1 個あります（最初は %2 行目 %3 文字目）")
                         .arg(failure.size)
                         .arg(failure.line)
                         .arg(failure.column));
    case FailureKind::Busy:
        return QStringLiteral("前の処理が終わっていません。終わってから、もう一度お試しください。");
    case FailureKind::NotAPlainFile:
        return namingSubject(
            failure, QStringLiteral("%1は読み込めません。通常のファイルではなく、終わりのない"
                                    "データや、書き込まれるまで待ち続けるデータを読むおそれが"
                                    "あるため、拒否しました。")
                         .arg(specialFileText(failure.special)));
    case FailureKind::OutOfMemory:
        // A negative size means the amount that could not be allocated is unknown, so no byte
        // count is shown.
        if (failure.size < 0)
            return namingSubject(failure, QStringLiteral("メモリが足りないため読み込めません。"));
        return namingSubject(failure,
                             QStringLiteral("メモリが足りないため読み込めません (%1 バイト)。")
                                 .arg(QLocale::c().toString(qint64(failure.size))));
    case FailureKind::NoDrive:
        // An empty subject means there was no path to look up a drive for.
        if (failure.subject.empty())
            return QStringLiteral("ドライブが見つかりません。");
        return QStringLiteral("「%1」を含むドライブが見つかりません。")
            .arg(QString::fromStdString(failure.subject));
    }
    // Reached only for a kind that none of the cases names. It falls back to the system's message
    // with the subject.
    return namingSubject(failure, systemMessage);
}
