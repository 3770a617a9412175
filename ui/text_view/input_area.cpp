/*
 * Makes the TextView editable; everything else comes from TextView.
 */
#include "ui/text_view/input_area.h"

InputArea::InputArea(QWidget *parent)
    : TextView(parent)
{
    setReadOnly(false);
}
