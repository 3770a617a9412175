/*
 * Holds the main window's control table in twips and builds the controls from it. buildControls
 * creates each widget, names, places and colours it, fits label captions, and stores it in
 * MainWindowControls through the row's keep function, then chains focus by tab values. controlRect
 * converts a row to pixels and, for rows listed in kGrowth, moves and grows it by shares of extra
 * room. Later lookups go by object name, so the names in kGrowth and kScreenFocusOrder must match
 * the table's.
 */
#include "ui/window/layout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/text_view/input_area.h"
#include "ui/widgets/fitted_caption.h"
#include "ui/text_view/text_view.h"

namespace {

using K = ControlKind;
using C = MainWindowControls;

// Where a row's control goes in MainWindowControls: a member, or an element of an array member.
// The cast checks that the row's kind made the type that the member holds.
template <typename Member>
struct MemberType;
// For a pointer to member of type T Class::*, gives T: keep casts to it, and keepAt casts to its
// value_type.
template <typename Class, typename T>
struct MemberType<T Class::*>
{
    using type = T;
};

template <auto member>
void keep(C &controls, QWidget *control)
{
    using Pointer = typename MemberType<decltype(member)>::type;
    // qobject_cast yields null when the created widget is not of the member's type, so a row whose
    // kind does not match its member leaves that member null.
    controls.*member = qobject_cast<Pointer>(control);
}

// The index is fixed per row at compile time, so each row's function writes one element.
template <auto member, std::size_t index>
void keepAt(C &controls, QWidget *control)
{
    using Pointer = typename MemberType<decltype(member)>::type::value_type;
    (controls.*member)[index] = qobject_cast<Pointer>(control);
}

// The tooltip shared by the three parameter fields.
constexpr const char *kOmitTip = "省略したいときは/を入力";

// Name, kind, where the window keeps it, text, left, top, width, height, background,
// foreground, tab, accessible name, tooltip. Labels take no focus and are named by their
// captions.
const std::array<ControlSpec, 28> kControls = {{
    {"Label1(1)", K::Label, keepAt<&C::paneTitles, 1>, "入力ファイル", 420, 0, 1545, 255, 0x00FFFFC0},
    {"Drive1(0)", K::DriveList, keepAt<&C::driveLists, 0>, "", 45, 270, 2595, 300, -1, -1, 2, "入力ファイル：ドライブ"},
    {"Dir1(0)", K::FolderList, keepAt<&C::folderLists, 0>, "", 45, 570, 2595, 930, -1, -1, 4, "入力ファイル：フォルダー"},
    {"File1(0)", K::FileList, keepAt<&C::fileLists, 0>, "", 45, 1500, 2595, 2070, -1, -1, 3, "入力ファイル：ファイル"},
    {"Command2(0)", K::Button, keepAt<&C::editButtons, 0>, "編集", 2700, 240, 765, 345, 0x00C0FFFF, -1, 8, "入力ファイル：編集"},
    {"Label1(0)", K::Label, keepAt<&C::paneTitles, 0>, "バッチプログラム", 75, 3960, 1545, 255, 0x00FFFFC0},
    {"Command2(1)", K::Button, keepAt<&C::editButtons, 1>, "編集", 1620, 3915, 765, 345, 0x00C0FFFF, -1, 11, "バッチプログラム：編集"},
    {"Command4", K::Button, keep<&C::hint>, "ヒント", 2400, 3915, 705, 345, 0x00FFC0FF, -1, 15},
    {"Drive1(1)", K::DriveList, keepAt<&C::driveLists, 1>, "", 45, 4275, 2595, 300, -1, -1, 7, "バッチプログラム：ドライブ"},
    {"Dir1(1)", K::FolderList, keepAt<&C::folderLists, 1>, "", 45, 4575, 2595, 930, -1, -1, 5, "バッチプログラム：フォルダー"},
    {"File1(1)", K::FileList, keepAt<&C::fileLists, 1>, "", 45, 5520, 2595, 2070, -1, -1, 6, "バッチプログラム：ファイル"},
    {"Label2", K::Label, keep<&C::instruction>,
     "バッチ処理は、このテキストエリアに作用し結果エリアに入ります。元のファイルは変更されません。",
     3930, 90, 7575, 255, 0x00FFFFC0},
    {"Text1(0)", K::InputArea, keep<&C::input>, "", 3945, 450, 7455, 2625, -1, -1, 16, "テキストエリア"},
    {"Label5", K::Label, keep<&C::functionCaption>, "機能：", 2910, 3255, 495, 315, 0x00FFFFFF},
    {"Label4", K::Label, keep<&C::function>, "", 3435, 3240, 7980, 345, 0x00404040, 0x00C0FFFF},
    {"Command1", K::Button, keep<&C::run>, "実行", 3390, 3690, 1425, 375, kRunButtonIdleColour, -1, 1},
    {"Text2", K::LineEdit, keep<&C::command>, "", 4845, 3735, 3975, 285, -1, -1, 9, "コマンド"},
    {"Command3", K::Button, keep<&C::moveUp>, "↑上に移動", 10230, 3630, 1245, 495, 0x00C0FFFF, -1, 10},
    {"PARM(0)", K::Label, keepAt<&C::parameterCaptions, 0>, "引数1～", 3810, 4155, 2115, 225, 0x00FFFFC0},
    {"PARM(1)", K::Label, keepAt<&C::parameterCaptions, 1>, "引数2～", 6150, 4155, 2235, 225, 0x00FFFFC0},
    {"PARM(2)", K::Label, keepAt<&C::parameterCaptions, 2>, "引数3～", 8565, 4140, 2235, 225, 0x00FFFFC0},
    {"PARMM(2)", K::Label, keep<&C::parametersCaption>, "引数", 3300, 4425, 525, 225, 0x00FFFFC0},
    {"p1(0)", K::LineEdit, keepAt<&C::parameters, 0>, "", 3810, 4395, 2145, 285, -1, -1, 12, "引数1～", kOmitTip},
    {"p1(1)", K::LineEdit, keepAt<&C::parameters, 1>, "", 6180, 4395, 2085, 285, -1, -1, 13, "引数2～", kOmitTip},
    {"p1(2)", K::LineEdit, keepAt<&C::parameters, 2>, "", 8520, 4395, 2085, 285, -1, -1, 14, "引数3～", kOmitTip},
    {"Text1(1)", K::ResultArea, keep<&C::result>, "", 3945, 4725, 7455, 2625, -1, -1, 17, "バッチ処理結果"},
    {"Command5", K::Button, keep<&C::clear>, "Clear", 3150, 5715, 705, 375, 0x00FFFFC0, -1, 18},
    {"Label3", K::Label, keep<&C::resultCaption>, "バッチ処理結果", 3975, 7395, 1290, 270, 0x00FFFFC0},
}};

// How a control follows a larger window: the shares of the extra width and height by which it
// moves and grows. The input area's half of the extra height comes first; the rows under it
// move down by that half, and the result area takes the other half.
struct Growth
{
    const char *name;
    // Shares of the extra size: moveX 1 keeps Command3 at the same distance from the right edge,
    // and growHeight 0.5 gives half the extra height.
    double moveX, moveY, growWidth, growHeight;
};

// The three parameter columns split the extra width: column n moves by n thirds and each grows by
// one third. With 300 extra pixels the columns move by 0, 100 and 200 and each grows by 100.
constexpr double kThird = 1.0 / 3.0;

// Rows under the input area move down by half the extra height, and Label3, under the result area,
// moves by all of it. controlRect matches names exactly; a row that is not listed keeps its layout
// place.
const Growth kGrowth[] = {
    {"File1(0)", 0, 0, 0, 0.5},
    {"Label1(0)", 0, 0.5, 0, 0},
    {"Command2(1)", 0, 0.5, 0, 0},
    {"Command4", 0, 0.5, 0, 0},
    {"Drive1(1)", 0, 0.5, 0, 0},
    {"Dir1(1)", 0, 0.5, 0, 0},
    {"File1(1)", 0, 0.5, 0, 0.5},
    {"Label2", 0, 0, 1, 0},
    {"Text1(0)", 0, 0, 1, 0.5},
    {"Label5", 0, 0.5, 0, 0},
    {"Label4", 0, 0.5, 1, 0},
    {"Command1", 0, 0.5, 0, 0},
    {"Text2", 0, 0.5, 1, 0},
    {"Command3", 1, 0.5, 0, 0},
    {"PARM(0)", 0, 0.5, kThird, 0},
    {"PARM(1)", kThird, 0.5, kThird, 0},
    {"PARM(2)", 2 * kThird, 0.5, kThird, 0},
    {"PARMM(2)", 0, 0.5, 0, 0},
    {"p1(0)", 0, 0.5, kThird, 0},
    {"p1(1)", kThird, 0.5, kThird, 0},
    {"p1(2)", 2 * kThird, 0.5, kThird, 0},
    {"Text1(1)", 0, 0.5, 1, 0.5},
    {"Command5", 0, 0.5, 0, 0},
    {"Label3", 0, 1, 0, 0},
};

// The focus in the screen's order: each pane top to bottom, then the right side row by row.
const char *const kScreenFocusOrder[] = {
    "Command2(0)", "Drive1(0)", "Dir1(0)", "File1(0)",
    "Command2(1)", "Command4", "Drive1(1)", "Dir1(1)", "File1(1)",
    "Text1(0)", "Command1", "Text2", "Command3", "p1(0)", "p1(1)", "p1(2)",
    "Command5", "Text1(1)",
};

// Red is the lowest byte, green the next, blue the third; higher bits are ignored.
QColor colourOf(std::int64_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QWidget *createControl(const ControlSpec &spec, QWidget *canvas)
{
    const QString text = QString::fromUtf8(spec.text);
    switch (spec.kind) {
    case K::Label: {
        auto *label = new QLabel(text, canvas);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Without auto-fill a label draws no background, and the Window colour set by applyColours
        // would not show.
        label->setAutoFillBackground(true);
        return label;
    }
    case K::Button:
        return new QPushButton(text, canvas);
    case K::LineEdit:
        return new QLineEdit(canvas);
    case K::InputArea:
        return new InputArea(canvas);
    case K::ResultArea:
        return new TextView(canvas);
    case K::DriveList:
        return new QComboBox(canvas);
    case K::FolderList:
    case K::FileList: {
        auto *list = new QListWidget(canvas);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        return list;
    }
    }
    return nullptr;
}

void applyColours(const ControlSpec &spec, QWidget *control)
{
    // Buttons take their colour from a style sheet rather than the palette; a negative background
    // leaves their default look, and their foreground is never applied.
    if (spec.kind == K::Button) {
        if (spec.background >= 0)
            setButtonColour(control, spec.background);
        return;
    }
    QPalette palette = control->palette();
    // A negative value in the table keeps the palette's own colour.
    if (spec.background >= 0)
        palette.setColor(QPalette::Window, colourOf(spec.background));
    if (spec.foreground >= 0)
        palette.setColor(QPalette::WindowText, colourOf(spec.foreground));
    control->setPalette(palette);
}

} // namespace

std::span<const ControlSpec> mainWindowControls()
{
    return kControls;
}

int twipsToPixels(int twips)
{
    // Fifteen twips per pixel, rounded: 2595 twips gives 173 pixels, and 45 gives 3.
    return int(std::lround(twips / 15.0));
}

QString colourName(std::int64_t bgr)
{
    return colourOf(bgr).name();
}

void setButtonColour(QWidget *button, std::int64_t bgr)
{
    // A style sheet makes every style draw the face in this colour, as the layout asks.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: %1; border: 1px solid #808080; border-radius: 2px; }"
        "QPushButton:pressed { background-color: %2; }"
        "QPushButton:focus { border: 2px solid #3060c0; }"
        "QPushButton:disabled { color: #808080; }")
                              .arg(colourName(bgr), colourOf(bgr).darker(115).name()));
}

