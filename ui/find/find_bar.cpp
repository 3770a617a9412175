#include "ui/find/find_bar.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "ui/widgets/elided_label.h"
#include "ui/widgets/grouped_count.h"
#include "ui/text_view/text_view.h"

namespace {

// Typing in the area restarts the count once the typing pauses this long.
constexpr int kRecountDelayMs = 150;

// A search of this many bytes takes a few milliseconds at most; a longer text is searched on
// a thread of its own, so that the window never waits for it.
constexpr std::size_t kLargestSearchedAtOnce = std::size_t(8) << 20;

// The marks of a screenful never need more; a text of one letter repeated stays quick to paint.
constexpr std::size_t kMostMarks = 4096;

// Short enough to show whole beside the field at the window's own size; the tooltip says more.
const QString kEmptyNeedleNote = QStringLiteral("文字列を入力してください");
const QString kNotFoundNote = QStringLiteral("見つかりません");
const QString kWrappedForwardNote = QStringLiteral("先頭から続けました");
const QString kWrappedBackwardNote = QStringLiteral("末尾から続けました");
const QString kLoadingNote = QStringLiteral("読み込み後に検索します");
// What a note means, at length.
QString noteDetails(const QString &note)
{
    if (note == kWrappedForwardNote)
        return QStringLiteral("末尾まで検索したので、先頭から続けました。");
    if (note == kWrappedBackwardNote)
        return QStringLiteral("先頭まで検索したので、末尾から続けました。");
    if (note == kLoadingNote)
        return QStringLiteral("結果を読み込んでいます。読み込みが終わると、その結果を検索します。");
    if (note == kEmptyNeedleNote)
        return QStringLiteral("検索する文字列を入力してください。");
    return note;
}

const QString kCountingText = QStringLiteral("数えています…");
const QString kSearchingNote = QStringLiteral("検索しています…");

} // namespace

FindBar::FindBar(QWidget *parent)
    : QWidget(parent)
    , m_largestSearchedAtOnce(kLargestSearchedAtOnce)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindText"));
    m_field->setPlaceholderText(QStringLiteral("検索する文字列"));
    m_field->setAccessibleName(QStringLiteral("検索する文字列"));
    m_field->installEventFilter(this);

    // The buttons leave the focus in the field, where Enter goes on searching.
    m_previous = new QPushButton(QStringLiteral("前へ"), this);
    m_previous->setObjectName(QStringLiteral("FindPrevious"));
    m_previous->setToolTip(QStringLiteral("前を検索します (Shift+F3 または Shift+Enter)"));
    m_previous->setFocusPolicy(Qt::TabFocus);
    m_next = new QPushButton(QStringLiteral("次へ"), this);
    m_next->setObjectName(QStringLiteral("FindNext"));
    m_next->setToolTip(QStringLiteral("次を検索します (F3 または Enter)"));
    m_next->setFocusPolicy(Qt::TabFocus);
    // "Aa", as many editors have it: the long caption would leave the field and the notes no
    // room at the window's own size.
    m_matchCase = new QCheckBox(QStringLiteral("Aa"), this);
    m_matchCase->setObjectName(QStringLiteral("FindMatchCase"));
    m_matchCase->setToolTip(QStringLiteral("大文字と小文字を区別"));
    m_matchCase->setAccessibleName(QStringLiteral("大文字と小文字を区別"));
    m_matchCase->setFocusPolicy(Qt::TabFocus);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_note = new ElidedLabel(Qt::ElideRight, this);
    m_note->setObjectName(QStringLiteral("FindNote"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("FindClose"));
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("検索を閉じます (Esc)"));
    m_close->setAccessibleName(QStringLiteral("検索を閉じる"));
    m_close->setAutoRaise(true);

    // The buttons as wide as their captions, not the style's least width for a push button.
    for (QPushButton *button : {m_previous, m_next})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
    row->addWidget(m_field, 2);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_matchCase);
    row->addWidget(m_count);
    row->addWidget(m_note, 1);
    row->addWidget(m_close);

    // Shortcuts of a hidden widget are off: F3 acts only while the bar is open.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, &FindBar::findNext);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, &FindBar::findPrevious);

    connect(m_next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(m_previous, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    connect(m_field, &QLineEdit::textEdited, this, &FindBar::onNeedleChanged);
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::onNeedleChanged);

    m_recount = new QTimer(this);
    m_recount->setSingleShot(true);
    m_recount->setInterval(kRecountDelayMs);
    connect(m_recount, &QTimer::timeout, this, [this] {
        if (m_area && m_needle && !areaLoading())
            startCount(selectionStartBytes(), false);
    });
    hide();
}

FindBar::~FindBar()
{
    // The count and the search report to this bar: they end with it (LatestJob). The area may
    // outlive the bar.
    if (m_area)
        m_area->setMarkSource({});
}

