#pragma once

#include <QWidget>

// What tells a preview from a result: a tint over the whole area and the word "プレビュー"
// in its top right corner. Lies over the area without taking its clicks or keys, and follows
// its size.
class PreviewMark : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewMark(QWidget *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
