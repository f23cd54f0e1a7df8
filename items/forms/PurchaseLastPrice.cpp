/*
 * Lists the latest purchase of an item from each of its suppliers, newest first, and opens the
 * document behind a row. SupplQry finds the suppliers of the current item, and PurchQry, its
 * detail through SupplSource, finds the last line for the current supplier. Fill walks SupplQry
 * and copies each pair into LPriceMDS, which the grid shows. DBGrid1DblClick then works from the
 * hidden fields of the copied row, without going back to the queries.
 */
#include "PurchaseLastPrice.h"

#include <items/master/ItemStockValue.h>

#include <items/parties/AccountFinance.h>
#include <framework/recordforms/GenDbForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/FormOptions.h>
#include <core/ui/CursorGuard.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/ui/Dlgs.h>

#include <QVBoxLayout>

namespace {

// The lines of the item's barcodes in purchase, production and stock documents.
const char PurchaseLinesFrom[] = "FROM ITEMPRICE IP "
                                 "JOIN ITEMSALE S ON S.IP_ID = IP.IP_ID "
                                 "JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
                                 "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                 "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID ";

// The document window of a line's DK_TYPE; empty for kinds without one here.
QString DocumentFormClass(int docType)
{
    switch (docType) {
    case 1:
        return QStringLiteral("TPurchaseDocForm");
    case 9:
        return QStringLiteral("TProductionDocForm");
    case 11:
        return QStringLiteral("TStockDocForm");
    // Both queries limit DK_TYPE to 1, 9 and 11, so the three cases cover the rows Fill copies. A
    // type added to the queries needs a case here too, or its rows will not open.
    default:
        return {};
    }
}

constexpr int DocumentRightId = 50001;

} // namespace