void FindBar::open(TextView *area)
{
    if (m_area != area) {
        stopSearch();
        if (m_area)
            m_area->setMarkSource({});
        disconnect(m_areaConnection);
        m_area = area;
        m_areaConnection = connect(area, &TextView::textChanged, this, &FindBar::onAreaTextChanged);
        m_current.reset();
        m_total.reset();
        m_ordinal = 0;
    }
    const QString selected = area->selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) &&
        !selected.contains(QLatin1Char('\n')))
        m_field->setText(selected);
    m_origin = selectionStartBytes();
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    if (!m_field->text().isEmpty())
        onNeedleChanged();
}

void FindBar::close()
{
    stopSearch();
    stopCount();
    m_recount->stop();
    hide();
    if (m_area) {
        m_area->setMarkSource({});
        m_area->setFocus(Qt::OtherFocusReason);
    }
}

void FindBar::findNext()
{
    find(Direction::Forward, From::Current);
}

void FindBar::findPrevious()
{
    find(Direction::Backward, From::Current);
}

void FindBar::setAreaLoading(TextView *area, bool loading)
{
    if (loading == (m_loadingArea == area))
        return;
    const bool wasLoading = areaLoading();
    m_loadingArea = loading ? area : nullptr;
    if (area != m_area)
        return;
    if (loading) {
        // A count or a search under way reads a copy of the old text; its answer is of no use
        // now.
        stopSearch();
        stopCount();
        m_recount->stop();
        m_current.reset();
        m_total.reset();
        m_ordinal = 0;
        if (isVisible() && m_needle) {
            showCount();
            setNote(kLoadingNote);
        }
        return;
    }
    if (wasLoading && isVisible()) {
        setNote(QString());
        m_origin = 0;
        if (!m_field->text().isEmpty())
            find(Direction::Forward, From::Origin);
    }
}

QString FindBar::countText() const
{
    return m_count->text();
}

