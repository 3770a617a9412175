/*
 * Shows on one row the command line the next run would start, or the one now running, with each
 * parameter highlighted, and beside it a warning label. showLine composes the plain line into
 * m_plain and records where each parameter stands in m_spans; showNextRun then marks the
 * parameters that hold shell symbols and fills the warning; render lays m_plain out to the label's
 * width as rich text. A resize calls render again, and setLeftoverNote only takes effect at the
 * next showNextRun.
 */
#include "ui/run/run_preview.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/command/command_line.h"
#include "core/command/shell_symbols.h"
#include "ui/widgets/elided_label.h"
#include "ui/messages/parameter_warning.h"

namespace {

// No status line shows more: a pasted command of megabytes is not laid out on every key.
constexpr qsizetype kLongestShown = 2000;
// The tooltip and the accessible name stop at this many characters; the tooltip then ends in "…".
constexpr qsizetype kLongestTip = 4000;
const QChar kEllipsis(0x2026);

const QString kParameterStyle = QStringLiteral("background-color:#dce6f5;");
const QString kMarkedStyle =
    QStringLiteral("background-color:#ffcf70;color:#000000;text-decoration:underline;");
const QString kWarningBackground = QStringLiteral("#ffe7a8");

// The line on one row: control characters as their pictures, one character for one.
QString oneRow(QString text)
{
    // Each control character becomes its picture, U+2400 plus its code, so a tab (0x09) shows as
    // U+2409. The length stays the same, so the parameter spans still point at the right
    // characters.
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    return text;
}

// HTML for the text with runs of spaces kept as they are.
QString html(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    // Escaping comes first, so the ampersand of "&nbsp;" is not escaped again.
    escaped.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return escaped;
}

} // namespace

RunPreview::RunPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RunPreview"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("RunPreviewLine"));
    m_line->setTextFormat(Qt::RichText);
    // The label may be narrower than its text, because render cuts the text to the width it gets.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_line->setAccessibleDescription(QStringLiteral("実行ボタンで始まるコマンド"));
    m_line->setMinimumHeight(oneLineHeight(m_line));
    m_warning = new ElidedLabel(Qt::ElideRight, this);
    m_warning->setObjectName(QStringLiteral("RunPreviewWarning"));
    m_warning->setAccessibleDescription(QStringLiteral("注意"));
    m_warning->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(kWarningBackground));
    palette.setColor(QPalette::WindowText, QColor(Qt::black));
    m_warning->setPalette(palette);
    m_warning->hide();
    layout->addWidget(m_line, 3);
    layout->addWidget(m_warning, 2);
}

void RunPreview::showNextRun(const QString &command, const std::array<QString, 3> &parameters,
                             olvenar::CommandInterpreter interpreter)
{
    // This comes before the marking, which reads m_plain. A blank command leaves m_plain empty, so
    // no parameter is marked and no leftover note is shown.
    showLine(QStringLiteral("実行するコマンド: "), command, parameters);
    QStringList shortWarnings;
    QStringList details;
    for (int k = 0; k < 3; ++k) {
        const std::vector<olvenar::ShellSymbol> symbols =
            olvenar::ShellSymbolsIn(parameters[k].toStdString(), interpreter);
        m_marked[k] = !symbols.empty() && !m_plain.isEmpty();
        if (!m_marked[k])
            continue;
        for (const olvenar::ShellSymbol &symbol : symbols) {
            shortWarnings << parameterWarning(k, symbol);
            details << parameterWarningDetails(k, parameters[k], symbol);
        }
    }
    // m_spans is empty when the command is blank, and then nothing is marked.
    for (std::size_t k = 0; k < m_spans.size(); ++k)
        m_spans[k].marked = m_marked[k];
    const bool noteLeftovers = !m_leftoverNote.isEmpty() && !m_plain.isEmpty();
    if (noteLeftovers) {
        shortWarnings.prepend(m_leftoverNote);
        details.prepend(m_leftoverNote);
    }
    if (shortWarnings.isEmpty()) {
        m_warning->setFullText(QString());
        m_warning->setToolTip(QString());
        m_warning->hide();
    } else {
        QString shown = QStringLiteral("⚠ ") + shortWarnings.first();
        // With three warnings, the first one shows, followed by " (ほか 2 件)".
        if (shortWarnings.size() > 1)
            shown += QStringLiteral(" (ほか %1 件)").arg(shortWarnings.size() - 1);
        m_warning->setFullText(shown);
        // Only the leftover note, with a count of 1 against 1, gives a bare tooltip. The note plus
        // two symbol warnings, 3 against 1, gives the heading, the details and the advice.
        const bool specialCharacters = shortWarnings.size() > (noteLeftovers ? 1 : 0);
        const QString full = specialCharacters
                                 ? parameterWarningHeading() + QLatin1Char('\n')
                                       + details.join(QLatin1Char('\n')) + QLatin1Char('\n')
                                       + parameterWarningAdvice()
                                 : details.join(QLatin1Char('\n'));
        m_warning->setToolTip(full);
        m_warning->setAccessibleDescription(full);
        m_warning->show();
    }
    render();
}