TPurchaceLastPriceForm::TPurchaceLastPriceForm(QWidget *parent)
    : T_ModalForm(parent)
    , SupplQry(new TFIBDataSet(this))
    , PurchQry(new TFIBDataSet(this))
    , LPriceMDS(new TdxMemData(this))
    , SupplSource(new TDataSource(this))
    , LPriceSource(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("PurchaceLastPriceForm"));
    setWindowTitle(tr("Τελευταίες Αγορές"));
    resize(620, 320);

    SupplQry->setObjectName(QStringLiteral("SupplQry"));
    // The joins give one row per document line, so DISTINCT brings them down to one per supplier.
    // IT_ID is selected although the list does not show it, because PurchQry takes its :IT_ID and
    // :ACC_ID from this row.
    SupplQry->SetSelectSQL(QStringLiteral("SELECT DISTINCT A.ACC_ID, A.ACC_CODE, A.ACC_NAME, IP.IT_ID ")
                           + QLatin1String(PurchaseLinesFrom)
                           + QStringLiteral("JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID "
                                            "WHERE IP.IT_ID = :IT_ID AND DK.DK_TYPE IN (1, 9, 11)"));
    SupplSource->SetDataSet(SupplQry);

    PurchQry->setObjectName(QStringLiteral("PurchQry"));
    PurchQry->SetSelectSQL(QStringLiteral("SELECT FIRST 1 R.RC_DATE, S.IS_PRICE, S.IS_POS, R.RC_ID, DK.DK_TYPE, "
                                          "S.IS_NETVALUE, S.IS_QUANT ")
                           + QLatin1String(PurchaseLinesFrom)
                           + QStringLiteral("WHERE IP.IT_ID = :IT_ID AND R.ACC_ID = :ACC_ID AND DK.DK_TYPE IN (1, 9, 11) "
                                            "ORDER BY R.RC_DATE DESC, S.IS_ID DESC"));
    // This link makes PurchQry follow SupplQry, so Fill never sets its parameters by hand.
    PurchQry->SetDataSource(SupplSource);

    LPriceMDS->setObjectName(QStringLiteral("LPriceMDS"));
    LPriceMDS->AddField(QStringLiteral("ACC_CODE"), ftString, 15).SetDisplayLabel(tr("Προμηθευτής"));
    LPriceMDS->AddField(QStringLiteral("ACC_NAME"), ftString, 39).SetDisplayLabel(tr("Επωνυμία Προμηθευτή"));
    LPriceMDS->AddField(QStringLiteral("DATE"), ftDate).SetDisplayLabel(tr("Ημερ/νία"));
    TField &lastPrice = LPriceMDS->AddField(QStringLiteral("LPRICE"), ftFloat);
    lastPrice.SetDisplayLabel(tr("Τελ.Τιμή Αγοράς"));
    lastPrice.SetCurrency(true);
    // IS_POS, RC_ID and Type are kept for DBGrid1DblClick, which needs them to choose the window
    // and find the document.
    LPriceMDS->AddField(QStringLiteral("IS_POS"), ftInteger).SetVisible(false);
    LPriceMDS->AddField(QStringLiteral("RC_ID"), ftInteger).SetVisible(false);
    LPriceMDS->AddField(QStringLiteral("Type"), ftSmallint).SetVisible(false);
    LPriceMDS->AddField(QStringLiteral("Cost"), ftFloat).SetDisplayLabel(tr("Καθαρή Τιμή"));
    // SupplQry has no ORDER BY, so the order of the list comes from this descending sort on the
    // purchase date.
    LPriceMDS->SetSortedField(QStringLiteral("DATE"));
    LPriceMDS->SetSortOptions(TdxMemData::soDesc);
    LPriceSource->SetDataSet(LPriceMDS);

    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(LPriceSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setProperty(ClickActionProperty, true);
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

TPurchaceLastPriceForm::~TPurchaceLastPriceForm() = default;

void TPurchaceLastPriceForm::Fill(TDataSource *itemSource)
{
    const TCursorGuard hourglass;
    LPriceMDS->FieldByName(QStringLiteral("Cost")).SetDisplayFormat(AppSettings().PriceFormat);
    // Closing and reopening empties the list, so rows of the item shown before do not stay behind.
    LPriceMDS->Close();
    LPriceMDS->Open();
    // SupplQry is closed while its source changes and opened before PurchQry, whose parameters
    // come from the current supplier row.
    SupplQry->Close();
    SupplQry->SetDataSource(itemSource);
    SupplQry->Open();
    PurchQry->Open();
    const int decimals = AppSettings().PriceDecimals;
    // Each Next on SupplQry also moves PurchQry to that supplier's last purchase, so the body
    // reads both as one matching pair.
    for (SupplQry->First(); !SupplQry->Eof(); SupplQry->Next()) {
        if (PurchQry->IsEmpty())
            continue;
        auto purchase = [this](const char *name) -> TField & {
            return PurchQry->FieldByName(QLatin1String(name));
        };
        LPriceMDS->Append();
        LPriceMDS->FieldByName(QStringLiteral("LPRICE"))
            .SetAsFloat(RoundDecimals(decimals, purchase("IS_PRICE").AsFloat()));
        LPriceMDS->FieldByName(QStringLiteral("DATE")).SetValue(purchase("RC_DATE").Value());
        LPriceMDS->FieldByName(QStringLiteral("ACC_CODE"))
            .SetValue(SupplQry->FieldByName(QStringLiteral("ACC_CODE")).Value());
        LPriceMDS->FieldByName(QStringLiteral("ACC_NAME"))
            .SetValue(SupplQry->FieldByName(QStringLiteral("ACC_NAME")).Value());
        LPriceMDS->FieldByName(QStringLiteral("IS_POS")).SetValue(purchase("IS_POS").Value());
        LPriceMDS->FieldByName(QStringLiteral("RC_ID")).SetValue(purchase("RC_ID").Value());
        LPriceMDS->FieldByName(QStringLiteral("Type")).SetValue(purchase("DK_TYPE").Value());
        // Worked out from the line's net value and quantity, not from IS_PRICE, so it can differ
        // from LPRICE in the same row. Both are rounded to the same number of price decimals.
        LPriceMDS->FieldByName(QStringLiteral("Cost"))
            .SetAsFloat(RoundDecimals(
                decimals, PurchaseUnitCost(purchase("IS_NETVALUE").AsFloat(), purchase("IS_QUANT").AsFloat())));
        LPriceMDS->Post();
    }
    // With the descending sort, the first row is the most recent purchase.
    LPriceMDS->First();
}

bool TPurchaceLastPriceForm::DBGrid1DblClick()
{
    // Before the first Fill the dataset is closed, and for an item without purchases it is empty;
    // both cases end quietly with false.
    if (!LPriceMDS->Active() || LPriceMDS->IsEmpty())
        return false;
    const QString className = DocumentFormClass(LPriceMDS->FieldByName(QStringLiteral("Type")).AsInteger());
    if (className.isEmpty())
        return false;
    // IS_POS can stand in for the document's own RC_POS because the queries join on R.RC_POS =
    // S.IS_POS. With RC_ID it identifies the document, not the single line.
    const QString condition = DocumentRecordCondition(LPriceMDS->FieldByName(QStringLiteral("IS_POS")).AsInteger(),
                                                       LPriceMDS->FieldByName(QStringLiteral("RC_ID")).AsInteger());
    // Reached only for a type with a known window class, so a false result is reported as that
    // window not being available.
    if (!OpenRecordWindowModal(className, condition, DocumentRightId)) {
        ShowMessageKind(tr("Η φόρμα δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
        return false;
    }
    return true;
}
