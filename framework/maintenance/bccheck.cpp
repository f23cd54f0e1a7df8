/*
 * Runs TBarcodeCheck from a dialog, shows its counters as it goes and offers the faulty barcodes
 * for printing. Each OK click starts a new run, whose progress callback updates the labels and the
 * bar and processes pending events. The result replaces m_errors: an empty list closes the window,
 * otherwise BtnErrors appears and ErrorTable turns the list into the table that the print dialog
 * reads.
 */
#include "bccheck.h"

#include "PrintDestination.h"

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TBarCodeCheckForm::TBarCodeCheckForm(QWidget *parent)
    : T_BForm(parent), ChkCorrect(new QCheckBox(tr("Διόρθωση  "), PanMain)), ProgressBar(new QProgressBar(PanMain)),
      LblTotal(new QLabel(QStringLiteral("0"), PanMain)), LblTested(new QLabel(QStringLiteral("0"), PanMain)),
      LblWrong(new QLabel(QStringLiteral("0"), PanMain)), LblCorrected(new QLabel(QStringLiteral("0"), PanMain)),
      BtnErrors(new QPushButton(tr("Σφάλματα"), PanMain))
{
    setObjectName(QStringLiteral("BarCodeCheckForm"));
    setWindowTitle(tr("Έλεγχος Ορθότητας BarCode"));
    auto *layout = new QVBoxLayout(PanMain);
    auto *counters = new QFormLayout;
    counters->addRow(tr("Σύνολο"), LblTotal);
    counters->addRow(tr("Ελέχθηκαν"), LblTested);
    counters->addRow(tr("Λανθασμένα"), LblWrong);
    counters->addRow(tr("Διορθώθηκαν"), LblCorrected);
    layout->addLayout(counters);
    layout->addWidget(ProgressBar);
    layout->addWidget(ChkCorrect);
    layout->addWidget(BtnErrors, 0, Qt::AlignLeft);
    BtnErrors->hide();
    BtnCancel->hide();
    connect(BtnOK, &QPushButton::clicked, this, &TBarCodeCheckForm::BtnOKClick);
    connect(BtnErrors, &QPushButton::clicked, this, &TBarCodeCheckForm::BtnErrorsClick);
    resize(380, 260);
}

TBarCodeCheckForm::~TBarCodeCheckForm() = default;

void TBarCodeCheckForm::BtnOKClick()
{
    if (!DataMod)
        return;
    // The callback below processes events, clicks included, so without this a second click would
    // start another run inside the first.
    BtnOK->setEnabled(false);
    TBarcodeCheck check(*DataMod);
    try {
        check.Run(ChkCorrect->isChecked(), [this](const TBarcodeCheck::Counters &count) {
            LblTotal->setText(QString::number(count.total));
            LblTested->setText(QString::number(count.tested));
            LblWrong->setText(QString::number(count.wrong));
            LblCorrected->setText(QString::number(count.corrected));
            // A total of 0 would give the range 0 to 0, which QProgressBar shows as a busy
            // indicator instead of a percentage.
            ProgressBar->setRange(0, static_cast<int>(count.total));
            ProgressBar->setValue(static_cast<int>(count.tested));
            // The check runs in the interface thread; the labels and the bar would not repaint
            // until its end without this.
            QCoreApplication::processEvents();
        });
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
    }
    // Also reached after a database error, with what the check had recorded by then. If that is
    // nothing, the window closes once the message has been answered.
    m_errors = check.Errors();
    BtnOK->setEnabled(true);
    if (m_errors.isEmpty())
        CloseWindow();
    else
        BtnErrors->show();
}

std::unique_ptr<TdxMemData> TBarCodeCheckForm::ErrorTable() const
{
    auto table = std::make_unique<TdxMemData>();
    table->AddField(QStringLiteral("BARCODE"), ftString, 25).SetDisplayLabel(tr("BarCode"));
    table->AddField(QStringLiteral("COMMENT"), ftString, 63).SetDisplayLabel(tr("Αιτιολογία"));
    table->SetSortedField(QStringLiteral("BARCODE"));
    table->Open();
    for (const TBarcodeError &error : m_errors) {
        table->Append();
        // Both texts are cut to the column widths declared above, 25 and 63 characters.
        table->FieldByName(QStringLiteral("BARCODE")).SetAsString(error.barcode.left(25));
        table->FieldByName(QStringLiteral("COMMENT")).SetAsString(error.comment.left(63));
        table->Post();
    }
    table->First();
    return table;
}

void TBarCodeCheckForm::BtnErrorsClick()
{
    // The table is lent to the print dialog by reference and freed when this method returns.
    const std::unique_ptr<TdxMemData> table = ErrorTable();
    ShowPrintDestination(*table, tr("Έλεγχος ορθότητας BarCode - Κατάσταση λαθών"), this);
}
