/*
 * Builds the JSON of a saved document from rows in a test database and checks its members, its
 * warnings and its errors. The fixture's SetUp seeds the code tables, three series, three lines,
 * two payments and an invoice; a test then alters rows by SQL and calls build(), which opens the
 * document afresh and hands back the parsed JSON. Changes to the rows therefore have to come
 * before build(). The last two tests call the field writer and the external id function directly
 * and need no database.
 */
#include <tax/providers/EProviderError.h>
#include <tax/providers/InvProvider.h>
#include <tax/providers/ProviderDocumentData.h>
#include <tax/providers/VJsonData.h>

#include <testsupport/datamodfixture.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>

#include <core/json/jsondocument.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

constexpr int Invoice = 101;
constexpr int Retail = 102;
constexpr int Despatch = 103;

} // namespace

// One saved document (RC_ID 1, RC_POS 7) with three lines at 24 %, 0 % and 23 %,
// a cash and a card payment, over the myDATA code tables.
class ProviderInvoiceJson : public DataModTest
{
protected:
    // The base SetUp runs first because the SQL below goes through DataMod. The providers are
    // registered before number 1 is asked for, and each test gets its own provider object, so
    // options set on it do not reach the next test.
    void SetUp() override
    {
        DataModTest::SetUp();
        RegisterInvProviders();
        provider = TProviderManager().GetInvProvider(1);
        // The code tables use UPDATE OR INSERT with MATCHING, which works whether or not the row
        // is there already; the plain INSERTs need ids that are still free. The order matters
        // where one row names another: the payment codes come before the PAYMODE rows that use
        // them, and the unit code before its STOCKUNIT. Series 101 alone has a non-zero DS_FLAG,
        // and with it a price of 12.4 at 24 % is sent as 12.4 / 1.24 = 10.
        for (const char *sql :
            {
                "UPDATE OR INSERT INTO MYDATA_INVOICETYPES (INV_CODE, INV_NAME, INV_UBL) VALUES ('1.1', "
                "'Τιμολόγιο', '380') MATCHING (INV_CODE)",
                "UPDATE OR INSERT INTO MYDATA_INVOICETYPES (INV_CODE, INV_NAME) VALUES ('9.3', 'Δελτίο "
                "Αποστολής') MATCHING (INV_CODE)",
                "UPDATE OR INSERT INTO MYDATA_INVOICETYPES (INV_CODE, INV_NAME, INV_UBL) VALUES ('11.1', "
                "'ΑΛΠ', '380') MATCHING (INV_CODE)",
                "UPDATE OR INSERT INTO MYDATA_MEASUREMENTUNIT (MSU_CODE, MSU_NAME, MSU_UBL) VALUES ('1', "
                "'Τεμάχια', 'H87') MATCHING (MSU_CODE)",
                "UPDATE OR INSERT INTO MYDATA_FEESCATEGORY (FCT_CODE, FCT_NAME, FCT_UBL) VALUES ('8', "
                "'Τέλος', 'F8') MATCHING (FCT_CODE)",
                "UPDATE OR INSERT INTO MYDATA_VATEXEMPTION (VEX_CODE, VEX_NAME, VEX_UBL) VALUES ('14', "
                "'Άρθρο 14', 'VATEX-14') MATCHING (VEX_CODE)",
                "UPDATE OR INSERT INTO MYDATA_PAYMENTS (PMT_CODE, PMT_NAME) VALUES ('3', 'Μετρητά') MATCHING "
                "(PMT_CODE)",
                "UPDATE OR INSERT INTO MYDATA_PAYMENTS (PMT_CODE, PMT_NAME) VALUES ('7', 'POS / e-POS') "
                "MATCHING (PMT_CODE)",
                "UPDATE PAYMODE SET PMT_CODE = '3' WHERE PM_ID = 1",
                "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, PM_FLAG, PMT_CODE) "
                "VALUES (12, 2, 'Κάρτα', 1, 41, 1, '7')",
                "INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC, MSU_CODE) VALUES (901, 'ΤΕΜ', 'Τεμάχια', "
                "'1')",
                "UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 17) "
                "MATCHING (VAT_ID)",
                "UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, 'B', 13, 9) "
                "MATCHING (VAT_ID)",
                "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, CN_CODE, ACC_CITY, "
                "ACC_EMAIL, "
                "ACC_MOBILE, ACC_VATFLAG) VALUES (501, 'C1', 'Πελάτης Α.Ε.', 1, '094000001', 'GR', 'Αθήνα', "
                "'c@example.invalid', '6900000000', 1)",
                "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, INV_CODE, "
                "DS_CURRENCY, DS_PRINTCODE, DS_TRANS_TYPE) VALUES (101, 'ΤΔΑ', 'Τιμολόγιο', 42, 4194304, 0, "
                "'1.1', "
                "'EUR', 'P1', 0)",
                "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, INV_CODE, "
                "DS_CURRENCY, DS_PRINTCODE, DS_TRANS_TYPE) VALUES (102, 'ΑΛΠ', 'Απόδειξη', 46, 0, 0, '11.1', "
                "'EUR', 'P2', 1)",
                "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, INV_CODE, "
                "DS_CURRENCY) VALUES (103, 'ΔΑ', 'Δελτίο', 42, 0, 0, '9.3', 'EUR')",
            })
            DataMod->ExecSQL(QString::fromUtf8(sql), true);
        // The issuer is read from these values: the tests expect 094000000 as its VAT number and
        // the first address as its street, and again as the street of the loading address.
        SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("094000000"));
        SetAppInfoValue(QStringLiteral("COMPANY_ADDRESS"), QStringLiteral("Οδός 1"));
        SetAppInfoValue(QStringLiteral("COMPANY_ADDRESS1"), QStringLiteral("Υποκατάστημα 2"));
        SetAppInfoValue(QStringLiteral("PROVIDER_EMAIL_ID"), QStringLiteral("MAIL-T"));
        int item = 0;
        // The rate goes on the sale line, while the three items all keep VAT_ID 1, so the line's
        // own VAT_DATA is what tells the lines apart. Only the third item has a fee code, which
        // makes its line a tax line. Both texts are pasted into the SQL, hence the quotes inside
        // "'8'".
        for (const auto &[rate, fee] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"24", "NULL"}, {"0", "NULL"}, {"23", "'8'"}}) {
            ++item;
            DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, SU_ID, "
                                            "FCT_CODE, REC_DATE) VALUES (%1, 'I%1', 'Είδος %1', 'Είδος %1', 1, 901, "
                                            "%2, CURRENT_DATE)")
                                 .arg(item)
                                 .arg(QLatin1String(fee)),
                             true);
            DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE) "
                                            "VALUES (%1, %2, 'B%2', 'Είδος %2', 1)")
                                 .arg(item * 10)
                                 .arg(item),
                             true);
            // Every line has quantity 2 at 12.4, net 20 and value 24.8 whatever its rate, so each
            // has 4.8 of VAT, even the one at 0 %. Three of them give net 60, VAT 14.4 and total
            // 74.4, the figures the summary is checked against.
            DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, "
                                            "IS_QUANT, IS_PRICE, IS_DISCP, VAT_DATA, IS_NETVALUE, IS_VALUE, IS_DATE, "
                                            "IS_TIME, ACC_ID) VALUES (%1, 1, 7, 0, %2, 'B%1', 2, 12.4, 0, %3, 20, "
                                            "24.8, CURRENT_DATE, '10:00:00', 501)")
                                 .arg(item)
                                 .arg(item * 10)
                                 .arg(QLatin1String(rate)),
                             true);
        }
        addDocument(Invoice, QDate::currentDate());
        // Mode 1 was tied to payment code 3 above and mode 12 to code 7. The payment ids set the
        // order the tests rely on: cash first, card second.
        addPayment(1, 1, 10, QStringLiteral("NULL"));
        addPayment(2, 12, 14.8, QStringLiteral("'TX-1'"));
    }

    // Removes the document before inserting it, so a test can call this again to change the series
    // or the date. Lines and payments are tied to it only by the pair 1 and 7 and stay in place,
    // so the new document takes them over. The totals agree with the lines: 40 + 20 net and 9.6 +
    // 4.8 VAT make 74.4.
    static void addDocument(int series, const QDate &date)
    {
        DataMod->ExecSQL(QStringLiteral("DELETE FROM RECEIPT WHERE RC_ID = 1 AND RC_POS = 7"), true);
        DataMod->ExecSQL(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                                        "ACC_ID, RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, "
                                        "RC_TOTFV1, RC_TOTNV2, RC_TOTFV2) VALUES (1, 7, '%1', '09:08:07', 0, %2, "
                                        "'000042', 501, 0, 1, 'F', 0, 74.4, 40, 9.6, 20, 4.8)")
                             .arg(date.toString(Qt::ISODate))
                             .arg(series),
                         true);
    }
    // The transaction is placed in the SQL as it stands, so the caller passes either the word NULL
    // or a text with its own single quotes.
    static void addPayment(int id, int mode, double value, const QString &transaction)
    {
        DataMod->ExecSQL(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, "
                                        "PT_TIME, ACC_ID, PT_PRV_TRANSACTIONID) VALUES (%1, 1, 7, 41, %2, %3, "
                                        "CURRENT_DATE, '10:00:00', 501, %4)")
                             .arg(id)
                             .arg(mode)
                             .arg(value)
                             .arg(transaction),
                         true);
    }

    // Builds the document's JSON; the warnings shown while it was built are kept.
    QJsonObject build(const QDate &today = QDate::currentDate())
    {
        // A new object for each build makes it read the rows as they are now, which the tests that
        // build twice depend on. The provider is shared between builds, and warnings is not
        // cleared, so texts of an earlier build remain in the list.
        TProviderDocumentData document;
        document.Open(1, 7);
        provider->OnWarning = [this](const QString &text) { warnings.append(text); };
        json = document.BuildDocumentJson(*provider, QStringLiteral("EXT-1"), today);
        formatted = document.FormattedJson();
        const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8());
        // EXPECT is used because the fatal ASSERT macros work only in functions returning void. A
        // text that does not parse is printed and gives an empty object.
        EXPECT_TRUE(parsed.isObject()) << json.toStdString();
        return parsed.object();
    }
    // toObject() gives an empty object for a level that is missing or of another type, so the
    // chain needs no checks in between.
    static QJsonObject invoiceOf(const QJsonObject &root)
    {
        return root.value(QStringLiteral("source")).toObject().value(QStringLiteral("invoice")).toObject();
    }

    // Made in SetUp and kept for the whole test; build() sets its OnWarning to a lambda that
    // captures the fixture, which owns the provider.
    std::unique_ptr<TProvider> provider;
    QStringList warnings;
    // The texts of the last build. They serve the checks on member order and line breaks, which
    // are lost once the JSON is parsed.
    QString json, formatted;
};

