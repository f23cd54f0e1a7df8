#include "StockInventory.h"

#include "ImportFiles.h"

#include <documents/model/DocumentPosting.h>
#include <documents/model/StockCount.h>
#include <documents/model/TotalRows.h>
#include <documents/model/YearClosing.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/textfiles.h>
#include <core/ui/Dlgs.h>
#include <core/ui/ModalResult.h>

#include <QAction>

#include <cmath>

namespace {

QString listSql(int fyId)
{
    // The year is the program's own number; nothing typed goes into the text.
    return QStringLiteral("SELECT ITL.IP_ID, ITL.ITL_TYPE, ITL.FP_ID, ITL.WH_ID, ITL.ITL_Q1, ITL.ITL_V1, "
                          "IP.IT_BARCODE, IT.IT_ID, IT.IT_CODE, IT.IT_DESC, WH.WH_CODE, WH.WH_DESC, BR.BR_CODE, "
                          "BR.BR_DESC, ITL.ITL_Q1 AS IT_Q1, ITL.ITL_V1 AS IT_V1, CAST(0 AS DOUBLE PRECISION) AS ITL_P1 "
                          "FROM ITEMPTOTAL ITL JOIN ITEMPRICE IP ON ITL.IP_ID = IP.IP_ID "
                          "JOIN ITEM IT ON IP.IT_ID = IT.IT_ID JOIN FISCALPERIOD FP ON ITL.FP_ID = FP.FP_ID "
                          "LEFT OUTER JOIN WHOUSE WH ON WH.WH_ID = ITL.WH_ID "
                          "LEFT OUTER JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID "
                          "WHERE ITL.ITL_TYPE = 0 AND FP.FY_ID = %1 ORDER BY /*ORD1*/ IT.IT_CODE")
        .arg(fyId);
}

void setShown(TDataSet &row, const char *name, const QVariant &value)
{
    row.FieldByName(QLatin1String(name)).SetComputedValue(value);
}

double number(TDataSet &row, const char *name)
{
    return row.FieldByName(QLatin1String(name)).AsFloat();
}

// Rounded to one decimal less than the currency's, as typed values are compared.
double roughly(double value)
{
    return RoundDecimals(std::max(0, AppSettings().MoneyDecimals - 1), value);
}

} // namespace

