#pragma once

class WindowHost;

// The items of the "ヘルプ" (help) menu: a short reference of the tag lines with an example
// script, the keyboard's keys, and the version. Each item opens a message box of its own
// beside the window.
void addHelpMenu(WindowHost &host);
