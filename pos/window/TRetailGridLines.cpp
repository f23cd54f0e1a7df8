/*
 * Carries sale lines between the engine's receipt and two in-memory lists of the grid window: a
 * waiting document, and material rows tied to a receipt line by its index in srec. Engine lines
 * enter either list through AppendSaleRow, and TakeOverWaitingDocument later feeds the waiting
 * rows back to the engine as new lines. Material rows can take a share of a discount, be deleted
 * with their line, or go into a production document once the receipt is saved. That last step
 * depends on order: SaveReceiptWithProduction fills m_productionSource before the save, and
 * CreateProductionDocument reads it afterwards.
 */
#include "TRetailGridForm.h"

#include "RetailDialogs.h"
#include "TProductMas1.h"
#include "TRetailGridRules.h"
#include "TRetailMaterialForm.h"
#include <pos/services/TRetailReceiptStore.h>

#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetailProduction.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>

#include <QLabel>

#include <cmath>
#include <vector>

namespace {

using R = RetailRequest;

// A row of a sale-line list appended from the engine's line: the columns the
// waiting document and the materials list take over.
void AppendSaleRow(TdxMemData &list, const TSaleLine &saleLine, const QString &kindName)
{
    const TSalesRec &line = saleLine.rec;
    // Counted before the new row is opened, so aa numbers the rows from 1: the first row of an
    // empty list gets 0 + 1.
    const qint32 count = list.RecordCount();
    if (list.State() == dsInsert || list.State() == dsEdit)
        list.Insert();
    else
        list.Append();
    // The row is still open when this function returns. The caller may fill further columns, as
    // AddMaterialLine does with srec, and has to call Post itself.
    const auto put = [&list](const char *name, const QVariant &value) {
        list.FieldByName(QLatin1String(name)).SetComputedValue(value);
    };
    // A zero amount is stored as null rather than 0. The test is exact, so a value such as 0.001
    // is kept.
    const auto orNull = [](double value) { return value == 0.0 ? QVariant() : QVariant(value); };
    put("IT_BARCODE", line.Code.text());
    put("IT_DESC2", line.Description.text());
    put("IP_ID", line.PriceId ? QVariant(line.PriceId) : QVariant());
    put("IT_ID", line.ItemId ? QVariant(line.ItemId) : QVariant());
    put("IS_QUANT", orNull(line.Quantity));
    put("IP_PRICE", orNull(line.Price));
    put("IS_VALUE", orNull(line.Value));
    put("IS_PTVAL", orNull(line.Points));
    put("ITT_ID", line.ItemType);
    put("IS_COLOR", saleLine.color.left(7));
    put("IS_SIZE", saleLine.size.left(5));
    // Stored as a plain number, which TakeOverWaitingDocument casts back to a SaleLineKind.
    put("IS_KIND", qint32(line.Kind));
    put("IK_DESC", kindName);
    put("VAT_CODE", VatCodeText(line.VatCode));
    put("VAT_DATA", line.VatRate);
    put("VOIDQUANT", line.VoidedQuantity);
    put("DP_NO", int(line.Department));
    put("aa", count + 1);
}

} // namespace

// The index counts from 0. The answer is 1 on each path, also for an index outside the receipt,
// which leaves the list and the panel as they were.
qint32 TRetailGridForm::AddWaitingLine(qint32 index)
{
    T_Retail &engine = Engine();
    if (index < 0 || std::size_t(index) >= engine.Receipt.Lines().size())
        return 1;
    FollowUp().Start(ReceiptCard(engine).CardNo.text());
    if (!m_salesMDS2->Active())
        m_salesMDS2->Open();
    PanelTransaction->show();
    FitWaitingColumns();
    const TSaleLine &saleLine = engine.Receipt.Lines()[std::size_t(index)];
    TdxMemData &waiting = *m_salesMDS2;
    AppendSaleRow(waiting, saleLine, LineKindName(saleLine.rec.Kind));
    waiting.Post();
    // Has to follow Post, so that the row just added is part of the sum.
    SumWaitingTotal();
    ShowReceiptTotal();
    return 1;
}