TStockInventoryForm::TStockInventoryForm()
    : TSideTableForm(QStringLiteral("StockInventoryForm"), tr("Απογραφή ειδών (έναρξης χρήσης)"),
                     listSql(MainState().FiscalYearId), QStringLiteral("ITEMPTOTAL"), QStringLiteral("IP_ID"),
                     {QStringLiteral("ITL_Q1"), QStringLiteral("ITL_V1")}, QString())
{
    fb::Transaction &transaction = IBTransaction1();
    if (!transaction.isActive())
        transaction.start();
    m_openingPeriod = OpeningPeriodOf(transaction, MainState().FiscalYearId);
    Warehouse = LocalWarehouse();

    TField &barcode = Column(QStringLiteral("IT_BARCODE"), ftString, 25, tr("BarCode"), true);
    Column(QStringLiteral("IT_CODE"), ftString, 15, tr("Κωδικός")).SetReadOnly(true);
    Column(QStringLiteral("IT_DESC"), ftString, 39, tr("Περιγραφή")).SetReadOnly(true);
    const auto amount = [this](const char *name, const char *title, bool readOnly) -> TField & {
        TField &field = Column(QLatin1String(name), ftFloat, 0, tr(title));
        field.SetReadOnly(readOnly);
        return field;
    };
    amount("IT_Q1", "Ποσ.Απ.", true);
    amount("IT_V1", "Αξία Απ.", true).SetDisplayFormat(QStringLiteral("0.00"));
    TField &quant = amount("ITL_Q1", "Ποσότητα", false);
    TField &value = amount("ITL_V1", "Αξία", false);
    value.SetDisplayFormat(QStringLiteral("0.00"));
    TField &price = amount("ITL_P1", "Τιμή", false);
    Column(QStringLiteral("WH_CODE"), ftString, 10, tr("Αποθήκη")).SetReadOnly(true);
    Column(QStringLiteral("BR_CODE"), ftString, 10, tr("Κατάστημα")).SetReadOnly(true);
    Hidden(QStringLiteral("IP_ID"), ftInteger).SetRequired(true);
    Hidden(QStringLiteral("IT_ID"), ftInteger);
    Hidden(QStringLiteral("WH_ID"), ftInteger);
    Hidden(QStringLiteral("FP_ID"), ftInteger);
    Hidden(QStringLiteral("ITL_TYPE"), ftInteger);
    Finish();
    barcode.OnChange = [this](TField &) { barcodeChanged(); };
    quant.OnChange = [this](TField &) { quantChanged(); };
    value.OnChange = [this](TField &) { valueChanged(); };
    price.OnChange = [this](TField &) { priceChanged(); };
    OnNewRow([](TDataSet &row) {
        for (const char *name : {"IT_Q1", "IT_V1", "ITL_Q1", "ITL_V1", "ITL_P1"})
            setShown(row, name, 0.0);
        row.FieldByName(QStringLiteral("ITL_TYPE")).SetAsInteger(0);
    });
    DataTable->OnUpdateRecord = [this](const TFIBUpdate &update) {
        fb::Transaction &transaction = IBTransaction1();
        const auto number = [&update](const char *name) {
            const QVariant value = update.Value(QLatin1String(name));
            return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
        };
        if (update.Kind() == ukInsert) {
            TCountedBarcode item;
            item.IpId = update.Value(QStringLiteral("IP_ID")).toInt();
            item.ItId = update.Value(QStringLiteral("IT_ID")).toInt();
            item.Barcode = update.Value(QStringLiteral("IT_BARCODE")).toString();
            TTotalRows rows(transaction);
            AddStockOpening(rows, m_openingPeriod, Warehouse, item, number("ITL_Q1"), number("ITL_V1"));
            return TUpdateAction::Applied;
        }
        fb::Query query(&transaction,
                        update.Kind() == ukModify
                            ? QStringLiteral("UPDATE ITEMPTOTAL SET ITL_Q1 = :ITL_Q1, ITL_V1 = :ITL_V1 WHERE "
                                             "IP_ID = :IP_ID AND ITL_TYPE = 0 AND WH_ID = :WH_ID AND FP_ID = :FP_ID")
                            : QStringLiteral("DELETE FROM ITEMPTOTAL WHERE IP_ID = :IP_ID AND ITL_TYPE = 0 "
                                             "AND WH_ID = :WH_ID AND FP_ID = :FP_ID"));
        if (update.Kind() == ukModify) {
            query.setParam(QStringLiteral("ITL_Q1"), number("ITL_Q1"));
            query.setParam(QStringLiteral("ITL_V1"), number("ITL_V1"));
        }
        query.setParam(QStringLiteral("IP_ID"), update.OldValue(QStringLiteral("IP_ID")));
        query.setParam(QStringLiteral("WH_ID"), update.OldValue(QStringLiteral("WH_ID")));
        query.setParam(QStringLiteral("FP_ID"), update.OldValue(QStringLiteral("FP_ID")));
        query.execute();
        return TUpdateAction::Applied;
    };

    const auto action = [this](const QString &caption, const char *name, void (TStockInventoryForm::*slot)()) {
        auto *act = new QAction(caption, this);
        act->setObjectName(QLatin1String(name));
        MasterGrid->addAction(act);
        connect(act, &QAction::triggered, this, slot);
        return act;
    };
    MasterGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActImportFile = action(tr("Εισαγωγή απο Αρχείο"), "ActImportFile", &TStockInventoryForm::ImportFromFile);
    ActImportTerminal =
        action(tr("Εισαγωγή από Φορ. Τερματικό"), "ActImportTerminal", &TStockInventoryForm::ImportFromTerminal);
    ActImportStore = action(tr("Εισαγωγή από Φορ. Τερματικό (νέο)"), "ActImportStore",
                            &TStockInventoryForm::ImportFromTerminal);
    ActDeleteCount = action(tr("Μηδενισμός απογραφής"), "ActDeleteCount", &TStockInventoryForm::DeleteCount);
    ActZeroValues = action(tr("Μηδενισμός αξιών"), "ActZeroValues", &TStockInventoryForm::ZeroValues);
    ActComputeValues = action(tr("Υπολογισμός Αξιών"), "ActComputeValues", &TStockInventoryForm::ComputeValues);
}

TStockInventoryForm::~TStockInventoryForm() = default;

void TStockInventoryForm::barcodeChanged()
{
    if (DataTable->State() != dsInsert)
        return;
    TCountedBarcode item;
    const bool found = ResolveCountBarcode(
        IBTransaction1(), DataTable->FieldByName(QStringLiteral("IT_BARCODE")).AsString().trimmed(), item);
    const TStockFigures present =
        found ? ReadStockOpening(IBTransaction1(), item.IpId, Warehouse, m_openingPeriod) : TStockFigures();
    DataTable->FieldByName(QStringLiteral("IP_ID")).SetValue(found ? QVariant(item.IpId) : QVariant());
    DataTable->FieldByName(QStringLiteral("IT_ID")).SetValue(found ? QVariant(item.ItId) : QVariant());
    DataTable->FieldByName(QStringLiteral("WH_ID")).SetAsInteger(Warehouse);
    DataTable->FieldByName(QStringLiteral("FP_ID")).SetAsInteger(m_openingPeriod);
    setShown(*DataTable, "IT_CODE", item.ItCode);
    setShown(*DataTable, "IT_DESC", item.ItDesc);
    setShown(*DataTable, "IT_Q1", present.Quant);
    setShown(*DataTable, "IT_V1", present.Value);
}

