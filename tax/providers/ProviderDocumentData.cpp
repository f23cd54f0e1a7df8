/*
 * Loads one document, identified by RC_ID and RC_POS, from the database into data sets whose field
 * names are the member names of the invoice JSON. Open runs the queries and adds the fields no
 * column supplies; BuildDocumentJson then completes the values through Prepare, picks the sets
 * that suit the document's kind and hands them to the provider. Required values that turned out
 * null are grouped into one readable warning, which does not stop the build. Open has to come
 * first, since everything else works on the sets it filled. BuildProviderDocumentJson does the
 * whole sequence with a temporary object.
 */
#include "ProviderDocumentData.h"

#include "InvProvider.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/json/jsontext.h>

#include <QCoreApplication>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Every row of a statement, each field named as the select list names it.
TJsonDataSet ReadDocumentSet(fb::Transaction &transaction, const QString &name, const QString &sql,
                             const QVariantMap &params)
{
    // The field names become case-sensitive hash keys. This is why the statements quote their
    // aliases: "issueDate" keeps its case, while an unquoted name such as RC_NO arrives in upper
    // case.
    TJsonDataSet set;
    set.Name = name;
    const std::unique_ptr<fb::Query> query = fb::SelectRows(transaction, sql, params);
    while (query->next()) {
        QVariantHash row;
        // Two columns with the same name would collapse into one entry holding the later value, so
        // each alias in a statement has to be unique.
        for (int i = 0; i < query->columnCount(); ++i)
            row.insert(query->column(i).name, query->value(i));
        set.Rows.push_back(std::move(row));
    }
    return set;
}

QString Text(const QVariant &value)
{
    // Null and blank both become empty text, and padding at either end is removed, so flags and
    // codes can be compared directly.
    return value.isNull() ? QString() : value.toString().trimmed();
}

void AddEmptyTexts(QVariantHash &row, const char *prefix, int count, const char *suffix = "Erp")
{
    // With prefix "text" and count 4 this adds text1Erp to text4Erp. The JSON builder raises when
    // a member has no field, so members the database knows nothing about still need these entries.
    for (int i = 1; i <= count; ++i)
        row.insert(QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix), QString());
}

void AddZeros(QVariantHash &row, const char *prefix, int count, const char *suffix = "Erp")
{
    // The numeric counterpart of AddEmptyTexts, for members such as num1Erp that are sent as 0.
    for (int i = 1; i <= count; ++i)
        row.insert(QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix), 0.0);
}

// The myDATA VAT category of a line's rate and its UBL code; null for other rates.
std::pair<QVariant, QVariant> VatCategoryOf(const QVariant &rate)
{
    // Without this test a null rate would convert to 0.0 and be taken for the 0 percent category
    // 7.
    if (rate.isNull())
        return {QVariant(), QVariant()};
    // Each pair is a rate in percent and its category: 24 gives 1 with "S", and 0 gives 7 with
    // "E".
    static constexpr std::array<std::pair<int, int>, 7> categories{
        {{24, 1}, {13, 2}, {6, 3}, {17, 4}, {9, 5}, {4, 6}, {0, 7}}};
    const double value = rate.toDouble();
    // The small tolerance absorbs floating-point noise in the stored rate. A rate of 24.5 matches
    // no entry, so both codes stay null and the line shows up in the missing-values warning.
    for (const auto &[percent, category] : categories)
        if (std::abs(value - percent) < 0.0005)
            return {category, category == 7 ? QStringLiteral("E") : QStringLiteral("S")};
    return {QVariant(), QVariant()};
}

// The text starts with a space and is appended directly to a statement, which has to name RECEIPT
// as R. An ORDER BY can only follow after it.
const QString DocumentCondition = QStringLiteral(" WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS");

QString MissingTr(const char *text)
{
    // Translations are looked up by this context together with the source text, so changing either
    // one loses the existing translation.
    return QCoreApplication::translate("TProviderDetailsForm", text);
}

// Where the value of a required member comes from, as the user sets it (the
// windows by their menu path).
QString MissingValuePlace(const TMissingJsonMember &member, const QString &invoiceType)
{
    // The comparisons use the object and member names the JSON builder reports. A new required
    // member there falls through to the general text at the end until it gets its own branch here.
    const QString &object = member.Object;
    const QString &name = member.Member;
    if (object == u"issuer")
        return MissingTr("τα στοιχεία της επιχείρησης: Βοηθητικά / Παράμετροι / Εφαρμογής / \"Στοιχεία Καταστήματος\"");
    if (object == u"counterpart" || object == u"deliveryAddress" || object == u"Messages")
        return MissingTr("η καρτέλα του πελάτη του παραστατικού: Πελάτες / \"Πελάτες\"");
    // Only some header members have a place of their own; the rest, such as series, leave this
    // block and get the text for the document itself.
    if (object == u"invoiceHeader") {
        if (name == u"invoiceTypeUbl")
            return MissingTr("ο κωδικός UBL του τύπου παραστατικού %1 στις λίστες κωδικών της πλατφόρμας, "
                             "που συμπληρώνει η αναβάθμιση της βάσης")
                .arg(invoiceType);
        if (name == u"invoiceType" || name == u"currency")
            return MissingTr("η σειρά του παραστατικού: Βοηθητικά / Παράμετροι / Παραστατικών / \"Σειρές Παραστατικών\"");
        if (name == u"paymentTerms")
            return MissingTr("ο κωδικός myDATA του τρόπου πληρωμής: Βοηθητικά / Παράμετροι / Παραστατικών / "
                             "\"Τρόποι (Τύποι) Πληρωμής\"");
        if (name == u"OtherMovePurposeTitle" || name == u"isDeliveryNote")
            return MissingTr("ο σκοπός διακίνησης του παραστατικού: Βοηθητικά / Παράμετροι / Παραστατικών / "
                             "\"Σκοπός Διακίνησης\"");
    }
    if (object == u"invoiceDetails") {
        if (name == u"measurementUnit")
            return MissingTr("η μονάδα μέτρησης του είδους (Αποθήκη / \"Είδη\") και η μονάδα myDATA της: "
                             "Βοηθητικά / Παράμετροι / Αποθήκης / \"Μονάδες Μέτρησης\"");
        if (name == u"measurementUnitUbl")
            return MissingTr("ο κωδικός UBL της μονάδας myDATA στις λίστες κωδικών της πλατφόρμας, "
                             "που συμπληρώνει η αναβάθμιση της βάσης");
        // These are null when the line has no rate or a rate outside the table in VatCategoryOf,
        // so the advice points to the VAT settings.
        if (name == u"vatCategory" || name == u"vatCategoryUbl" || name == u"vatPercent")
            return MissingTr("ο συντελεστής ΦΠΑ της γραμμής, που πρέπει να είναι συντελεστής της πλατφόρμας: "
                             "Βοηθητικά / Παράμετροι / Εφαρμογής / \"Κατηγορίες ΦΠΑ\"");
        return MissingTr("το είδος της γραμμής: Αποθήκη / \"Είδη\"");
    }
    if (object == u"paymentMethods")
        return MissingTr("η πληρωμή με κάρτα, με τα στοιχεία που δίνει το τερματικό πληρωμών");
    if (object == u"publishDetails")
        return MissingTr("τα στοιχεία Δημοσίου του παραστατικού");
    return MissingTr("το παραστατικό");
}

} // namespace