// Adds up the whole list again instead of adding one value to the old total, so the result depends
// only on the rows present: 2.50 and 4.00 give 6.50, an empty list gives 0.
void TRetailGridForm::SumWaitingTotal()
{
    TdxMemData &waiting = *m_salesMDS2;
    double sum = 0.0;
    // The walk moves the list's cursor. The bound controls are switched off meanwhile, and the
    // bookmark brings the cursor back to the row it stood on.
    waiting.DisableControls();
    try {
        const TBookmark place = waiting.Bookmark();
        for (waiting.First(); !waiting.Eof(); waiting.Next())
            sum += waiting.FieldByName(QStringLiteral("IS_VALUE")).AsFloat();
        if (waiting.BookmarkValid(place))
            waiting.GotoBookmark(place);
    } catch (const std::exception &) {
        // The sum so far stands.
    }
    // Placed after the catch so that it also runs when reading a row throws; otherwise the
    // controls would stay switched off.
    waiting.EnableControls();
    m_waitingTotal = sum;
}

// Works in two passes: the rows are first copied into records, then the emptied list is left alone
// while the engine receives the records one by one. Header, totals and the sum text are refreshed
// once at the end, not per line.
void TRetailGridForm::TakeOverWaitingDocument()
{
    T_Retail &engine = Engine();
    engine.BeginNewLine();
    PanelTransaction->hide();
    // The receipt keeps the customer the database layer gave it; only the
    // waiting document's own values end here.
    FollowUp().Clear();
    m_gridSales->setFocus();
    // The rows are taken out first: a line this receipt refuses as well goes to
    // a new waiting document instead of the one being read.
    TdxMemData &waiting = *m_salesMDS2;
    std::vector<TSalesRec> lines;
    for (waiting.First(); !waiting.Eof(); waiting.Next()) {
        const auto field = [&waiting](const char *name) -> const TField & {
            return waiting.FieldByName(QLatin1String(name));
        };
        TSalesRec line;
        ClearRecord(line);
        line.Code.setText(field("IT_BARCODE").AsString().left(25));
        line.Description.setText(field("IT_DESC2").AsString().left(39));
        line.PriceId = field("IP_ID").AsInteger();
        line.Department = quint8(field("DP_NO").AsInteger());
        const qint32 kind = field("IS_KIND").AsInteger();
        // Kinds from 20 upwards enter the new receipt as a plain sale: 21 becomes Sale, while 2
        // stays kind 2.
        line.Kind = kind >= 20 ? SaleLineKind::Sale : SaleLineKind(kind);
        line.ItemId = field("IT_ID").AsInteger();
        line.ItemType = field("ITT_ID").AsInteger();
        // The cast cuts the fraction off: 12.7 points become 12.
        line.Points = qint32(field("IS_PTVAL").AsFloat());
        line.Price = field("IP_PRICE").AsFloat();
        line.Quantity = field("IS_QUANT").AsFloat();
        const QString vat = field("VAT_CODE").AsString();
        line.VatCode = vat.isEmpty() ? char(0) : VatCodeByte(vat.at(0));
        qint32 slot = 0;
        // The rate comes from the engine's present VAT table, found by the code letter; the
        // VAT_DATA column of the row is not read. With an empty or unknown code the rate stays as
        // ClearRecord left it.
        if (!vat.isEmpty() && engine.FindVatSlot(vat.left(1), slot))
            line.VatRate = engine.Settings().VatTable[std::size_t(slot)].Rate;
        lines.push_back(line);
    }
    // The list is emptied here, before the first line reaches the engine, so that rows added
    // during the second pass start a fresh document.
    waiting.Close();
    waiting.Open();
    for (const TSalesRec &taken : lines) {
        // The first record uses the line opened at the top of the method. CommitLine closes a line
        // at the end of each round, so the next record needs a new one.
        if (engine.Receipt.Lines().empty() || engine.Receipt.Lines().back().rec.Committed)
            engine.BeginNewLine();
        // The calls below read back(), which needs at least one line, so the loop ends if the
        // engine opened none.
        if (engine.Receipt.Lines().empty())
            break;
        // A line number counted from 1: with three lines on the receipt n is 3, the open last
        // line.
        const qint32 n = qint32(engine.Receipt.Lines().size());
        // A copy, not a reference: FillOpenLine overwrites the line, and UpdateSaleLine is given
        // the state from before.
        const TSalesRec backup = engine.Receipt.Lines().back().rec;
        engine.Lines.FillOpenLine(taken);
        engine.Lines.UpdateSaleLine(n, backup);
        engine.Lines.CommitLine(true);
    }
    engine.RecalcReceiptTotals();
    engine.Request(R::TransactionChanged);
    ShowReceiptHeader();
    ShowWaitingSum();
}

