/*
 * Builds a document in memory and writes it to the database without a window. StartDocument clears
 * the state and keeps the header values; EnterBarcode or EditLineOf then fills one current line,
 * the setters change it, and PostLine puts it into the list that SaveDocument computes and stores.
 * The series and party are read on first need and kept until the next StartDocument; the price of
 * a new line and the save both rest on them. The queries run on the transaction given to the
 * constructor, which is started when it is not active.
 */
#include "HeadlessDocument.h"

#include <documents/model/CardTotals.h>
#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentChecks.h>
#include <documents/model/DocumentNumbering.h>
#include <documents/model/DocumentSave.h>
#include <documents/model/DocumentTransform.h>
#include <documents/model/PartyDiscount.h>

#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/settings/MainState.h>

#include <QCoreApplication>
#include <QTime>

#include <optional>
#include <vector>

double THeadlessDocument::Line::LineValue() const
{
    if (ValueSet)
        return Value;
    return RoundAmount(Quantity * Price * (1 - Discount / 100));
}

// The defaults describe a series or party that was not found: DsId -1 or an invalid AccId makes
// SaveDocument refuse, and HasSeries false makes TakeItemStep leave the looked-up price alone.
struct THeadlessDocument::Context
{
    bool HasSeries = false;
    QVariant DsId = -1;
    TDocKind Kind;
    int SeriesFlags = 0;
    bool SupplierPriceList = false; // DS_SUPPDISCP
    QVariant AccId;
    // Empty when the party has no flag or was not found, which keeps "no flag" apart from a stored
    // 0.
    std::optional<int> VatFlag;
    double PartyDiscount = 0; // ACC_DISCP
    bool DiscountInHeader = false;
};

THeadlessDocument::THeadlessDocument(fb::Transaction &transaction, int partyType)
    : m_transaction(transaction)
    , m_partyType(partyType)
{
}

THeadlessDocument::~THeadlessDocument() = default;

// Lines of the previous document that were not saved are dropped. The context must go with them,
// or the new document would be priced and saved with the old series and party. The item look-up
// stays, since its query does not depend on the document.
void THeadlessDocument::StartDocument(const QDate &date, const QString &seriesCode, const QString &number,
                                      const QString &accountCode)
{
    m_lines.clear();
    m_current = Line();
    m_editing = -1;
    m_header = {date, seriesCode, number, accountCode};
    m_context.reset();
}