TEST_F(ProviderInvoiceJson, AnInvoiceWithItsLinesPaymentsAndSummary)
{
    // Has to be set before build(), since the option is read from the provider while the JSON is
    // made; the Messages checked at the end depend on it.
    provider->EmailMessages = true;
    const QJsonObject root = build();
    EXPECT_EQ(root.value(QStringLiteral("externalSystemId")).toString(), QStringLiteral("EXT-1"));
    EXPECT_EQ(root.value(QStringLiteral("identifier")).toString(), QStringLiteral("Parochos"));
    EXPECT_EQ(root.value(QStringLiteral("transmissionType")).toInt(), 0);
    // Checked on the text because QJsonObject sorts its members by name and cannot show the order
    // in which they were written.
    EXPECT_TRUE(json.startsWith(QStringLiteral("{ \"externalSystemId\": \"EXT-1\", \"identifier\": \"Parochos\"")));
    const QJsonObject invoice = invoiceOf(root);
    EXPECT_FALSE(invoice.contains(QStringLiteral("printProfileCode")));
    EXPECT_EQ(invoice.value(QStringLiteral("publishType")).toInt(), 1);
    // The document is dated today, so it is not late and gets no code.
    EXPECT_FALSE(invoice.contains(QStringLiteral("delayedProcessCode")));

    const QJsonObject issuer = invoice.value(QStringLiteral("issuer")).toObject();
    EXPECT_EQ(issuer.value(QStringLiteral("vatNumber")).toString(), QStringLiteral("094000000"));
    EXPECT_EQ(issuer.value(QStringLiteral("country")).toString(), QStringLiteral("GR"));
    EXPECT_EQ(issuer.value(QStringLiteral("branch")).toInt(), 0);
    EXPECT_EQ(issuer.value(QStringLiteral("street")).toString(), QStringLiteral("Οδός 1"));
    // Empty texts are left out.
    EXPECT_FALSE(issuer.contains(QStringLiteral("text1Erp")));
    EXPECT_FALSE(issuer.contains(QStringLiteral("email")));

    const QJsonObject counterpart = invoice.value(QStringLiteral("counterpart")).toObject();
    EXPECT_EQ(counterpart.value(QStringLiteral("name")).toString(), QStringLiteral("Πελάτης Α.Ε."));
    EXPECT_EQ(counterpart.value(QStringLiteral("countryErp")).toString(), QStringLiteral("ΕΛΛΆΔΑ"));

    const QJsonObject header = invoice.value(QStringLiteral("invoiceHeader")).toObject();
    EXPECT_EQ(header.value(QStringLiteral("series")).toString(), QStringLiteral("ΤΔΑ"));
    // The stored number is '000042'. toInt() gives 0 for a text, so this also proves that the
    // number is written as a JSON number without its leading zeros.
    EXPECT_EQ(header.value(QStringLiteral("aa")).toInt(), 42);
    EXPECT_EQ(header.value(QStringLiteral("invoiceType")).toString(), QStringLiteral("1.1"));
    EXPECT_EQ(header.value(QStringLiteral("invoiceTypeUbl")).toString(), QStringLiteral("380"));
    EXPECT_EQ(header.value(QStringLiteral("currency")).toString(), QStringLiteral("EUR"));
    // There are two payments, yet the terms name only the cash one.
    EXPECT_EQ(header.value(QStringLiteral("paymentTerms")).toString(), QStringLiteral("Μετρητά"));
    EXPECT_EQ(header.value(QStringLiteral("issueTimeErp")).toString(), QStringLiteral("09:08:07"));
    EXPECT_EQ(header.value(QStringLiteral("issueDateErp")).toString(),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // isNull() is false for an absent member, which Qt calls undefined. The check therefore
    // demands that the member is there with the value null; the same holds for quantity15 and
    // tipAmount below.
    EXPECT_TRUE(header.value(QStringLiteral("invoiceCode")).isNull());
    EXPECT_FALSE(header.contains(QStringLiteral("otherDeliveryNoteHeader")));

    const QJsonArray lines = invoice.value(QStringLiteral("invoiceDetails")).toArray();
    ASSERT_EQ(lines.size(), 3);
    // The categories are QJsonValue so that one comparison covers a number, a text and null.
    struct Expected
    {
        QJsonValue category, categoryUbl;
        bool hasTax;
    };
    // In the order of the lines: 24 % is category 1 with "S", 0 % is 7 with "E", and 23 % has no
    // category, so both members are null. The same third line is the one with the fee.
    const Expected expected[] = {{1, QStringLiteral("S"), false},
                                 {7, QStringLiteral("E"), false},
                                 {QJsonValue::Null, QJsonValue::Null, true}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject line = lines.at(i).toObject();
        // Adds the index to the message of a failed check inside the loop.
        SCOPED_TRACE(i);
        EXPECT_EQ(line.value(QStringLiteral("lineNumber")).toInt(), i + 1);
        EXPECT_EQ(line.value(QStringLiteral("vatCategory")), expected[i].category);
        EXPECT_EQ(line.value(QStringLiteral("vatCategoryUbl")), expected[i].categoryUbl);
        EXPECT_EQ(line.value(QStringLiteral("measurementUnitUbl")).toString(), QStringLiteral("H87"));
        EXPECT_DOUBLE_EQ(line.value(QStringLiteral("vatAmount")).toDouble(), 4.8);
        EXPECT_TRUE(line.value(QStringLiteral("quantity15")).isNull());
        const QJsonObject taxInfo = line.value(QStringLiteral("taxInfo")).toObject();
        // A fee line swaps members: it has taxCategory inside taxInfo and recType "2", but no
        // classificationCategory. On the other lines recType must give an empty text, which
        // toString() returns for an absent or null member.
        EXPECT_EQ(line.contains(QStringLiteral("classificationCategory")), !expected[i].hasTax);
        EXPECT_EQ(taxInfo.contains(QStringLiteral("taxCategory")), expected[i].hasTax);
        EXPECT_EQ(line.value(QStringLiteral("recType")).toString(), expected[i].hasTax ? QStringLiteral("2") : QString());
    }
    // The series' flag: the price without VAT, two decimals.
    EXPECT_DOUBLE_EQ(lines.at(0).toObject().value(QStringLiteral("priceErp")).toDouble(), 10);
    // The UBL code comes from the fee's row in MYDATA_FEESCATEGORY: code 8 gives F8.
    EXPECT_EQ(lines.at(2).toObject().value(QStringLiteral("taxInfo")).toObject().value(QStringLiteral("taxCategoryUbl")),
              QStringLiteral("F8"));
    // The missing VAT category of the 23 % line is told in the document's one warning,
    // with its UBL code and where the rate is set; the JSON is still built.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'|').toStdString();
    // The warning names the document by series and stored number, zeros included, unlike "aa". The
    // size check before it must stay fatal, since front() on an empty list is undefined.
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("Το παραστατικό ΤΔΑ000042 ")));
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("\n- \"vatCategory\" (γραμμή 3): ο συντελεστής ΦΠΑ")));
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("\n- \"vatCategoryUbl\" (γραμμή 3): ")));
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("\"Κατηγορίες ΦΠΑ\"")));

    const QJsonArray payments = invoice.value(QStringLiteral("paymentMethods")).toArray();
    ASSERT_EQ(payments.size(), 2);
    // The types are the PMT_CODE values of the two payment modes, turned into numbers.
    EXPECT_EQ(payments.at(0).toObject().value(QStringLiteral("type")).toInt(), 3);
    EXPECT_TRUE(payments.at(0).toObject().value(QStringLiteral("tipAmount")).isNull());
    EXPECT_EQ(payments.at(1).toObject().value(QStringLiteral("type")).toInt(), 7);
    EXPECT_EQ(payments.at(1).toObject().value(QStringLiteral("transactionId")).toString(), QStringLiteral("TX-1"));
    EXPECT_EQ(payments.at(1).toObject().value(QStringLiteral("nspCode")).toString(), QStringLiteral("5"));

    const QJsonObject summary = invoice.value(QStringLiteral("invoiceSummary")).toObject();
    // Three equal lines: 3 x 20 = 60 net, 3 x 4.8 = 14.4 VAT, together 74.4.
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalValue")).toDouble(), 74.4);
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalNetValue")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalVatAmount")).toDouble(), 14.4);
    // The two rates are VAT_DATA of the VAT rows 1 and 2. They are neither the VAT_DATA2 values 17
    // and 9 nor the rates of the lines, one of which is 23.
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("vat1Erp")).toDouble(), 24);
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("vat2Erp")).toDouble(), 13);

    const QJsonArray messages = invoice.value(QStringLiteral("Messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    // The recipient is the e-mail address of the document's account.
    EXPECT_EQ(messages.at(0).toObject().value(QStringLiteral("recipients")).toString(),
              QStringLiteral("c@example.invalid"));
    EXPECT_TRUE(formatted.contains(QStringLiteral("\n")));
}

// The summary adds up the lines the invoice sends: a line whose VAT code has no
// slot of the document's VAT totals (RC_TOTNVn) is sent and counted.
TEST_F(ProviderInvoiceJson, TheSummaryIsTheSumOfTheLinesSent)
{
    // Leaves the document's own totals at net 40 and VAT 9.6, so a summary taken from them would
    // differ from the sums expected below.
    DataMod->ExecSQL(QStringLiteral("UPDATE RECEIPT SET RC_TOTNV2 = 0, RC_TOTFV2 = 0 WHERE RC_ID = 1 AND RC_POS = 7"),
                     true);
    // The VAT of this line becomes 12.41 - 10.005 = 2.405. The third decimal shows whether the
    // amounts are rounded on their way to the summary.
    DataMod->ExecSQL(QStringLiteral("UPDATE ITEMSALE SET IS_NETVALUE = 10.005, IS_VALUE = 12.41 WHERE IS_ID = 3"), true);
    const QJsonObject invoice = invoiceOf(build());
    double net = 0, vat = 0;
    for (const QJsonValue &line : invoice.value(QStringLiteral("invoiceDetails")).toArray()) {
        net += line.toObject().value(QStringLiteral("netValue")).toDouble();
        vat += line.toObject().value(QStringLiteral("vatAmount")).toDouble();
    }
    const QJsonObject summary = invoice.value(QStringLiteral("invoiceSummary")).toObject();
    // 20 + 20 + 10.005 = 50.005 net and 4.8 + 4.8 + 2.405 = 12.005 VAT, with the third decimal
    // kept.
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalNetValue")).toDouble(), 50.005);
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalVatAmount")).toDouble(), 12.005);
    // Adding doubles one by one may leave a tiny difference, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(summary.value(QStringLiteral("totalNetValue")).toDouble(), net, 1e-9);
    EXPECT_NEAR(summary.value(QStringLiteral("totalVatAmount")).toDouble(), vat, 1e-9);
}

// The rooms' stay tax (an other tax of category 10) is one more line: the summary
// counts it once, and the gross is the net and VAT the lines send.
TEST_F(ProviderInvoiceJson, AStayTaxIsOneLineCountedOnceInTheSummary)
{
    // The item needs its price row and then its sale line, as in SetUp; the ids 4 and 40 follow
    // the pattern used there.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, SU_ID, ITT_ID, "
                                    "IT_TAXTYPE, TPC_CODE, REC_DATE) VALUES (4, 'I4', 'Φόρος διαμονής', "
                                    "'Φόρος διαμονής', 1, 901, 4, 3, '10', CURRENT_DATE)"),
                     true);
    DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE) "
                                    "VALUES (40, 4, 'B4', 'Φόρος διαμονής', 1.5)"),
                     true);
    // Net and value are both 1.5, so the line adds nothing to the VAT.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                                    "IS_PRICE, IS_DISCP, VAT_DATA, IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) "
                                    "VALUES (4, 1, 7, 0, 40, 'B4', 1, 1.5, 0, 0, 1.5, 1.5, CURRENT_DATE, '10:00:00', "
                                    "501)"),
                     true);
    // Raises the document's value by the tax, 74.4 + 1.5 = 75.9, to keep it in step with its
    // lines.
    DataMod->ExecSQL(QStringLiteral("UPDATE RECEIPT SET RC_VALUE = 75.9 WHERE RC_ID = 1 AND RC_POS = 7"), true);
    const QJsonObject invoice = invoiceOf(build());
    double lines = 0;
    for (const QJsonValue &line : invoice.value(QStringLiteral("invoiceDetails")).toArray())
        lines += line.toObject().value(QStringLiteral("totalValue")).toDouble();
    const QJsonObject summary = invoice.value(QStringLiteral("invoiceSummary")).toObject();
    // The tax is in the net once: 60 + 1.5 = 61.5. The VAT stays at 14.4, and the two make 75.9.
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalNetValue")).toDouble(), 61.5);
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalVatAmount")).toDouble(), 14.4);
    EXPECT_DOUBLE_EQ(summary.value(QStringLiteral("totalValue")).toDouble(), 75.9);
    // The lines alone give the same gross: 3 x 24.8 + 1.5.
    EXPECT_NEAR(lines, 75.9, 1e-9);
    // The tax must not appear here as well, since its line already carries it. An absent member
    // passes too, as toObject() then gives an empty object.
    EXPECT_TRUE(invoice.value(QStringLiteral("taxesTotals")).toObject().isEmpty());
}

