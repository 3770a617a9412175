#pragma once

#include "core/document/text_document.h"
#include "ui/text_view/text_view.h"

// The first screen of a large file, shown in the input area's place while the whole of it is
// read: read-only, in the area's font, following the area as the window grows, and scrolled
// and selected like the area itself. The area under it keeps the text it had until the
// file's text takes its place; then the first screen goes.
class FirstScreen : public TextView
{
    Q_OBJECT
public:
    FirstScreen(TextView &area, olvenar::TextDocument leading);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextView &m_area;
};
