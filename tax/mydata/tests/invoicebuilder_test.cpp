/*
 * Seeds documents in the fixture's database, has one builder turn them into myDATA invoices, and
 * checks both the invoice structure and the XML it produces. Rows go in first; build() then
 * refreshes the shared XML and returns the builder's invoice, so a row added later needs another
 * build to show up. The cases cover line grouping, counterparts, dispatch times, taxes and fees,
 * and classification summaries. The later ones also run the XML through the builder's own
 * validation and through xmllint. What a document becomes depends mainly on its series' invoice
 * type, which is why most tests add a series of their own.
 */
#include "mydatafixture.h"
#include "mydatatestfiles.h"

#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataXML.h>

#include <gtest/gtest.h>

namespace {

class InvoiceBuilding : public MyDataDocumentsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the builder is constructed on DataMod's transaction,
        // the same one the tests later query.
        MyDataDocumentsTest::SetUp();
        builder = std::make_unique<TMyDataInvoiceBuilder>(DataMod->IBTransaction);
    }

    // Builds one document and keeps its XML. The result refers to the builder's own invoice, so
    // tests finish checking one result before they build the next.
    const TInvoice &build(int rcId)
    {
        builder->XsdFile = SchemaPath("InvoicesDoc-v1.0.10.xsd");
        xml = builder->BuildInvoice(rcId, 1);
        return builder->Invoice();
    }

    // Collects one chosen field from every invoice line, in line order. Comparing the whole vector
    // therefore checks the number of lines and their order as well as the values.
    std::vector<QString> lineValues(QString TInvoiceDetails::*field) const
    {
        std::vector<QString> values;
        for (const TInvoiceDetails &line : builder->Invoice().invoiceDetails)
            values.push_back(line.*field);
        return values;
    }

    // GoogleTest creates a new fixture object for each test, so a changed Clock or an earlier
    // result does not carry over. Within a test the builder is reused, and a second build must not
    // show leftovers of the first.
    std::unique_ptr<TMyDataInvoiceBuilder> builder;
    QByteArray xml;
};

