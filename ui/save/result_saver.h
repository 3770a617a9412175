#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include "core/document/text_document.h"
#include "core/result/result.h"
#include "core/text/exchange_format.h"

class PanesController;
class QAction;
class WindowHost;
struct RunRecord;

// "ファイル" → "結果を保存…" (Ctrl+S): the result area's text to a file that the user chooses,
// in the encoding and line ends chosen with it (by default those of the run that made the
// result). The write goes through a temporary file on a worker, so that neither a large text
// nor a failing disk holds up the window or harms a file that was there.
class ResultSaver : public QObject
{
    Q_OBJECT
public:
    ResultSaver(WindowHost &host, PanesController &panes, QObject *parent = nullptr);
    ~ResultSaver() override;

    // The run that made the result area's text: its format is the one offered.
    void followRun(const RunRecord &record);
    // The result area shows a preview, which is never saved.
    void setResultIsPreview(bool preview);
    bool isSaving() const { return m_saveUnderWay; }

private:
    void updateAction();
    void askForFile();
    void chooseFile();
    void confirmAndSave(const QString &path, const olvenar::ExchangeFormat &format);
    void save(const QString &path, const olvenar::ExchangeFormat &format, bool replaceUnencodable);
    void onSaved();
    void offerToSaveReplacing(const olvenar::Failure &failure);

    WindowHost &m_host;
    PanesController &m_panes;
    QAction *m_action = nullptr;
    olvenar::ExchangeFormat m_resultFormat; // of the run that made the result
    // A result that may be cut short for want of room, while the result area may show it.
    olvenar::TextDocument m_cutShort;
    QFutureWatcher<olvenar::Result<void>> m_saving;
    bool m_saveUnderWay = false; // from the confirmed choice to the write's end
    bool m_resultIsPreview = false;
    QString m_lastFolder;
    QString m_savingPath;
    olvenar::ExchangeFormat m_savingFormat;
    bool m_savingOverFile = false;
};
