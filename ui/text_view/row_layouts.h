#pragma once

#include <QFont>
#include <QList>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <unordered_map>

#include "ui/text_view/text_rows.h"

class QPaintDevice;

// The laid-out rows of a text: each row shaped once into a QTextLayout and kept only while it
// is on screen (or was just touched by keyboard or mouse), so that memory stays flat however
// large the text is. Apart from the widget so that rows are laid out in one place, and so that
// the pixel geometry of a row can be asked without painting anything.
class RowLayouts
{
public:
    explicit RowLayouts(const TextRows &rows);
    ~RowLayouts();

    // The font rows are drawn in and the device they are drawn on; forgets every layout.
    void setFont(const QFont &font, QPaintDevice *device);
    // Told whenever a row turns out wider than any before; the scroll range must follow.
    void setWidenedListener(std::function<void()> listener) { m_widened = std::move(listener); }

    QTextLayout &layoutOf(qsizetype row) const;
    // A layout of the row's drawn text with `insert` put in at `column`, for what an input
    // method is composing: drawn with the row, yet not part of the text. Not kept.
    std::unique_ptr<QTextLayout>
    layoutWithInsert(qsizetype row, qsizetype column, const QString &insert,
                     const QList<QTextLayout::FormatRange> &insertFormats) const;

    // Pixels from the row's start to `pos`, a position inside the row's drawn text or at its end.
    qreal xOf(qsizetype row, qsizetype pos) const;
    // The position in the row nearest to `x` pixels from the row's start.
    qsizetype positionAtX(qsizetype row, qreal x) const;

    // Widest row known, in pixels. It only grows while a text is shown, as rows wider than the
    // first estimate get laid out, so the horizontal range never cuts text off.
    qreal contentWidth() const { return m_contentWidth; }
    // Starts the width again for a new text or font: an estimate from the longest row, made
    // exact for one such row by laying it out.
    void measureContentWidth();

    void clear() { m_layouts.clear(); }
    // Keeps the layouts of rows [first, last] once the cache holds many more than that.
    void trim(qsizetype first, qsizetype last) const;
    // After an edit: rows it touched are forgotten, later rows keep their layouts under their
    // new numbers.
    void follow(const RowSplice &splice);

private:
    std::unique_ptr<QTextLayout> makeLayout(QString content,
                                            const QList<QTextLayout::FormatRange> &formats) const;
    QString drawnText(qsizetype row) const;
    void noteRowWidth(qreal width) const;

    const TextRows &m_rows;
    QFont m_font;
    QPaintDevice *m_device = nullptr;
    std::function<void()> m_widened;
    mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
    mutable qreal m_contentWidth = 0;
};
