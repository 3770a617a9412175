#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>

#include "core/diff/text_comparison.h"

class QLabel;
class QToolButton;

// What a run changed, as the status area says it: "変更: +12 行 −9 行" (or "変更なし"), the
// sizes beside it ("入力 1,204 行 / 結果 1,180 行", the bytes in its tooltip), and while the
// change is shown, the buttons to the previous and next change with where the view stands
// ("3 / 57 か所").
class ChangeSummary : public QWidget
{
    Q_OBJECT
public:
    explicit ChangeSummary(QWidget *parent = nullptr);

    void showComparing();
    void showComparison(const olvenar::TextComparison &comparison);
    // The comparison was not made: `brief` in the line, `details` in its tooltip.
    void showRefusal(const QString &brief, const QString &details);
    void clear();

    void showNavigation(bool shown);
    void setPosition(std::optional<std::size_t> current, std::size_t changes);

    QString changeText() const;
    QString sizesText() const;
    QString positionText() const;

signals:
    void previousRequested();
    void nextRequested();

private:
    QLabel *m_change = nullptr;
    QLabel *m_sizes = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_position = nullptr;
    bool m_navigationShown = false;
};

// The words of the summary, for the comparison of a run's input and result.
QString changeCountsText(const olvenar::TextComparison &comparison);
QString changeSizesText(const olvenar::TextComparison &comparison);
QString changeSizesDetails(const olvenar::TextComparison &comparison);
// "3 / 57 か所", or "57 か所" before any change was gone to.
QString changePositionText(std::optional<std::size_t> current, std::size_t changes);
