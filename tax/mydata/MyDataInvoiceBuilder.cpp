/*
 * Reads one saved document through four SQL statements and turns it into the platform's invoice
 * and its XML text. The header row is read first, because the invoice type and the delivery-note
 * flag in it decide which parties, delivery data, payment and line details are filled in
 * afterwards. The document's lines pass through PlatformLines, and the resulting lines and the tax
 * entries are summed before the refusal check, which reads those sums. The queries are kept in
 * Private and run again for the next document, while the writer, the invoice and the public
 * results are replaced by each build.
 */
#include "MyDataInvoiceBuilder.h"

#include "MyDataInvoiceSummary.h"
#include "MyDataXML.h"

#include <documents/model/PlatformLines.h>

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/text/greektext.h>

#include <QFileInfo>

namespace {

// The platform's VAT category of a line's rate (VAT_DATA); other rates have none.
constexpr char VatCategoryCase[] =
    "CASE S.VAT_DATA WHEN 24 THEN '1' WHEN 13 THEN '2' WHEN 6 THEN '3' WHEN 17 THEN '4' WHEN 9 THEN '5' "
    "WHEN 4 THEN '6' WHEN 0 THEN '7' END";
// The lines of the document with their item and series.
constexpr char LineSource[] =
    " FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS"
    " JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID"
    " LEFT JOIN ITEMPRICE P ON P.IP_ID = S.IP_ID LEFT JOIN ITEM I ON I.IT_ID = P.IT_ID"
    " WHERE S.RC_ID = :RC_ID AND S.IS_POS = :RC_POS";

// The tax items the invoice sends as lines of their own (VAT category 8): the fees
// of category 8 and the other taxes of category 10. Sent as lines, they are in the
// lines' net, so they are no tax entries too: the gross would count them twice.
constexpr char TaxLineCondition[] =
    "((I.IT_TAXTYPE = 2 AND I.FCT_CODE = '8') OR (I.IT_TAXTYPE = 3 AND I.TPC_CODE = '10'))";

// A scalar subselect, so a setting without a row gives NULL, which TRow reads as an empty text.
// The key is pasted into the SQL, so it must be a constant of the program and not input.
QString AppInfoText(const char *key)
{
    return QStringLiteral("(SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = '%1')").arg(QLatin1String(key));
}

// One row with everything the header part of the build needs. The column prefixes tell the groups
// apart: I_ the own company, C_ the account, L_ the loading address, D_ the delivery address, H_
// the header. All joins are outer ones, so a document without a series, account or MYDATA row is
// still found and only has empty columns.
QString ReceiptSql()
{
    // A series with a branch number above 0 takes the setting of the branch, any other series that
    // of the main address; a NULL branch number also ends in the ELSE.
    const auto branchOr = [](const char *branchKey, const char *mainKey) {
        return QStringLiteral("CASE WHEN DS.DS_BRANCHNO > 0 THEN %1 ELSE %2 END")
            .arg(AppInfoText(branchKey), AppInfoText(mainKey));
    };
    // The choice depends on whether the second account exists, not on whether its column is
    // filled, so a delivery address is never mixed from two accounts. The single arg() fills both
    // places of %1.
    const auto deliveryOr = [](const char *column) {
        return QStringLiteral("CASE WHEN A2.ACC_ID IS NOT NULL THEN A2.%1 ELSE A.%1 END").arg(QLatin1String(column));
    };
    return QStringLiteral(
               "SELECT R.RC_ID, R.RC_POS, R.RC_OPERATOR, R.RC_REFMARK, M.MY_MARK, M.MY_CANCELATIONMARK, M.MY_QRURL,"
               " %1 AS I_AFM, %2 AS I_COUNTRY, %3 AS I_NAME, %4 AS I_STREET, %5 AS I_NUMBER, %6 AS I_POSTALCODE,"
               " %7 AS I_CITY,"
               " CASE WHEN DS.DS_BRANCHNO > 0 THEN CAST(DS.DS_BRANCHNO AS VARCHAR(11)) ELSE %8 END AS I_BRANCH,"
               " A.ACC_AFM AS C_AFM, A.CN_CODE AS C_COUNTRY, A.ACC_NAME AS C_NAME, A.ACC_ADDR1 AS C_STREET,"
               " A.ACC_ADDR1NO AS C_NUMBER, A.ACC_ZIP AS C_POSTALCODE, A.ACC_CITY AS C_CITY,"
               " COALESCE(A.ACC_BRANCHNO, 0) AS C_BRANCH,")
               .arg(AppInfoText("COMPANY_AFM"), AppInfoText("COMPANY_COUNTRY"), AppInfoText("COMPANY_BRANCHNAME"),
                    AppInfoText("COMPANY_ADDRESS"), AppInfoText("COMPANY_ADDRESSNO"), AppInfoText("COMPANY_ZIPCODE"),
                    AppInfoText("COMPANY_CITY"), AppInfoText("COMPANY_BRANCHNO"))
        + QStringLiteral(" %1 AS L_STREET, %2 AS L_NUMBER, %3 AS L_POSTALCODE, %4 AS L_CITY,")
              .arg(branchOr("COMPANY_ADDRESS1", "COMPANY_ADDRESS"), branchOr("COMPANY_ADDRESSNO1", "COMPANY_ADDRESSNO"),
                   branchOr("COMPANY_ZIPCODE1", "COMPANY_ZIPCODE"), branchOr("COMPANY_CITY1", "COMPANY_CITY"))
        + QStringLiteral(" %1 AS D_STREET, %2 AS D_NUMBER, %3 AS D_POSTALCODE, %4 AS D_CITY,")
              .arg(deliveryOr("ACC_ADDR1"), deliveryOr("ACC_ADDR1NO"), deliveryOr("ACC_ZIP"), deliveryOr("ACC_CITY"))
        + QStringLiteral(
              " COALESCE(A2.ACC_BRANCHNO, 0) AS D_BRANCH, DS.DS_CODE AS H_SERIES, DS.VEX_CODE AS H_VEXCODE,"
              " CASE WHEN DS.DS_SELFPRICE = 'T' THEN 'true' ELSE '' END AS H_SELFPRICE, DK.DK_TYPE AS H_DOCTYPE,"
              " R.RC_NO AS H_AA, R.RC_DATE AS H_ISSUEDATE, R.RC_TIME AS H_ISSUETIME, DS.INV_CODE AS H_INVOICETYPE,"
              " IT.INV_NAME AS H_INVOICENAME, DS.DS_CURRENCY AS H_CURRENCY, DS.DS_DELIVERYNOTE,"
              " R.RC_VEHICLE AS H_VEHICLE, TS.MPS_CODE AS H_MOVEPURPOSE"
              " FROM RECEIPT R LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID"
              " LEFT JOIN MYDATA_INVOICETYPES IT ON IT.INV_CODE = DS.INV_CODE"
              " LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID"
              " LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID LEFT JOIN ACCOUNT A2 ON A2.ACC_ID = R.ACC2_ID"
              " LEFT JOIN MYDATA M ON M.RC_ID = R.RC_ID AND M.RC_POS = R.RC_POS"
              " LEFT JOIN TRANSPORT TS ON TS.TR_ID = R.TR_ID"
              " WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS");
}

// The document's lines one by one with what the platform's lines are made by (the
// rule of documents/model/PlatformLines.h): their item's type, tax type,
// classification, exemption, fee and other-tax categories, the series' classification
// and exemption, and what a single line shows of its item.
QString LineSql()
{
    // The VAT amount is the line's value less its net value: 12.40 and 10.00 give 2.40. The extra
    // join is put in by replacing " WHERE" in LineSource, so that text must hold it exactly once.
    // Sorting by IS_ID gives PlatformLines the lines in the same order on each build.
    return QStringLiteral("SELECT S.IS_KIND, S.IS_QUANT, S.IS_NETVALUE, S.IS_VALUE - S.IS_NETVALUE AS D_VATAMOUNT,"
                          " S.VAT_DATA, S.VAT_CODE, I.ITT_ID, I.IT_TAXTYPE, I.CLS_CODE, I.CLT_CODE, I.VEX_CODE,"
                          " I.FCT_CODE, I.TPC_CODE, I.IT_CODE AS D_ITEMCODE, I.IT_DESC AS D_ITEMDESCR,"
                          " I.IT_TARICNO AS D_TARICNO, SU.MSU_CODE AS D_MESUREMENTUNIT, S.IS_COMMENT AS D_LINECOMMENT,"
                          " DS.CLS_CODE AS S_CLS_CODE, DS.CLT_CODE AS S_CLT_CODE, DS.CLT_CODE1 AS S_CLT_CODE1,"
                          " DS.VEX_CODE AS S_VEX_CODE")
        + QString::fromLatin1(LineSource).replace(QLatin1String(" WHERE"),
                                                  QLatin1String(" LEFT JOIN STOCKUNIT SU ON SU.SU_ID = I.SU_ID WHERE"))
        + QLatin1String(" ORDER BY S.IS_ID");
}

QString PaymentSql()
{
    return QStringLiteral("SELECT PM.PMT_CODE AS P_TYPE, MP.PMT_NAME AS P_TYPEDESC, PT.PT_VALUE AS P_AMOUNT"
                          " FROM PAYMENT PT LEFT JOIN PAYMODE PM ON PM.PM_ID = PT.PM_ID"
                          " LEFT JOIN MYDATA_PAYMENTS MP ON MP.PMT_CODE = PM.PMT_CODE"
                          " WHERE PT.RC_ID = :RC_ID AND PT.PT_POS = :RC_POS ORDER BY PT.PT_ID");
}

QString TaxesSql()
{
    // The inner select works out the category codes, so that the outer one can group by them. It
    // takes each net value without its sign, so a sum cannot be negative. The grouping also uses
    // the VAT category and code, which are not selected: the same tax type and category under two
    // VAT rates gives two rows. IS NOT TRUE keeps items whose condition is NULL, such as a fee
    // without a category code, which a plain NOT would drop; COALESCE does the same for the test
    // before it.
    return QStringLiteral(
               "SELECT T.IT_TAXTYPE, T.IT_CATEGORYCODE,"
               " CASE T.IT_TAXTYPE"
               " WHEN 1 THEN (SELECT HPC_NAME FROM MYDATA_HELDPERCENTCATEGORY WHERE HPC_CODE = T.IT_CATEGORYCODE)"
               " WHEN 2 THEN (SELECT FCT_NAME FROM MYDATA_FEESCATEGORY WHERE FCT_CODE = T.IT_CATEGORYCODE)"
               " WHEN 3 THEN (SELECT TPC_NAME FROM MYDATA_TAXESPERCENTCATEGORY WHERE TPC_CODE = T.IT_CATEGORYCODE)"
               " WHEN 4 THEN (SELECT SPC_NAME FROM MYDATA_STAMPDUTYPERCENTCATEGORY WHERE SPC_CODE = T.IT_CATEGORYCODE)"
               " END AS IT_CATEGORYNAME, SUM(T.NETVALUE) AS T_NETVALUE"
               " FROM (SELECT %1 AS D_VATCATEGORY, S.VAT_CODE, I.IT_TAXTYPE,"
               " CASE I.IT_TAXTYPE WHEN 1 THEN I.HPC_CODE WHEN 2 THEN I.FCT_CODE WHEN 3 THEN I.TPC_CODE"
               " WHEN 4 THEN I.SPC_CODE ELSE '' END AS IT_CATEGORYCODE, ABS(S.IS_NETVALUE) AS NETVALUE")
               .arg(QLatin1String(VatCategoryCase))
        + QLatin1String(LineSource)
        + QLatin1String(" AND I.ITT_ID = 4 AND COALESCE(I.FCT_CODE, '') <> '8' AND ")
        + QLatin1String(TaxLineCondition) + QLatin1String(" IS NOT TRUE) T"
                        " GROUP BY T.D_VATCATEGORY, T.VAT_CODE, T.IT_TAXTYPE, T.IT_CATEGORYCODE"
                        " ORDER BY T.IT_TAXTYPE, T.IT_CATEGORYCODE");
}

// The columns of the current row by name.
class TRow
{
public:
    // Keeps only a reference, so it reads whatever row the query stands on and must not be used
    // after the query is closed or run again.
    explicit TRow(fb::Query &query) : m_query(query) {}
    QString Text(const char *name) const
    {
        const int i = Index(name);
        return m_query.isNull(i) ? QString() : m_query.asString(i).trimmed();
    }
    // Unlike Number, keeps NULL apart from 0 by giving an invalid QVariant. The VAT rate needs
    // this, because 0 is a real rate.
    QVariant Value(const char *name) const
    {
        const int i = Index(name);
        return m_query.isNull(i) ? QVariant() : m_query.value(i);
    }
    double Number(const char *name) const
    {
        const int i = Index(name);
        return m_query.isNull(i) ? 0.0 : m_query.asDouble(i);
    }
    int Integer(const char *name) const
    {
        const int i = Index(name);
        return m_query.isNull(i) ? 0 : int(m_query.asInt64(i));
    }
    QDate Date(const char *name) const { return m_query.asDate(Index(name)); }
    QTime Time(const char *name) const { return m_query.asTime(Index(name)); }

private:
    int Index(const char *name) const
    {
        const int i = m_query.columnIndex(QLatin1String(name));
        // A missing column means that the SQL text and the reading code disagree; the assertion
        // catches this only in builds that have assertions on.
        Q_ASSERT(i >= 0);
        return i;
    }
    fb::Query &m_query;
};

bool TypeIn(const QString &type, std::initializer_list<const char *> types)
{
    return std::any_of(types.begin(), types.end(), [&type](const char *t) { return type == QLatin1String(t); });
}

void SetAddress(TAddressType &address, const TRow &row, const char *street, const char *number,
                const char *postalCode, const char *city)
{
    // Filled by position: the order here must stay that of the members of TAddressType, or the
    // texts land in the wrong elements without a compile error.
    address = {row.Text(street), row.Text(number), row.Text(postalCode), row.Text(city)};
}

} // namespace

