/*
 * Grabs the widget's painted image, counts each RGB value over all its pixels, and returns the
 * value that occurs most often.
 */
#include "support/widget_colours.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace olvenar_test {

QColor faceColour(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the first colour found is kept, and QHash order is unspecified, so equal counts
        // pick either colour.
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

} // namespace olvenar_test