TEST_F(ProviderInvoiceJson, ACardPaymentWithoutTransactionIdIsWarnedAndWrittenAsNull)
{
    // Payment 2 is the card one; the cash payment never had an id and calls for no warning.
    DataMod->ExecSQL(QStringLiteral("UPDATE PAYMENT SET PT_PRV_TRANSACTIONID = NULL WHERE PT_ID = 2"), true);
    const QJsonObject card = invoiceOf(build()).value(QStringLiteral("paymentMethods")).toArray().at(1).toObject();
    // Still one warning, although the 23 % line has its own complaint: the entries of a document
    // are gathered into a single text. That is why the entry is searched for with contains().
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("\n- \"transactionId\" (πληρωμή 2): η πληρωμή με κάρτα")));
    ASSERT_TRUE(card.contains(QStringLiteral("transactionId")));
    EXPECT_TRUE(card.value(QStringLiteral("transactionId")).isNull());
}

TEST_F(ProviderInvoiceJson, ALateDocumentWithoutMarkCarriesItsDelayedProcessCode)
{
    // Yesterday's date against build()'s default of today makes the document late.
    addDocument(Invoice, QDate::currentDate().addDays(-1));
    // The code is the series followed by the number without its zeros, so '000042' gives ΤΔΑ42.
    // The provider keeps the same code after the build, as the next check shows.
    EXPECT_EQ(invoiceOf(build()).value(QStringLiteral("delayedProcessCode")).toString(), QStringLiteral("ΤΔΑ42"));
    EXPECT_EQ(provider->DelayedProcessCode, QStringLiteral("ΤΔΑ42"));
    // A provider row with a mark for the same RC_ID and RC_POS means that the document has been
    // accepted, so the second build leaves the code out although the date is still yesterday.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO PROVIDER (PR_ID, PR_DATE, PR_TIME, RC_ID, RC_POS, PR_MARK) "
                                    "VALUES (1, CURRENT_DATE, CURRENT_TIME, 1, 7, '400000001')"),
                     true);
    EXPECT_FALSE(invoiceOf(build()).contains(QStringLiteral("delayedProcessCode")));
}

