#pragma once

#include <QIcon>

// The main window's own icon, drawn at 32 × 32 and 16 × 16 pixels in a few flat colours.
QIcon makeWindowIcon();