// What lives between the calls of the builder. The transaction is held by reference and must
// outlive it.
struct TMyDataInvoiceBuilder::Private
{
    explicit Private(fb::Transaction &t) : transaction(t) {}

    // Creates the query on first use and afterwards only sets new parameters. The sql of later
    // calls is ignored, so each query pointer must always be passed with the same statement.
    fb::Query &Open(std::unique_ptr<fb::Query> &query, const QString &sql, int rcId, int rcPos)
    {
        if (!query)
            query = std::make_unique<fb::Query>(&transaction, sql);
        // Closed first because an earlier build may have left the cursor open, as it does with the
        // tax statement.
        query->close();
        query->setParam(QStringLiteral("RC_ID"), rcId);
        query->setParam(QStringLiteral("RC_POS"), rcPos);
        query->execute();
        return *query;
    }

    fb::Transaction &transaction;
    std::unique_ptr<fb::Query> receiptQry, lineQry, paymentQry, taxesQry;
    std::unique_ptr<TInvoiceXML> writer = std::make_unique<TInvoiceXML>();
    TInvoice invoice;
};

TMyDataInvoiceBuilder::TMyDataInvoiceBuilder(fb::Transaction &transaction)
    : d(std::make_unique<Private>(transaction))
{
}

TMyDataInvoiceBuilder::~TMyDataInvoiceBuilder() = default;

