#include "ui/text_view/input_area.h"

InputArea::InputArea(QWidget *parent)
    : TextView(parent)
{
    setReadOnly(false);
}

void InputArea::replaceText(const olvenar::TextDocument &document, RowIndex index)
{
    replaceAll(document, std::move(index));
}
