#pragma once

#include <QFileDialog>

#include "core/text/exchange_format.h"

class QComboBox;

// "結果を保存": the file dialog (Qt's own, so that it looks the same everywhere and can hold
// more fields) with the encoding and the line ends of the saved file below the file name.
// It never asks about replacing a file itself: the window does, in its own words.
class SaveResultDialog : public QFileDialog
{
    Q_OBJECT
public:
    SaveResultDialog(const QString &folder, const olvenar::ExchangeFormat &format, QWidget *parent);

    QString chosenPath() const;
    olvenar::ExchangeFormat chosenFormat() const;

private:
    QComboBox *m_encoding = nullptr;
    QComboBox *m_lineEnds = nullptr;
};