QString ProviderMissingValuesText(const QString &document, const QString &invoiceType,
                                  const QList<TMissingJsonMember> &missing)
{
    // One entry per member and place, with the lines or payments it is missing on.
    struct Entry
    {
        // Object, Member and Place together identify an entry; Rows collects the array positions
        // and stays empty for objects that are not arrays.
        QString Object;
        QString Member;
        QString Place;
        QList<int> Rows;
    };
    // A list keeps the entries in the order in which the builder met the members, so the message
    // follows the layout of the invoice.
    QList<Entry> entries;
    for (const TMissingJsonMember &member : missing) {
        // The issuer's VAT number is left out of the message. When it is the only value missing,
        // the result is empty and no warning appears.
        if (member.Object == u"issuer" && member.Member == u"vatNumber")
            continue;
        const QString place = MissingValuePlace(member, invoiceType);
        auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) {
            return entry.Object == member.Object && entry.Member == member.Member && entry.Place == place;
        });
        if (found == entries.end()) {
            entries.append({member.Object, member.Member, place, {}});
            // Appending may move the list's storage, so the iterator is taken anew and not reused.
            found = entries.end() - 1;
        }
        // Row 0 means the member is not part of an array and has no number to show. The Contains
        // test keeps a line number from appearing twice.
        if (member.Row > 0 && !found->Rows.contains(member.Row))
            found->Rows.append(member.Row);
    }
    // Empty text tells the caller that there is nothing to warn about.
    if (entries.isEmpty())
        return {};
    QString text = MissingTr("Το παραστατικό %1 στέλνεται στον Πάροχο χωρίς τιμή στα πεδία:").arg(document);
    for (const Entry &entry : entries) {
        text += QStringLiteral("\n- \"") + entry.Member + u'"';
        if (!entry.Rows.isEmpty()) {
            QStringList rows;
            for (int row : entry.Rows)
                rows.append(QString::number(row));
            // Only two arrays report row numbers worth naming: payments are called payments,
            // everything else is called a line.
            const QString row = entry.Object == u"paymentMethods" ? MissingTr("πληρωμή") : MissingTr("γραμμή");
            text += QStringLiteral(" (") + row + u' ' + rows.join(QStringLiteral(", ")) + u')';
        }
        text += QStringLiteral(": ") + entry.Place;
    }
    return text;
}

namespace {

} // namespace

