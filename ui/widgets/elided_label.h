#pragma once

#include <QLabel>

// The height of one line of Japanese and Latin text in the widget's font, fallback fonts
// included: the lines of the status area keep it whether they show a text or none, so that
// the area never grows into the layout above it.
int oneLineHeight(const QWidget *widget);

// A one-line label of the status area that never widens the window: a text longer than its
// room is cut with "…" (at the end, or in the middle for a path, whose both ends tell most),
// while the whole text stays its accessible name, so that a screen reader reads all of it.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // A text that changes every second or so (a run's time): shown, but neither announced as
    // the label's new name nor laid out anew, so that following it costs nothing, also where a
    // screen reader follows the window. The name stays what the last setFullText() gave.
    void setTickingText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_fullText;
    int m_lineHeight = 0;
};