QString FindBar::note() const
{
    return m_note->fullText();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (override || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            // Esc closes the bar rather than reaching the window's own Esc.
            const bool escape = key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
            const bool search =
                enter && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
            if (override && escape) {
                key->accept();
                return true;
            }
            if (!override && escape) {
                close();
                return true;
            }
            if (!override && search) {
                find(modifiers == Qt::ShiftModifier ? Direction::Backward : Direction::Forward,
                     From::Current);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FindBar::takeNeedle()
{
    const QString text = m_field->text();
    const bool matchCase = m_matchCase->isChecked();
    if (text.isEmpty()) {
        m_needle.reset();
        m_needleText.clear();
        return false;
    }
    if (!m_needle || text != m_needleText || matchCase != m_needle->matchCase()) {
        m_needle = std::make_shared<const olvenar::SearchNeedle>(text.toStdString(), matchCase);
        m_needleText = text;
        m_current.reset();
        m_total.reset();
        m_ordinal = 0;
    }
    return true;
}

void FindBar::onNeedleChanged()
{
    if (!m_area)
        return;
    // Each letter typed searches again from where the bar was opened, so that the match grows
    // with the text rather than jumping ahead.
    find(Direction::Forward, From::Origin);
}

void FindBar::find(Direction direction, From from)
{
    if (!m_area || isHidden())
        return;
    if (areaLoading()) {
        setNote(kLoadingNote);
        return;
    }
    if (!takeNeedle()) {
        stopSearch();
        stopCount();
        m_current.reset();
        m_total.reset();
        m_ordinal = 0;
        m_area->setMarkSource({});
        showCount();
        setNote(kEmptyNeedleNote);
        return;
    }
    markMatches();

    const olvenar::TextDocument &text = m_area->document();
    const bool onCurrent = from == From::Current && m_current &&
                           selectionStartBytes() == m_current->start &&
                           selectionEndBytes() == m_current->start + m_current->length;
    const std::size_t at = direction == Direction::Backward ? selectionStartBytes()
                           : from == From::Origin           ? m_origin
                           : onCurrent                      ? m_current->start + m_current->length
                                                            : selectionStartBytes();
    if (text.size() <= m_largestSearchedAtOnce) {
        stopSearch();
        takeMatch(direction, onCurrent,
                  direction == Direction::Forward ? olvenar::FindNext(text, *m_needle, at)
                                                  : olvenar::FindPrevious(text, *m_needle, at));
        return;
    }
    m_searching = true;
    setNote(kSearchingNote);
    // The search reads its own copy of the text, which shares the bytes: an edit meanwhile
    // never changes what it reads.
    m_finding.start(
        [text, needle = *m_needle, at, direction](std::stop_token stop) {
            return direction == Direction::Forward ? olvenar::FindNext(text, needle, at, stop)
                                                   : olvenar::FindPrevious(text, needle, at, stop);
        },
        [this, direction, onCurrent](std::optional<olvenar::TextMatch> match) {
            m_searching = false;
            takeMatch(direction, onCurrent, match);
        });
}

void FindBar::stopSearch()
{
    m_finding.cancel();
    if (m_searching) {
        m_searching = false;
        setNote(QString());
    }
}

void FindBar::takeMatch(Direction direction, bool onCurrent,
                        std::optional<olvenar::TextMatch> match)
{
    const olvenar::TextDocument &text = m_area->document();
    if (!match) {
        stopCount();
        m_current.reset();
        // Both searches go round the whole text: there is none anywhere.
        m_total = olvenar::MatchCount{};
        m_ordinal = 0;
        showCount();
        setNote(kNotFoundNote);
        return;
    }

    // The next or previous of the match counted last is one further along; any other match
    // learns its place from a count.
    if (onCurrent && m_total && m_ordinal > 0 && !m_counting && m_total->total > 0) {
        const std::size_t total = m_total->total;
        if (direction == Direction::Forward)
            m_ordinal = match->wrapped ? 1 : std::min(m_ordinal + 1, total);
        else
            m_ordinal = match->wrapped ? total : std::max<std::size_t>(m_ordinal - 1, 1);
        showCount();
    } else {
        m_ordinal = 0;
        startCount(match->start, true);
    }
    m_current = match;
    m_origin = match->start;
    m_area->setSelection(qsizetype(text.unitsBefore(match->start)),
                         qsizetype(text.unitsBefore(match->start + match->length)));
    if (!match->wrapped)
        setNote(QString());
    else
        setNote(direction == Direction::Forward ? kWrappedForwardNote : kWrappedBackwardNote);
}

void FindBar::onAreaTextChanged()
{
    if (isHidden() || !m_needle)
        return;
    // The selected match may be gone or moved: the next search starts at the caret, and the
    // count starts again once the typing pauses. Its total so far stays on show meanwhile.
    stopSearch();
    stopCount();
    m_current.reset();
    m_ordinal = 0;
    m_origin = selectionStartBytes();
    showCount();
    if (!areaLoading())
        m_recount->start();
}

void FindBar::startCount(std::size_t anchor, bool anchoredOnMatch)
{
    m_counting = true;
    showCount();
    m_countJob.start(
        [text = m_area->document(), needle = *m_needle, anchor](std::stop_token stop) {
            return olvenar::CountMatches(text, needle, anchor, stop);
        },
        [this, anchoredOnMatch](std::optional<olvenar::MatchCount> count) {
            if (count)
                takeCount(*count, anchoredOnMatch);
        });
}

void FindBar::stopCount()
{
    m_countJob.cancel();
    m_counting = false;
}

void FindBar::takeCount(olvenar::MatchCount count, bool anchoredOnMatch)
{
    m_counting = false;
    m_total = count;
    m_ordinal = anchoredOnMatch && m_current ? std::min(count.before + 1, count.total) : 0;
    showCount();
}

void FindBar::showCount()
{
    if (!m_needle) {
        m_count->clear();
        return;
    }
    if (!m_total) {
        m_count->setText(kCountingText);
        return;
    }
    const QString total = groupedCount(m_total->total);
    if (m_ordinal > 0 && m_current && !m_counting)
        m_count->setText(QStringLiteral("%1 / %2 件").arg(groupedCount(m_ordinal), total));
    else
        m_count->setText(QStringLiteral("%1 件").arg(total));
}

void FindBar::setNote(const QString &text)
{
    m_note->setFullText(text);
    // A note is shown whole: the field gives up the room it needs.
    m_note->setMinimumWidth(m_note->fontMetrics().horizontalAdvance(text) + 2);
    m_note->setToolTip(noteDetails(text));
}

void FindBar::markMatches()
{
    // The marks read the area's text as it is at each paint, so that they follow edits.
    m_area->setMarkSource(
        [area = QPointer<TextView>(m_area), needle = m_needle](std::size_t from, std::size_t to) {
            std::vector<TextView::ByteRange> ranges;
            if (!area)
                return ranges;
            for (const olvenar::TextMatch &match :
                 olvenar::MatchesBetween(area->document(), *needle, from, to, kMostMarks))
                ranges.emplace_back(match.start, match.start + match.length);
            return ranges;
        });
}

std::size_t FindBar::selectionStartBytes() const
{
    return m_area ? m_area->document().offsetOfUnits(std::size_t(m_area->selectionStart())) : 0;
}

std::size_t FindBar::selectionEndBytes() const
{
    return m_area ? m_area->document().offsetOfUnits(std::size_t(m_area->selectionEnd())) : 0;
}