TEST_F(ProviderInvoiceJson, AReceiptAndADespatchNote)
{
    addDocument(Retail, QDate::currentDate());
    const QJsonObject root = build();
    // The value follows DS_TRANS_TYPE of the series, which is 1 for the receipt and 0 for the
    // invoice.
    EXPECT_EQ(root.value(QStringLiteral("transmissionType")).toInt(), 1);
    const QJsonObject receipt = invoiceOf(root);
    EXPECT_FALSE(receipt.contains(QStringLiteral("publishType")));
    // A receipt has no print profile, even with transmission type 1.
    EXPECT_FALSE(receipt.contains(QStringLiteral("printProfileCode")));
    EXPECT_FALSE(receipt.contains(QStringLiteral("Messages")));

    // Replaces the receipt; the lines and payments of SetUp are still there for the second build.
    addDocument(Despatch, QDate::currentDate());
    const QJsonObject despatch = invoiceOf(build());
    const QJsonObject header = despatch.value(QStringLiteral("invoiceHeader")).toObject();
    // Series 103 does have the currency EUR, so it is the kind of document that keeps it out. The
    // type 9.3 was given no UBL code in SetUp.
    EXPECT_FALSE(header.contains(QStringLiteral("currency")));
    EXPECT_FALSE(header.contains(QStringLiteral("invoiceTypeUbl")));
    // The payments are in the database, but a despatch note does not send them.
    EXPECT_FALSE(despatch.contains(QStringLiteral("paymentMethods")));
    // The goods leave from the company's address and go to the city of the account.
    const QJsonObject other = header.value(QStringLiteral("otherDeliveryNoteHeader")).toObject();
    EXPECT_EQ(other.value(QStringLiteral("loadingAddress")).toObject().value(QStringLiteral("street")).toString(),
              QStringLiteral("Οδός 1"));
    EXPECT_EQ(other.value(QStringLiteral("deliveryAddress")).toObject().value(QStringLiteral("city")).toString(),
              QStringLiteral("Αθήνα"));
    // This branch is a text: toString() would give an empty string for a number. The one below is
    // read as a number.
    EXPECT_EQ(other.value(QStringLiteral("startShippingBranch")).toString(), QStringLiteral("0"));
    EXPECT_EQ(other.value(QStringLiteral("completeShippingBranch")).toInt(), 0);
}

