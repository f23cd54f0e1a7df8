/*
 * Shows the lines of a finished report in a read-only view and passes them to the report output
 * when the print button is pressed. The caller fills in the public fields first; FormShow then
 * draws Lines, measures the drawn text and sizes the window before it hands over to the base form.
 * Output is built from Lines again, not from what the view holds.
 */
#include "RetDRep.h"

#include <QFont>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TRetailReportForm::TRetailReportForm(fb::Transaction &transaction, QWidget *parent)
    : T_ModalForm(parent)
    , RichEdit(new QTextEdit(PanClient))
    , m_transaction(transaction)
{
    setObjectName(QStringLiteral("TRetailReportForm"));
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setFrameShape(QFrame::NoFrame);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(RichEdit);
    BtnOk->setText(tr("Εκτύπωση"));
    BtnCancel->setText(tr("Κλείσιμο"));
    connect(BtnOk, &QPushButton::clicked, this, &TRetailReportForm::BtnOkClick);
}

void TRetailReportForm::FormShow()
{
    setWindowTitle(Caption);
    ShowReportLines();
    // The printer's width is the least; lines wider than that (a station printing
    // wider lines, a font wider than the printer's) widen the window so that the
    // figures at their right end are in view, as far as the screen allows.
    const QScreen *shown = screen();
    // With no screen to ask, the limit is Qt's largest widget size, so the widths below are not
    // cut down.
    const int screenWidth = shown ? shown->availableGeometry().width() : QWIDGETSIZE_MAX;
    RichEdit->document()->adjustSize();
    const int linesWidth = int(std::ceil(RichEdit->document()->idealWidth())) + 2 * RichEdit->frameWidth()
        + RichEdit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, RichEdit);
    RichEdit->setMinimumWidth(std::min(linesWidth, screenWidth));
    // Ten pixels for each extra character on top of 360: an ExtraWidth of 8 asks for 440. The hint
    // is read after the view's minimum width is set.
    const int needed = std::max(ExtraWidth * 10 + 360, minimumSizeHint().width());
    resize(std::min(needed, screenWidth), 530);
    T_ModalForm::FormShow();
}

void TRetailReportForm::ShowReportLines()
{
    RichEdit->clear();
    QTextCursor cursor(RichEdit->document());
    bool first = true;
    for (const TReportLine &line : std::as_const(Lines)) {
        QTextCharFormat format;
        QFont font(QStringLiteral("Courier New"), 12);
        font.setStyleHint(QFont::Monospace);
        font.setBold(line.Style == TReportLine::Heading || line.Style == TReportLine::Emphasis);
        format.setFont(font);
        format.setForeground(line.Style == TReportLine::Heading ? QColor(Qt::blue) : QColor(Qt::black));
        // A cleared document already has one block, so a break goes before each line but the
        // first; otherwise the view would start with a blank line.
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(line.Text, format);
    }
    RichEdit->moveCursor(QTextCursor::Start);
}

void TRetailReportForm::BtnOkClick()
{
    // Other output kinds leave here, before a job is made.
    if (OutputKind < 1 || OutputKind > 3)
        return;
    TReportOutputJob job;
    job.OutputKind = OutputKind;
    job.PrinterId = PrinterId;
    job.PrinterCommand = PrinterCommand;
    job.FilePrefix = FilePrefix;
    OutputReportText(m_transaction, job, ReportLinesText(Lines), QDateTime::currentDateTime());
}
