/*
 * Fills the given submenu with one checkable item per entry of kAllExchangeEncodings, in that
 * order, then a separator and the two line-end items. Each set of items sits in its own
 * QActionGroup, which is exclusive by default, so at most one item of each set is checked. Any
 * pick emits chosen with the format read back from the check states by shown(). show() only sets
 * the check states, which triggers neither group, so the controller can display a format without
 * it coming back as a pick.
 */
#include "ui/exchange/exchange_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// Object names, for tests and accessibility tools.
const char *objectNameOf(olvenar::ExchangeEncoding encoding)
{
    switch (encoding) {
    case olvenar::ExchangeEncoding::PlatformDefault:
        return "EncodingPlatformDefault";
    case olvenar::ExchangeEncoding::Utf8:
        return "EncodingUtf8";
    case olvenar::ExchangeEncoding::ShiftJis:
        return "EncodingShiftJis";
    case olvenar::ExchangeEncoding::EucJp:
        return "EncodingEucJp";
    case olvenar::ExchangeEncoding::Utf16LeBom:
        return "EncodingUtf16LeBom";
    }
    // Reached only for a value outside the enum; the item then gets an empty object name.
    return "";
}

} // namespace

ExchangeMenu::ExchangeMenu(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
{
    m_menu->setObjectName(QStringLiteral("ExchangeEncodingMenu"));
    auto *encodings = new QActionGroup(this);
    // The item array is sized from kAllExchangeEncodings, so index k pairs item k with encoding k
    // in show() and shown().
    for (std::size_t k = 0; k < m_encodings.size(); ++k) {
        const olvenar::ExchangeEncoding encoding = olvenar::kAllExchangeEncodings[k];
        QAction *item =
            m_menu->addAction(QString::fromUtf8(olvenar::ExchangeEncodingName(encoding)));
        item->setObjectName(QString::fromLatin1(objectNameOf(encoding)));
        item->setCheckable(true);
        encodings->addAction(item);
        m_encodings[k] = item;
    }
    m_menu->addSeparator();
    auto *lineEnds = new QActionGroup(this);
    m_lf = m_menu->addAction(QStringLiteral("改行: LF"));
    m_lf->setObjectName(QStringLiteral("LineEndsLf"));
    m_crLf = m_menu->addAction(QStringLiteral("改行: CR LF"));
    m_crLf->setObjectName(QStringLiteral("LineEndsCrLf"));
    for (QAction *item : {m_lf, m_crLf}) {
        item->setCheckable(true);
        lineEnds->addAction(item);
    }
    for (QActionGroup *group : {encodings, lineEnds})
        connect(group, &QActionGroup::triggered, this, [this] { emit chosen(shown()); });
    // This leaves one item of each group checked until the controller shows the saved format.
    show(olvenar::ExchangeFormat());
}

void ExchangeMenu::show(const olvenar::ExchangeFormat &format)
{
    for (std::size_t k = 0; k < m_encodings.size(); ++k)
        m_encodings[k]->setChecked(olvenar::kAllExchangeEncodings[k] == format.encoding);
    m_lf->setChecked(format.lineEnds == olvenar::LineEnds::Lf);
    m_crLf->setChecked(format.lineEnds == olvenar::LineEnds::CrLf);
}

olvenar::ExchangeFormat ExchangeMenu::shown() const
{
    olvenar::ExchangeFormat format;
    // If no encoding item is checked, the encoding stays at ExchangeFormat's default.
    for (std::size_t k = 0; k < m_encodings.size(); ++k)
        if (m_encodings[k]->isChecked())
            format.encoding = olvenar::kAllExchangeEncodings[k];
    format.lineEnds = m_crLf->isChecked() ? olvenar::LineEnds::CrLf : olvenar::LineEnds::Lf;
    return format;
}