// An empty or unknown code is no error here: the defaults of Context remain, and each caller
// decides what to do without a series or party.
const THeadlessDocument::Context &THeadlessDocument::DocumentContext()
{
    if (m_context)
        return *m_context;
    // Kept only once complete: a failed read is tried again by the next line.
    auto read = std::make_unique<Context>();
    Context &c = *read;
    if (!m_transaction.isActive())
        m_transaction.start();
    if (!m_header.SeriesCode.isEmpty()) {
        fb::Query series(&m_transaction,
                         QStringLiteral("SELECT DS.DS_ID, DS.DK_ID, DS.DS_FLAG, DK.DK_TYPE, DK.DK_ST_IQF, DK.DK_ST_OQF, "
                                        "DS.DS_SUPPDISCP FROM DOCSERIES DS LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                        "WHERE DS.DS_CODE = :C"));
        series.setParam(QStringLiteral("C"), m_header.SeriesCode);
        series.execute();
        if (series.next()) {
            // The LEFT JOIN returns nulls in the DOCKIND columns for a series without a matching
            // kind; they count as 0.
            const auto number = [&series](int column) { return series.isNull(column) ? 0 : int(series.asInt64(column)); };
            c.HasSeries = true;
            c.DsId = series.value(0);
            c.Kind.Id = number(1);
            c.SeriesFlags = number(2);
            c.Kind.Type = number(3);
            c.Kind.QuantIn = number(4);
            c.Kind.QuantOut = number(5);
            c.SupplierPriceList = series.asString(6).trimmed() == u"T";
        }
    }
    // A longer code is treated like an unknown one: no query is run, AccId stays invalid and the
    // save is refused.
    if (!m_header.AccountCode.isEmpty() && m_header.AccountCode.size() <= 15) {
        fb::Query account(&m_transaction, QStringLiteral("SELECT ACC_ID, ACC_VATFLAG, ACC_DISCP FROM ACCOUNT "
                                                         "WHERE ACC_TYPE = :T AND ACC_CODE = :C"));
        account.setParam(QStringLiteral("T"), m_partyType);
        account.setParam(QStringLiteral("C"), m_header.AccountCode);
        account.execute();
        if (account.next()) {
            c.AccId = account.value(0);
            // The window copies the party's VAT flag and discount into the header.
            if (!account.isNull(1))
                c.VatFlag = int(account.asInt64(1));
            c.PartyDiscount = account.isNull(2) ? 0 : account.asDouble(2);
        }
    }
    // The party types are the document types of their forms (1 purchases, 2 sales).
    c.DiscountInHeader = PartyDiscountInHeader(m_transaction, m_partyType);
    m_context = std::move(read);
    return *m_context;
}

// The current line is reset before anything can fail, so after false the sink holds a blank new
// line and not the values of the previous item. On success the line carries the barcode returned
// by GETPRICE, which may differ from the text passed in, and is not in the list until PostLine.
bool THeadlessDocument::EnterBarcode(const QString &barcode)
{
    m_current = Line();
    m_editing = -1;
    if (barcode.isEmpty() || barcode.size() > 25)
        return false;
    if (!m_transaction.isActive())
        m_transaction.start();
    // Created at the first valid barcode and then reused; later calls only set the parameter and
    // execute again, which is why each path below closes the query.
    if (!m_lookup)
        m_lookup = std::make_unique<fb::Query>(
            &m_transaction,
            QStringLiteral("SELECT G.IP_ID, G.IT_BARCODE, G.IP_PRICE, IP.IT_ID, V.VAT_CODE, V.VAT_DATA, V.VAT_DATA2, "
                           "IP.IP_PRICE, IP.IP_WHPRICE, IT.IT_SUGGCOST, IT.IT_SUGGPRICE "
                           "FROM GETPRICE(:BARCODE, 1, 0) G JOIN ITEMPRICE IP ON IP.IP_ID = G.IP_ID "
                           "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID"));
    fb::Query &query = *m_lookup;
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    const bool found = query.next() && !query.isNull(0);
    if (found) {
        m_current.IpId = int(query.asInt64(0));
        m_current.Barcode = query.asString(1);
        m_current.Price = query.asDouble(2);
        m_current.ItId = int(query.asInt64(3));
        m_current.VatCode = query.asString(4).trimmed();
        m_current.VatRate = query.asDouble(5);
        m_current.VatRate2 = query.isNull(6) ? 0 : query.asDouble(6);
        m_current.Quantity = 1;
        const auto number = [&query](int column) { return query.isNull(column) ? 0.0 : query.asDouble(column); };
        TPriceCandidates candidates;
        candidates.Price = number(7);
        candidates.WhPrice = number(8);
        candidates.SuggCost = number(9);
        candidates.SuggPrice = number(10);
        candidates.VatData = m_current.VatRate;
        // All columns have been copied into m_current and candidates by now, so the cursor can be
        // closed before TakeItemStep runs queries of its own.
        query.close();
        TakeItemStep(candidates);
        return true;
    }
    query.close();
    return false;
}

// Replaces the GETPRICE price with the one the series asks for and sets the discount of a new
// line. Without a series it returns early, leaving that price and a discount of 0. Prices and
// discounts set by the import come later through the setters and overwrite these.
void THeadlessDocument::TakeItemStep(const TPriceCandidates &lookedUp)
{
    TPriceCandidates candidates = lookedUp;
    const Context &c = DocumentContext();
    if (!c.HasSeries)
        return;
    const TPriceSource source = PriceSourceOf(c.SeriesFlags, c.Kind);
    // The last cost and the last purchase price need a query of their own, so they are read only
    // when the series uses them; the other candidates came with the item look-up. A missing cost
    // becomes 0.
    if (source == TPriceSource::LastCost)
        candidates.LastCost =
            fb::SelectValue(m_transaction, QStringLiteral("SELECT IT_COST FROM ITEMCOST(:IT_ID, :FY_ID, NULL, NULL, 1, 2)"),
                            {{QStringLiteral("IT_ID"), m_current.ItId},
                             {QStringLiteral("FY_ID"), MainState().FiscalYearId}})
                .toDouble();
    else if (source == TPriceSource::LastPurchaseGross)
        candidates.LastPurchasePrice = ReadLastPurchasePrice(m_transaction, m_current.Barcode);
    m_current.Price = AutomaticLinePrice(source, candidates, ProgramCalcDecimals());
    // The price list discount is passed as a function, so its query runs only if NewLineDiscount
    // asks for it. An unknown party goes in as id 0.
    m_current.Discount =
        NewLineDiscount(m_partyType == static_cast<int>(TDocType::Purchases) && c.SupplierPriceList,
                        c.DiscountInHeader, c.PartyDiscount,
                        [&] { return ReadPriceListDiscount(m_transaction, m_current.Barcode, c.AccId.toInt()); });
}

// The flag is needed beside the value because 0 is a valid typed value and must not be taken for
// "nothing typed".
void THeadlessDocument::SetLineValue(double value)
{
    m_current.Value = value;
    m_current.ValueSet = true;
}

// Overwrites the stored line in place after EditLineOf, keeping its position, and appends after
// EnterBarcode. Nothing checks that a line was entered: posting twice in a row would append a
// blank line with IpId 0, so call it once per successful entry or edit.
void THeadlessDocument::PostLine()
{
    if (m_editing >= 0)
        m_lines[m_editing] = m_current;
    else
        m_lines.append(m_current);
    m_current = Line();
    m_editing = -1;
}

void THeadlessDocument::CancelLine()
{
    m_current = Line();
    m_editing = -1;
}

// Finds the first posted line with exactly this barcode and edits a copy of it. The stored line
// changes only at PostLine, so CancelLine leaves it as it was. When none matches, the current line
// is blank and a following PostLine would append.
bool THeadlessDocument::EditLineOf(const QString &barcode)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).Barcode == barcode) {
            m_editing = int(i);
            m_current = m_lines.at(i);
            return true;
        }
    m_editing = -1;
    m_current = Line();
    return false;
}

