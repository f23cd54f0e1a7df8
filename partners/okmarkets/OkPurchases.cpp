#include "OkPurchases.h"

#include "OkBarcodes.h"

#include <documents/model/DocumentPosting.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>
#include <core/numbers/Rounding.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

#include <cmath>

namespace OkPurchases {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TOKImportPurchasesForm", text);
}

QDate ParseOkDate(const QString &text)
{
    for (const QString &format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate date = QDate::fromString(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    throw EConvertError(tr("Το '%1' δεν είναι έγκυρη ημερομηνία").arg(text));
}

// The header of the grouped documents: code, date, type, number, series, kind,
// pay type, SD_ID, supplier, net and VAT sums of the classes 1 to 3 and 5, value.
const char *const DocumentsSql =
    "SELECT T.TMP_CODE, T.TMP_DATE, T.TMP_TYPE, T.TMP_NO, R.REF_ID, DS.DK_ID, DS.PA_ID, DS.SD_ID, "
    "(SELECT FIRST 1 A.ACC_ID FROM ACCOUNT A WHERE A.ACC_TYPE = 1 AND A.ACC_AFM = T.TMP_BRANCHAFM), T.TMP_VALUE, "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 6), "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 13), "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 24), "
    "(SELECT SUM(L.TMP_INETVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 0), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 6), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 13), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 24), "
    "(SELECT SUM(L.TMP_IVATVALUE) FROM (SELECT DISTINCT X.TMP_LINE, X.TMP_VAT, X.TMP_INETVALUE, X.TMP_IVATVALUE FROM "
    "TMP_OK_PURCHASES X WHERE X.TMP_CODE = T.TMP_CODE) L WHERE L.TMP_VAT = 0) "
    "FROM TMP_OK_PURCHASES T LEFT JOIN OKREF R ON R.REF_TYPE = 2 AND R.OK_RDATA = T.TMP_TYPE "
    "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.REF_ID "
    "GROUP BY T.TMP_CODE, T.TMP_DATE, T.TMP_TYPE, T.TMP_NO, T.TMP_BRANCHAFM, R.REF_ID, DS.DK_ID, DS.PA_ID, DS.SD_ID, "
    "T.TMP_VALUE";

double Sum(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0.0 : query.asDouble(column);
}

} // namespace

QString DocNumberOf(const QString &code)
{
    QString text = code;
    const qsizetype first = text.indexOf(u'-');
    if (first >= 0)
        text[first] = u'#';
    const qsizetype next = text.indexOf(u'-');
    return next >= 0 ? text.mid(next + 1) : text;
}

double ParseOkNumber(const QString &text)
{
    QString normal = text.trimmed();
    normal.remove(u'.');
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok)
        throw EConvertError(tr("Το '%1' δεν είναι έγκυρος αριθμός").arg(text));
    return value;
}

TOkPurchaseImport::TOkPurchaseImport(fb::Transaction &transaction, int site, int user)
    : m_transaction(transaction)
    , m_site(site)
    , m_user(user)
{
}

TOkPurchaseImport::~TOkPurchaseImport() = default;

void TOkPurchaseImport::ClearStaging()
{
    fb::Query clear(&m_transaction, QStringLiteral("DELETE FROM TMP_OK_PURCHASES"));
    clear.execute();
    m_transaction.commitRetaining();
}

void TOkPurchaseImport::ImportLines(const QStringList &lines)
{
    for (const QString &line : lines)
        stageLine(line);
    m_transaction.commitRetaining();
    createDocuments();
}

