// The window's icon at the sizes a desktop asks for: task bars and window switchers take large
// ones, and each is a drawing of its own, not an enlarged small one.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

#include "support/run_window.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/window_icon.h"

namespace {

// Fault: the icon held only 16 and 32 pixel images, so a task bar or window switcher asking
// for a large one enlarged the 32 pixel image into a blur.
TEST(WindowIcon, OffersEverySizeUpTo256Drawn)
{
    olvenar_test::RunWindow run;
    const QIcon icon = run.window->windowIcon();
    for (const int size : {16, 32, 48, 64, 128, 256})
        EXPECT_EQ(icon.actualSize(QSize(size, size)), QSize(size, size)) << size;
}

// Colours differ by more than a blend's worth in some channel.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(WindowIcon, ALargeSizeIsTheSameDesignWithSharpEdges)
{
    const QImage small = drawWindowIcon(32).convertToFormat(QImage::Format_ARGB32);
    const QImage large = drawWindowIcon(256).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(large.size(), QSize(256, 256));

    // The same design: shrunk to 32 pixels, the large drawing has the small one's colours
    // wherever the small one is flat (away from its edges, which outlines of other widths move).
    const QImage shrunk = large.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int flat = 0;
    int unlike = 0;
    for (int y = 1; y < 31; ++y) {
        for (int x = 1; x < 31; ++x) {
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && small.pixel(x + dx, y + dy) == small.pixel(x, y);
            if (!uniform)
                continue;
            ++flat;
            unlike += channelDistance(shrunk.pixel(x, y), small.pixel(x, y)) > 40;
        }
    }
    EXPECT_GT(flat, 200);
    EXPECT_LT(unlike, flat / 20) << unlike << " of " << flat << " flat pixels differ";

    // Sharp: a pixel of a blurred enlargement stands between colours wherever an edge passes;
    // a drawing at the size has only its flat colours beside thin smoothed edges.
    const QImage enlarged = small.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto inBetween = [](const QImage &image) {
        int count = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                count += channelDistance(image.pixel(x - 1, y), image.pixel(x + 1, y)) > 0 &&
                         channelDistance(image.pixel(x - 1, y), image.pixel(x, y)) > 24 &&
                         channelDistance(image.pixel(x, y), image.pixel(x + 1, y)) > 24;
        return count;
    };
    EXPECT_LT(inBetween(large) * 3, inBetween(enlarged));
}

} // namespace
