/*
 * Builds the refusal shown when a clipboard copy would need more memory than is free.
 */
#include "ui/messages/clipboard_messages.h"

#include <QLocale>

QString copyRefusedText(qint64 bytes)
{
    // Bytes round up to whole megabytes, so 1 byte shows as 1 MB and 1048577 bytes as 2 MB; the
    // Japanese locale groups the digits.
    return QStringLiteral("選んだ範囲が大きすぎるため、クリップボードにコピーしませんでした。\n\n"
                          "コピーには %1 MB のメモリが要りますが、今そのメモリがありません。"
                          "範囲を小さくするか、「結果を保存…」でファイルに保存してください。")
        .arg(QLocale(QLocale::Japanese).toString((bytes + (1 << 20) - 1) >> 20));
}