void TProviderDocumentData::Open(qint32 rcId, qint32 rcPos, fb::Transaction *transaction)
{
    // The same object may be opened again for another document; each set below is replaced, and
    // the formatted text of the previous document is dropped at once.
    m_rcId = rcId;
    m_rcPos = rcPos;
    m_formattedJson.clear();
    // Without a transaction from the caller the program's shared one is used. It is started when
    // needed but neither committed nor rolled back here, so it is still active after Open returns.
    fb::Transaction &tr = transaction ? *transaction : DataMod->IBTransaction;
    if (!tr.isActive())
        tr.start();
    const QVariantMap params{{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}};
    // Reads one company or provider setting, with empty text as the fallback unless another
    // default is given.
    const auto company = [](const char *key, const char *defaultValue = "") {
        return GetAppInfoValue(QLatin1String(key), QLatin1String(defaultValue));
    };

    // The look-up tables are joined with LEFT JOIN, so an incomplete series or a missing code
    // leaves null fields but keeps the document. PROVIDER may hold several rows for one document;
    // the MAX(PR_ID) subquery joins only the newest, which keeps the header to a single row.
    // Columns whose names start with H_, DS_ or PR_ serve the code below and are not members of
    // the JSON.
    m_header = ReadDocumentSet(
        tr, QStringLiteral("InvoiceHeaderFDS"),
        QStringLiteral(
            "SELECT S.DS_CODE AS \"series\", R.RC_NO, R.RC_DATE AS \"issueDate\", R.RC_TIME AS H_ISSUETIME, "
            "R.RC_COMMENT AS \"invoiceNote\", R.RC_COMMENT AS \"commentErp\", S.INV_CODE AS \"invoiceType\", "
            "IT.INV_UBL AS \"invoiceTypeUbl\", S.DS_CURRENCY AS \"currency\", S.DS_SELFPRICE, "
            "T.MPS_CODE AS \"movePurpose\", S.DS_DESC AS \"invoiceTypeErp\", T.TR_DESC AS \"movePurposeErp\", "
            "T.TR_DESC AS \"OtherMovePurposeTitle\", SD.SD_DESC AS \"sendTypeErp\", R.RC_VEHICLE AS \"vehicleErp\", "
            "R.RC_VEHICLE AS \"vehicleNumber\", VX.VEX_NAME AS \"vatExeptionErp\", S.DS_DELIVERYNOTE, "
            "S.DS_TRANS_TYPE, S.DS_B2G, S.DS_PRINTCODE, S.DK_ID, S.DS_DESC AS H_DSNAME, K.DK_TYPE AS H_DOCTYPE, "
            "IT.INV_NAME AS H_INVOICENAME, S.VEX_CODE AS H_VATEXEMPTIONCODE, VX.VEX_UBL AS H_VATEXEMPTIONUBL, "
            "P.PR_EXTERNAL_SYSTEMID, P.PR_AUTHENTICATION_CODE, P.PR_MARK, P.PR_PDFFILEURL, P.PR_QRCODE, "
            "P.PR_FILENAME "
            "FROM RECEIPT R JOIN DOCSERIES S ON S.DS_ID = R.DS_ID "
            "LEFT JOIN DOCKIND K ON K.DK_ID = S.DK_ID "
            "LEFT JOIN PROVIDER P ON P.PR_ID = (SELECT MAX(PV.PR_ID) FROM PROVIDER PV "
            "WHERE PV.RC_ID = R.RC_ID AND PV.RC_POS = R.RC_POS) "
            "LEFT JOIN TRANSPORT T ON T.TR_ID = R.TR_ID "
            "LEFT JOIN SENDTYPE SD ON SD.SD_ID = R.SD_ID "
            "LEFT JOIN MYDATA_INVOICETYPES IT ON IT.INV_CODE = S.INV_CODE "
            "LEFT JOIN MYDATA_VATEXEMPTION VX ON VX.VEX_CODE = S.VEX_CODE")
            + DocumentCondition,
        params);
    // Read once before the loop and used only where the series has no transmission type of its
    // own.
    const QString transmissionDefault = company("PROVIDER_TRANSMISSIONTYPE");
    for (QVariantHash &row : m_header.Rows) {
        // RC_NO is removed and replaced by three forms. With series "A" and number "000123", aa
        // becomes the number 123, H_AA the text "123" and RC_DOC the text "A000123". A number such
        // as "12B" does not convert and is kept as text in all three.
        const QString number = Text(row.take(QStringLiteral("RC_NO")));
        bool numeric = false;
        const qlonglong aa = number.toLongLong(&numeric);
        row.insert(QStringLiteral("aa"), numeric ? QVariant(aa) : QVariant(number));
        row.insert(QStringLiteral("H_AA"), numeric ? QString::number(aa) : number);
        row.insert(QStringLiteral("H_SERIES"), Text(row.value(QStringLiteral("series"))));
        row.insert(QStringLiteral("RC_DOC"), QString(Text(row.value(QStringLiteral("series"))) + number));
        row.insert(QStringLiteral("H_ISSUEDATE"), row.value(QStringLiteral("issueDate")));
        // From here on fields are added so that each header member has one to read. Those left
        // null for paymentTerms, issueDateErp and issueTimeErp are filled later by Prepare.
        row.insert(QStringLiteral("dueDate"), QString());
        row.insert(QStringLiteral("dispatchDate"), QString());
        row.insert(QStringLiteral("paymentTerms"), QVariant());
        row.insert(QStringLiteral("invoiceCode"), QVariant());
        const QString selfPrice = Text(row.take(QStringLiteral("DS_SELFPRICE")));
        // Null, blank and "F" all give null; any other content gives the text "true".
        row.insert(QStringLiteral("selfPricing"),
                   !selfPrice.isEmpty() && selfPrice != QLatin1String("F") ? QVariant(QStringLiteral("true"))
                                                                           : QVariant());
        row.insert(QStringLiteral("fuelInvoice"), QVariant());
        row.insert(QStringLiteral("issueDateErp"), QVariant());
        row.insert(QStringLiteral("issueTimeErp"), QVariant());
        AddEmptyTexts(row, "text", 4);
        // The flag is stored as a number because the JSON builder looks for the value 1, not for
        // the letter "T".
        row.insert(QStringLiteral("isDeliveryNote"),
                   Text(row.value(QStringLiteral("DS_DELIVERYNOTE"))) == QLatin1String("T") ? 1 : 0);
        // A null here would read as transmission type 0 later, hence the general setting as a
        // fallback.
        if (row.value(QStringLiteral("DS_TRANS_TYPE")).isNull())
            row.insert(QStringLiteral("DS_TRANS_TYPE"), transmissionDefault);
    }

    // The VAT amount is the difference of the stored values: a line with total 124 and net 100
    // gives 24. The net value is selected twice, since a tax line also needs it as
    // underlyingValue. The order by IS_ID matters, because Prepare numbers the lines in the order
    // of the rows.
    m_lines = ReadDocumentSet(
        tr, QStringLiteral("InvoiceDetailFDS"),
        QStringLiteral(
            "SELECT L.IS_QUANT AS \"quantity\", P.IT_DESC AS \"entityName\", L.IS_NETVALUE AS \"netValue\", "
            "L.IS_NETVALUE AS \"underlyingValue\", L.IS_VALUE AS \"totalValue\", "
            "L.IS_VALUE - L.IS_NETVALUE AS \"vatAmount\", L.VAT_DATA AS \"vatPercent\", "
            "I.VEX_CODE AS \"vatExemption\", VX.VEX_UBL AS \"vatExemptionUbl\", SU.MSU_CODE AS \"measurementUnit\", "
            "MU.MSU_UBL AS \"measurementUnitUbl\", L.IS_COMMENT AS \"lineComments\", "
            "S.CLS_CODE AS \"classificationCategory\", S.CLT_CODE AS \"classificationType\", "
            "I.CPV_CODE AS \"cpvCode\", I.IT_CODE AS \"codeErp\", L.IT_BARCODE AS \"barcodeErp\", "
            "L.IS_DISCP AS \"discountErp\", SU.SU_CODE AS \"measurementUnitErp\", VX.VEX_NAME AS \"vatExeptionErp\", "
            "I.FCT_CODE AS \"taxCategory\", FC.FCT_UBL AS \"taxCategoryUbl\", L.IS_PRICE, S.DS_FLAG "
            "FROM ITEMSALE L JOIN RECEIPT R ON R.RC_ID = L.RC_ID AND R.RC_POS = L.IS_POS "
            "JOIN DOCSERIES S ON S.DS_ID = R.DS_ID "
            "LEFT JOIN ITEMPRICE P ON P.IP_ID = L.IP_ID "
            "LEFT JOIN ITEM I ON I.IT_ID = P.IT_ID "
            "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = I.SU_ID "
            "LEFT JOIN MYDATA_VATEXEMPTION VX ON VX.VEX_CODE = I.VEX_CODE "
            "LEFT JOIN MYDATA_MEASUREMENTUNIT MU ON MU.MSU_CODE = SU.MSU_CODE "
            "LEFT JOIN MYDATA_FEESCATEGORY FC ON FC.FCT_CODE = I.FCT_CODE")
            + DocumentCondition + QStringLiteral(" ORDER BY L.IS_ID"),
        params);
    for (QVariantHash &row : m_lines.Rows) {
        // The same test decides in the JSON builder whether taxInfo is filled, so recType "2" and
        // a filled taxInfo go together.
        const bool hasFee = !Text(row.value(QStringLiteral("taxCategory"))).isEmpty();
        row.insert(QStringLiteral("lineNumber"), QVariant());
        row.insert(QStringLiteral("recType"), hasFee ? QStringLiteral("2") : QString());
        row.insert(QStringLiteral("quantity15"), QVariant());
        row.insert(QStringLiteral("invoiceDetailType"), QVariant());
        row.insert(QStringLiteral("fuelCode"), QString());
        row.insert(QStringLiteral("classificationVatType"), QString());
        row.insert(QStringLiteral("taricNo"), QString());
        row.insert(QStringLiteral("taxPercent"), QString());
        const QVariant rate = row.value(QStringLiteral("vatPercent"));
        // Both codes come from the line's own rate; an unknown rate leaves them null, and they are
        // then reported as missing.
        const auto [category, categoryUbl] = VatCategoryOf(rate);
        row.insert(QStringLiteral("vatCategory"), category);
        row.insert(QStringLiteral("vatCategoryUbl"), categoryUbl);
        // The price and the flags are taken out of the row, since they are only needed to work out
        // priceErp.
        const QVariant price = row.take(QStringLiteral("IS_PRICE"));
        const qint64 flags = row.take(QStringLiteral("DS_FLAG")).toLongLong();
        // A null price stays null; converting it would send a price of 0.
        if (price.isNull()) {
            row.insert(QStringLiteral("priceErp"), QVariant());
        } else {
            double value = price.toDouble();
            // With this bit set in DS_FLAG the VAT is divided out of the price: 12.40 at a rate of
            // 24 becomes 12.40 / 1.24 = 10.00. A null rate counts as 0 and leaves the price as it
            // is.
            if (flags & 0x400000)
                value /= 1 + rate.toDouble() / 100;
            // Rounds to two decimals, for example 8.0645 to 8.06.
            row.insert(QStringLiteral("priceErp"), std::round(value * 100) / 100);
        }
        AddEmptyTexts(row, "text", 4);
        AddZeros(row, "num", 4);
    }

    // The order by PT_ID fixes which payment comes first, and Prepare takes the payment terms and
    // the tip from that first row. P_TYPEDESC is kept for this purpose and is not sent as a member
    // of the payment.
    m_payments = ReadDocumentSet(
        tr, QStringLiteral("PaymentMethodFDS"),
        QStringLiteral("SELECT MP.PMT_CODE, PT.PT_VALUE AS \"amount\", PT.PT_PRV_SIGNATURE AS \"signature\", "
                       "PT.PT_PRV_TRANSACTIONID AS \"transactionId\", PT.PT_PRV_TERMINALID AS \"terminalId\", "
                       "PM.PM_DESC AS \"paymenttype\", MP.PMT_NAME AS P_TYPEDESC "
                       "FROM RECEIPT R JOIN PAYMENT PT ON PT.RC_ID = R.RC_ID AND PT.PT_POS = R.RC_POS "
                       "LEFT JOIN PAYMODE PM ON PM.PM_ID = PT.PM_ID "
                       "LEFT JOIN MYDATA_PAYMENTS MP ON MP.PMT_CODE = PM.PMT_CODE")
            + DocumentCondition + QStringLiteral(" ORDER BY PT.PT_ID"),
        params);
    for (QVariantHash &row : m_payments.Rows) {
        // The code is stored as text but sent as a number. A payment mode without a code, or with
        // one that is not a number, gets a null type and so never counts as a card payment.
        const QString code = Text(row.take(QStringLiteral("PMT_CODE")));
        bool ok = false;
        const int type = code.toInt(&ok);
        row.insert(QStringLiteral("type"), ok ? QVariant(type) : QVariant());
        // A starting value for each payment; Prepare sets it again on the first one.
        row.insert(QStringLiteral("tipAmount"), 0);
        row.insert(QStringLiteral("nspCode"), QStringLiteral("5"));
    }

    // Shared by two statements that both name the account table A. The text has no comma at either
    // end, so each statement adds its own.
    const QString account = QStringLiteral(
        "A.ACC_CITY AS \"city\", A.ACC_ADDR1 AS \"street\", A.ACC_ADDR1NO AS \"streetNumber\", "
        "A.ACC_ZIP AS \"postalCode\"");
    // The inner join yields no row when the document has no account, and the JSON builder then
    // raises its text for a missing counterpart.
    m_counterpart = ReadDocumentSet(
        tr, QStringLiteral("CounterPartFDS"),
        QStringLiteral("SELECT A.ACC_AFM AS \"vatNumber\", A.ACC_NAME AS \"name\", A.CN_CODE AS \"country\", "
                       "A.ACC_BRANCHNO AS \"branch\", ")
            + account
            + QStringLiteral(", A.ACC_EMAIL AS \"email\", A.ACC_PHONE1 AS \"phoneErp\", A.ACC_JOB AS \"jobErp\", "
                             "A.ACC_DOY AS \"doyErp\", C.CN_NAME AS \"countryErp\" "
                             "FROM RECEIPT R JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID "
                             "LEFT JOIN COUNTRY C ON C.CN_CODE = A.CN_CODE")
            + DocumentCondition,
        params);
    for (QVariantHash &row : m_counterpart.Rows) {
        // An empty branch becomes 0, so the member is sent as a number in any case.
        row.insert(QStringLiteral("branch"), row.value(QStringLiteral("branch")).toInt());
        row.insert(QStringLiteral("countryErp"), Text(row.value(QStringLiteral("countryErp"))).toUpper());
        row.insert(QStringLiteral("oldBalanceErp"), 0.0);
        row.insert(QStringLiteral("newBalanceErp"), 0.0);
        AddEmptyTexts(row, "text", 4);
    }

    // Only a document with a second account, ACC2_ID, has a row here. Without one the set is empty
    // and the invoice carries an empty deliveryAddress.
    m_delivery = ReadDocumentSet(
        tr, QStringLiteral("DeliveryFDS"),
        QStringLiteral("SELECT A.CN_CODE AS \"country\", ") + account
            + QStringLiteral(", A.ACC_NAME AS \"partyName\" FROM RECEIPT R JOIN ACCOUNT A ON A.ACC_ID = R.ACC2_ID")
            + DocumentCondition,
        params);

    // The address falls back to the main account when no second account is set, but the branch
    // number is taken from the second account alone. Without that account the branch is null and
    // becomes 0 below.
    m_completion = ReadDocumentSet(
        tr, QStringLiteral("DeliveryAddressFDS"),
        QStringLiteral("SELECT A.ACC_CITY AS \"city\", A.ACC_ADDR1NO AS \"number\", A.ACC_ZIP AS \"postalCode\", "
                       "A.ACC_ADDR1 AS \"street\", A2.ACC_BRANCHNO AS \"completeShippingBranch\" "
                       "FROM RECEIPT R JOIN ACCOUNT A ON A.ACC_ID = COALESCE(R.ACC2_ID, R.ACC_ID) "
                       "LEFT JOIN ACCOUNT A2 ON A2.ACC_ID = R.ACC2_ID")
            + DocumentCondition,
        params);
    for (QVariantHash &row : m_completion.Rows)
        row.insert(QStringLiteral("completeShippingBranch"), row.value(QStringLiteral("completeShippingBranch")).toInt());

    // Issuer and loading address: the company's identity, the series' branch first.
    const QVariant seriesBranch = fb::SelectValue(
        tr, QStringLiteral("SELECT S.DS_BRANCHNO FROM RECEIPT R JOIN DOCSERIES S ON S.DS_ID = R.DS_ID")
                + DocumentCondition,
        params);
    // Without a document the issuer and loading sets stay empty, so a later build stops at the
    // missing issuer and does not send company data for nothing.
    const bool documentFound = !m_header.IsEmpty();
    // A null branch reads as 0, which means the series has no branch of its own. Branch 3 is then
    // sent as 3, whereas 0 falls back to COMPANY_BRANCHNO.
    const int branchNo = seriesBranch.toInt();
    const bool ownBranch = branchNo > 0;
    m_issuer = {QStringLiteral("IssuerFDS"), {}};
    m_loading = {QStringLiteral("LoadingAddressFDS"), {}};
    if (documentFound) {
        const QString companyBranch = company("COMPANY_BRANCHNO", "0");
        QVariantHash issuer{
            {QStringLiteral("vatNumber"), company("COMPANY_AFM")},
            {QStringLiteral("country"), company("COMPANY_COUNTRY", "GR")},
            {QStringLiteral("branch"), ownBranch ? branchNo : companyBranch.toInt()},
            {QStringLiteral("nameErp"), company("COMPANY_BRANCHNAME")},
            {QStringLiteral("street"), company("COMPANY_ADDRESS")},
            {QStringLiteral("streetNumber"), company("COMPANY_ADDRESSNO")},
            {QStringLiteral("postalCode"), company("COMPANY_ZIPCODE")},
            {QStringLiteral("city"), company("COMPANY_CITY")},
            {QStringLiteral("gemiErp"), company("COMPANY_GEMI")},
            {QStringLiteral("doyErp"), company("COMPANY_DOY")},
            {QStringLiteral("email"), company("COMPANY_EMAIL")},
            {QStringLiteral("jobErp"), company("COMPANY_JOB")},
            {QStringLiteral("phone1Erp"), company("COMPANY_PHONE1")},
            {QStringLiteral("phone2Erp"), company("COMPANY_PHONE2")},
            {QStringLiteral("webPageErp"), company("COMPANY_WEBPAGE")},
            {QStringLiteral("dNameErp"), company("COMPANY_BRANCHDNAME")},
            {QStringLiteral("titleErp"), company("COMPANY_TITLE")},
            {QStringLiteral("regionErp"), company("COMPANY_REGION")},
        };
        // The settings and the members are numbered alike, so COMPANY_BANK2 becomes bank2Erp and
        // COMPANY_IBAN2 becomes iban2Erp.
        for (int i = 1; i <= 3; ++i) {
            issuer.insert(QStringLiteral("bank%1Erp").arg(i), GetAppInfoValue(QStringLiteral("COMPANY_BANK%1").arg(i), {}));
            issuer.insert(QStringLiteral("iban%1Erp").arg(i), GetAppInfoValue(QStringLiteral("COMPANY_IBAN%1").arg(i), {}));
        }
        AddEmptyTexts(issuer, "text", 4);
        m_issuer.Rows.push_back(std::move(issuer));

        // A series with its own branch loads from the second set of address settings, such as
        // COMPANY_CITY1, and otherwise from COMPANY_CITY. The suffix is the same for each branch
        // number, and there is no fallback: an empty COMPANY_CITY1 gives an empty city.
        const char *suffix = ownBranch ? "1" : "";
        const auto address = [&](const char *key) {
            // The joined key exists only until the end of this statement, so nothing may keep a
            // pointer to it.
            return company(QByteArray(QByteArray(key) + suffix).constData());
        };
        m_loading.Rows.push_back({
            {QStringLiteral("city"), address("COMPANY_CITY")},
            {QStringLiteral("number"), address("COMPANY_ADDRESSNO")},
            {QStringLiteral("postalCode"), address("COMPANY_ZIPCODE")},
            {QStringLiteral("street"), address("COMPANY_ADDRESS")},
            {QStringLiteral("startShippingBranch"), QVariant(ownBranch ? QString::number(branchNo) : companyBranch)},
        });
    }

    // The account is joined with LEFT JOIN because it only supplies the VAT flag; a document
    // without an account still has totals.
    m_summary = ReadDocumentSet(
        tr, QStringLiteral("InvoiceSummaryFDS"),
        QStringLiteral("SELECT R.RC_VALUE AS \"totalValue\", R.RC_TOTNV1, R.RC_TOTNV2, R.RC_TOTNV3, R.RC_TOTNV4, "
                       "R.RC_TOTNV5, R.RC_TOTNV6, R.RC_TOTNV7, R.RC_TOTNV8, R.RC_TOTFV1, R.RC_TOTFV2, R.RC_TOTFV3, "
                       "R.RC_TOTFV4, R.RC_TOTFV5, R.RC_TOTFV6, R.RC_TOTFV7, R.RC_TOTFV8, A.ACC_VATFLAG "
                       "FROM RECEIPT R LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID")
            + DocumentCondition,
        params);
    if (!m_summary.IsEmpty()) {
        const TJsonDataSet rates = ReadDocumentSet(
            tr, QStringLiteral("VAT"), QStringLiteral("SELECT VAT_CODE, VAT_DATA, VAT_DATA2 FROM VAT ORDER BY VAT_ID"),
            {});
        QVariantHash &row = m_summary.Rows.front();
        // Flag 2 selects the second rate column, VAT_DATA2, for the rates shown with the totals. A
        // null flag reads as 0 and selects VAT_DATA.
        const bool secondRate = row.take(QStringLiteral("ACC_VATFLAG")).toInt() == 2;
        // All eight slots are removed from the row, but only the first five have members in the
        // JSON, for example RC_TOTNV3 as totalNetValue3Erp.
        for (int i = 1; i <= 8; ++i) {
            const QVariant nv = row.take(QStringLiteral("RC_TOTNV%1").arg(i));
            const QVariant fv = row.take(QStringLiteral("RC_TOTFV%1").arg(i));
            if (i <= 5) {
                row.insert(QStringLiteral("totalNetValue%1Erp").arg(i), nv);
                row.insert(QStringLiteral("totalVatValue%1Erp").arg(i), fv);
            }
        }
        // The totals are those of the lines the invoice sends (in thousandths, as
        // the lines are stored), so that they add up: the document's VAT slots leave
        // out a line whose VAT code has no slot.
        qint64 net = 0;
        qint64 vat = 0;
        // Each value is turned into whole thousandths before it is added, so floating-point errors
        // cannot pile up: 0.1 and 0.2 add up as 100 + 200 = 300 and come back as 0.3. A null value
        // adds 0. The lines have to be loaded before this point.
        for (const QVariantHash &line : m_lines.Rows) {
            net += std::llround(line.value(QStringLiteral("netValue")).toDouble() * 1000);
            vat += std::llround(line.value(QStringLiteral("vatAmount")).toDouble() * 1000);
        }
        row.insert(QStringLiteral("totalNetValue"), double(net) / 1000);
        row.insert(QStringLiteral("totalVatAmount"), double(vat) / 1000);
        static const QString greek = QStringLiteral("ΑΒΓΔΕ");
        for (int n = 1; n <= 5; ++n) {
            // A slot's VAT code may be a Greek letter, a digit or a Latin letter. Slot 2 accepts
            // Greek "Β", "2" and Latin "B"; the two letters look alike but are different
            // characters, so both must stay in the list.
            const QStringList codes{greek.mid(n - 1, 1), QString::number(n), QString(QChar(u'A' + n - 1))};
            QVariant rate;
            for (const QVariantHash &vatRow : rates.Rows) {
                // The first match in the order of VAT_ID wins. A slot without a matching code
                // keeps a null rate.
                if (codes.contains(Text(vatRow.value(QStringLiteral("VAT_CODE"))))) {
                    rate = vatRow.value(secondRate ? QStringLiteral("VAT_DATA2") : QStringLiteral("VAT_DATA"));
                    break;
                }
            }
            row.insert(QStringLiteral("vat%1Erp").arg(n), rate);
        }
        // No totals are worked out for these members; they are present so that the builder finds a
        // field for each one.
        row.insert(QStringLiteral("totalQuantityErp"), 0.0);
        row.insert(QStringLiteral("totalDiscountErp"), 0.0);
        row.insert(QStringLiteral("totalNetValueBeforeDiscountErp"), 0.0);
        AddEmptyTexts(row, "text", 4);
        AddZeros(row, "num", 4);
    }

    m_publishDetails = ReadDocumentSet(
        tr, QStringLiteral("PublishDetailsFDS"),
        QStringLiteral("SELECT R.RC_AAHT AS \"contractingAuthorityID\", R.RC_ADAM AS \"contractIdentifier\", "
                       "R.RC_ORGUNIT_NAME AS \"organizationalUnitName\", "
                       "R.RC_ORGUNIT_CODE AS \"organizationalUnitCode\", R.RC_BUDGET_TYPE, R.RC_BUDGET_ID "
                       "FROM RECEIPT R")
            + DocumentCondition,
        params);
    for (QVariantHash &row : m_publishDetails.Rows) {
        // The builder looks the two budget values up under names containing a backslash, so they
        // are renamed here to exactly that text.
        row.insert(QStringLiteral("budget\\type"), row.take(QStringLiteral("RC_BUDGET_TYPE")));
        row.insert(QStringLiteral("budget\\identifier"), row.take(QStringLiteral("RC_BUDGET_ID")));
    }

    m_messages = {QStringLiteral("MessagesFDS"), {}};
    const TJsonDataSet contacts = ReadDocumentSet(
        tr, QStringLiteral("MessagesFDS"),
        QStringLiteral("SELECT A.ACC_EMAIL, A.ACC_MOBILE FROM RECEIPT R JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID")
            + DocumentCondition,
        params);
    // The recipients come from the document's main account. A missing account, or one without an
    // e-mail address and mobile number, simply yields no messages.
    if (!contacts.IsEmpty()) {
        const QString email = Text(contacts.Rows.front().value(QStringLiteral("ACC_EMAIL")));
        const QString mobile = Text(contacts.Rows.front().value(QStringLiteral("ACC_MOBILE")));
        const auto message = [](int type, const QString &recipients, const QString &templateId) {
            return QVariantHash{{QStringLiteral("type"), type},
                                {QStringLiteral("recipients"), recipients},
                                {QStringLiteral("cc"), QString()},
                                {QStringLiteral("templateIdentifier"), templateId}};
        };
        // The type numbers are those the JSON builder tests: 0 for the e-mail row, 1 and 2 for the
        // rows sent to the mobile number. A row whose template setting is empty is still added
        // here and dropped by the builder.
        if (!email.isEmpty())
            m_messages.Rows.push_back(message(0, email, company("PROVIDER_EMAIL_ID")));
        if (!mobile.isEmpty()) {
            m_messages.Rows.push_back(message(1, mobile, company("PROVIDER_SMS_ID")));
            m_messages.Rows.push_back(message(2, mobile, company("PROVIDER_VIBER_ID")));
        }
    }
}

