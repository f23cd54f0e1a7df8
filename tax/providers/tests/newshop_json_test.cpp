/*
 * Builds sale documents in a fresh database and checks the JSON that the provider with id 1 would
 * be sent for them. The fixture writes the few master rows a new site needs, and its send() adds a
 * series, a receipt, a line and a payment, then returns the "invoice" object of the built JSON.
 * Warnings raised while building are gathered in a list, so a test can check both the values and
 * what the user is told. One test goes through the database's own list of types, one compares UBL
 * codes, and one removes values to see the warning text.
 */
#include <tax/providers/InvProvider.h>
#include <tax/providers/ProviderDocumentData.h>

#include <testsupport/datamodfixture.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A new site's database as a user makes it ready by the first steps (company
// identity, a VAT rate, a stock unit with its platform unit, a customer, an item),
// with nothing added to the platform's code lists: those are the ones it comes with.
class NewShopProviderJson : public DataModTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the statements below go through DataMod.
        // Registration comes before the manager is asked for a provider, because the result is
        // used on the next line without a null check.
        DataModTest::SetUp();
        RegisterInvProviders();
        provider = TProviderManager().GetInvProvider(1);
        // The handler adds to the fixture's list instead of showing anything, which lets a test
        // assert that a document was built silently or with exactly one message.
        provider->OnWarning = [this](const QString &text) { warnings.append(text); };
        SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("094000000"));
        // The keys written here are the ones send() relies on: customer 501, price row 10 with
        // barcode B1 and, through the item, unit 901 and VAT row 1. Changing one of them means
        // changing the inserts below as well. The VAT statement also works when row 1 already
        // exists, because it matches on VAT_ID and then updates.
        for (const char *sql : {
                 "UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 17) "
                 "MATCHING (VAT_ID)",
                 "INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC, MSU_CODE) VALUES (901, 'ΤΕΜ', 'Τεμάχια', '1')",
                 "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, CN_CODE, ACC_VATFLAG) "
                 "VALUES (501, 'C1', 'Πελάτης Α.Ε.', 1, '094000001', 'GR', 1)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, SU_ID, REC_DATE) "
                 "VALUES (1, 'I1', 'Είδος', 'Είδος', 1, 901, CURRENT_DATE)",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE) VALUES (10, 1, 'B1', 'Είδος', 12.4)",
             })
            DataMod->ExecSQL(QString::fromUtf8(sql), true);
    }

    // A saved document of one line and one cash payment under a new series of the
    // platform type; the JSON the provider gets for it.
    QJsonObject send(int number, const QString &invoiceType, int kind)
    {
        // Each call needs a number not used before in the same test, since it becomes the key of
        // the receipt, the line and the payment. The series key is shifted by 200, so number 1
        // gives series 201 with the code S201.
        const int series = 200 + number;
        DataMod->ExecSQL(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, "
                                        "INV_CODE, DS_CURRENCY) VALUES (%1, 'S%1', 'Σειρά', %2, 0, 0, '%3', 'EUR')")
                             .arg(series)
                             .arg(kind)
                             .arg(invoiceType),
                         true);
        // The amounts agree with each other and with the line below: 2 pieces at 12.4 give 24.8
        // gross, which at 24% VAT splits into 20 net and 4.8 tax. All documents share RC_NO 000001
        // and differ by series.
        DataMod->ExecSQL(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                                        "ACC_ID, RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, "
                                        "RC_TOTFV1) VALUES (%1, 1, CURRENT_DATE, '09:00:00', 0, %2, '000001', 501, 0, "
                                        "1, 'F', 0, 24.8, 20, 4.8)")
                             .arg(number)
                             .arg(series),
                         true);
        // The line uses the document number as its own key as well as the receipt's, so a test
        // that adds a second line to document 1 has to pick another IS_ID.
        DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                                        "IS_PRICE, IS_DISCP, VAT_DATA, IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) "
                                        "VALUES (%1, %1, 1, 0, 10, 'B1', 2, 12.4, 0, 24, 20, 24.8, CURRENT_DATE, "
                                        "'09:00:00', 501)")
                             .arg(number),
                         true);
        // The payment covers the full 24.8, so nothing is left unpaid. The payment mode is the
        // lowest one found in the table, which avoids tying the test to a fixed key there.
        DataMod->ExecSQL(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, "
                                        "PT_TIME, ACC_ID) VALUES (%1, %1, 1, 21, (SELECT MIN(PM_ID) FROM PAYMODE), "
                                        "24.8, CURRENT_DATE, '09:00:00', 501)")
                             .arg(number),
                         true);
        // The document is read back from the rows just written, by RC_ID and RC_POS, so the JSON
        // reflects the database and not values held in the test.
        TProviderDocumentData document;
        document.Open(number, 1);
        const QString json = document.BuildDocumentJson(*provider, QStringLiteral("EXT"));
        // A parse failure or an absent level gives an empty object at each step instead of an
        // error. A broken JSON therefore shows up later, as failed member checks in the calling
        // test.
        return QJsonDocument::fromJson(json.toUtf8())
            .object()
            .value(QStringLiteral("source"))
            .toObject()
            .value(QStringLiteral("invoice"))
            .toObject();
    }

    std::unique_ptr<TProvider> provider;
    // Grows over all the documents a test sends, so a test that cares about a single build has to
    // clear it first.
    QStringList warnings;
};