void TOkPurchaseImport::stageLine(const QString &text)
{
    const QString line = text.trimmed();
    if (line.isEmpty())
        return;
    QString f[26];
    qsizetype pos = 0;
    for (int i = 1; i <= 25; ++i)
        NextCsvToken(pos, line, f[i], QChar(0x1E));
    fb::Query insert(&m_transaction,
                     QStringLiteral(
                         "INSERT INTO TMP_OK_PURCHASES (TMP_BRANCHAFM, TMP_SUPCODE, TMP_AFM, TMP_SUPNAME, TMP_DATE, "
                         "TMP_TYPE, TMP_TYPEDESC, TMP_CODE, TMP_NETVALUE, TMP_VATVALUE, TMP_VALUE, TMP_ITEMCODE, "
                         "TMP_BARCODE, TMP_ITEMDESC, TMP_LINE, TMP_QUANTITY, TMP_PRICE, TMP_BASEVALUE, TMP_DISCPERC, "
                         "TMP_DISCVALUE, TMP_INETVALUE, TMP_VAT, TMP_IVATVALUE, TMP_IVALUE, TMP_RETAILPRICE, TMP_NO, "
                         "TMP_TRIM_BARCODE) VALUES (:F1, :F2, :F3, :F4, :F5, :F6, :F7, :F8, :F9, :F10, :F11, :F12, "
                         ":F13, :F14, :F15, :F16, :F17, :F18, :F19, :F20, :F21, :F22, :F23, :F24, :F25, :NO, :TRIM)"));
    for (const int i : {1, 2, 3, 4, 6, 7, 8, 12, 13, 14})
        insert.setParam(QStringLiteral("F%1").arg(i), f[i]);
    insert.setParam(QStringLiteral("F5"), ParseOkDate(f[5]));
    for (const int i : {9, 10, 11, 16, 17, 18, 21, 23, 24, 25})
        insert.setParam(QStringLiteral("F%1").arg(i), ParseOkNumber(f[i]));
    insert.setParam(QStringLiteral("F19"), RoundDecimals(CurrencyDecimals, ParseOkNumber(f[19])));
    insert.setParam(QStringLiteral("F20"), RoundDecimals(CurrencyDecimals, ParseOkNumber(f[20])));
    insert.setParam(QStringLiteral("F15"), static_cast<int>(std::lround(ParseOkNumber(f[15]))));
    insert.setParam(QStringLiteral("F22"), static_cast<int>(std::lround(ParseOkNumber(f[22]))));
    insert.setParam(QStringLiteral("NO"), DocNumberOf(f[8]).left(10));
    insert.setParam(QStringLiteral("TRIM"), PurchaseLineBarcode(f[13], f[12]).left(20));
    insert.execute();
}

