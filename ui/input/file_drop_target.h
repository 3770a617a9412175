#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class QWidget;

// Makes widgets that know nothing of drops (a pane's lists) take files dragged onto them and
// report them with dropped(). Anything else dragged there is refused.
class FileDropTarget : public QObject
{
    Q_OBJECT
public:
    // `widgets` take drops for the life of this object; for a list, its viewport is what the
    // pointer is over.
    FileDropTarget(const QList<QWidget *> &widgets, QObject *parent);

signals:
    void dropped(const QList<QUrl> &urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
