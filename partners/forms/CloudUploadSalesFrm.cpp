/*
 * Sends receipts still marked as not uploaded to the cloud service again, one at a time. The form
 * borrows its date panel and grid from List and fills them by Reopen when it is created. OK then
 * walks the same ReceiptQry that feeds the list, so what is sent is what the chosen dates have put
 * there.
 */
#include "CloudUploadSalesFrm.h"

#include "CloudReceiptList.h"

#include <partners/cloud/KCloudDBDM.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TCloudUploadSalesForm::TCloudUploadSalesForm(QWidget *parent)
    : T_BForm(parent), List(new TCloudReceiptList(PanMain, QStringLiteral("AND R.RC_UPLOADED = 0"), false))
{
    setObjectName(QStringLiteral("CloudUploadSalesForm"));
    setWindowTitle(tr("Kestrano Analytics - Αποστολή παραστατικών"));
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(List->DatePanel());
    layout->addWidget(List->DBGrid1, 1);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(760, 420);
}

TCloudUploadSalesForm::~TCloudUploadSalesForm() = default;

void TCloudUploadSalesForm::FormCreate()
{
    T_BForm::FormCreate();
    List->Reopen();
}

void TCloudUploadSalesForm::BtnOKClick()
{
    if (AskQuestion(tr("Να αποσταλούν οι πωλήσεις;"), QString(), mrNo) != mrYes)
        return;
    TCursorGuard hourglass;
    TFIBDataSet &receipts = *List->ReceiptQry;
    int sent = 0, failed = 0;
    // The person who sent them is told how many the service took and how many it
    // did not (they stay failed, for the next send).
    const auto counts = [&] {
        QString text = tr("Στάλθηκαν %1 από %2 αποδείξεις.").arg(sent).arg(sent + failed);
        if (failed > 0)
            text += u'\n' + tr("Δεν στάλθηκαν %1· μένουν για νέα αποστολή.").arg(failed);
        return text;
    };
    // A receipt the service does not take is counted and the loop goes on, while an exception ends
    // it and leaves the rest untried. With 7 sent and 1 failed before an exception on the ninth,
    // the text says 7 of 8: the ninth and those after it are in neither count.
    try {
        receipts.First();
        while (!receipts.Eof()) {
            if (UploadReceiptToCloud(receipts.FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                                     receipts.FieldByName(QStringLiteral("RC_POS")).AsInteger()))
                ++sent;
            else
                ++failed;
            receipts.Next();
        }
    } catch (const std::exception &error) {
        // The normal cursor comes back before the message box opens, here and on the way out
        // below.
        hourglass.Restore();
        ShowMessageKind(QString::fromLocal8Bit(error.what()) + u'\n' + counts(), QString(), MessageIcon::Error);
        return;
    }
    hourglass.Restore();
    ShowMessageKind(counts(), QString(), failed > 0 ? MessageIcon::Warning : MessageIcon::Information);
}
