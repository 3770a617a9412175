#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/document/text_search.h"
#include "platform/threads/latest_job.h"
#include "ui/text_view/text_view.h"

class ElidedLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;


// The find bar beside the status line: a text to find in one text area (the one that had the
// focus when it was opened), next and previous, match case, and how many matches there are.
// The match found is selected and scrolled into view, and the area marks every match on its
// rows on screen. The count runs on a thread of its own over a copy of the text that shares
// its bytes, so that the window goes on at once on a text of hundreds of megabytes; an edit,
// another text to find or a new text in the area starts it again.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent = nullptr);
    ~FindBar() override;

    // Shows the bar for `area` with the focus in its text field; a selection on one line
    // becomes the text to find.
    void open(TextView *area);
    // Hides the bar, takes the marks away and gives the focus back to the area.
    void close();
    TextView *area() const { return m_area; }

    void findNext();
    void findPrevious();

    // While the area's text is being replaced (a run loading its result) a search waits, and
    // says so; once the new text is there, the search starts again on it from its start.
    void setAreaLoading(TextView *area, bool loading);

    // What the bar shows: "3 / 1,204 件" (or the total alone while no match is selected), and
    // a note such as a text not found.
    QString countText() const;
    QString note() const;
    // Whether a count is under way, whose answer the count text waits for.
    bool isCounting() const { return m_counting; }
    // A text longer than this is searched on a thread of its own, and its match is selected
    // when found; a shorter one at once. Tests make every search go the long way.
    void setLargestTextSearchedAtOnce(std::size_t bytes) { m_largestSearchedAtOnce = bytes; }
    bool isSearching() const { return m_searching; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Direction { Forward, Backward };
    // From where the search starts: the place the bar was opened at, or the selected match.
    enum class From { Origin, Current };

    void find(Direction direction, From from);
    void takeMatch(Direction direction, bool fromCurrent, std::optional<olvenar::TextMatch> match);
    void stopSearch();
    void onNeedleChanged();
    void onAreaTextChanged();
    bool takeNeedle(); // from the field and the check box; false for an empty one
    bool areaLoading() const { return m_loadingArea && m_loadingArea == m_area; }
    void startCount(std::size_t anchor, bool anchoredOnMatch);
    void stopCount();
    void takeCount(olvenar::MatchCount count, bool anchoredOnMatch);
    void showCount();
    void setNote(const QString &text);
    void markMatches();
    std::size_t selectionStartBytes() const;
    std::size_t selectionEndBytes() const;

    QLineEdit *m_field = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QLabel *m_count = nullptr;
    ElidedLabel *m_note = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_recount = nullptr; // a burst of typing in the area is counted once, at its end

    QPointer<TextView> m_area;
    QMetaObject::Connection m_areaConnection;
    QPointer<TextView> m_loadingArea; // the area whose text a run is replacing, if any
    std::shared_ptr<const olvenar::SearchNeedle> m_needle; // shared with the area's marks
    QString m_needleText;
    std::optional<olvenar::TextMatch> m_current; // the match selected last, in bytes
    std::size_t m_origin = 0;                    // where a search from the field's text starts

    // The newest search and the newest count, each on a thread of its own: an answer that comes
    // after a newer one started is dropped.
    LatestJob<std::optional<olvenar::TextMatch>> m_finding{this};
    bool m_searching = false;
    std::size_t m_largestSearchedAtOnce;

    LatestJob<std::optional<olvenar::MatchCount>> m_countJob{this};
    bool m_counting = false;
    std::optional<olvenar::MatchCount> m_total; // of the area's text as it is
    std::size_t m_ordinal = 0;                  // of the selected match, from 1; 0 for none
};
