/*
 * Makes the input area a TextView that the user can edit.
 */
#include "ui/input_area.h"

InputArea::InputArea(QWidget *parent)
    : TextView(parent)
{
    setReadOnly(false);
}
