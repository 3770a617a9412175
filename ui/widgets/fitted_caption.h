#pragma once

#include <QStringList>

class QLabel;

// Makes a caption show whole in the label's own rectangle, which never moves or grows: a text
// wider than the label takes a smaller size of the label's font, down to a size that still
// reads. The whole text is the label's tooltip and accessible name all the same, so that a
// text too long even for that size is never lost. Call again after each change of the text.
void fitCaption(QLabel *label);

class QLineEdit;

// Shows in the empty field the first of `texts` (longest first) that fits whole left of the
// field's own buttons, now and after each resize; the first, whole, is the field's tooltip.
void fitPlaceholder(QLineEdit *field, const QStringList &texts);