// The members the provider requires of a document that is neither public-sector,
// nor paid by card, nor a delivery note, each checked for a value.
void ExpectRequiredMembers(const QJsonObject &invoice, const QString &type)
{
    // Type 9.3 is the one treated as a delivery note here: its header is not checked for a UBL
    // type or a currency, and it must carry no payment methods.
    const bool despatch = type == u"9.3";
    // Absent, null and empty text all count as lacking a value. A numeric zero passes, because it
    // turns into the text "0"; an object or array would fail, as it has no text form.
    const auto expectValue = [&type](const QJsonObject &object, const char *where, const char *member) {
        const QJsonValue value = object.value(QLatin1String(member));
        EXPECT_TRUE(!value.isUndefined() && !value.isNull() && value.toVariant().toString() != QString())
            << type.toStdString() << ": " << where << "." << member;
    };
    for (const char *member : {"vatNumber", "country"})
        expectValue(invoice.value(QStringLiteral("issuer")).toObject(), "issuer", member);
    for (const char *member : {"vatNumber", "name", "country"})
        expectValue(invoice.value(QStringLiteral("counterpart")).toObject(), "counterpart", member);
    const QJsonObject header = invoice.value(QStringLiteral("invoiceHeader")).toObject();
    for (const char *member : {"series", "aa", "invoiceType"})
        expectValue(header, "invoiceHeader", member);
    if (!despatch) {
        expectValue(header, "invoiceHeader", "invoiceTypeUbl");
        expectValue(header, "invoiceHeader", "currency");
    }
    const QJsonArray lines = invoice.value(QStringLiteral("invoiceDetails")).toArray();
    // Stops this function before the first element is read from an empty array. It does not stop
    // the calling test, which goes on with the next type.
    ASSERT_EQ(lines.size(), 1) << type.toStdString();
    for (const char *member : {"quantity", "entityName", "netValue", "vatCategory", "vatCategoryUbl", "vatAmount",
                               "vatPercent", "measurementUnit", "measurementUnitUbl"})
        expectValue(lines.at(0).toObject(), "invoiceDetails", member);
    expectValue(invoice.value(QStringLiteral("invoiceSummary")).toObject(), "invoiceSummary", "totalValue");
    // Checks both directions: the member has to be there for the other types and has to be absent
    // for 9.3, so an empty array written for a delivery note would fail too.
    EXPECT_EQ(invoice.contains(QStringLiteral("paymentMethods")), !despatch) << type.toStdString();
}

// Every platform type a new site's series may carry (the series window offers the
// whole list) gives a JSON with every required member and no warning.
TEST_F(NewShopProviderJson, EveryInvoiceTypeOfTheListGivesEveryRequiredMember)
{
    // The codes are copied out first and the query is destroyed at the end of the block, so no
    // open cursor is left on the shared transaction while the sends write their rows.
    QStringList types;
    {
        const std::unique_ptr<fb::Query> query = fb::SelectRows(
            DataMod->IBTransaction, QStringLiteral("SELECT TRIM(INV_CODE) FROM MYDATA_INVOICETYPES ORDER BY 1"), {});
        while (query->next())
            types.append(query->value(0).toString());
    }
    // Without a lower bound, an empty or cut-down list would let the loop below pass with little
    // or nothing checked.
    ASSERT_GE(types.size(), 50);
    // Raised before each send, so the documents get the keys 1, 2, 3 and so on, with series 201,
    // 202, 203.
    int number = 0;
    for (const QString &type : types) {
        // Retail types on a retail-receipt series, the others on a sales-invoice one.
        const QJsonObject invoice = send(++number, type, type.startsWith(u"11.") ? 46 : 42);
        ExpectRequiredMembers(invoice, type);
    }
    // Checked after the loop for all types together; the joined text in the failure message shows
    // which documents complained.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u"\n").toStdString();
}