// Computes all lines first, then fills the header and line datasets and hands them to
// TDocumentSave. On false the message tells the reason and the lines stay in memory; they are
// cleared only after a successful save.
bool THeadlessDocument::SaveDocument(QString &message)
{
    if (!m_transaction.isActive())
        m_transaction.start();
    const Context &c = DocumentContext();
    const QVariant dsId = c.DsId;
    const TDocKind kind = c.Kind;
    const int seriesFlags = c.SeriesFlags;
    const QVariant accId = c.AccId;
    const std::optional<int> vatFlag = c.VatFlag;
    // DsId is still -1 when the series code was empty or unknown, and AccId is invalid when no
    // account matched; a document needs both.
    if (dsId.toInt() < 0 || !accId.isValid()) {
        message = QCoreApplication::translate("TChainImport", "Δεν βρέθηκε η σειρά ή ο συναλλασσόμενος");
        return false;
    }

    // The lines as the window computes them: the typed value first turned into
    // a discount (or, with quantity from value, a quantity), then the totals pass.
    // The party's discount in the header is the header percent spread over the lines.
    const double headerPercent = c.DiscountInHeader ? c.PartyDiscount : 0;
    const TLineContext context =
        DocumentLineContext(kind, seriesFlags, kind.Id, headerPercent, vatFlag, ProgramCalcDecimals());
    const bool quantityFromValue = seriesFlags & SeriesFlag::QuantityFromValue;
    std::vector<TDocLine> computed;
    computed.reserve(std::size_t(m_lines.size()));
    for (const Line &line : std::as_const(m_lines)) {
        TDocLine values;
        values.Quant = line.Quantity;
        values.Price = line.Price;
        values.DiscP = line.Discount;
        values.VatData = line.VatRate;
        values.VatData2 = line.VatRate2;
        values.VatCode = line.VatCode;
        values.KindId = kind.Id;
        values.Kind = kind;
        // TDocLine is given only quantity, price and discount, so a typed value has to be worked
        // back into one of them before the totals pass or it would be lost. The series flag
        // decides whether the quantity or the discount gives way.
        if (line.ValueSet) {
            if (quantityFromValue)
                LineValueToQuantity(values, line.Value, context.Decimals);
            else
                LineValueToDiscount(values, line.Value, context.Decimals);
        }
        // One entry is added per line, in the same order; the loop that writes the rows pairs the
        // two lists by index.
        computed.push_back(values);
    }
    // This must run before the rows are written, because they take the applied VAT rate and the
    // computed amounts from the entries it works on.
    const TDocTotals sums = RecalcTotals(computed, context, true);
    const THeaderTotals totals = HeaderTotalsOf(sums, context.Decimals.Currency);

    TDocumentDataSets datasets(m_transaction);
    TDocumentSave save(datasets.Sets(), m_transaction);
    TDocumentSaveOptions &options = save.Options();
    options.LockDate = ReadLockDate(m_transaction);
    // The next number is looked up only for a document that brings none; a number from the file
    // leaves the counter series at -1 and is written to RC_NO below.
    options.CounterSeries =
        m_header.Number.isEmpty() ? GetNextDocNumber(m_transaction, dsId.toInt()).CounterSeries : -1;
    // A document the file numbers is stored once: a second import of the file, or
    // another station importing it at the same time, finds it stored.
    if (!m_header.Number.isEmpty())
        options.Claim = PartyNumberClaim(accId.toInt(), dsId.toInt(), m_header.Number, m_header.Date);
    datasets.OpenNew();
    const TDocumentSets sets = datasets.Sets();
    // Taken once, so that the header and all its lines carry the same time.
    const QTime now = QTime::currentTime();
    TFIBDataSet &header = *sets.Header;
    header.Append();
    // The site's number, so that documents copied between sites never collide.
    header.FieldByName(QStringLiteral("RC_POS")).SetAsInteger(SiteSerialId(m_transaction));
    header.FieldByName(QStringLiteral("RC_DATE")).SetValue(m_header.Date);
    header.FieldByName(QStringLiteral("RC_TIME")).SetValue(now);
    header.FieldByName(QStringLiteral("RC_KIND")).SetAsInteger(kind.Id);
    header.FieldByName(QStringLiteral("DS_ID")).SetValue(dsId);
    header.FieldByName(QStringLiteral("ACC_ID")).SetValue(accId);
    if (!m_header.Number.isEmpty())
        header.FieldByName(QStringLiteral("RC_NO")).SetAsString(m_header.Number);
    header.FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(0);
    header.FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(totals.Value);
    header.FieldByName(QStringLiteral("RC_DISC"))
        .SetAsFloat(DiscountFromPayable(sums.Gross, totals.Value, context.Decimals.Currency));
    // The columns count from 1 and the arrays from 0: slot 1 writes RC_TOTNV1 from TotNV[0], slot
    // 8 writes RC_TOTNV8 from TotNV[7].
    for (int slot = 1; slot <= 8; ++slot) {
        const std::size_t i = std::size_t(slot - 1);
        header.FieldByName(QStringLiteral("RC_TOTNV%1").arg(slot)).SetAsFloat(totals.TotNV[i]);
        header.FieldByName(QStringLiteral("RC_TOTFV%1").arg(slot)).SetAsFloat(totals.TotFV[i]);
    }
    header.FieldByName(QStringLiteral("RC_VATFLAG")).SetAsInteger(vatFlag.value_or(1));
    header.FieldByName(QStringLiteral("RC_PRINTED")).SetAsString(QStringLiteral("F"));
    header.FieldByName(QStringLiteral("PA_ID")).SetAsInteger(0);
    header.Post();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        const TDocLine &values = computed[std::size_t(i)];
        TFIBDataSet &row = *sets.Lines;
        row.Append();
        row.FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(kind.Id);
        row.FieldByName(QStringLiteral("IP_ID")).SetAsInteger(line.IpId);
        row.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(line.Barcode);
        row.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(values.Quant);
        row.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(values.Price);
        row.FieldByName(QStringLiteral("IS_DISCP")).SetAsFloat(values.DiscP);
        row.FieldByName(QStringLiteral("IS_DISC")).SetAsFloat(values.Disc);
        row.FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(values.Value);
        row.FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(values.NetValue);
        row.FieldByName(QStringLiteral("VAT_CODE")).SetAsString(line.VatCode);
        // The rate the calculator applied is stored, not the item's own: a line has two rates, and
        // the party's VAT flag goes into the calculation.
        row.FieldByName(QStringLiteral("VAT_DATA")).SetAsFloat(values.AppliedRate);
        row.FieldByName(QStringLiteral("IS_DATE")).SetValue(m_header.Date);
        row.FieldByName(QStringLiteral("IS_TIME")).SetValue(now);
        row.FieldByName(QStringLiteral("ACC_ID")).SetValue(accId);
        // Only the first 39 characters of a comment are stored; the rest is cut without a message.
        if (!line.Comment.isEmpty())
            row.FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(line.Comment.left(39));
        row.Post();
    }
    const TDocumentSaveResult result = save.Save();
    if (!result.Saved) {
        message = result.Message;
        return false;
    }
    m_lines.clear();
    return true;
}
