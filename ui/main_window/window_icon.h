#pragma once

#include <QIcon>
#include <QImage>
#include <array>

// The sizes at which the window's icon is drawn: the two of the window's design, and larger
// ones for task bars, window switchers and the desktop's menus, so that no size is a blurred
// enlargement of a small one.
inline constexpr std::array<int, 7> kWindowIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The main window's own icon, drawn at every size of kWindowIconSizes.
QIcon makeWindowIcon();

// One size of the icon, drawn afresh: a sheet of text with a funnel over it. Needs no
// application object, so that the build can draw the icons that the desktop shows.
QImage drawWindowIcon(int size);
