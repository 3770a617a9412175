#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

class InputArea;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TextView;

// The main window's controls, typed, by what they do. Each comment gives the control's name in
// the layout table, which is also its object name (for tests and accessibility tools). Pane
// arrays are indexed by pane (0 the input pane, 1 the script pane), parameter arrays by
// parameter (0 to 2).
struct MainWindowControls
{
    std::array<QLabel *, 2> paneTitles{};       // Label1(1), Label1(0): opposite indexes
    std::array<QComboBox *, 2> driveLists{};    // Drive1
    std::array<QListWidget *, 2> folderLists{}; // Dir1
    std::array<QListWidget *, 2> fileLists{};   // File1
    std::array<QPushButton *, 2> editButtons{}; // Command2
    QPushButton *hint = nullptr;                // Command4
    QLabel *instruction = nullptr;              // Label2
    InputArea *input = nullptr;                 // Text1(0)
    QLabel *functionCaption = nullptr;          // Label5
    QLabel *function = nullptr;                 // Label4
    QPushButton *run = nullptr;                 // Command1
    QLineEdit *command = nullptr;               // Text2
    QPushButton *moveUp = nullptr;              // Command3
    std::array<QLabel *, 3> parameterCaptions{}; // PARM
    QLabel *parametersCaption = nullptr;        // PARMM(2)
    std::array<QLineEdit *, 3> parameters{};    // p1
    TextView *result = nullptr;                 // Text1(1)
    QPushButton *clear = nullptr;               // Command5
    QLabel *resultCaption = nullptr;            // Label3
};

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
    const char *name; // object name: the control's name in tests and accessibility tools
    ControlKind kind;
    // Puts the control made for this row where the window's handlers find it.
    void (*keep)(MainWindowControls &controls, QWidget *control);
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
// texts and accessible names, chains the focus order, and returns the controls.
MainWindowControls buildControls(QWidget *canvas);

// The control's rectangle in pixels when the client area is `extra` pixels wider and taller
// than the layout's: the text areas and the file lists grow with it, the rows of buttons and
// fields keep their places relative to them. With no extra room it is the table's rectangle.
QRect controlRect(const ControlSpec &spec, QSize extra);

// The order in which Tab moves the focus: the layout table's, or the screen's (top to bottom
// and left to right, in the input pane, the script pane, then the text areas and their rows).
enum class FocusOrder { Layout, Screen };
void chainFocus(const MainWindowControls &controls, FocusOrder order);

// The Run button's colours: its design colour, and the one it takes after the first run.
inline constexpr std::int64_t kRunButtonIdleColour = 0x00C0FFFF;
inline constexpr std::int64_t kRunButtonRunColour = 0x00C0C0FF;

// The main window's client area in twips and its background colour.
inline constexpr int kClientWidthTwips = 11700;
inline constexpr int kClientHeightTwips = 7800;
inline constexpr std::int64_t kWindowBackground = 0x00EEEEC0;

// Gives a button its face colour.
void setButtonColour(QWidget *button, std::int64_t bgr);