TEST_F(ProviderInvoiceJson, MissingRowsStopTheBuild)
{
    // The rows are taken away step by step to show which check comes first. With the lines still
    // in place, the missing payments are what stops the build.
    DataMod->ExecSQL(QStringLiteral("DELETE FROM PAYMENT"), true);
    try {
        build();
        // Reached only when nothing was thrown. FAIL() records the failure and returns from the
        // test, so the catch does not see it.
        FAIL() << "a document without payments";
    } catch (const EProviderError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Δεν υπάρχουν πληρωμές"));
    }
    // Now both are missing and the message is about the lines, so they are checked before the
    // payments.
    DataMod->ExecSQL(QStringLiteral("DELETE FROM ITEMSALE"), true);
    try {
        build();
        FAIL() << "a document without lines";
    } catch (const EProviderError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Δεν υπάρχουν κινήσεις"));
    }
    // build() is fixed to document 1 and 7, so a number that does not exist needs its own object.
    // Open() stands outside the try because it has to accept such a number; the error comes only
    // from the build, and the issuer is checked before the lines.
    TProviderDocumentData missing;
    missing.Open(99, 7);
    try {
        missing.BuildDocumentJson(*provider, QStringLiteral("E"));
        FAIL() << "no document";
    } catch (const EProviderError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Δεν υπάρχει εκδότης"));
    }
}

