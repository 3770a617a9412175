#pragma once

#include <QColor>

class QWidget;

namespace olvenar_test {

// The colour that covers most of a widget as it is painted: a button's face or a label's
// background, whatever text stands on it.
QColor faceColour(QWidget *widget);

} // namespace olvenar_test
