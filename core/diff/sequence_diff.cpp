#include "core/diff/sequence_diff.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <utility>

namespace olvenar {

namespace {

using Index = std::ptrdiff_t;

// The search of Myers' "An O(ND) Difference Algorithm and Its Variations", in linear space:
// the middle snake of a stretch, found by searching from both ends at once, splits it into two
// stretches of half the cost each, until every stretch is all removed or all added.
class MiddleSnakes
{
public:
    MiddleSnakes(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                 std::vector<std::uint8_t> &aChanged, std::vector<std::uint8_t> &bChanged)
        : m_a(a)
        , m_b(b)
        , m_aChanged(aChanged)
        , m_bChanged(bChanged)
        , m_offset(Index(b.size()) + 1)
        , m_forward(a.size() + b.size() + 3)
        , m_backward(a.size() + b.size() + 3)
    {
        // Past this many rounds in one stretch the split is taken from the furthest reach so
        // far: about the square root of the diagonals, at least 4096, as `diff` has it.
        const std::size_t diagonals = a.size() + b.size() + 3;
        const int width = std::bit_width(diagonals);
        m_tooExpensive = std::max<Index>(4096, Index(1) << ((width + 1) / 2));
    }

    bool run(std::stop_token stop)
    {
        struct Stretch
        {
            Index xoff, xlim, yoff, ylim;
        };
        std::vector<Stretch> pending{{0, Index(m_a.size()), 0, Index(m_b.size())}};
        while (!pending.empty()) {
            if (stop.stop_requested())
                return false;
            Stretch s = pending.back();
            pending.pop_back();
            while (s.xoff < s.xlim && s.yoff < s.ylim && m_a[s.xoff] == m_b[s.yoff]) {
                ++s.xoff;
                ++s.yoff;
            }
            while (s.xlim > s.xoff && s.ylim > s.yoff && m_a[s.xlim - 1] == m_b[s.ylim - 1]) {
                --s.xlim;
                --s.ylim;
            }
            if (s.xoff == s.xlim) {
                std::fill(m_bChanged.begin() + s.yoff, m_bChanged.begin() + s.ylim, 1);
            } else if (s.yoff == s.ylim) {
                std::fill(m_aChanged.begin() + s.xoff, m_aChanged.begin() + s.xlim, 1);
            } else {
                const auto [x, y] = split(s.xoff, s.xlim, s.yoff, s.ylim);
                pending.push_back({x, s.xlim, y, s.ylim});
                pending.push_back({s.xoff, x, s.yoff, y});
            }
        }
        return true;
    }

private:
    Index &fd(Index diagonal) { return m_forward[std::size_t(diagonal + m_offset)]; }
    Index &bd(Index diagonal) { return m_backward[std::size_t(diagonal + m_offset)]; }

    // A point on a path of fewest changes through the stretch, with about half of them on
    // either side of it. The stretch is not empty on either side, and its first elements
    // differ, as do its last.
    std::pair<Index, Index> split(Index xoff, Index xlim, Index yoff, Index ylim)
    {
        const Index dmin = xoff - ylim;
        const Index dmax = xlim - yoff;
        const Index fmid = xoff - yoff;
        const Index bmid = xlim - ylim;
        Index fmin = fmid, fmax = fmid;
        Index bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd(fmid) = xoff;
        bd(bmid) = xlim;

        for (Index cost = 1;; ++cost) {
            // One more change from the start, on every diagonal that can be reached.
            if (fmin > dmin)
                fd(--fmin - 1) = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fd(++fmax + 1) = -1;
            else
                --fmax;
            for (Index d = fmax; d >= fmin; d -= 2) {
                const Index below = fd(d - 1);
                const Index above = fd(d + 1);
                Index x = below >= above ? below + 1 : above;
                Index y = x - d;
                while (x < xlim && y < ylim && m_a[x] == m_b[y]) {
                    ++x;
                    ++y;
                }
                fd(d) = x;
                if (odd && bmin <= d && d <= bmax && bd(d) <= x)
                    return {x, y};
            }
            // And one more from the end.
            if (bmin > dmin)
                bd(--bmin - 1) = std::numeric_limits<Index>::max();
            else
                ++bmin;
            if (bmax < dmax)
                bd(++bmax + 1) = std::numeric_limits<Index>::max();
            else
                --bmax;
            for (Index d = bmax; d >= bmin; d -= 2) {
                const Index below = bd(d - 1);
                const Index above = bd(d + 1);
                Index x = below < above ? below : above - 1;
                Index y = x - d;
                while (x > xoff && y > yoff && m_a[x - 1] == m_b[y - 1]) {
                    --x;
                    --y;
                }
                bd(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd(d))
                    return {x, y};
            }
            if (cost >= m_tooExpensive) {
                if (const auto point = furthestReach(xoff, xlim, yoff, ylim, fmin, fmax, bmin, bmax))
                    return *point;
            }
        }
    }