QVariant TProviderDocumentData::HeaderValue(const QString &name) const
{
    // Gives null both for an unknown name and when no document was found, so callers can convert
    // the result without checking for a header first.
    return m_header.IsEmpty() ? QVariant() : m_header.Rows.front().value(name);
}

TProviderDocumentKind TProviderDocumentData::Kind() const
{
    // The public-sector flag is tested first and outranks the document kind.
    if (Text(HeaderValue(QStringLiteral("DS_B2G"))) == QLatin1String("T"))
        return TProviderDocumentKind::PublicSector;
    const QVariant kind = HeaderValue(QStringLiteral("DK_ID"));
    // A missing kind, 0 and 46 count as retail; each other kind is an invoice. As HeaderValue
    // gives null without a header, an object with no document also reports Retail.
    if (kind.isNull() || kind.toInt() == 0 || kind.toInt() == 46)
        return TProviderDocumentKind::Retail;
    return TProviderDocumentKind::Invoice;
}

qint32 TProviderDocumentData::TransmissionType() const
{
    // Empty or non-numeric text gives 0.
    return Text(HeaderValue(QStringLiteral("DS_TRANS_TYPE"))).toInt();
}

void TProviderDocumentData::Prepare()
{
    // Each value set in this method is derived from fields the method itself leaves alone, so
    // running it again before a second build gives the same result.
    if (!m_header.IsEmpty()) {
        QVariantHash &header = m_header.Rows.front();
        header.insert(QStringLiteral("invoiceCode"), QVariant());
        const QDate date = header.value(QStringLiteral("H_ISSUEDATE")).toDate();
        // The printed date and time are fixed-format text made from the stored values; when a
        // value is null or invalid the text is empty.
        header.insert(QStringLiteral("issueDateErp"), date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy"))
                                                                     : QString());
        const QTime time = header.value(QStringLiteral("H_ISSUETIME")).toTime();
        header.insert(QStringLiteral("issueTimeErp"), time.isValid() ? time.toString(QStringLiteral("HH:mm:ss"))
                                                                     : QString());
        // The payment terms are the description of the first payment's type. Without payments, or
        // without a type for that payment, they stay null, which a public-sector document reports
        // as missing.
        header.insert(QStringLiteral("paymentTerms"),
                      m_payments.IsEmpty() ? QVariant() : m_payments.Rows.front().value(QStringLiteral("P_TYPEDESC")));
    }
    const QString exemption = Text(HeaderValue(QStringLiteral("H_VATEXEMPTIONCODE")));
    int lineNumber = 0;
    for (QVariantHash &line : m_lines.Rows) {
        line.insert(QStringLiteral("lineNumber"), ++lineNumber);
        line.insert(QStringLiteral("invoiceDetailType"), QVariant());
        line.insert(QStringLiteral("quantity15"), QVariant());
        // An exemption set on the document's series replaces the one of each line's item, code and
        // UBL code together. Without it the lines keep what their items supplied.
        if (!exemption.isEmpty()) {
            line.insert(QStringLiteral("vatExemption"), exemption);
            line.insert(QStringLiteral("vatExemptionUbl"), HeaderValue(QStringLiteral("H_VATEXEMPTIONUBL")));
        }
    }
    if (!m_payments.IsEmpty()) {
        QVariantHash &first = m_payments.Rows.front();
        const QVariant type = first.value(QStringLiteral("type"));
        // Only the first payment is touched: its tip is 0 for a card payment, type 7, and null for
        // any other type, including a null one.
        first.insert(QStringLiteral("tipAmount"), !type.isNull() && type.toInt() == 7 ? QVariant(0) : QVariant());
    }
}

