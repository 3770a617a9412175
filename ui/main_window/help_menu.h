#pragma once

class QMainWindow;

// The "ヘルプ" (help) menu, added to the end of the window's menu bar: a short reference of
// the tag lines with an example script, the keyboard's keys, and the version. Each item opens
// a message box of its own beside the window.
void addHelpMenu(QMainWindow *window);
