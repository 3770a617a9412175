#include <QApplication>

#include "platform/termination.h"
#include "ui/main_window.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Olvenar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Olvenar"));
    quitEventLoopOnTerminationSignals();
    MainWindow window;
    window.show();
    return app.exec();
}