void TOkPurchaseImport::createDocuments()
{
    const auto log = [this](const QString &text) {
        if (Log)
            Log(text);
    };
    const auto error = [this](const QString &code, const QString &comment) {
        if (Error)
            Error(code, comment);
    };
    auto documents = fb::SelectRows(m_transaction, QString::fromLatin1(DocumentsSql));
    struct TDoc
    {
        QString Code, Type, No;
        QDate Date;
        QVariant Series, Kind, PayType, SdId, Supplier;
        double Value = 0;
        double Nv[4] = {}, Vv[4] = {};
    };
    QList<TDoc> docs;
    while (documents->next()) {
        TDoc d;
        d.Code = documents->asString(0).trimmed();
        d.Date = documents->asDate(1);
        d.Type = documents->asString(2).trimmed();
        d.No = documents->asString(3).trimmed();
        d.Series = documents->value(4);
        d.Kind = documents->value(5);
        d.PayType = documents->value(6);
        d.SdId = documents->value(7);
        d.Supplier = documents->value(8);
        d.Value = Sum(*documents, 9);
        for (int k = 0; k < 4; ++k) {
            d.Nv[k] = Sum(*documents, 10 + k);
            d.Vv[k] = Sum(*documents, 14 + k);
        }
        docs << d;
    }
    documents->close();

    fb::Query exists(&m_transaction, QStringLiteral("SELECT 1 FROM RECEIPT WHERE RC_DATE = :D AND DS_ID = :DS AND "
                                                    "RC_NO = :NO AND ACC_ID = :ACC"));
    fb::Query lines(&m_transaction,
                    QStringLiteral("SELECT DISTINCT T.TMP_LINE, T.TMP_ITEMCODE, T.TMP_QUANTITY, T.TMP_PRICE, T.TMP_VAT, "
                                   "T.TMP_IVALUE, T.TMP_INETVALUE, T.TMP_DISCVALUE, T.TMP_DISCPERC, T.TMP_ITEMDESC, "
                                   "T.TMP_TRIM_BARCODE, T.TMP_RETAILPRICE FROM TMP_OK_PURCHASES T WHERE T.TMP_CODE = :CODE "
                                   "ORDER BY T.TMP_LINE"));
    fb::Query byBarcode(&m_transaction, QStringLiteral("SELECT G.IP_ID, P.IT_ID FROM GETPRICE(:BC, 0, 0) G JOIN "
                                                       "ITEMPRICE P ON P.IP_ID = G.IP_ID"));
    fb::Query bySupplier(&m_transaction,
                         QStringLiteral("SELECT FIRST 1 P.IP_ID, P.IT_ID FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                        "WHERE I.IT_SUPCODE = :CODE AND P.IP_DATEVALID2 IS NULL AND "
                                        "COALESCE(P.ACC_PRICEID, 0) = 0 ORDER BY P.IP_ID DESC"));
    fb::Query vat(&m_transaction, QStringLiteral("SELECT FIRST 1 VAT_CODE, VAT_DATA FROM VAT WHERE VAT_DATA = :RATE"));
    fb::Query markup(&m_transaction, QStringLiteral("UPDATE ITEM SET IT_MARKUP = :M WHERE IT_CODE = :CODE OR "
                                                    "IT_SUPCODE = :CODE"));
    fb::Query payMode(&m_transaction,
                      QStringLiteral("SELECT M.PM_ID, M.PK_ID FROM PAYTYPE T JOIN PAYMODE M ON M.PM_ID = T.PM1_ID WHERE "
                                     "T.PA_ID = :PA"));

    for (const TDoc &d : std::as_const(docs)) {
        bool failed = false;
        if (d.Series.isNull()) {
            error(d.Code, tr("Δεν υπάρχει αντιστοίχιση του κωδικού ") + d.Type + tr(" με την εφαρμογή."));
            log(tr("Το παραστατικό ") + d.Code + tr(" δεν καταχωρήθηκε."));
            failed = true;
        }
        if (d.Supplier.isNull()) {
            error(d.Code, tr("Δεν υπάρχει αντιστοιχισμένος προμηθευτής στην εφαρμογή."));
            log(tr("Το παραστατικό ") + d.Code + tr(" δεν καταχωρήθηκε."));
            failed = true;
        }
        if (failed)
            continue;
        exists.setParam(QStringLiteral("D"), d.Date);
        exists.setParam(QStringLiteral("DS"), d.Series);
        exists.setParam(QStringLiteral("NO"), d.No);
        exists.setParam(QStringLiteral("ACC"), d.Supplier);
        exists.execute();
        const bool known = exists.next();
        exists.close();
        if (known)
            continue;

        log(d.Date.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + d.Code);
        const QDateTime now = Now();
        const int rcId = static_cast<int>(fb::GeneratorValue(m_transaction, QStringLiteral("RECEIPT_SEQ")));
        TPostedHeader header;
        header.RcId = rcId;
        header.RcPos = m_site;
        header.Date = d.Date;
        header.WhId = 1;
        header.Kind = d.Kind.toInt();
        header.State = 0;
        header.AccId = d.Supplier.toInt();
        header.Value = d.Value;
        header.NetTotal = d.Nv[0] + d.Nv[1] + d.Nv[2] + d.Nv[3];

        struct TLine
        {
            QVariantMap Values;
            TPostedLine Posted;
        };
        QList<TLine> docLines;
        QList<std::tuple<QString, double, double, double>> markups;
        lines.setParam(QStringLiteral("CODE"), d.Code);
        lines.execute();
        QList<QList<QVariant>> staged;
        while (lines.next()) {
            QList<QVariant> row;
            for (int i = 0; i < 12; ++i)
                row << lines.value(i);
            staged << row;
        }
        for (const QList<QVariant> &row : std::as_const(staged)) {
            const QString itemCode = row[1].toString().trimmed();
            const QString desc = row[9].toString().trimmed();
            const QString barcode = row[10].toString().trimmed();
            QVariant ipId, itId;
            byBarcode.setParam(QStringLiteral("BC"), barcode);
            byBarcode.execute();
            if (byBarcode.next()) {
                ipId = byBarcode.value(0);
                itId = byBarcode.value(1);
            }
            byBarcode.close();
            if (ipId.isNull()) {
                bySupplier.setParam(QStringLiteral("CODE"), itemCode);
                bySupplier.execute();
                if (bySupplier.next()) {
                    ipId = bySupplier.value(0);
                    itId = bySupplier.value(1);
                }
                bySupplier.close();
            }
            if (ipId.isNull()) {
                error(d.Code, tr("Το είδος ") + desc + tr(" με κωδικό ") + itemCode + tr(" δεν βρέθηκε."));
                log(tr(" Το είδος ") + desc + tr(" με κωδικό ") + itemCode + tr(" δεν βρέθηκε."));
                failed = true;
            }
            vat.setParam(QStringLiteral("RATE"), row[4]);
            vat.execute();
            QVariant vatCode, vatData;
            if (vat.next()) {
                vatCode = vat.value(0);
                vatData = vat.value(1);
            }
            vat.close();
            TLine line;
            line.Values = {{QStringLiteral("DATE"), d.Date},
                           {QStringLiteral("TIME"), now.time()},
                           {QStringLiteral("POS"), m_site},
                           {QStringLiteral("RCID"), rcId},
                           {QStringLiteral("ACC"), d.Supplier},
                           {QStringLiteral("KIND"), d.Kind},
                           {QStringLiteral("IPID"), ipId},
                           {QStringLiteral("BARCODE"), barcode},
                           {QStringLiteral("QUANT"), row[2]},
                           {QStringLiteral("VALUE"), row[5]},
                           {QStringLiteral("NET"), row[6]},
                           {QStringLiteral("DISC"), row[7]},
                           {QStringLiteral("DISCP"), row[8]},
                           {QStringLiteral("VATCODE"), vatCode},
                           {QStringLiteral("VATDATA"), vatData},
                           {QStringLiteral("PRICE"), row[3]}};
            line.Posted.IpId = ipId;
            line.Posted.ItId = itId;
            line.Posted.Barcode = barcode;
            line.Posted.Quant = row[2].toDouble();
            line.Posted.NetValue = row[6].toDouble();
            line.Posted.Kind = d.Kind.toInt();
            docLines << line;
            const int kind = d.Kind.toInt();
            if (kind == 22 || kind == 23)
                markups << std::make_tuple(itemCode, row[11].toDouble(), row[3].toDouble(), vatData.toDouble());
        }
        // The markup is written at once on the dialog's transaction, even for a rejected document.
        for (const auto &[code, retail, cost, rate] : std::as_const(markups)) {
            if (retail == 0 || cost == 0)
                continue;
            const double value = ((retail / (1 + rate / 100)) / cost - 1) * 100;
            markup.setParam(QStringLiteral("M"), RoundDecimals(PriceDecimals, value));
            markup.setParam(QStringLiteral("CODE"), code);
            markup.execute();
        }
        if (failed) {
            error(d.Code, tr("Το παραστατικό δεν καταχωρήθηκε. Βρέθηκαν άγνωστοι κωδικοί"));
            continue;
        }

        TDocumentPosting posting(m_transaction, TPostingSwitches::FromSettings(), LocalWarehouse());
        posting.PostReceiptChange(&header, nullptr);
        QVariantMap h{{QStringLiteral("RCID"), rcId},
                      {QStringLiteral("TIME"), now.time()},
                      {QStringLiteral("ACC"), d.Supplier},
                      {QStringLiteral("POS"), m_site},
                      {QStringLiteral("OP"), m_user},
                      {QStringLiteral("DATE"), d.Date},
                      {QStringLiteral("KIND"), d.Kind},
                      {QStringLiteral("VALUE"), d.Value},
                      {QStringLiteral("NO"), d.No},
                      {QStringLiteral("DS"), d.Series},
                      {QStringLiteral("PA"), d.PayType},
                      {QStringLiteral("SD"), d.SdId},
                      {QStringLiteral("BARCODE"), QStringLiteral("R%1%2")
                                                      .arg(std::abs(1000000000LL - m_site))
                                                      .arg(rcId, 8, 10, QChar(u'0'))},
                      {QStringLiteral("NV1"), d.Nv[0]},
                      {QStringLiteral("NV2"), d.Nv[1]},
                      {QStringLiteral("NV3"), d.Nv[2]},
                      {QStringLiteral("NV5"), d.Nv[3]},
                      {QStringLiteral("FV1"), d.Vv[0]},
                      {QStringLiteral("FV2"), d.Vv[1]},
                      {QStringLiteral("FV3"), d.Vv[2]},
                      {QStringLiteral("FV5"), d.Vv[3]}};
        fb::ExecuteWrite(m_transaction,
                       QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_TIME, ACC_ID, RC_POS, CA_POS, RC_OPERATOR, RC_DATE, "
                                      "RC_KIND, RC_VALUE, RC_NO, DS_ID, PA_ID, RC_PRINTED, RC_STATE, SD_ID, RC_VATFLAG, "
                                      "WH_ID, TR_ID, RC_TRANSD, RC_PTDEB, RC_PTDEB2, RC_PTCRED, RC_PTCRED2, RC_BARCODE, "
                                      "RC_TOTNV1, RC_TOTNV2, RC_TOTNV3, RC_TOTNV4, RC_TOTNV5, RC_TOTNV6, RC_TOTNV7, "
                                      "RC_TOTNV8, RC_TOTFV1, RC_TOTFV2, RC_TOTFV3, RC_TOTFV4, RC_TOTFV5, RC_TOTFV6, "
                                      "RC_TOTFV7, RC_TOTFV8) VALUES (:RCID, :TIME, :ACC, :POS, :POS, :OP, :DATE, :KIND, "
                                      ":VALUE, :NO, :DS, :PA, 'F', 0, :SD, 1, 1, 1, 'F', 0, 0, 0, 0, :BARCODE, :NV1, :NV2, "
                                      ":NV3, 0, :NV5, 0, 0, 0, :FV1, :FV2, :FV3, 0, :FV5, 0, 0, 0)"),
                       h);
        for (const TLine &line : std::as_const(docLines)) {
            posting.PostItemSaleChange(&line.Posted, &header, nullptr, nullptr);
            fb::ExecuteWrite(m_transaction,
                           QStringLiteral("INSERT INTO ITEMSALE (IS_ID, IS_DATE, IS_TIME, IS_POS, RC_ID, ACC_ID, IS_KIND, "
                                          "IP_ID, IT_BARCODE, IS_QUANT, IS_VALUE, IS_NETVALUE, IS_DISC, IS_DISCP, "
                                          "VAT_CODE, VAT_DATA, IS_PRICE) VALUES (GEN_ID(ITEMSALE_SEQ, 1), :DATE, :TIME, "
                                          ":POS, :RCID, :ACC, :KIND, :IPID, :BARCODE, :QUANT, :VALUE, :NET, :DISC, :DISCP, "
                                          ":VATCODE, :VATDATA, :PRICE)"),
                           line.Values);
        }
        if (!d.PayType.isNull()) {
            payMode.setParam(QStringLiteral("PA"), d.PayType);
            payMode.execute();
            if (payMode.next()) {
                const QVariant pmId = payMode.value(0);
                const QVariant pkId = payMode.value(1);
                payMode.close();
                TPostedPayment payment{d.Supplier.toInt(), pkId.toInt(), d.Value, d.Date};
                posting.PostPaymentChange(&payment, &header, nullptr, nullptr);
                fb::ExecuteWrite(m_transaction,
                               QStringLiteral("INSERT INTO PAYMENT (PT_ID, PT_DATE, PT_TIME, PT_POS, PT_VALUE, "
                                              "PT_CURRVALUE, PM_ID, PK_ID, RC_ID, ACC_ID) VALUES (GEN_ID(PAYMENT_SEQ, 1), "
                                              ":DATE, :TIME, :POS, :VALUE, :VALUE, :PM, :PK, :RCID, :ACC)"),
                               {{QStringLiteral("DATE"), d.Date},
                                {QStringLiteral("TIME"), now.time()},
                                {QStringLiteral("POS"), m_site},
                                {QStringLiteral("VALUE"), d.Value},
                                {QStringLiteral("PM"), pmId},
                                {QStringLiteral("PK"), pkId},
                                {QStringLiteral("RCID"), rcId},
                                {QStringLiteral("ACC"), d.Supplier}});
            } else {
                payMode.close();
            }
        }
        m_transaction.commitRetaining();
    }
}

} // namespace OkPurchases
