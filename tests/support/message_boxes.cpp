/*
 * Reads and closes the visible message boxes among the top-level widgets, and builds a gtest
 * assertion on them that names what differed.
 */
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
    // Runs the events that the closes posted before the texts are returned.
    QApplication::processEvents();
    return texts;
}

::testing::AssertionResult oneMessageSaying(const QString &beginning,
                                            std::initializer_list<QString> pieces)
{
    const QStringList texts = takeMessageBoxes();
    // None or several fail alike, with the count and every text joined by " | ".
    if (texts.size() != 1)
        return ::testing::AssertionFailure()
               << texts.size() << " messages: " << texts.join(QStringLiteral(" | ")).toStdString();
    const QString &text = texts.first();
    if (!text.startsWith(beginning))
        return ::testing::AssertionFailure()
               << "the message does not begin with \"" << beginning.toStdString()
               << "\": " << text.toStdString();
    // Pieces are checked in order and the first one missing is reported; an empty list checks only
    // the beginning.
    for (const QString &piece : pieces)
        if (!text.contains(piece))
            return ::testing::AssertionFailure() << "the message does not say \""
                                                 << piece.toStdString() << "\": " << text.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace olvenar_test
