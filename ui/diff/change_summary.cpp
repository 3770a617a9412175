/*
 * Free functions turn a TextComparison and a change position into texts with grouped counts, and
 * ChangeSummary shows them in one row of labels and two tool buttons. showComparing, showRefusal
 * and clear empty the sizes label and hide the navigation. showComparison fills both labels but
 * leaves the navigation as it was, so the caller shows it through showNavigation and setPosition.
 * The buttons only emit previousRequested and nextRequested; moving among the changes is up to
 * whoever listens.
 */
#include "ui/diff/change_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/widgets/grouped_count.h"

QString changeCountsText(const olvenar::TextComparison &comparison)
{
    // For an identical comparison, no counts are shown at all.
    if (comparison.identical())
        return QStringLiteral("変更なし");
    return QStringLiteral("変更: +%1 行 −%2 行")
        .arg(groupedCount(comparison.added), groupedCount(comparison.removed));
}

QString changeSizesText(const olvenar::TextComparison &comparison)
{
    return QStringLiteral("入力 %1 行 / 結果 %2 行")
        .arg(groupedCount(comparison.inputLines), groupedCount(comparison.resultLines));
}

QString changeSizesDetails(const olvenar::TextComparison &comparison)
{
    return QStringLiteral("入力 %1 行 (%2 バイト) / 結果 %3 行 (%4 バイト)")
        .arg(groupedCount(comparison.inputLines), groupedCount(comparison.inputBytes),
             groupedCount(comparison.resultLines), groupedCount(comparison.resultBytes));
}

QString changePositionText(std::optional<std::size_t> current, std::size_t changes)
{
    if (!current)
        return QStringLiteral("%1 か所").arg(groupedCount(changes));
    // current is zero-based and shown one-based: current 0 of 7 reads "1 / 7 か所", and with no
    // current it shows only the total, "7 か所".
    return QStringLiteral("%1 / %2 か所").arg(groupedCount(*current + 1), groupedCount(changes));
}

ChangeSummary::ChangeSummary(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChangeSummary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_change = new QLabel(this);
    m_change->setObjectName(QStringLiteral("ChangeCounts"));
    m_sizes = new QLabel(this);
    m_sizes->setObjectName(QStringLiteral("ChangeSizes"));
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("PreviousChange"));
    m_previous->setText(QStringLiteral("▲"));
    m_previous->setToolTip(QStringLiteral("前の変更へ (Shift+F8)"));
    m_previous->setAccessibleName(QStringLiteral("前の変更"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("NextChange"));
    m_next->setText(QStringLiteral("▼"));
    m_next->setToolTip(QStringLiteral("次の変更へ (F8)"));
    m_next->setAccessibleName(QStringLiteral("次の変更"));
    for (QToolButton *button : {m_previous, m_next}) {
        button->setAutoRaise(true);
        // Qt::TabFocus lets Tab reach a button, while a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
    }
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("ChangePosition"));
    row->addWidget(m_change);
    row->addWidget(m_sizes);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_position);
    connect(m_previous, &QToolButton::clicked, this, &ChangeSummary::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &ChangeSummary::nextRequested);
    // The summary starts empty, with the navigation hidden.
    clear();
}

void ChangeSummary::showComparing()
{
    m_change->setText(QStringLiteral("変更: 計算しています…"));
    m_change->setToolTip(QStringLiteral("入力と結果の差分を計算しています。"));
    m_sizes->clear();
    m_sizes->setToolTip(QString());
    showNavigation(false);
}

void ChangeSummary::showComparison(const olvenar::TextComparison &comparison)
{
    m_change->setText(changeCountsText(comparison));
    m_change->setToolTip(QStringLiteral("実行の入力から結果への変更 (「表示」→「差分を表示」で見られます)"));
    m_sizes->setText(changeSizesText(comparison));
    m_sizes->setToolTip(changeSizesDetails(comparison));
}

void ChangeSummary::showRefusal(const QString &brief, const QString &details)
{
    m_change->setText(brief);
    m_change->setToolTip(details);
    m_sizes->clear();
    m_sizes->setToolTip(QString());
    showNavigation(false);
}

void ChangeSummary::clear()
{
    m_change->clear();
    m_change->setToolTip(QString());
    m_sizes->clear();
    m_sizes->setToolTip(QString());
    showNavigation(false);
}

void ChangeSummary::showNavigation(bool shown)
{
    // The flag is kept separately because the labels report not visible whenever the whole summary
    // is hidden; positionText reads the flag instead.
    m_navigationShown = shown;
    m_previous->setVisible(shown);
    m_next->setVisible(shown);
    m_position->setVisible(shown);
}

void ChangeSummary::setPosition(std::optional<std::size_t> current, std::size_t changes)
{
    m_position->setText(changePositionText(current, changes));
    // With no changes, both buttons are disabled while the position text still reads "0 か所".
    m_previous->setEnabled(changes > 0);
    m_next->setEnabled(changes > 0);
}

QString ChangeSummary::changeText() const
{
    return m_change->text();
}

QString ChangeSummary::sizesText() const
{
    return m_sizes->text();
}

QString ChangeSummary::positionText() const
{
    // Returns an empty string while the navigation is hidden, even if the label still holds an old
    // position.
    return m_navigationShown ? m_position->text() : QString();
}
