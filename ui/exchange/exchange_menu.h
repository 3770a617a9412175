#pragma once

#include <QObject>
#include <array>

#include "core/text/exchange_format.h"

class QAction;
class QMenu;

// "ファイル" → "文字コード": the exchange files' encoding, one of five, and apart from it
// their line ends, LF or CR LF. Each item is checkable, one of each group checked.
class ExchangeMenu : public QObject
{
    Q_OBJECT
public:
    // Fills `menu`, the submenu "文字コード".
    ExchangeMenu(QMenu *menu, QObject *parent);

    // Checks the items of `format`, without a `chosen` signal.
    void show(const olvenar::ExchangeFormat &format);
    olvenar::ExchangeFormat shown() const;
    QMenu *menu() const { return m_menu; }

signals:
    // The user picked an item; `format` is what the menu shows now.
    void chosen(const olvenar::ExchangeFormat &format);

private:
    QMenu *m_menu = nullptr;
    std::array<QAction *, std::size(olvenar::kAllExchangeEncodings)> m_encodings{};
    QAction *m_lf = nullptr;
    QAction *m_crLf = nullptr;
};