QRect controlRect(const ControlSpec &spec, QSize extra)
{
    QRect rect(twipsToPixels(spec.left), twipsToPixels(spec.top), twipsToPixels(spec.width),
               twipsToPixels(spec.height));
    // A linear search by name; the table is short.
    const auto growth = std::find_if(std::begin(kGrowth), std::end(kGrowth), [&](const Growth &g) {
        return std::strcmp(g.name, spec.name) == 0;
    });
    // Negative parts become zero, and QSize() turns into 0×0, which is null, so the layout
    // rectangle is returned unchanged.
    extra = extra.expandedTo(QSize(0, 0));
    if (growth == std::end(kGrowth) || extra.isNull())
        return rect;
    // Each share is rounded on its own. Text1(0) at 263,30 sized 497×175 with 300×200 extra
    // becomes 797×275 at the same place.
    const auto share = [](int room, double part) { return int(std::lround(room * part)); };
    rect.translate(share(extra.width(), growth->moveX), share(extra.height(), growth->moveY));
    rect.setSize(rect.size() + QSize(share(extra.width(), growth->growWidth),
                                     share(extra.height(), growth->growHeight)));
    return rect;
}

void chainFocus(const MainWindowControls &controls, FocusOrder order)
{
    // The run button's parent is the canvas, so run must be set before this is called.
    QWidget *canvas = controls.run->parentWidget();
    std::vector<QWidget *> chain;
    if (order == FocusOrder::Screen) {
        for (const char *name : kScreenFocusOrder)
            chain.push_back(canvas->findChild<QWidget *>(QString::fromUtf8(name)));
    } else {
        std::vector<const ControlSpec *> focusable;
        // A tab of zero or below marks a control that takes no focus; the rest are sorted by tab,
        // so Command1 (1) comes first, then Drive1(0) (2), then File1(0) (3).
        for (const ControlSpec &spec : kControls)
            if (spec.tab > 0)
                focusable.push_back(&spec);
        std::sort(focusable.begin(), focusable.end(),
                  [](const ControlSpec *a, const ControlSpec *b) { return a->tab < b->tab; });
        for (const ControlSpec *spec : focusable)
            chain.push_back(canvas->findChild<QWidget *>(QString::fromUtf8(spec->name)));
    }
    // setTabOrder on each consecutive pair makes the chain run in order.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

MainWindowControls buildControls(QWidget *canvas)
{
    MainWindowControls controls;
    // Table order is creation order, and a later sibling is drawn above an earlier one where they
    // overlap.
    for (const ControlSpec &spec : kControls) {
        QWidget *control = createControl(spec, canvas);
        // placeControls and chainFocus find the control again by this name.
        control->setObjectName(QString::fromUtf8(spec.name));
        // An empty extra size gives the plain layout rectangle.
        control->setGeometry(controlRect(spec, QSize()));
        applyColours(spec, control);
        // Without a name of its own a label or button is named by its text, also after a
        // handler changes it, and the change is announced to accessibility tools.
        if (spec.accessibleName)
            control->setAccessibleName(QString::fromUtf8(spec.accessibleName));
        if (spec.toolTip)
            control->setToolTip(QString::fromUtf8(spec.toolTip));
        // fitCaption measures against the label's width, so it must come after setGeometry.
        if (auto *label = qobject_cast<QLabel *>(control))
            fitCaption(label);
        // These are the controls that the layout-order chain leaves out.
        if (spec.tab <= 0)
            control->setFocusPolicy(Qt::NoFocus);
        spec.keep(controls, control);
    }
    // The first chain always follows the layout's order; ViewOptions may switch it to the screen's
    // order.
    chainFocus(controls, FocusOrder::Layout);
    return controls;
}