TEST_F(NewShopProviderJson, TheUblCodesFollowTheMappingOfTheTypesAndUnits)
{
    // Each case pairs a type with the document kind of its series and the UBL code expected.
    // Several types share a code: 1.1, 2.1 and 11.1 all give 380, while the types 5.1 and 11.4
    // both give 381 from different kinds.
    const struct
    {
        const char *type;
        int kind;
        const char *ubl;
    } cases[] = {{"1.1", 42, "380"}, {"2.1", 42, "380"}, {"1.6", 42, "383"}, {"3.1", 42, "389"},
                 {"5.1", 44, "381"}, {"11.1", 46, "380"}, {"11.4", 47, "381"}, {"8.4", 42, "386"},
                 {"6.1", 42, "751"}};
    int number = 0;
    for (const auto &c : cases) {
        const QJsonObject invoice = send(++number, QLatin1String(c.type), c.kind);
        EXPECT_EQ(invoice.value(QStringLiteral("invoiceHeader")).toObject().value(QStringLiteral("invoiceTypeUbl")),
                  QLatin1String(c.ubl))
            << c.type;
        // The unit code does not depend on the type. All documents sell the same item, whose unit
        // 901 points to platform unit 1, so each must give H87.
        EXPECT_EQ(invoice.value(QStringLiteral("invoiceDetails")).toArray().at(0).toObject().value(
                      QStringLiteral("measurementUnitUbl")),
                  QStringLiteral("H87"));
    }
}

// What a user still has to set is told once for the document: each member with
// the lines it lacks and the window where it is set; the issuer's tax number is left
// to the company-identity warning of the send.
TEST_F(NewShopProviderJson, MissingValuesAreToldOnceNamingTheDocumentFieldAndPlace)
{
    SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QString());
    // One cleared column causes two entries in the warning, since both the unit and its UBL code
    // are reached through the item's stock unit.
    DataMod->ExecSQL(QStringLiteral("UPDATE ITEM SET SU_ID = NULL"), true);
    DataMod->ExecSQL(QStringLiteral("UPDATE MYDATA_INVOICETYPES SET INV_UBL = NULL WHERE INV_CODE = '2.1'"), true);
    // Used here to create the rows of document 1. Its own build already raises a warning, about
    // one line, which is why the list is cleared before the build under test.
    send(1, QStringLiteral("2.1"), 42);
    // A second line makes the warning list more than one line number. Both lines carry IS_POS 1,
    // yet the text expected below says 1 and 2, so that column is not where the numbering comes
    // from.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                                    "IS_PRICE, IS_DISCP, VAT_DATA, IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) "
                                    "VALUES (2, 1, 1, 0, 10, 'B1', 1, 12.4, 0, 24, 10, 12.4, CURRENT_DATE, "
                                    "'09:00:00', 501)"),
                     true);
    warnings.clear();
    TProviderDocumentData document;
    document.Open(1, 1);
    const QString json = document.BuildDocumentJson(*provider, QStringLiteral("EXT"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u"\n").toStdString();
    // The document is named by its series code and number joined, S201 and 000001. The header
    // member has no line list, while the two line members name both lines in one entry each. The
    // cleared tax number must not appear.
    EXPECT_EQ(warnings.front(),
              QStringLiteral("Το παραστατικό S201000001 στέλνεται στον Πάροχο χωρίς τιμή στα πεδία:\n"
                             "- \"invoiceTypeUbl\": ο κωδικός UBL του τύπου παραστατικού 2.1 στις λίστες κωδικών της "
                             "πλατφόρμας, που συμπληρώνει η αναβάθμιση της βάσης\n"
                             "- \"measurementUnit\" (γραμμή 1, 2): η μονάδα μέτρησης του είδους (Αποθήκη / \"Είδη\") "
                             "και η μονάδα myDATA της: Βοηθητικά / Παράμετροι / Αποθήκης / \"Μονάδες Μέτρησης\"\n"
                             "- \"measurementUnitUbl\" (γραμμή 1, 2): ο κωδικός UBL της μονάδας myDATA στις λίστες "
                             "κωδικών της πλατφόρμας, που συμπληρώνει η αναβάθμιση της βάσης"));
    // The JSON still goes, the missing members written as null.
    const QJsonObject invoice = QJsonDocument::fromJson(json.toUtf8())
                                    .object()
                                    .value(QStringLiteral("source"))
                                    .toObject()
                                    .value(QStringLiteral("invoice"))
                                    .toObject();
    // isNull() is false for a member that is not there at all, so this proves that the name is
    // written with a null value and not left out.
    EXPECT_TRUE(invoice.value(QStringLiteral("invoiceHeader")).toObject().value(QStringLiteral("invoiceTypeUbl")).isNull());
}

} // namespace