QString TProviderDocumentData::BuildDocumentJson(TProvider &provider, const QString &externalSystemId,
                                                 const QDate &today)
{
    // The provider object outlives this document, so a code left from an earlier one would
    // otherwise be sent again.
    provider.DelayedProcessCode.clear();
    // Cleared before anything can raise, so a failed build leaves no formatted text of an earlier
    // document behind.
    m_formattedJson.clear();
    Prepare();
    const qint32 transmissionType = TransmissionType();
    const TProviderDocumentKind kind = Kind();
    // Retail documents are sent with an empty profile code even if their series has one.
    const QString printProfileCode =
        kind == TProviderDocumentKind::Retail ? QString() : Text(HeaderValue(QStringLiteral("DS_PRINTCODE")));
    const QDate issueDate = HeaderValue(QStringLiteral("H_ISSUEDATE")).toDate();
    // A document dated before today that has no mark yet counts as delayed. Its code is the series
    // followed by the number without leading zeros: "A" and "000123" give "A123". A document
    // without a valid date is not treated as delayed.
    if (issueDate.isValid() && issueDate < today && Text(HeaderValue(QStringLiteral("PR_MARK"))).isEmpty())
        provider.DelayedProcessCode =
            Text(HeaderValue(QStringLiteral("H_SERIES"))) + Text(HeaderValue(QStringLiteral("H_AA")));

    // The sets below are needed for each kind of document. Those not assigned at all, such as the
    // representative and the correlated invoices, appear in the JSON as empty objects.
    TProviderInvoiceData data;
    data.Issuer = m_issuer;
    data.Counterpart = m_counterpart;
    data.InvoiceHeader = m_header;
    data.InvoiceLines = m_lines;
    data.PaymentMethods = m_payments;
    data.InvoiceSummary = m_summary;
    // Stays 0 for retail documents, and the builder then leaves the member out.
    quint8 publishType = 0;
    switch (kind) {
    case TProviderDocumentKind::PublicSector:
        publishType = 2;
        // Only this kind sends the publish details, and publishType 2 makes most of their members
        // required in the builder.
        data.DeliveryAddress = m_delivery;
        data.PublishDetails = m_publishDetails;
        data.LoadingAddress = m_loading;
        data.CompletionAddress = m_completion;
        break;
    case TProviderDocumentKind::Retail:
        data.DeliveryAddress = m_delivery;
        break;
    case TProviderDocumentKind::Invoice:
        publishType = 1;
        // Only ordinary invoices carry messages to the customer. They have no DeliveryAddress set,
        // so the loading and completion addresses are the ones that count, and only for delivery
        // notes.
        data.Messages = m_messages;
        data.LoadingAddress = m_loading;
        data.CompletionAddress = m_completion;
        break;
    }
    QString json;
    // Missing rows raise from here and leave this function without a result. The list of missing
    // members has to be read after this call, since it describes the build just made.
    provider.BuildInvoiceJson(externalSystemId, QStringLiteral("Parochos"), printProfileCode, transmissionType,
                              publishType, data, json);
    const QString missing = ProviderMissingValuesText(Text(HeaderValue(QStringLiteral("RC_DOC"))),
                                                      Text(HeaderValue(QStringLiteral("invoiceType"))),
                                                      provider.MissingMembers);
    // The warning is for information: the JSON is returned whether or not a handler is set.
    if (!missing.isEmpty() && provider.OnWarning)
        provider.OnWarning(missing);
    // The indented form is kept for display, while the caller receives the text exactly as the
    // provider built it.
    m_formattedJson = FormatJson(json);
    return json;
}

void BuildProviderDocumentJson(TProvider &provider, const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                               QString &json, QString *formattedJson)
{
    // Emptied first so that, if loading or building raises, the caller does not go on with an
    // older text. The formatted text is only assigned after success.
    json.clear();
    TProviderDocumentData document;
    // No transaction is passed, so the reading takes place in the program's shared one.
    document.Open(rcId, rcPos);
    json = document.BuildDocumentJson(provider, externalSystemId);
    if (formattedJson)
        *formattedJson = document.FormattedJson();
}
