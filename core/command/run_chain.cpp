#include "core/command/run_chain.h"

#include <algorithm>
#include <utility>

namespace olvenar {

void RunChain::RunSucceeded(std::string line)
{
    if (!m_open) {
        m_steps.clear();
        m_linked = 0;
        m_moveUps.clear();
        m_applied = 0;
        m_open = true;
    }
    // The run replaces whatever was built on this input before, and a redo can no longer bring
    // a result of those steps back as a link.
    m_steps.resize(m_linked);
    m_moveUps.resize(m_applied);
    m_steps.push_back(std::move(line));
    m_resultStep = long(m_steps.size()) - 1;
}

void RunChain::RunFailed()
{
    m_resultStep = -1;
    End();
}

void RunChain::ResultCleared()
{
    m_resultStep = -1;
}

void RunChain::MovedUp()
{
    if (!m_open)
        return;
    if (m_resultStep < 0) {
        End();
        return;
    }
    // The steps up to the one whose result came up produced the input now; each ran on the
    // result of the one before it.
    m_moveUps.resize(m_applied);
    m_moveUps.push_back({m_linked, std::size_t(m_resultStep) + 1});
    m_linked = m_moveUps.back().after;
    ++m_applied;
}

void RunChain::WholeInputUndone()
{
    if (!m_open)
        return;
    if (m_applied == 0) {
        End(); // back past the chain's first input
        return;
    }
    --m_applied;
    m_linked = m_moveUps[m_applied].before;
}

void RunChain::WholeInputRedone()
{
    if (!m_open)
        return;
    if (m_applied == m_moveUps.size()) {
        End(); // a text from before the chain, or from steps that a newer run replaced
        return;
    }
    m_linked = m_moveUps[m_applied].after;
    ++m_applied;
}

void RunChain::InputChanged()
{
    End();
}

std::vector<std::string> RunChain::Steps() const
{
    // The steps linked into the input, and the one run on it.
    const std::size_t count = std::min(m_steps.size(), m_linked + 1);
    return {m_steps.begin(), m_steps.begin() + std::ptrdiff_t(count)};
}

void RunChain::End()
{
    m_open = false;
}

} // namespace olvenar
