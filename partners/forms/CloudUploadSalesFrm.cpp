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
    try {
        receipts.First();
        while (!receipts.Eof()) {
            UploadReceiptToCloud(receipts.FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                                 receipts.FieldByName(QStringLiteral("RC_POS")).AsInteger());
            receipts.Next();
        }
    } catch (const std::exception &error) {
        hourglass.Restore();
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
    }
}