// Shows both documents and their sum. With two decimals and a comma, a receipt of 10 and a waiting
// total of 2.5 read "10,00 + 2,50 = 12,50€".
void TRetailGridForm::ShowWaitingSum()
{
    const int d = Engine().Settings().CurrencyDecimals;
    const double due = Engine().Receipt.Header().Total;
    LabelTotal1->show();
    FitTotalFonts();
    LabelTotal1->setText(GridAmount(d, due) + QStringLiteral(" + ") + GridAmount(d, m_waitingTotal) + QStringLiteral(" = ")
                         + GridAmount(d, due + m_waitingTotal) + QStringLiteral("€"));
}

qint32 TRetailGridForm::AddMaterialLine(qint32 index)
{
    T_Retail &engine = Engine();
    if (index < 0 || std::size_t(index) >= engine.Receipt.Lines().size())
        return 1;
    TdxMemData &materials = *m_salesMDS3;
    if (!materials.Active())
        materials.Open();
    const TSaleLine &saleLine = engine.Receipt.Lines()[std::size_t(index)];
    // Taken before the row is appended; the seller look-up below needs the number of rows that
    // were there already.
    const qint32 count = materials.RecordCount();
    AppendSaleRow(materials, saleLine, QString());
    const auto put = [&materials](const char *name, const QVariant &value) {
        materials.FieldByName(QLatin1String(name)).SetComputedValue(value);
    };
    // The line's index from 0. DeleteMaterials and SplitDiscountOverMaterials find the rows of a
    // line by it.
    put("srec", index);
    if (saleLine.rec.Kind == SaleLineKind::Sale && m_recalledRcId > 0 && m_recalledRcPos > 0) {
        // The seller of the same line of the recalled receipt; none when the look-up fails.
        try {
            fb::Query sellers(&Transaction(),
                              QStringLiteral(" SELECT SL.SL_ID, SL.SL_CODE, SL.SL_DESC FROM RECEIPT R  JOIN ITEMSALE ITS ON "
                                             "ITS.RC_ID=R.RC_ID AND ITS.IS_POS=R.RC_POS LEFT OUTER JOIN SELLER SL ON "
                                             "SL.SL_ID = ITS.SL_ID  WHERE R.RC_POS=:RC_POS AND R.RC_DATE=:DATE AND "
                                             "R.RC_ID=:RC_ID"));
            sellers.setParam(QStringLiteral("RC_POS"), m_recalledRcPos);
            sellers.setParam(QStringLiteral("DATE"), GetWorkingDate().date());
            sellers.setParam(QStringLiteral("RC_ID"), m_recalledRcId);
            sellers.execute();
            // The result row to use, counted from 1. With index 2, one material row already
            // present and m_recalledWithoutComponents at 1, the second row is wanted. A number
            // below 1 or past the last row matches nothing and leaves the seller columns unset.
            const int wanted = index + count - m_recalledWithoutComponents;
            for (int row = 1; sellers.next(); ++row) {
                if (row != wanted)
                    continue;
                // The outer join also returns sale lines without a seller; their code is null and
                // the columns stay unset.
                if (!sellers.isNull(1) && !sellers.value(1).toString().isEmpty()) {
                    put("SL_ID", sellers.value(0));
                    put("SL_CODE", sellers.value(1));
                    put("SL_DESC", sellers.value(2));
                }
                break;
            }
        } catch (const std::exception &) {
        }
    }
    // Outside the try block, so the material row is posted even when the seller query fails.
    materials.Post();
    return 1;
}

qint32 TRetailGridForm::DeleteMaterials(qint32 index)
{
    TdxMemData &materials = *m_salesMDS3;
    if (!materials.Active())
        return 1;
    materials.First();
    while (!materials.Eof()) {
        // After Delete the cursor already stands on the following row, so Next is called only for
        // rows that stay; calling it in both cases would skip a row after each deletion.
        if (materials.FieldByName(QStringLiteral("srec")).AsInteger() == index)
            materials.Delete();
        else
            materials.Next();
    }
    return 1;
}