    // The point that went furthest from either end, where a search grew too costly; nothing
    // when it is a corner of the stretch, which would split nothing off.
    std::optional<std::pair<Index, Index>> furthestReach(Index xoff, Index xlim, Index yoff,
                                                         Index ylim, Index fmin, Index fmax,
                                                         Index bmin, Index bmax)
    {
        Index forwardBest = -1;
        std::pair<Index, Index> forwardPoint;
        for (Index d = fmax; d >= fmin; d -= 2) {
            Index x = std::min(fd(d), xlim);
            Index y = x - d;
            if (y > ylim) {
                x = ylim + d;
                y = ylim;
            }
            if (x + y > forwardBest) {
                forwardBest = x + y;
                forwardPoint = {x, y};
            }
        }
        Index backwardBest = std::numeric_limits<Index>::max();
        std::pair<Index, Index> backwardPoint;
        for (Index d = bmax; d >= bmin; d -= 2) {
            Index x = std::max(xoff, bd(d));
            Index y = x - d;
            if (y < yoff) {
                x = yoff + d;
                y = yoff;
            }
            if (x + y < backwardBest) {
                backwardBest = x + y;
                backwardPoint = {x, y};
            }
        }
        const auto inside = [&](std::pair<Index, Index> p) {
            return p != std::pair(xoff, yoff) && p != std::pair(xlim, ylim);
        };
        const bool forwardFurther = forwardBest - (xoff + yoff) > (xlim + ylim) - backwardBest;
        const std::pair<Index, Index> first = forwardFurther ? forwardPoint : backwardPoint;
        const std::pair<Index, Index> second = forwardFurther ? backwardPoint : forwardPoint;
        if (inside(first))
            return first;
        if (inside(second))
            return second;
        return std::nullopt;
    }

    std::span<const std::uint32_t> m_a;
    std::span<const std::uint32_t> m_b;
    std::vector<std::uint8_t> &m_aChanged;
    std::vector<std::uint8_t> &m_bChanged;
    Index m_offset;
    std::vector<Index> m_forward;
    std::vector<Index> m_backward;
    Index m_tooExpensive = 4096;
};

} // namespace

std::vector<DiffHunk> HunksOfChanges(const std::vector<std::uint8_t> &inputChanged,
                                     const std::vector<std::uint8_t> &resultChanged)
{
    std::vector<DiffHunk> hunks;
    const std::size_t n = inputChanged.size();
    const std::size_t m = resultChanged.size();
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        const bool removed = i < n && inputChanged[i];
        const bool added = j < m && resultChanged[j];
        if (!removed && !added) {
            ++i;
            ++j;
            continue;
        }
        DiffHunk hunk{i, 0, j, 0};
        while (i < n && inputChanged[i])
            ++i;
        while (j < m && resultChanged[j])
            ++j;
        hunk.inputCount = i - hunk.inputStart;
        hunk.resultCount = j - hunk.resultStart;
        hunks.push_back(hunk);
    }
    return hunks;
}

std::optional<std::vector<DiffHunk>> DiffSequences(std::span<const std::uint32_t> input,
                                                   std::span<const std::uint32_t> result,
                                                   std::uint32_t classes, std::stop_token stop)
{
    // An element with no equal on the other side is changed in every way of comparing the two:
    // setting those aside first leaves the search only what could be common. A result that
    // shares nothing with its input is done here.
    std::vector<bool> inInput(classes), inResult(classes);
    for (const std::uint32_t c : input)
        inInput[c] = true;
    for (const std::uint32_t c : result)
        inResult[c] = true;

    std::vector<std::uint8_t> inputChanged(input.size()), resultChanged(result.size());
    std::vector<std::uint32_t> a, b;
    std::vector<std::size_t> aAt, bAt; // where each kept element stands in its sequence
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (inResult[input[i]]) {
            a.push_back(input[i]);
            aAt.push_back(i);
        } else {
            inputChanged[i] = 1;
        }
    }
    for (std::size_t j = 0; j < result.size(); ++j) {
        if (inInput[result[j]]) {
            b.push_back(result[j]);
            bAt.push_back(j);
        } else {
            resultChanged[j] = 1;
        }
    }
    inInput = {};
    inResult = {};
    if (stop.stop_requested())
        return std::nullopt;

    std::vector<std::uint8_t> aChanged(a.size()), bChanged(b.size());
    if (!MiddleSnakes(a, b, aChanged, bChanged).run(stop))
        return std::nullopt;
    for (std::size_t k = 0; k < a.size(); ++k)
        inputChanged[aAt[k]] |= aChanged[k];
    for (std::size_t k = 0; k < b.size(); ++k)
        resultChanged[bAt[k]] |= bChanged[k];
    return HunksOfChanges(inputChanged, resultChanged);
}

} // namespace olvenar
