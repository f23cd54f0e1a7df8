/*
 * Builds the common part of the receipt report forms: a parameter row and a panel of edits named
 * after its columns. The constructor adds the date range in any case and the item, barcode and
 * cash edits according to the bits in params. When the form is created, the base class goes first
 * and the working period is set after it.
 */
#include "ReceiptPrintBaseForm.h"

#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>

TReceiptPrintBaseForm::TReceiptPrintBaseForm(const QString &className, const QString &caption, int params,
                                             QWidget *parent)
    : T_PrintBaseForm(parent)
    , Conventions(new TReceiptReportConventions(*this))
    , Panel(new TParamPanel(*this))
    , m_params(params)
{
    setObjectName(className);
    setWindowTitle(caption);
    // The row has all columns even when params leaves out their edits.
    ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "CODE1 VARCHAR(15)",
                                            "CODE2 VARCHAR(15)", "BARCODE1 VARCHAR(25)", "BARCODE2 VARCHAR(25)"}));
    Panel->AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
    if (params & ItemParam)
        Panel->AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
    if (params & BarcodeParam)
        Panel->AddRange(tr("BarCode"), QStringLiteral("BARCODE1"), QStringLiteral("BARCODE2"));
    if (params & CashParam)
        Conventions->AddCashEdit(*Panel);
}

TReceiptPrintBaseForm::~TReceiptPrintBaseForm() = default;

void TReceiptPrintBaseForm::FormCreate()
{
    T_PrintBaseForm::FormCreate();
    SetWorkingPeriod(*this);
}