// A line of -1 means the rows of the whole list, and may ask the user first; any other value
// limits the work to the rows with that srec. Answers 1 once at least one row was changed, and 0
// for a closed list, a refused question or no matching row.
qint32 TRetailGridForm::SplitDiscountOverMaterials(qint32 line, double percent)
{
    TdxMemData &materials = *m_salesMDS3;
    if (!materials.Active())
        return 0;
    if (line == -1 && !materials.IsEmpty() && Engine().Lines.LineSettings().AskSplitDiscount
        && RetailAskYesNo(tr("Να γίνει επιμερισμός της έκπτωσης στα υλικά; "), QString(), mrYes) != mrYes)
        return 0;
    qint32 result = 0;
    for (materials.First(); !materials.Eof(); materials.Next()) {
        if (line != -1 && materials.FieldByName(QStringLiteral("srec")).AsInteger() != line)
            continue;
        materials.Edit();
        TField &value = materials.FieldByName(QStringLiteral("IS_VALUE"));
        TField &discount = materials.FieldByName(QStringLiteral("discount"));
        // The sign of the percent is dropped: -10 and 10 both lower the value by a tenth.
        const TMaterialDiscount spread = ApplyMaterialDiscount(
            std::abs(percent), value.AsFloat(), materials.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(),
            discount.AsFloat());
        discount.SetComputedValue(spread.Discount);
        value.SetComputedValue(spread.Value);
        // Marks rows discounted through their own line; a spread over the whole list leaves the
        // mark as it is.
        if (line != -1)
            materials.FieldByName(QStringLiteral("discOK")).SetComputedValue(true);
        materials.Post();
        result = 1;
    }
    return result;
}

qint32 TRetailGridForm::SaveReceiptWithProduction(const QString &text)
{
    T_Retail &engine = Engine();
    const TReceiptRec &receipt = engine.Receipt.Header();
    // The receipt's identity is copied before the save request, as is the void mark below, so the
    // later steps do not depend on what the save does to the header.
    m_productionSource.RcId = Store().ReceiptId();
    m_productionSource.DateTime = receipt.ReceiptDate;
    m_productionSource.Number = receipt.ReceiptNo.text();
    m_productionSource.PosNo = engine.Settings().PosNo;
    m_productionSource.SeriesPrefix = Store().SeriesCode;
    const bool voided = receipt.VoidMark != 0;
    const qint32 answer = LowerRequest(text, R::SaveReceipt);
    // A production document needs a successful save, the station setting, a receipt that is not
    // voided and at least one material row.
    if (answer == 1 && Station().AutoProductionDoc && !voided && !m_salesMDS3->IsEmpty()) {
        SetStatusPanel(8, tr("Δημιουργία Δ.Παραγωγής"));
        // The destructor empties status panel 8 on leaving the block, whether the document was
        // made or an exception was caught.
        struct Clear
        {
            TRetailGridForm *form;
            ~Clear() { form->SetStatusPanel(8, QString()); }
        } clear{this};
        try {
            CreateProductionDocument();
        } catch (const std::exception &) {
            // The receipt stands; the production document is not made.
        }
    }
    return answer;
}

void TRetailGridForm::EditMaterials(qint32 line)
{
    TRetailMaterialForm::EditLineMaterials(this, *m_salesMDS3, QString::number(line), m_recreating);
}

// Valid only after SaveReceiptWithProduction has filled m_productionSource. Exceptions pass to
// that method, which catches the standard ones.
void TRetailGridForm::CreateProductionDocument()
{
    T_Retail &engine = Engine();
    TProductMas1 production;
    TProductionRequest &request = production.Request;
    request.OperatorId = engine.Receipt.StatusRecord().UserId;
    request.CustomerId = engine.Session.CustomerId();
    request.UseBuyPrice = Station().ComponentBuyPrice;
    request.GroupPerItem = Station().ComponentPacking;
    request.PerLineSeller = engine.Lines.LineSettings().ComponentsPopup;
    request.ReceiptId = m_productionSource.RcId;
    request.ReceiptPos = MainState().SiteNumber;
    // One day number holds both date and time; the date goes into the request, the time into the
    // production object.
    const QDateTime stored = TRetailBaseRequests::FromDayNumber(m_productionSource.DateTime);
    request.ReceiptDate = stored.date();
    request.SeriesPrefix = m_productionSource.SeriesPrefix;
    request.Number = m_productionSource.Number;
    production.ReceiptTime = stored.time();
    // The window's own list is handed over, not a copy of its rows.
    production.Materials = m_salesMDS3;
    production.CreateProductionDocument(Transaction());
}