void RunPreview::setLeftoverNote(const QString &note)
{
    // Only stored here: the next showNextRun shows it.
    m_leftoverNote = note;
}

void RunPreview::showRunning(const QString &command, const std::array<QString, 3> &parameters)
{
    showLine(QStringLiteral("実行中のコマンド: "), command, parameters);
    // A running command shows no marks and no warning.
    m_marked = {};
    m_warning->setFullText(QString());
    m_warning->hide();
    render();
}

QString RunPreview::warning() const
{
    return m_warning->fullText();
}

QString RunPreview::warningDetails() const
{
    return m_warning->toolTip();
}

void RunPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    render();
}

void RunPreview::showLine(const QString &heading, const QString &command,
                          const std::array<QString, 3> &parameters)
{
    m_spans.clear();
    const std::string trimmed = std::string(olvenar::TrimCommandText(command.toStdString()));
    // For a blank command m_plain is cleared and no spans are made, so render shows an empty line.
    if (trimmed.empty()) {
        m_plain.clear();
        return;
    }
    const std::string body(olvenar::CommandBody(
        olvenar::ComposeCommandLine(trimmed, parameters[0].toStdString(),
                                    parameters[1].toStdString(), parameters[2].toStdString())));
    m_plain = heading + QString::fromStdString(body);
    // Where each parameter stands in the line: after the trimmed command and one separator
    // each.
    qsizetype at = heading.size() + QString::fromStdString(trimmed).size();
    for (const QString &parameter : parameters) {
        at += qsizetype(olvenar::kParameterSeparator.size());
        m_spans.push_back({at, parameter.size(), false});
        at += parameter.size();
    }
}

void RunPreview::render()
{
    // The line is cut to kLongestShown before anything is measured, so a pasted command of
    // megabytes is never measured whole.
    const QString shown = oneRow(m_plain.left(kLongestShown));
    const int room = std::max(m_line->contentsRect().width(), 0);
    const QFontMetrics metrics = m_line->fontMetrics();
    // As many characters as fit with "…" after them, when not all of them fit.
    qsizetype count = shown.size();
    // A line longer than kLongestShown always ends in "…", even when the part kept fits.
    bool cut = m_plain.size() > kLongestShown;
    if (metrics.horizontalAdvance(shown + (cut ? QString(kEllipsis) : QString())) > room) {
        cut = true;
        qsizetype low = 0;
        qsizetype high = shown.size();
        // A binary search finds the longest prefix that fits with "…" after it. Because middle
        // rounds up, setting low to middle always moves forward: with low 0 and high 1, middle is
        // 1.
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (metrics.horizontalAdvance(shown.left(middle) + kEllipsis) <= room)
                low = middle;
            else
                high = middle - 1;
        }
        count = low;
    }

    QString rich;
    qsizetype at = 0;
    for (const Span &span : m_spans) {
        // A span that starts past the cut is dropped, and one that crosses the cut is ended at
        // count.
        if (span.length == 0 || span.start >= count)
            continue;
        // This is the plain text between the end of the last span and the start of this one.
        rich += html(shown.mid(at, span.start - at));
        const qsizetype end = std::min(span.start + span.length, count);
        rich += QStringLiteral("<span style=\"%1\">")
                    .arg(span.marked ? kMarkedStyle : kParameterStyle) +
                html(shown.mid(span.start, end - span.start)) + QStringLiteral("</span>");
        at = end;
    }
    if (at < count)
        rich += html(shown.mid(at, count - at));
    if (cut)
        rich += kEllipsis;
    m_line->setText(rich);
    // Screen readers get the whole line up to kLongestTip characters, not the part that fits the
    // width.
    m_line->setAccessibleName(m_plain.left(kLongestTip));
    m_line->setToolTip(m_plain.size() > kLongestTip ? m_plain.left(kLongestTip) + kEllipsis
                                                    : m_plain);
}
