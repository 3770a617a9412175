#pragma once

#include <QObject>

#include "core/command/run_chain.h"

class PanesController;
class QAction;
class WindowHost;
struct RunRecord;
struct TextChange;

// The chain of runs that Move up linked (core/command/run_chain.h), followed through each run's
// end and each change of the input area with its origin, and "ファイル" →
// "手順をスクリプトとして保存…", which saves it as a script in the script pane's folder.
class ChainController : public QObject
{
    Q_OBJECT
public:
    ChainController(WindowHost &host, PanesController &panes, QObject *parent = nullptr);

    const olvenar::RunChain &chain() const { return m_chain; }

    void followRun(const RunRecord &record);
    void followInput(const TextChange &change);
    void followResultCleared();

private:
    void save();
    void updateAction();

    WindowHost &m_host;
    PanesController &m_panes;
    olvenar::RunChain m_chain;
    QAction *m_save = nullptr;
};
