#include "ui/text_view/edit_history.h"

#include <QThreadPool>

#include <limits>
#include <utility>
#include <vector>

namespace {

// What a step costs besides its text, so that countless tiny steps are bounded too.
constexpr qsizetype kStepWeight = 32;

} // namespace

// Enough for every ordinary edit and for one Move up of a text of a hundred megabytes: each
// earlier text kept is one more text in memory beside the input, the result and the next
// result, so two of that size would pass three times the text. Beyond the budget the oldest
// steps go first. The newest is always kept, whatever its size, so the last change can be
// taken back: after Move up of a gigabyte, the earlier text may exist nowhere else.
const EditHistory::Limits EditHistory::kDefaultLimits{qsizetype(1) << 27,
                                                      std::numeric_limits<qsizetype>::max()};

qsizetype EditHistory::weightOf(const Step &step)
{
    return qsizetype(step.other.size()) + kStepWeight;
}

void EditHistory::record(Step step)
{
    for (const Step &dropped : m_redo)
        m_weight -= weightOf(dropped);
    m_redo.clear();

    const bool joins = m_open && step.kind == Kind::Typing && step.other.empty() &&
                       !m_undo.empty() && m_undo.back().kind == Kind::Typing &&
                       step.position == m_undo.back().position + m_undo.back().presentLength;
    m_open = step.kind == Kind::Typing;
    if (joins) {
        m_undo.back().presentLength += step.presentLength;
        return;
    }
    m_weight += weightOf(step);
    m_undo.push_back(std::move(step));
    keepWithinBudget();
}

EditHistory::Step EditHistory::takeUndo()
{
    m_open = false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_weight -= weightOf(step);
    return step;
}

EditHistory::Step EditHistory::takeRedo()
{
    m_open = false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_weight -= weightOf(step);
    return step;
}

void EditHistory::putUndone(Step step)
{
    m_weight += weightOf(step);
    m_redo.push_back(std::move(step));
    keepWithinBudget();
}

void EditHistory::putRedone(Step step)
{
    m_weight += weightOf(step);
    m_undo.push_back(std::move(step));
    keepWithinBudget();
}

void EditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_weight = 0;
    m_open = false;
}

void EditHistory::keepWithinBudget()
{
    // Undo steps are dropped oldest first; the redo stack is only ever as deep as what was
    // undone, which the budget already allowed.
    std::vector<olvenar::TextDocument> dropped;
    while (m_weight > m_limits.budget && !m_undo.empty() &&
           (m_undo.size() > 1 || weightOf(m_undo.front()) > m_limits.largestKept)) {
        m_weight -= weightOf(m_undo.front());
        dropped.push_back(std::move(m_undo.front().other));
        m_undo.pop_front();
    }
    // The pages of an earlier text of a gigabyte take the system a while to take back, which
    // a worker waits for rather than the window.
    if (!dropped.empty())
        QThreadPool::globalInstance()->start([dropped = std::move(dropped)] {});
}
