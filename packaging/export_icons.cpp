// Draws the window's icon at every size into a hicolor icon theme folder, at build time, so
// that the icon that the desktop's menus show is the window's own drawing:
//   olvenar_export_icons <theme folder> <icon name>
// writes <theme folder>/<n>x<n>/apps/<icon name>.png for each size.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

#include "ui/main_window/window_icon.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <theme folder> <icon name>\n", argv[0]);
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : kWindowIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !drawWindowIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
