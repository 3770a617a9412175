#include <QApplication>

#include "platform/system/termination.h"
#include "ui/main_window/main_window.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // No display name: the window system would add it to the caption of every window.
    QApplication::setApplicationName(QStringLiteral("Olvenar"));
    quitEventLoopOnTerminationSignals();
    MainWindow window;
    window.show();
    return app.exec();
}
