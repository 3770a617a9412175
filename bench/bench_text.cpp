/*
 * Builds a text of at least utf8Bytes bytes as UTF-8 from random lines, with a fixed seed so that
 * every run gives the same text. It counts the bytes as it appends them and never encodes the text
 * to measure it.
 */
#include "bench_text.h"

#include <random>

QString generateText(qsizetype utf8Bytes)
{
    static const char16_t kJapanese[] = u"日本語のテキスト処理は文字コードと改行に気を付けて行います。";
    static const char kLatin[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789,.;:-";
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(40, 120);
    std::uniform_int_distribution<int> tenth(0, 9);
    QString text;
    text.reserve(utf8Bytes);
    qsizetype bytes = 0;
    // The size is tested only between lines, so the text can run past the target by up to one
    // whole line. A Japanese line counts three bytes for each character, so it adds at most 361
    // bytes.
    while (bytes < utf8Bytes) {
        const int n = length(random);
        const bool japanese = tenth(random) == 0;
        for (int i = 0; i < n; ++i) {
            if (japanese) {
                text += QChar(kJapanese[random() % (std::size(kJapanese) - 1)]);
                bytes += 3;
            } else {
                text += QLatin1Char(kLatin[random() % (sizeof(kLatin) - 1)]);
                bytes += 1;
            }
        }
        text += QLatin1Char('\n');
        bytes += 1;
    }
    return text;
}
