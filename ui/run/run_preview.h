#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "core/command/interpreter_line.h"

class ElidedLabel;
class QLabel;

// The line of the status area that shows the command line that Run will start, as it is
// composed from the command field and the three parameters: the command trimmed, each
// parameter after one space. The parameters stand out, so that a parameter left by an earlier
// script is seen before it is run; a parameter that holds the interpreter's special
// characters is marked, with a warning beside the line that says what the interpreter will
// do with them. While a run is under way the line shows the command of that run.
class RunPreview : public QWidget
{
    Q_OBJECT
public:
    explicit RunPreview(QWidget *parent = nullptr);

    // `parameters` as they go into the line: already quoted when the user chose so.
    void showNextRun(const QString &command, const std::array<QString, 3> &parameters,
                     olvenar::CommandInterpreter interpreter);
    void showRunning(const QString &command, const std::array<QString, 3> &parameters);
    // Said first beside the next run's line, until set empty: parameters that an earlier script
    // left and that the command will be given all the same. Shown with the next showNextRun().
    void setLeftoverNote(const QString &note);

    // The line as plain text, its heading included; empty for a blank command.
    const QString &text() const { return m_plain; }
    // The parameters marked for their special characters, by field.
    const std::array<bool, 3> &marked() const { return m_marked; }
    // The warning as the line shows it, and at length; empty without one.
    QString warning() const;
    QString warningDetails() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool marked = false;
    };

    void showLine(const QString &heading, const QString &command,
                  const std::array<QString, 3> &parameters);
    void render();

    QLabel *m_line = nullptr;
    ElidedLabel *m_warning = nullptr;
    QString m_plain;
    std::vector<Span> m_spans;
    std::array<bool, 3> m_marked{};
    QString m_leftoverNote;
};
