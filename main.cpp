#include <QApplication>
#include <QCoreApplication>

#include "platform/system/starting_console.h"
#include "platform/system/termination.h"
#include "ui/main_window/main_window.h"
#include "ui/program/program_arguments.h"
#include "ui/program/qt_translations.h"

int main(int argc, char **argv)
{
    // The help, the version and refused arguments are answered before any window exists, so
    // they need no display.
    const ProgramArguments arguments = readProgramArguments(programArgumentList(argc, argv));
    if (arguments.action != ProgramArguments::Action::Start) {
        QCoreApplication core(argc, argv);
        reachStartingConsole();
        return answerWithoutWindow(arguments);
    }
    // Every argument is the program's: Qt takes none of its own options from the command line,
    // so a file named like one of them ("-style") is opened, not taken away.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // No display name: the window system would add it to the caption of every window.
    QApplication::setApplicationName(QStringLiteral("Olvenar"));
    // The desktop entry's name (packaging/), by which docks and task bars find the window's
    // icon and menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quendrell.Olvenar"));
    installQtTranslations();
    quitEventLoopOnTerminationSignals();
    MainWindow window;
    window.show();
    window.openFiles(arguments.files);
    return app.exec();
}