TEST(ProviderJsonFields, PathsNullsAndMissingFields)
{
    // One row with two fields: "a" holds a text, "n" is present but null. A null field and a
    // missing one are different cases below.
    TJsonDataSet set{QStringLiteral("TestFDS"),
                     {{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("n"), QVariant()}}}};
    TJsonDocument json;
    QStringList warnings;
    const auto warn = [&warnings](const QString &text) { warnings.append(text); };
    // The first write creates the object and so fixes its spelling as "Outer". The second finds it
    // in spite of the small letter, and both members end up in one object.
    WriteFieldToJson(json, QStringLiteral("v"), QStringLiteral("Outer\\inner"), false, warn);
    WriteFieldToJson(json, 3, QStringLiteral("outer\\count"), false, warn);
    // Required and null: warned about, but still written as null.
    AddFieldToJson(json, set, set.Rows.front(), QStringLiteral("n"), true, warn);
    AddFieldToJson(json, set, set.Rows.front(), QStringLiteral("a"), true, warn);
    // Required and empty: neither a member nor a warning, as the two checks below confirm.
    WriteFieldToJson(json, QString(), QStringLiteral("empty"), true, warn);
    EXPECT_EQ(json.ToText(),
              QStringLiteral("{ \"Outer\": { \"inner\": \"v\", \"count\": 3 }, \"n\": null, \"a\": \"x\" }"));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("\"n\" can not be null")});
    try {
        // The lookup comes before the writing, so a missing field throws even when it is not
        // required.
        AddFieldToJson(json, set, set.Rows.front(), QStringLiteral("missing"), false, warn);
        FAIL();
    } catch (const EProviderError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Field \"missing\" does not exists in \"TestFDS\""));
    }
}

TEST(ProviderJsonFields, TheExternalSystemIdIsTakenOrInserted)
{
    QString json = QStringLiteral("{\"a\":1}");
    QString id;
    // The passed function replaces the default key maker, which makes the resulting text
    // predictable.
    EnsureExternalSystemId(json, id, [] { return QStringLiteral("0123456789ABCDEF0123456789ABCDEF"); });
    EXPECT_EQ(id, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // The member goes in right after the brace and brings its own comma, so "a" follows unchanged.
    EXPECT_EQ(json, QStringLiteral("{\"externalSystemId\": \"0123456789ABCDEF0123456789ABCDEF\",\"a\":1}"));
    QString again;
    // The JSON has an id by now, so it is read back and the function giving "other" is not called.
    // Repeated calls on the same text therefore keep the id.
    EnsureExternalSystemId(json, again, [] { return QStringLiteral("other"); });
    EXPECT_EQ(again, id);
}
