/*
 * Builds Qt's own save dialog with two extra rows below its file name and type: the encoding and
 * the line ends, each a combo box that carries the enum value as item data and starts at the given
 * format's choice. chosenPath() returns the first selected file, and chosenFormat() maps the two
 * selections back to their enums, keeping a default-constructed format's value for any selection
 * that maps to nothing.
 */
#include "ui/save/save_result_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

SaveResultDialog::SaveResultDialog(const QString &folder, const olvenar::ExchangeFormat &format,
                                   QWidget *parent)
    : QFileDialog(parent, QStringLiteral("結果を保存"), folder)
{
    setObjectName(QStringLiteral("SaveResultDialog"));
    // Qt's own dialog is what gives the grid layout that the extra rows are added to.
    setOption(QFileDialog::DontUseNativeDialog);
    // The caller confirms replacing a file, so the dialog must not ask as well.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({QStringLiteral("テキスト (*.txt)"), QStringLiteral("すべてのファイル (*)")});

    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("SaveEncoding"));
    for (const olvenar::ExchangeEncoding encoding : olvenar::kAllExchangeEncodings)
        m_encoding->addItem(QString::fromUtf8(olvenar::ExchangeEncodingName(encoding)),
                            static_cast<int>(encoding));
    // When the format's encoding is not among the items, findData gives -1 and no item is
    // selected; chosenFormat() then keeps the default encoding.
    m_encoding->setCurrentIndex(m_encoding->findData(static_cast<int>(format.encoding)));
    m_lineEnds = new QComboBox(this);
    m_lineEnds->setObjectName(QStringLiteral("SaveLineEnds"));
    m_lineEnds->addItem(QStringLiteral("LF"), static_cast<int>(olvenar::LineEnds::Lf));
    m_lineEnds->addItem(QStringLiteral("CR LF"), static_cast<int>(olvenar::LineEnds::CrLf));
    m_lineEnds->setCurrentIndex(m_lineEnds->findData(static_cast<int>(format.lineEnds)));

    // Qt's dialog lays out its fields in a grid of three columns: the new rows go below the
    // file name and type, as the dialog's own rows stand.
    auto *encodingLabel = new QLabel(QStringLiteral("文字コード:"), this);
    encodingLabel->setBuddy(m_encoding);
    auto *lineEndsLabel = new QLabel(QStringLiteral("改行:"), this);
    lineEndsLabel->setBuddy(m_lineEnds);
    // The grid is checked for, not assumed; without it the combo boxes are not laid out, though
    // chosenFormat() still reads them.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        // New rows go after the last one, so with four rows in use the encoding takes row 4 and
        // the line ends row 5.
        const int row = grid->rowCount();
        grid->addWidget(encodingLabel, row, 0);
        grid->addWidget(m_encoding, row, 1);
        grid->addWidget(lineEndsLabel, row + 1, 0);
        grid->addWidget(m_lineEnds, row + 1, 1);
    }
}

QString SaveResultDialog::chosenPath() const
{
    const QStringList files = selectedFiles();
    // Empty when nothing is selected, which confirmAndSave() treats as no save.
    return files.isEmpty() ? QString() : files.first();
}

olvenar::ExchangeFormat SaveResultDialog::chosenFormat() const
{
    olvenar::ExchangeFormat format;
    // Item data that names no encoding falls back to the default format's encoding; the line ends
    // below are handled the same way.
    format.encoding =
        olvenar::ExchangeEncodingOf(m_encoding->currentData().toInt()).value_or(format.encoding);
    format.lineEnds =
        olvenar::LineEndsOf(m_lineEnds->currentData().toInt()).value_or(format.lineEnds);
    return format;
}
