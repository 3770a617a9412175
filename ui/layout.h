#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <span>

class QWidget;

// The main window's controls as data: one row per control with its name, kind, caption,
// rectangle and colours. Positions are in twips from the top-left corner of the client area;
// colours are 0x00BBGGRR values.
enum class ControlKind {
    Label,
    Button,
    LineEdit,
    InputArea,
    ResultArea,
    DriveList,
    FolderList,
    FileList,
};

struct ControlSpec
{
    const char *name; // object name, as the handlers address the control
    ControlKind kind;
    const char *text; // caption at start-up (UTF-8); empty for none
    int left;
    int top;
    int width;
    int height;
    std::int64_t background = -1; // -1: the platform's standard colour for the kind
    std::int64_t foreground = -1;
    int tab = 0;                       // place in the focus order; 0 for labels
    const char *accessibleName = nullptr; // for fields: the caption that stands beside them
    const char *toolTip = nullptr;
};

std::span<const ControlSpec> mainWindowControls();

// Twips to logical pixels (15 twips to a pixel at 96 dpi; Qt scales logical pixels with the
// screen's device pixel ratio).
int twipsToPixels(int twips);

// The colour of a 0x00BBGGRR value as a style-sheet colour, "#rrggbb".
QString colourName(std::int64_t bgr);

// Creates every control of the table as a child of `canvas`, at its place, with its colours,
// texts and accessible names, chains the focus order, and returns the controls by name.
QHash<QString, QWidget *> buildControls(QWidget *canvas);

// The Run button's colours: its design colour, and the one it takes after the first run.
inline constexpr std::int64_t kRunButtonIdleColour = 0x00C0FFFF;
inline constexpr std::int64_t kRunButtonRunColour = 0x00C0C0FF;

// The main window's client area in twips and its background colour.
inline constexpr int kClientWidthTwips = 11700;
inline constexpr int kClientHeightTwips = 7800;
inline constexpr std::int64_t kWindowBackground = 0x00EEEEC0;

// Gives a button its face colour.
void setButtonColour(QWidget *button, std::int64_t bgr);