TEST_F(InvoiceBuilding, RetailReceiptGroupsLinesByVatCategoryWithoutQuantity)
{
    // The two receipts differ only in number and account: 901 gives no counterpart, while 900
    // gives one with a VAT number.
    addRetailReceipt(10, 901);
    addRetailReceipt(11, 900);
    const TInvoice &anonymous = build(10);
    EXPECT_EQ(lineValues(&TInvoiceDetails::vatCategory), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(lineValues(&TInvoiceDetails::netValue), (std::vector<QString>{"10.00", "5.00"}));
    EXPECT_EQ(lineValues(&TInvoiceDetails::quantity), (std::vector<QString>{"", ""}));
    EXPECT_EQ(anonymous.counterpart.vatNumber, QString());
    // The XML is checked besides the structure, because an empty field alone would not prove that
    // the element is left out.
    EXPECT_FALSE(xml.contains("<counterpart>"));
    EXPECT_EQ(anonymous.issuer.vatNumber, "094000000");
    EXPECT_EQ(anonymous.paymentMethods.type, "3");
    // The single payment covers the gross: 10.00 + 5.00 net plus 3.05 VAT makes 18.05.
    EXPECT_EQ(anonymous.paymentMethods.amount, "18.05");
    EXPECT_EQ(anonymous.invoiceSummary.totalNetValue, "15.00");
    EXPECT_EQ(anonymous.invoiceSummary.totalGrossValue, "18.05");
    // Issuer name and address travel only on delivery notes and "9.3".
    EXPECT_EQ(anonymous.issuer.name, QString());

    const TInvoice &known = build(11);
    EXPECT_EQ(known.counterpart.vatNumber, "800000001");
    EXPECT_EQ(known.counterpart.name, QString());
    EXPECT_TRUE(xml.contains("<counterpart>"));
}

// The series' invoice type is named from the platform's list a new database holds.
TEST_F(InvoiceBuilding, RetailReceiptIsNamedFromThePlatformsInvoiceTypes)
{
    addRetailReceipt(10, 901);
    build(10);
    const QString listed = fb::SelectValue(DataMod->IBTransaction,
        QStringLiteral("SELECT INV_NAME FROM MYDATA_INVOICETYPES WHERE INV_CODE = '11.1'"))
                               .toString();
    // Without this check, a missing list row would leave both names empty and the comparison below
    // could pass without proving anything.
    EXPECT_FALSE(listed.trimmed().isEmpty());
    EXPECT_EQ(builder->Document.InvoiceType, QStringLiteral("11.1"));
    EXPECT_EQ(builder->Document.InvoiceName, listed);
}

// Account 900 does give a counterpart on an "11.1" receipt, so its absence here comes from the
// invoice type and not from the customer.
TEST_F(InvoiceBuilding, CreditReceiptNeverHasACounterpart)
{
    addSeries(104, QStringLiteral("ΠΛΠ"), QStringLiteral("11.4"));
    addItem(1);
    addDocument(40, 104, QStringLiteral("40"), 900, QDate::currentDate(), 10, 2.4);
    addLine(401, 40, 1, 24, 10, 2.4);
    const TInvoice &invoice = build(40);
    EXPECT_EQ(invoice.counterpart.vatNumber, QString());
    EXPECT_FALSE(xml.contains("<counterpart>"));
}

// The rows hold 10 and 5, yet both lines must remain, with net and classification amounts of zero.
// The size checks come first so that an empty list cannot pass the loop unnoticed or be indexed.
TEST_F(InvoiceBuilding, TypeEightTwoHasEveryValueZero)
{
    addSeries(108, QStringLiteral("ΦΔ"), QStringLiteral("8.2"));
    addItem(1);
    addItem(2);
    addDocument(80, 108, QStringLiteral("80"), 900, QDate::currentDate(), 15, 3.05);
    addLine(801, 80, 1, 24, 10, 2.4);
    addLine(802, 80, 2, 13, 5, 0.65);
    const TInvoice &invoice = build(80);
    ASSERT_EQ(invoice.invoiceDetails.size(), 2u);
    for (const TInvoiceDetails &line : invoice.invoiceDetails) {
        EXPECT_EQ(line.netValue, "0.00");
        ASSERT_EQ(line.incomeClassification.size(), 1u);
        EXPECT_EQ(line.incomeClassification[0].amount, "0.00");
    }
}

TEST_F(InvoiceBuilding, DeliveryNoteDispatchIsNowWhenIssuedBefore)
{
    addSeries(105, QStringLiteral("ΔΑ"), QStringLiteral("9.3"), 0, QStringLiteral("T"));
    addItem(1);
    const QDate today(2026, 3, 10);
    addDocument(50, 105, QStringLiteral("50"), 900, today.addDays(-1), 10, 2.4);
    addDocument(51, 105, QStringLiteral("51"), 900, today, 10, 2.4);
    addLine(501, 50, 1, 24, 10, 2.4, 0, 3);
    addLine(511, 51, 1, 24, 10, 2.4);
    // Pinning the clock makes the result independent of the day the test runs. It has to be set
    // before build(), which is when the dispatch time is worked out.
    builder->Clock = [today] { return QDateTime(today, QTime(14, 5, 6)); };

    // The document is dated 9 March and the clock says 10 March 14:05:06, so dispatch moves to the
    // clock's date and time.
    const TInvoice &yesterday = build(50);
    EXPECT_EQ(yesterday.invoiceHeader.dispatchDate, "2026-03-10");
    EXPECT_EQ(yesterday.invoiceHeader.dispatchTime, TimeToXml(QTime(14, 5, 6)));
    // Single lines carry their quantity, item and the issuer's address.
    ASSERT_EQ(yesterday.invoiceDetails.size(), 1u);
    EXPECT_EQ(yesterday.invoiceDetails[0].quantity, "3.00");
    EXPECT_EQ(yesterday.invoiceDetails[0].itemCode, "I1");
    EXPECT_EQ(yesterday.issuer.address.street, "Ερμού");
    EXPECT_EQ(yesterday.counterpart.name, "Πελάτης Α.Ε.");

    // Issued on the clock's own day, the document goes out at 09:30 rather than 14:05:06, which
    // shows that the clock does not replace the time here.
    const TInvoice &sameDay = build(51);
    EXPECT_EQ(sameDay.invoiceHeader.dispatchDate, "2026-03-10");
    EXPECT_EQ(sameDay.invoiceHeader.dispatchTime, TimeToXml(QTime(9, 30)));
}

// The second row is merged into the first instead of becoming a line: 10 - 1 = 9.00 net and 2.40 -
// 0.24 = 2.16 VAT. The classification amount must drop with the net.
TEST_F(InvoiceBuilding, DiscountRowOfADeliveryNoteLowersTheLineBefore)
{
    addSeries(105, QStringLiteral("ΔΑ"), QStringLiteral("9.3"), 0, QStringLiteral("T"));
    addItem(1);
    addDocument(52, 105, QStringLiteral("52"), 900, QDate::currentDate(), 9, 2.16);
    addLine(521, 52, 1, 24, 10, 2.4);
    addLine(522, 52, 1, 24, -1, -0.24, 2);
    const TInvoice &invoice = build(52);
    ASSERT_EQ(invoice.invoiceDetails.size(), 1u);
    EXPECT_EQ(invoice.invoiceDetails[0].netValue, "9.00");
    EXPECT_EQ(invoice.invoiceDetails[0].vatAmount, "2.16");
    EXPECT_EQ(invoice.invoiceDetails[0].incomeClassification.at(0).amount, "9.00");
}

TEST_F(InvoiceBuilding, EnvironmentalFeeIsAFeeLineWithoutClassification)
{
    addRetailReceipt(10);
    // The "8" given here is the fee category expected back in feesPercentCategory. The VAT
    // category "8" is a separate matter: the stay tax line gets it too, from an item without such
    // a code.
    addItem(9, QStringLiteral("8"), 2, 4);
    addLine(109, 10, 9, 0, 0.08, 0);
    const TInvoice &invoice = build(10);
    // The fee is looked up by its record type, so the test does not depend on where the line
    // stands. The check that follows must stop the test before a missing line is dereferenced.
    const auto fee = std::find_if(invoice.invoiceDetails.begin(), invoice.invoiceDetails.end(),
                                  [](const TInvoiceDetails &line) { return line.recType == u"2"; });
    ASSERT_NE(fee, invoice.invoiceDetails.end());
    EXPECT_EQ(fee->feesPercentCategory, "8");
    EXPECT_EQ(fee->vatCategory, "8");
    EXPECT_TRUE(fee->incomeClassification.empty());
    // The fee stays out of the summary's classification groups.
    double classified = 0;
    for (const TIncomeClassification &entry : invoice.invoiceSummary.incomeClassification)
        classified += XmlToFloat(entry.amount);
    // Only the goods count, 10 + 5 = 15; with the fee's 0.08 included the sum would be 15.08.
    EXPECT_DOUBLE_EQ(classified, 15.0);
}

// The tax items are not lines: the summary's net is that of the lines (the
// document's net with the withheld tax added back), the withheld tax has its own
// total, and the gross is what the platform reckons from them.
TEST_F(InvoiceBuilding, WithheldTaxHasItsOwnTotalOutsideTheLines)
{
    addRetailReceipt(10, 900);
    addItem(9, {}, 1, 4);
    // The row holds the withheld tax as a negative amount, while the summary reports it as a
    // positive 10.00.
    addLine(109, 10, 9, 0, -10.0, 0);
    const TInvoice &invoice = build(10);
    ASSERT_EQ(invoice.invoiceDetails.size(), 2u);
    const TInvoiceSummary &s = invoice.invoiceSummary;
    EXPECT_EQ(s.totalNetValue, "15.00");
    EXPECT_EQ(s.totalVatAmount, "3.05");
    EXPECT_EQ(s.totalWithheldAmount, "10.00");
    // Withheld tax lowers the gross but not the net: 15.00 + 3.05 - 10.00 = 8.05.
    EXPECT_EQ(s.totalGrossValue, "8.05");
    ASSERT_EQ(s.incomeClassification.size(), 1u);
    EXPECT_EQ(s.incomeClassification[0].amount, "15.00");
    EXPECT_EQ(builder->Refusal, QString());
}

// An other tax of category 10 (the rooms' stay tax) is sent as a line of its own
// (VAT category 8): its amount is in the lines' net once, and the gross adds it no
// second time as an other-taxes total. The gross is the document's value.
TEST_F(InvoiceBuilding, StayTaxIsALineCountedOnceInTheGross)
{
    addRetailReceipt(10, 900);
    // Across these tests the third argument is 1 for the withheld tax, 2 for the environmental fee
    // and 3 for other taxes. TPC_CODE then decides whether an other tax becomes a line.
    addItem(9, {}, 3, 4);
    exec(QStringLiteral("UPDATE ITEM SET TPC_CODE = '10' WHERE IT_ID = 9"));
    addLine(109, 10, 9, 0, 1.50, 0);
    // The document's value is raised to match the added row: 15.00 + 3.05 + 1.50 = 19.55.
    exec(QStringLiteral("UPDATE RECEIPT SET RC_VALUE = 19.55 WHERE RC_ID = 10"));
    const TInvoice &invoice = build(10);
    ASSERT_EQ(invoice.invoiceDetails.size(), 3u);
    EXPECT_EQ(invoice.invoiceDetails.back().vatCategory, "8");
    EXPECT_EQ(invoice.invoiceDetails.back().netValue, "1.50");
    const TInvoiceSummary &s = invoice.invoiceSummary;
    EXPECT_EQ(s.totalNetValue, "16.50");
    EXPECT_EQ(s.totalVatAmount, "3.05");
    EXPECT_EQ(s.totalOtherTaxesAmount, "0.00");
    // Net 16.50 plus VAT 3.05 gives 19.55; counting the stay tax again as a tax total would give
    // 21.05.
    EXPECT_EQ(s.totalGrossValue, "19.55");
    EXPECT_TRUE(invoice.taxesTotals.empty());
    EXPECT_TRUE(builder->Taxes.empty());
    // Another other tax (category 1) is no line: it stays a tax entry of its own.
    addItem(8, {}, 3, 4);
    exec(QStringLiteral("UPDATE ITEM SET TPC_CODE = '1' WHERE IT_ID = 8"));
    addLine(108, 10, 8, 0, 0.40, 0);
    // The document's value stays at 19.55 in this test, yet the gross must reach 19.95, because
    // the 0.40 is added as a tax total.
    build(10);
    EXPECT_EQ(builder->Invoice().invoiceDetails.size(), 3u);
    EXPECT_EQ(builder->Invoice().invoiceSummary.totalOtherTaxesAmount, "0.40");
    EXPECT_EQ(builder->Invoice().invoiceSummary.totalGrossValue, "19.95");
}

// Both rows have the same VAT rate, so only their classifications keep them apart. Item 1 has none
// and takes the series' E3_102_001 with category2_1, while item 2 brings its own. The series'
// VAT_361 applies to both, under each group's category, so each net amount appears twice in the
// summary.
TEST_F(InvoiceBuilding, PurchaseSummaryKeepsEachGroupsOwnClassification)
{
    addSeries(102, QStringLiteral("ΤΑΓ"), QStringLiteral("1.1"), 22, QStringLiteral("F"), QStringLiteral("E3_102_001"),
              QStringLiteral("category2_1"), QStringLiteral("VAT_361"));
    addItem(1);
    addItem(2, {}, 0, 0, QStringLiteral("category2_4"), QStringLiteral("E3_585_016"));
    addDocument(20, 102, QStringLiteral("20"), 902, QDate::currentDate(), 30, 7.2);
    addLine(201, 20, 1, 24, 10, 2.4);
    addLine(202, 20, 2, 24, 20, 4.8);
    const TInvoice &invoice = build(20);
    std::vector<QString> summary;
    for (const TExpensesClassification &e : invoice.invoiceSummary.expensesClassification)
        summary.push_back(e.classificationType + u' ' + e.classificationCategory + u' ' + e.amount);
    EXPECT_EQ(summary, (std::vector<QString>{"E3_102_001 category2_1 10.00", "VAT_361 category2_1 10.00",
                                             "E3_585_016 category2_4 20.00", "VAT_361 category2_4 20.00"}));
}

TEST_F(InvoiceBuilding, RetailAndDomesticInvoicesPassTheSchema)
{
    addRetailReceipt(10, 900);
    addSeries(103, QStringLiteral("ΤΔΑ"), QStringLiteral("1.1"), 0);
    addDocument(30, 103, QStringLiteral("30"), 900, QDate::currentDate(), 10, 2.4);
    // Item 1 is not added in this test; it is expected to be there from the retail receipt above.
    addLine(301, 30, 1, 24, 10, 2.4);
    addPayment(30, 30, 12.4);
    // Document 30 must be built last, since the counterpart checks after the loop read whatever
    // invoice the builder holds then.
    for (int rcId : {10, 30}) {
        SCOPED_TRACE(rcId);
        build(rcId);
        // An empty text means the builder's validation found nothing; xmllint then checks the same
        // XML independently, with exit code 0 for success.
        EXPECT_EQ(builder->Writer().Validate(), QString());
        const auto [code, messages] = Xmllint(xml, SchemaPath("InvoicesDoc-v1.0.10.xsd"));
        EXPECT_EQ(code, 0) << messages.toStdString();
    }
    // A domestic invoice carries neither the counterpart's name nor address.
    EXPECT_EQ(builder->Invoice().counterpart.name, QString());
    EXPECT_EQ(builder->Invoice().counterpart.address.street, QString());
}

// Building still returns an invoice with empty fields, and the gap is reported only by Validate().
// The test looks for the element's name in the message, not for its full wording.
TEST_F(InvoiceBuilding, DocumentWithoutLinesOrPaymentFailsTheSchemaNamingWhatIsMissing)
{
    addSeries(103, QStringLiteral("ΤΔΑ"), QStringLiteral("1.1"), 0);
    addDocument(31, 103, QStringLiteral("31"), 999, QDate::currentDate(), 0, 0);
    const TInvoice &invoice = build(31);
    EXPECT_EQ(invoice.counterpart.vatNumber, QString());
    EXPECT_EQ(invoice.paymentMethods.type, QString());
    const QString errors = builder->Writer().Validate();
    EXPECT_TRUE(errors.contains(QLatin1String("invoiceDetails"))) << errors.toStdString();
}

// A series with a VAT exemption: its code reaches every grouped line, except on a
// "3.1", whose lines become VAT category 8 without an exemption; the XML passes the
// platform's schema.
struct TExemptSeriesCase
{
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char *name;
    const char *invoiceType;
    // 22 selects the expense classification for the series; other values select the income one.
    int documentKind;
    int account;
    const char *vatCategory;
    // The code expected on the line. When it has no characters, the XML must not contain the
    // exemption element at all.
    const char *exemption;
};

class ExemptSeries : public InvoiceBuilding, public ::testing::WithParamInterface<TExemptSeriesCase>
{
};

TEST_P(ExemptSeries, LinesCarryTheSeriesExemptionAndPassTheSchema)
{
    const TExemptSeriesCase &c = GetParam();
    // Every case gives the series exemption "14", so a case that expects none proves that the
    // builder drops it.
    addSeries(110, QStringLiteral("ΑΠΑ"), QString::fromLatin1(c.invoiceType), c.documentKind, QStringLiteral("F"),
              c.documentKind == 22 ? QStringLiteral("E3_102_001") : QStringLiteral("E3_561_003"),
              c.documentKind == 22 ? QStringLiteral("category2_1") : QStringLiteral("category1_1"),
              QStringLiteral("VAT_366"), QStringLiteral("14"));
    addItem(1);
    addItem(2);
    addDocument(60, 110, QStringLiteral("60"), c.account, QDate::currentDate(), 15, 0);
    addLine(601, 60, 1, 0, 10, 0);
    addLine(602, 60, 2, 0, 5, 0);
    addPayment(60, 60, 15);

    const TInvoice &invoice = build(60);
    // Two rows of 10 and 5, both at rate 0, fall into one group and leave a single line.
    ASSERT_EQ(invoice.invoiceDetails.size(), 1u);
    EXPECT_EQ(lineValues(&TInvoiceDetails::vatCategory), (std::vector<QString>{QLatin1String(c.vatCategory)}));
    EXPECT_EQ(lineValues(&TInvoiceDetails::vatExemptionCategory),
              (std::vector<QString>{QLatin1String(c.exemption)}));
    EXPECT_EQ(xml.contains("<vatExemptionCategory>14</vatExemptionCategory>"), *c.exemption != '\0');
    EXPECT_EQ(builder->Writer().Validate(), QString());
    const auto [code, messages] = Xmllint(xml, SchemaPath("InvoicesDoc-v1.0.10.xsd"));
    EXPECT_EQ(code, 0) << messages.toStdString();
}

// The "3.1" and the purchase "1.1" share document kind and account but expect categories 8 and 7,
// which pins the difference on the invoice type alone.
INSTANTIATE_TEST_SUITE_P(
    InvoiceTypes, ExemptSeries,
    ::testing::Values(TExemptSeriesCase{"SelfBilledAcquisition", "3.1", 22, 902, "8", ""},
                      TExemptSeriesCase{"SalesInvoice", "1.1", 0, 900, "7", "14"},
                      TExemptSeriesCase{"RetailReceipt", "11.1", 0, 901, "7", "14"},
                      TExemptSeriesCase{"PurchaseInvoice", "1.1", 22, 902, "7", "14"}),
    [](const ::testing::TestParamInfo<TExemptSeriesCase> &info) { return std::string(info.param.name); });

} // namespace
