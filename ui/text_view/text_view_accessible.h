#pragma once

#include <QtGlobal>

// Internal to TextView: the pieces its widget code shares with its accessibility interface.
namespace text_view_accessibility {

// The most characters handed over in one piece as the view's value or in a change
// notification. Texts can be hundreds of megabytes, and shipping all of that to a screen
// reader on every run would stall both sides; the text interface still reaches every
// character on request.
inline constexpr qsizetype kValueCap = qsizetype(1) << 20;

// Makes QAccessible build TextViewAccessible for every TextView. Safe to call often.
void installFactory();

} // namespace text_view_accessibility
