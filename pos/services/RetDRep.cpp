#include "RetDRep.h"

#include <QFont>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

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
    T_ModalForm::FormShow();
    setWindowTitle(Caption);
    resize(ExtraWidth * 10 + 360, 530);
    ShowReportLines();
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
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(line.Text, format);
    }
    RichEdit->moveCursor(QTextCursor::Start);
}

void TRetailReportForm::BtnOkClick()
{
    if (OutputKind < 1 || OutputKind > 3)
        return;
    TReportOutputJob job;
    job.OutputKind = OutputKind;
    job.PrinterId = PrinterId;
    job.PrinterCommand = PrinterCommand;
    job.FilePrefix = FilePrefix;
    OutputReportText(m_transaction, job, ReportLinesText(Lines), QDateTime::currentDateTime());
}
