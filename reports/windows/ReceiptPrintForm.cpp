/*
 * Builds a receipt report window from a set of parameter bits and turns the entered values into
 * query conditions. The constructor lays out the panel rows, FormCreate puts in the starting
 * values, and SetPrmValues reads the parameter row back for a run. The bits steer both layout and
 * conditions, so a new parameter needs a branch in the constructor and in SetPrmValues.
 */
#include "ReceiptPrintForm.h"

#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>

#include <QCheckBox>
#include <QCoreApplication>

TReceiptPrintForm::TReceiptPrintForm(const QString &className, const QString &caption, int params, QWidget *parent)
    : T_PrintForm(parent)
    , Conventions(new TReceiptReportConventions(*this))
    , Panel(new TParamPanel(*this))
    , m_params(params)
{
    setObjectName(className);
    setWindowTitle(caption);
    // The row has all eight columns whatever the bits say; the bits decide which of them get an
    // edit. With CashParam and ItemParam (0x5) the panel shows dates, item codes and cash desks.
    ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                            "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                            "BARCODE2 VARCHAR(25)"}));
    Panel->AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
    if (params & ItemParam)
        Panel->AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
    if (params & BarcodeParam)
        Panel->AddRange(tr("BarCode"), QStringLiteral("BARCODE1"), QStringLiteral("BARCODE2"));
    if (params & CashParam)
        Conventions->AddCashEdit(*Panel);
    if (params & DaysParam)
        Conventions->AddDaysEdit(*Panel);
    if (params & StatisticalParam) {
        // AddPeriod looks up DATE1 and DATE2 as parameters of this data set, so its SQL must
        // contain both.
        HReportFDS = new TFIBDataSet(this);
        HReportFDS->SetName(QStringLiteral("HReportFDS"));
        HReportFDS->SetTransaction(IBTransaction1.get());
        zDateCbox = Panel->AddCheck(QString(), QStringLiteral("zDateCbox"));
        Conventions->SetStatisticalDate(*this, HReportFDS, zDateCbox);
    }
}

TReceiptPrintForm::~TReceiptPrintForm() = default;

void TReceiptPrintForm::FormCreate()
{
    T_PrintForm::FormCreate();
    SetWorkingPeriod(*this);
    if (zDateCbox && ZeroTimeHour() != 0) {
        zDateCbox->show();
        // setChecked does not emit clicked, the signal the switch is connected to, so the data set
        // is changed explicitly on the next line.
        zDateCbox->setChecked(true);
        SetReportDataSet(HReportFDS);
    }
}

void TReceiptPrintForm::SetPrmValues()
{
    // With the statistical date on, HReportFDS has to remain the source.
    if (ResetSourceOnRun && !Conventions->StatisticalDate())
        ReportSrc->SetDataSet(ReportFDS);
    Conventions->SetPeriodSubTitle();
    Conventions->AddPeriod(DateColumn);
    if (m_params & ItemParam)
        AddPrmRange(ReportPrmFDS->FieldByName(QStringLiteral("ITCODE1")).AsString(),
                    ReportPrmFDS->FieldByName(QStringLiteral("ITCODE2")).AsString(), ItemColumn);
    if (m_params & BarcodeParam)
        AddPrmRange(ReportPrmFDS->FieldByName(QStringLiteral("BARCODE1")).AsString(),
                    ReportPrmFDS->FieldByName(QStringLiteral("BARCODE2")).AsString(), BarcodeColumn);
    if (m_params & CashParam)
        Conventions->AddCashCondition(CashColumn);
    if (m_params & DaysParam)
        Conventions->AddDaysCondition();
}
