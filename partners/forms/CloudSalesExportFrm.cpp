/*
 * Lists the receipts not yet uploaded for a date range and writes them as CSV lines on OK. The
 * list is opened when the form is created and reopens with the pickers; BtnOkClick walks it from
 * the first row, builds all lines in memory and writes the file only when every row was read.
 */
#include "CloudSalesExportFrm.h"

#include "CloudReceiptList.h"

#include <partners/cloud/KCloudDBDM.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

// The parentheses in the upload condition are needed because AND binds tighter than OR: without
// them, receipts with a null RC_UPLOADED would be listed whatever their date.
TCloudSalesExportForm::TCloudSalesExportForm(QWidget *parent)
    : T_ModalForm(parent)
    , Edit1(new QLineEdit(PanClient))
    , List(new TCloudReceiptList(PanClient, QStringLiteral("AND (R.RC_UPLOADED = 0 OR R.RC_UPLOADED IS NULL)"), true))
{
    setObjectName(QStringLiteral("CloudSalesExportForm"));
    setWindowTitle(tr("Kestrano Analytics - Εξαγωγή παραστατικών σε CSV "));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(tr("ID"), PanClient));
    idRow->addWidget(Edit1);
    idRow->addStretch();
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(List->DatePanel());
    layout->addLayout(idRow);
    layout->addWidget(List->DBGrid1, 1);
    // Removes the button's existing connections to this form, so that BtnOkClick alone decides
    // whether the window closes. It has to precede the connect, which it would otherwise undo as
    // well.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    resize(820, 440);
}

TCloudSalesExportForm::~TCloudSalesExportForm() = default;

void TCloudSalesExportForm::FormCreate()
{
    T_ModalForm::FormCreate();
    List->Reopen();
}

void TCloudSalesExportForm::BtnOkClick()
{
    QStringList lines;
    TFIBDataSet &receipts = *List->ReceiptQry;
    const QString id = Edit1->text();
    try {
        receipts.First();
        while (!receipts.Eof()) {
            lines.append(CloudSalesCsvLine(
                id, CloudReceiptRecord(
                        [&receipts](const QString &column) { return receipts.FieldByName(column).Value(); }, false)));
            receipts.Next();
        }
    } catch (const std::exception &error) {
        // A list the database stopped is written not at all: a file of part of it
        // would stand for the whole range.
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
        // The window stays open and no file has been touched yet.
        return;
    }
    QString error;
    // An empty list writes no file and still closes the window as accepted.
    if (!lines.isEmpty() && !WriteCloudSalesCsv(FileName(), lines, &error)) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου") + u'\n' + error, QString(), MessageIcon::Error);
        return;
    }
    accept();
}