// The reference stays valid as long as the builder, but its content changes with the next
// BuildInvoice.
const TInvoice &TMyDataInvoiceBuilder::Invoice() const
{
    return d->invoice;
}

// Each build makes a new writer, so a reference taken here must not be kept across a call of
// BuildInvoice.
TInvoiceXML &TMyDataInvoiceBuilder::Writer()
{
    return *d->writer;
}

QString TMyDataInvoiceBuilder::InvoiceSchemaSetting()
{
    return GetAppInfoValue(QStringLiteral("MYDATA_INV_XSD"), QStringLiteral("InvoicesDoc-v1.0.10.xsd"));
}

QStringList TMyDataInvoiceBuilder::GroupedDocumentStatements()
{
    return {ReceiptSql(), PaymentSql(), TaxesSql(), LineSql()};
}

// Fills Document, Taxes, Refusal, XmlText and the invoice anew. The steps depend on their order:
// the type from the header steers all later ones, the sums need the finished lines and taxes, and
// the refusal needs the sums.
QByteArray TMyDataInvoiceBuilder::BuildInvoice(int rcId, int rcPos)
{
    // 1. The statements on the document; the tax rows emptied; one invoice.
    Taxes.clear();
    Refusal.clear();
    // A new writer on each build, so that the creator's comment is not added a second time to the
    // old one.
    d->writer = std::make_unique<TInvoiceXML>();
    d->writer->XsdFile = XsdFile;
    if (!CreatorComment.isEmpty())
        d->writer->AddComment(CreatorComment);
    d->invoice = TInvoice();
    TInvoice &inv = d->invoice;
    Document = TMyDataDocument();
    Document.RcId = rcId;
    Document.RcPos = rcPos;

    fb::Query &receipt = d->Open(d->receiptQry, ReceiptSql(), rcId, rcPos);
    const TRow r(receipt);
    // A missing document does not stop the build. From here texts read through the lambda come out
    // empty, and direct reads of the row are guarded by found.
    const bool found = receipt.next();
    const auto text = [&](const char *name) { return found ? r.Text(name) : QString(); };
    const QString type = text("H_INVOICETYPE");
    const bool deliveryNote = text("DS_DELIVERYNOTE") == u"T";
    // This flag switches three things together: the issuer's name and address, the delivery
    // section, and lines that show their item instead of classified totals.
    const bool singleLines = deliveryNote || type == u"9.3";
    const int docType = found ? r.Integer("H_DOCTYPE") : 0;
    const QDate issueDate = found ? r.Date("H_ISSUEDATE") : QDate();
    const QTime issueTime = found ? r.Time("H_ISSUETIME") : QTime();
    Document.Found = found;
    Document.Operator = found ? r.Integer("RC_OPERATOR") : 0;
    Document.Series = text("H_SERIES");
    Document.Number = text("H_AA");
    Document.InvoiceType = type;
    Document.InvoiceName = text("H_INVOICENAME");
    Document.DocType = docType;
    Document.DeliveryNote = deliveryNote;
    Document.Mark = text("MY_MARK");
    Document.CancellationMark = text("MY_CANCELATIONMARK");
    Document.QrUrl = text("MY_QRURL");
    Document.CounterpartAfm = text("C_AFM");
    Document.CounterpartName = text("C_NAME");
    // The series' VAT exemption, read while the header row is still there.
    const QString seriesExemption = text("H_VEXCODE");

    // 2. Parties.
    if (type == u"14.1") {
        // In type 14.1 the parties change places: the account is the issuer and the own company is
        // the counterpart.
        inv.issuer.branch = text("C_BRANCH");
        inv.issuer.country = text("C_COUNTRY");
        inv.issuer.vatNumber = text("C_AFM");
        inv.issuer.name = text("C_NAME");
        if (found)
            SetAddress(inv.issuer.address, r, "C_STREET", "C_NUMBER", "C_POSTALCODE", "C_CITY");
        inv.counterpart.branch = text("I_BRANCH");
        inv.counterpart.country = text("I_COUNTRY");
        inv.counterpart.vatNumber = text("I_AFM");
    } else {
        inv.issuer.branch = text("I_BRANCH");
        inv.issuer.country = text("I_COUNTRY");
        inv.issuer.vatNumber = text("I_AFM");
        // The own name and address go out only for delivery notes and type 9.3; other types
        // identify the issuer by branch, country and VAT number.
        if (found && singleLines) {
            inv.issuer.name = text("I_NAME");
            SetAddress(inv.issuer.address, r, "I_STREET", "I_NUMBER", "I_POSTALCODE", "I_CITY");
        }
        // For type 11.4 the counterpart stays empty, even when the document has an account.
        if (type != u"11.4") {
            inv.counterpart.branch = text("C_BRANCH");
            inv.counterpart.country = text("C_COUNTRY");
            inv.counterpart.vatNumber = text("C_AFM");
            // The name and the address have separate lists: type 3.1 sends the address of the
            // counterpart but not its name.
            if (deliveryNote || TypeIn(type, {"1.2", "1.3", "1.4", "2.2", "2.3", "9.3"}))
                inv.counterpart.name = text("C_NAME");
            if (found && (deliveryNote || TypeIn(type, {"1.2", "1.3", "1.4", "2.2", "2.3", "3.1", "9.3"})))
                SetAddress(inv.counterpart.address, r, "C_STREET", "C_NUMBER", "C_POSTALCODE", "C_CITY");
        }
    }

    // 3. Header.
    TInvoiceHeader &h = inv.invoiceHeader;
    h.aa = text("H_AA");
    h.currency = text("H_CURRENCY");
    h.invoiceType = type;
    h.vehicleNumber = text("H_VEHICLE");
    h.movePurpose = text("H_MOVEPURPOSE");
    h.selfPricing = text("H_SELFPRICE");
    h.series = text("H_SERIES");
    h.issueDate = DateToXml(issueDate);
    h.correlatedInvoices = text("RC_REFMARK");

    // 4. Delivery.
    if (singleLines) {
        // Type 9.3 carries neither the delivery-note flag nor a currency, so the currency set
        // above is taken out again.
        if (type != u"9.3")
            h.isDeliveryNote = BoolToXml(text("DS_DELIVERYNOTE"));
        else
            h.currency.clear();
        // The clock is read once, so that date and time belong together even around midnight. A
        // document issued on the 5th and built on the 7th gets the 7th and the present time as its
        // dispatch; built on the 5th, it keeps its own issue date and time.
        const QDateTime now = Clock();
        if (now.date() > issueDate) {
            h.dispatchDate = DateToXml(now.date());
            h.dispatchTime = TimeToXml(now.time());
        } else {
            h.dispatchDate = DateToXml(issueDate);
            h.dispatchTime = TimeToXml(issueTime);
        }
        TOtherDeliveryNoteHeaderType &dn = h.otherDeliveryNoteHeader;
        dn.startShippingBranch = text("I_BRANCH");
        dn.completeShippingBranch = text("D_BRANCH");
        if (found) {
            SetAddress(dn.loadingAddress, r, "L_STREET", "L_NUMBER", "L_POSTALCODE", "L_CITY");
            SetAddress(dn.deliveryAddress, r, "D_STREET", "D_NUMBER", "D_POSTALCODE", "D_CITY");
        }
    }
    // From here the row must not be read any more, neither through r nor through the text lambda;
    // what later steps need was copied above.
    receipt.close();

    // 5. Payment: the first one only.
    if (type != u"14.1" && type != u"9.3") {
        // Without a payment row the payment method keeps its empty texts.
        fb::Query &payment = d->Open(d->paymentQry, PaymentSql(), rcId, rcPos);
        if (payment.next()) {
            const TRow p(payment);
            inv.paymentMethods.type = p.Text("P_TYPE");
            inv.paymentMethods.amount = FloatToXml(p.Number("P_AMOUNT"));
        }
        payment.close();
    }

    // 6. Taxes.
    fb::Query &taxes = d->Open(d->taxesQry, TaxesSql(), rcId, rcPos);
    // Each row is kept twice: as text in the invoice, where SumInvoiceLines adds it up by its
    // type, and as a number in Taxes for the caller.
    while (taxes.next()) {
        const TRow t(taxes);
        TMyDataTaxRow row{t.Integer("IT_TAXTYPE"), t.Text("IT_CATEGORYCODE"), t.Text("IT_CATEGORYNAME"),
                          t.Number("T_NETVALUE")};
        TTaxesTotals entry;
        entry.taxType = QString::number(row.TaxType);
        entry.taxCategory = row.CategoryCode;
        entry.taxAmount = FloatToXml(row.NetValue);
        // Written in the order of the statement, by tax type and then category.
        inv.taxesTotals.push_back(entry);
        Taxes.push_back(std::move(row));
    }

    // 7. Lines: the platform's lines of the document's lines, by the one rule the till
    // and the document windows check by (documents/model/PlatformLines.h).
    TPlatformSeries platformSeries;
    // The series' part of the rule's input. Its classifications are missing here, because they
    // come with the line rows below.
    platformSeries.InvoiceType = type;
    platformSeries.DeliveryNote = deliveryNote;
    platformSeries.Exemption = seriesExemption;
    std::vector<TPlatformInput> inputs;
    // What a single line shows of its item, by input.
    struct TItemShown
    {
        QString Code, Description, TaricNo, Unit, Comment;
    };
    std::vector<TItemShown> shown;
    {
        fb::Query &rows = d->Open(d->lineQry, LineSql(), rcId, rcPos);
        while (rows.next()) {
            const TRow l(rows);
            // These columns belong to the series, so every row of the document repeats the same
            // values and it does not matter which row sets them last. Without rows they stay
            // empty.
            platformSeries.ClassCategory = l.Text("S_CLS_CODE");
            platformSeries.ClassType = l.Text("S_CLT_CODE");
            platformSeries.ClassType1 = l.Text("S_CLT_CODE1");
            TPlatformInput input;
            input.Kind = l.Integer("IS_KIND");
            input.Quantity = l.Number("IS_QUANT");
            input.Net = l.Number("IS_NETVALUE");
            input.Vat = l.Number("D_VATAMOUNT");
            // Read as a QVariant, so that a line without a rate is not taken for one at 0 percent.
            input.VatRate = l.Value("VAT_DATA");
            input.VatCode = l.Text("VAT_CODE");
            input.Item = {l.Integer("ITT_ID"), l.Integer("IT_TAXTYPE"), l.Text("CLS_CODE"), l.Text("CLT_CODE"),
                          l.Text("VEX_CODE"), l.Text("FCT_CODE"), l.Text("TPC_CODE")};
            inputs.push_back(input);
            // Must be added together with the input: both lists share one index, by which a
            // platform line finds its item later.
            shown.push_back({l.Text("D_ITEMCODE"), l.Text("D_ITEMDESCR"), l.Text("D_TARICNO"),
                             l.Text("D_MESUREMENTUNIT"), l.Text("D_LINECOMMENT")});
        }
        rows.close();
    }
    // Type 8.2 sends its net value and its income classification as zero.
    const bool zeroValues = type == u"8.2";
    for (const TPlatformLine &l : PlatformLines(platformSeries, inputs)) {
        TInvoiceDetails line;
        const QString net = FloatToXml(l.Net);
        const bool fee8 = l.Fee == u"8";
        // Numbered from 1 by the lines already stored, so the numbers have no gaps whatever
        // PlatformLines merged or left out.
        line.lineNumber = QString::number(inv.invoiceDetails.size() + 1);
        line.vatAmount = FloatToXml(l.Vat);
        if (!singleLines) {
            if (docType == 1) {
                // A purchase line sends its whole net amount under each of two classification
                // types: a net of 100.00 gives two entries of 100.00, not two halves. Type 3.1
                // sends only the first.
                line.expensesClassification.push_back({l.ClassType, l.ClassCategory, net, {}});
                if (type != u"3.1")
                    line.expensesClassification.push_back({l.ClassType1, l.ClassCategory, net, {}});
            } else if (docType == 2 && !fee8) {
                // A fee line of category 8 is left out here, since it is marked as a fee below and
                // carries no income classification.
                line.incomeClassification.push_back(
                    {l.ClassType, l.ClassCategory, zeroValues ? FloatToXml(0) : net, {}});
            }
            line.netValue = zeroValues ? FloatToXml(0) : net;
            line.vatCategory = l.VatCategory;
            // An exemption set on the series takes precedence over that of the line. For type 3.1
            // it is not sent itself but changes the VAT category to 8.
            if (!seriesExemption.isEmpty()) {
                if (type == u"3.1")
                    line.vatCategory = QStringLiteral("8");
                else
                    line.vatExemptionCategory = seriesExemption;
            } else {
                line.vatExemptionCategory = l.Exemption;
            }
            // Marks the line as a fee by category and record type. The zero-value type 8.2 goes
            // without the mark.
            if (!zeroValues && fee8) {
                line.feesPercentCategory = QStringLiteral("8");
                line.recType = QStringLiteral("2");
            }
        } else {
            // Source is the index of the input the platform line came from, which is also the
            // index in shown.
            const TItemShown &item = shown[l.Source];
            line.netValue = net;
            line.quantity = FloatToXml(l.Quantity);
            // Type 9.3 has the fixed VAT category 8 and the fixed classification category3,
            // whatever the item says, and sends no exemption.
            line.vatCategory = type == u"9.3" ? QStringLiteral("8") : l.VatCategory;
            line.lineComments = item.Comment;
            line.measurementUnit = item.Unit;
            line.itemCode = item.Code;
            line.itemDescr = item.Description;
            line.TaricNo = item.TaricNo;
            if (type != u"9.3")
                line.vatExemptionCategory = l.Exemption;
            // A line has either an income classification or the fee mark, not both.
            if (!fee8) {
                line.incomeClassification.push_back(
                    {l.ClassType, type == u"9.3" ? QStringLiteral("category3") : l.ClassCategory, line.netValue, {}});
            } else {
                line.feesPercentCategory = QStringLiteral("8");
                line.recType = QStringLiteral("2");
            }
        }
        inv.invoiceDetails.push_back(std::move(line));
    }

    // The summary: what the lines and the tax entries above send, added up.
    SumInvoiceLines(inv);
    // Must come after the summing, because it also tests the totals in the summary.
    Refusal = InvoiceRefusal(inv);

    // 8. The text.
    d->writer->Invoices = {inv};
    // Written even when the invoice is refused, so that the caller can still show it.
    XmlText = PrettyPrintXml(d->writer->GetXML(), 3);
    // Nothing the platform's schema refuses is sent: an invoice that fails it is
    // refused here with the schema's words. Without the schema file nothing can be
    // checked, and the platform's own check answers.
    if (Refusal.isEmpty() && QFileInfo(XsdFile).isFile()) {
        // Reached only when the amounts gave no refusal, so the clerk's explanation of a negative
        // amount is not replaced by the schema's words.
        const QString errors = d->writer->Validate();
        if (!errors.isEmpty())
            Refusal = SchemaRefusal(inv, errors);
    }
    // The bytes are returned in every case; the caller must look at Refusal before sending them.
    return GreekLettersToUtf8(XmlText);
}
