// Keys that reach Run from anywhere in the window, and what the controls say about their
// keys and about what to type. They act as a click on "実行" does, under its rules: nothing
// while a run is under way (the button is disabled then), nothing for a blank command.
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "ui/main_window/main_window.h"

void MainWindow::createRunKeys()
{
    // Return and the keypad's Enter are two keys; users press either.
    const QKeySequence runKeys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_Return),
        QKeySequence(Qt::CTRL | Qt::Key_Enter),
        QKeySequence(Qt::Key_F5),
    };
    for (const QKeySequence &keys : runKeys) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setAutoRepeat(false);
        // click() does nothing on a disabled button.
        connect(shortcut, &QShortcut::activated, m_ui.run, &QPushButton::click);
    }
    m_ui.run->setToolTip(QStringLiteral("コマンドを実行します (Ctrl+Enter または F5)"));
    m_ui.command->setPlaceholderText(
        QStringLiteral("コマンドを入力するか、スクリプトを選んでください"));
}
