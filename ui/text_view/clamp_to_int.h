#pragma once

#include <QtGlobal>

#include <algorithm>
#include <climits>

// Scroll bars, accessibility and input methods count in int, while a text and its rows can
// outgrow that; they get the nearest value they can hold instead of a wrapped one.
inline int clampToInt(qsizetype value)
{
    return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX));
}
