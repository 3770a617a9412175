#pragma once

#include <QObject>
#include <QSize>

class QAction;
class WindowHost;

// "表示": how the window itself behaves, beyond its specified layout, each choice remembered.
//  - "ウィンドウに合わせて広げる": a window made larger than the layout gives the room to the
//    text areas and the file lists, the rows of buttons and fields keeping their places beside
//    them; the layout's size becomes the smallest the window can be, and the size the user
//    chose is the size of the next start. Off, the layout stays as it stands.
//  - "Tab で画面の順に移動": Tab goes through the controls in the order they stand on the
//    screen. Off, it follows the layout's own order.
class ViewOptions : public QObject
{
    Q_OBJECT
public:
    explicit ViewOptions(WindowHost &host, QObject *parent = nullptr);

    // Gives the window the size remembered, when it grows with the window; called once the
    // window has its own size.
    void restoreSize();
    // Remembers the window's size for the next start.
    void finish();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setGrowing(bool on);
    void setScreenOrder(bool on);
    void placeControls();
    QSize layoutSize() const;

    WindowHost &m_host;
    QWidget *m_canvas = nullptr;
    QAction *m_grow = nullptr;
    QAction *m_screenOrder = nullptr;
};
