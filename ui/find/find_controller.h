#pragma once

#include <QObject>

class FindBar;
class TextView;
class WindowHost;

// Finding text in either text area: Ctrl+F in an area opens the find bar for that area, beside
// the status line under the layout; a run that loads its result makes a search of the result
// area wait for the new text.
class FindController : public QObject
{
    Q_OBJECT
public:
    explicit FindController(WindowHost &host, QObject *parent = nullptr);

    FindBar *bar() const { return m_bar; }
    void open(TextView *area);
    // A run is replacing the result area's text, or has put the new one in.
    void setResultLoading(bool loading);

private:
    WindowHost &m_host;
    FindBar *m_bar = nullptr;
};