void TStockInventoryForm::quantChanged()
{
    if (m_calculating || DataTable->State() != dsInsert)
        return;
    const TStockFigures present{number(*DataTable, "IT_Q1"), number(*DataTable, "IT_V1")};
    if (present.Quant != 0)
        DataTable->FieldByName(QStringLiteral("ITL_V1"))
            .SetAsFloat(ProposedCountValue(present, number(*DataTable, "ITL_Q1")));
}

void TStockInventoryForm::valueChanged()
{
    const double quant = number(*DataTable, "ITL_Q1");
    if (m_calculating || quant == 0)
        return;
    const double value = number(*DataTable, "ITL_V1");
    if (roughly(value / quant) == roughly(number(*DataTable, "ITL_P1")))
        return;
    m_calculating = true;
    DataTable->FieldByName(QStringLiteral("ITL_P1")).SetAsFloat(RoundAmount(value / quant));
    m_calculating = false;
}

void TStockInventoryForm::priceChanged()
{
    if (m_calculating)
        return;
    const double quant = number(*DataTable, "ITL_Q1");
    const double price = number(*DataTable, "ITL_P1");
    if (roughly(price * quant) == roughly(number(*DataTable, "ITL_V1")))
        return;
    m_calculating = true;
    DataTable->FieldByName(QStringLiteral("ITL_V1")).SetAsFloat(RoundAmount(quant * price));
    m_calculating = false;
}

void TStockInventoryForm::ImportFromFile()
{
    const QString fileName = ImportFileChooser()(this);
    if (fileName.isEmpty())
        return;
    QStringList lines;
    if (!ReadImportLines(fileName, lines)) {
        ShowMessageKind(tr("Το αρχείο δεν διαβάζεται: %1").arg(fileName), QString(), MessageIcon::Warning);
        return;
    }
    ImportLines(lines, fileName + QStringLiteral(".err"));
}

void TStockInventoryForm::ImportLines(const QStringList &lines, const QString &errorFileName)
{
    fb::Transaction &transaction = IBTransaction1();
    const TStockCountImport import = ReadStockCountLines(transaction, Warehouse, m_openingPeriod, lines);
    // Every line read adds to the count together, in one unit.
    try {
        TTotalRows rows(transaction);
        for (const TStockCountEntry &entry : import.Entries)
            AddStockOpening(rows, m_openingPeriod, Warehouse, entry.Item, entry.Quant, entry.Value);
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &error) {
        transaction.rollbackRetaining();
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
        return;
    }
    DataTable->Close();
    DataTable->Open();
    if (import.Errors.isEmpty())
        return;
    const QString text = StockCountErrorText(import.Errors);
    WriteTextFile(errorFileName, text.toUtf8(), false);
    ShowMessageKind(text, QString(), MessageIcon::Warning);
    QList<QStringList> rows;
    for (const TStockCountError &error : import.Errors)
        rows.append({error.Barcode, QString::number(error.Quant), error.Comment});
    OfferImportErrors({tr("BARCODE"), tr("QUANT"), tr("Αιτιολογία")}, rows, windowTitle(), this);
}

void TStockInventoryForm::ImportFromTerminal()
{
    ShowMessageKind(tr("Η εισαγωγή από φορητό τερματικό δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                    MessageIcon::Information);
}

template <typename Action>
void TStockInventoryForm::bulk(const QString &question, Action action)
{
    if (AskQuestion(question, QString(), mrNo) != mrYes)
        return;
    fb::Transaction &transaction = IBTransaction1();
    try {
        action(transaction);
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &error) {
        transaction.rollbackRetaining();
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
    }
    DataTable->Close();
    DataTable->Open();
}

void TStockInventoryForm::DeleteCount()
{
    bulk(tr("Προσοχή! Η απογραφή θα διαγραφεί εντελώς!!!\n\rΝα συνεχιστεί η διαδικασία;"),
         [this](fb::Transaction &transaction) { DeleteStockOpening(transaction, m_openingPeriod, Warehouse); });
}

void TStockInventoryForm::ZeroValues()
{
    bulk(tr("Προσοχή! Όλες οι αξίες θα μηδενιστούν!\n\rΝα συνεχιστεί η διαδικασία;"),
         [this](fb::Transaction &transaction) { ZeroStockOpeningValues(transaction, m_openingPeriod, Warehouse); });
}

void TStockInventoryForm::ComputeValues()
{
    bulk(tr("Προσοχή! Οι προηγούμενες αξίες θα διαγραφούν!\n\rΝα συνεχιστεί η διαδικασία;"),
         [this](fb::Transaction &transaction) {
             ValueStockOpening(transaction, MainState().FiscalYearId, m_openingPeriod, Warehouse,
                               AppSettings().CostMode);
         });
}

void RegisterStockInventoryForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TStockInventoryForm"), [] { return new TStockInventoryForm; });
}
