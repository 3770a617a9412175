#include "support/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace olvenar_test {

QStringList takeMessageBoxes()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
            texts << box->text();
            box->close();
        }
    }
    QApplication::processEvents();
    return texts;
}

} // namespace olvenar_test
