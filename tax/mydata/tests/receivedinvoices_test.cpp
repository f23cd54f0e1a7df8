/*
 * Tests how invoices received from myDATA are listed and how their expenses are classified.
 * ReceivedInvoice stands for an answer of the platform. It goes into the received list through
 * AppendReceivedInvoiceRow, or into classification rows through FillDefaultClassificationRows,
 * from which ClassificationFromRows builds the document to send. The VAT letters and the row
 * styles need no database; the other tests use ReceivedInvoicesDb, whose SetUp prepares the two
 * in-memory tables and stores the names that the look-ups find by code. A test that needs settings
 * or documents stores them before the call that reads them.
 */
#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/ReceivedInvoices.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// An invoice of the platform with lines of the VAT categories given.
TInvoice ReceivedInvoice(const QString &mark, const QStringList &vatCategories)
{
    TInvoice invoice;
    invoice.mark = mark;
    // The issuer has a VAT number but no name, so a test can check that the name is looked up
    // among the accounts. The counterpart has a name of its own.
    invoice.issuer.vatNumber = QStringLiteral("800000001");
    invoice.issuer.country = QStringLiteral("GR");
    invoice.issuer.branch = QStringLiteral("0");
    invoice.counterpart.vatNumber = QStringLiteral("094000000");
    invoice.counterpart.name = QStringLiteral("Κατάστημα");
    invoice.invoiceHeader.series = QStringLiteral("ΤΔΑ");
    invoice.invoiceHeader.aa = QStringLiteral("17");
    invoice.invoiceHeader.issueDate = QStringLiteral("2026-03-05");
    invoice.invoiceHeader.invoiceType = QStringLiteral("1.1");
    invoice.invoiceHeader.currency = QStringLiteral("EUR");
    invoice.paymentMethods.type = QStringLiteral("3");
    invoice.paymentMethods.amount = QStringLiteral("124.00");
    // The totals are fixed, whatever the number of lines. They agree with two lines of 50.00 +
    // 12.00 each; the tests with one or three lines do not compare the sums.
    invoice.invoiceSummary.totalNetValue = QStringLiteral("100.00");
    invoice.invoiceSummary.totalVatAmount = QStringLiteral("24.00");
    invoice.invoiceSummary.totalGrossValue = QStringLiteral("124.00");
    int line = 0;
    for (const QString &category : vatCategories) {
        TInvoiceDetails details;
        details.lineNumber = QString::number(++line);
        details.quantity = QStringLiteral("2.00");
        details.netValue = QStringLiteral("50.00");
        details.vatAmount = QStringLiteral("12.00");
        details.vatCategory = category;
        invoice.invoiceDetails.push_back(details);
    }
    return invoice;
}

// A null field and an empty one both compare equal to QString() here, so the tests ask IsNull
// where the difference matters.
QString Text(TDataSet &table, const char *field)
{
    return table.FieldByName(QLatin1String(field)).AsString();
}

} // namespace

TEST(ReceivedInvoices, VatLetterOfEveryCategory)
{
    // Categories 4 to 6 repeat the letters of 1 to 3 with a suffix. Category 8, an unknown code
    // and the empty text give no letter, and none of them is an error.
    const std::pair<const char *, const char *> cases[] = {{"1", "Γ"},   {"2", "Β"},   {"3", "Α"}, {"4", "Γ-Ν"},
                                                           {"5", "Β-Ν"}, {"6", "Α-Ν"}, {"7", "Ε"}, {"8", ""},
                                                           {"0", ""},    {"", ""},     {"x", ""}};
    for (const auto &[category, letter] : cases)
        EXPECT_EQ(MyDataVatLetter(QString::fromUtf8(category)), QString::fromUtf8(letter)) << category;
}

TEST(ReceivedInvoices, RowStylesOfTheTwoLists)
{
    // The method is a QVariant because a null, meaning that nothing is stored, has to be told
    // apart from 0 and 1.
    struct ExpenseCase
    {
        const char *cancelMark;
        QVariant method;
        const char *classificationMark;
        bool strikeOut, lightRed;
    };
    // A cancel mark or method 1 strikes the row out, and an empty classification mark colours it
    // light red. Method 0 acts like null: the last row is coloured just as the first.
    const ExpenseCase expenseCases[] = {
        {"", QVariant(), "", false, true},         // never classified
        {"", QVariant(), "900", false, false},     // classified
        {"800", QVariant(), "900", true, false},   // cancelled by its issuer
        {"", QVariant(1), "901", true, false},     // rejected here
        {"", QVariant(0), "", false, true},
    };
    for (const ExpenseCase &c : expenseCases) {
        const TReceivedRowStyle style = ExpenseListRowStyle(QLatin1String(c.cancelMark), c.method,
                                                            QLatin1String(c.classificationMark));
        EXPECT_EQ(style.StrikeOut, c.strikeOut) << c.cancelMark << " " << c.classificationMark;
        EXPECT_EQ(style.LightRed, c.lightRed) << c.cancelMark << " " << c.classificationMark;
    }

    struct BooksCase
    {
        TBooksList list;
        const char *cancelMark, *mark, *mode;
        bool strikeOut, lightRed;
    };
    // The same marks mean different things from list to list. With 800 and 700 a transmitted
    // document is struck out, but a row of the cancellations is not. An empty mark is light red
    // among the others and plain among the expense classifications, where the mode text of a
    // rejection brings the colour.
    const BooksCase booksCases[] = {
        {TBooksList::Transmitted, "800", "700", "", true, false},  // cancelled later
        {TBooksList::Cancellations, "800", "700", "", false, false},
        {TBooksList::Others, "", "", "", false, true},
        {TBooksList::ExpenseClassifications, "", "", "", false, false},
        {TBooksList::ExpenseClassifications, "", "900", "Απορρίφθηκε", false, true},
        {TBooksList::IncomeClassifications, "", "900", "", false, false},
    };
    for (const BooksCase &c : booksCases) {
        // The mode holds Greek letters and needs fromUtf8, while the marks are plain digits.
        const TReceivedRowStyle style = BooksRowStyle(c.list, QLatin1String(c.cancelMark), QLatin1String(c.mark),
                                                      QString::fromUtf8(c.mode));
        // A scoped enum has no stream output, so the list is printed as a number.
        EXPECT_EQ(style.StrikeOut, c.strikeOut) << int(c.list) << c.cancelMark << c.mark;
        EXPECT_EQ(style.LightRed, c.lightRed) << int(c.list) << c.cancelMark << c.mark;
    }
}

// The received list's look-ups against a database of its own.
class ReceivedInvoicesDb : public DataModTest
{
protected:
    // The base set-up runs first, because the statements below work on the transaction of DataMod.
    void SetUp() override
    {
        DataModTest::SetUp();
        // The fields define the columns of the memory table, so they are added before Open. The
        // classification rows get only their fields here; the tests pass them to the Fill
        // functions without opening them.
        AddReceivedDocumentFields(table, TReceivedTableKind::ExpenseClassification);
        table.Open();
        AddClassificationRowFields(rows);
        // UPDATE OR INSERT with MATCHING works whether or not the database already holds the code,
        // and leaves the name that the tests expect.
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_PAYMENTS (PMT_CODE, PMT_NAME) VALUES ('3', "
                            "'Μετρητά') MATCHING (PMT_CODE)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_INVOICETYPES (INV_CODE, INV_NAME) VALUES ('1.1', "
                            "'Τιμολόγιο Πώλησης') MATCHING (INV_CODE)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_CLASSIFICATIONTYPE (CLT_CODE, CLT_NAME) VALUES "
                            "('E3_102_001', 'Αγορές') MATCHING (CLT_CODE)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_CLASSIFICATIONTYPE (CLT_CODE, CLT_NAME) VALUES "
                            "('VAT_361', 'Αγορές εσωτερικού') MATCHING (CLT_CODE)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_CLASSIFICATIONCATEGORY (CLS_CODE, CLS_NAME) VALUES "
                            "('category2_1', 'Εμπορεύματα') MATCHING (CLS_CODE)"));
    }

    // Runs one statement and commits it. commitRetaining keeps the transaction usable, so the next
    // statement and the code under test can go on with it.
    static void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    TdxMemData table, rows;
};

TEST_F(ReceivedInvoicesDb, ARowTakesTheAnswerTheNamesAndWhatMyDataHolds)
{
    // The rows are stored in the order in which they refer to each other: kind 22, series 901 of
    // that kind, account 601, then receipt 41 with that series and account, and last the myDATA
    // row that points to the receipt.
    exec(QStringLiteral("UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (22, 'Αγορά', 1) MATCHING (DK_ID)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (901, 'ΤΑ', 'Τιμολόγιο', 22)"));
    // The VAT number is the one that ReceivedInvoice gives the issuer, and it is the link by which
    // name and address are found.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_ADDR1, ACC_ZIP, "
                        "ACC_AREA, REC_VERSION) VALUES (601, 'P1', 'Προμηθευτής Α', 1, '800000001', 'Οδός 1', "
                        "'10431', 'Αθήνα', 0)"));
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (41, 2, '2026-03-06', CURRENT_TIME, 0, 901, '55', 601, "
                        "0, 1, 'F', 0)"));
    // MY_MARK equals the mark of the invoice below, which ties the received row to receipt 41 at
    // position 2. The classification mark and method 1 are what the row has to show.
    exec(QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, MY_MARK, MY_CLASSIFICATIONMARK, "
                        "MY_METHOD) VALUES (1, '2026-03-07', CURRENT_TIME, 41, 2, '400000001', '500000001', 1)"));

    TInvoice invoice = ReceivedInvoice(QStringLiteral("400000001"), {QStringLiteral("1")});
    invoice.cancelledByMark = QStringLiteral("400000009");
    AppendReceivedInvoiceRow(table, invoice);
    // Series and number are joined without a space: "ΤΔΑ" and "17". The date is turned from
    // 2026-03-05 into the display form.
    EXPECT_EQ(Text(table, "DOC"), QStringLiteral("ΤΔΑ17"));
    EXPECT_EQ(Text(table, "H_ISSUEDATE"), QStringLiteral("05/03/2026"));
    EXPECT_EQ(Text(table, "H_INVOICENAME"), QStringLiteral("Τιμολόγιο Πώλησης"));
    // The payment code arrives as the text "3". It is stored as a number and also looked up for
    // its name.
    EXPECT_EQ(table.FieldByName(QStringLiteral("P_TYPE")).AsInteger(), 3);
    EXPECT_EQ(Text(table, "P_TYPEDESC"), QStringLiteral("Μετρητά"));
    EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("T_TOTALGROSSVALUE")).AsFloat(), 124);
    EXPECT_EQ(Text(table, "MY_CMARK"), QStringLiteral("400000009"));
    // No name in the answer: the supplier of that VAT number.
    EXPECT_EQ(Text(table, "I_NAME"), QStringLiteral("Προμηθευτής Α"));
    // City and street come from the same account as the name, out of ACC_AREA and ACC_ADDR1.
    EXPECT_EQ(Text(table, "I_CITY"), QStringLiteral("Αθήνα"));
    EXPECT_EQ(Text(table, "I_STREET"), QStringLiteral("Οδός 1"));
    EXPECT_EQ(Text(table, "C_NAME"), QStringLiteral("Κατάστημα"));
    EXPECT_EQ(Text(table, "MY_CLSMARK"), QStringLiteral("500000001"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("RC_ID")).AsInteger(), 41);
    EXPECT_EQ(table.FieldByName(QStringLiteral("MY_METHOD")).AsInteger(), 1);
    // The local document is named by its series code and number, "ΤΑ" and "55", taken from the
    // receipt and not from the invoice of the supplier.
    EXPECT_EQ(Text(table, "RC_DOC"), QStringLiteral("ΤΑ55"));
    // The way back, from a classification mark to the local document; a mark that is not stored
    // gives an empty text.
    EXPECT_EQ(FindDocumentByClassification(QStringLiteral("500000001")), QStringLiteral("ΤΑ55"));
    EXPECT_EQ(FindDocumentByClassification(QStringLiteral("500000002")), QString());
}

TEST_F(ReceivedInvoicesDb, AnInvoiceWithoutPaymentOrWithAPaymentCodeThatIsNoNumberIsListed)
{
    TInvoice noPayment = ReceivedInvoice(QStringLiteral("400000002"), {QStringLiteral("1")});
    // Clears type and amount together, as for an answer without payment details.
    noPayment.paymentMethods = {};
    noPayment.issuer.name = QStringLiteral("Εκδότης Β");
    TInvoice badCode = ReceivedInvoice(QStringLiteral("400000003"), {QStringLiteral("1")});
    // Begins with a digit but is no number as a whole, so it must not be taken for 3.
    badCode.paymentMethods.type = QStringLiteral("3a");
    AppendReceivedInvoiceRow(table, noPayment);
    AppendReceivedInvoiceRow(table, badCode);
    // Neither case may cost the row. The count is asserted first because the checks below move
    // through both records.
    ASSERT_EQ(table.RecordCount(), 2);
    table.First();
    // Null, not 0: a missing payment must not look like a payment code.
    EXPECT_TRUE(table.FieldByName(QStringLiteral("P_TYPE")).IsNull());
    EXPECT_EQ(Text(table, "I_NAME"), QStringLiteral("Εκδότης Β"));
    // No myDATA row is stored for this mark, so the row is added with the classification and the
    // local document left empty.
    EXPECT_EQ(Text(table, "MY_CLSMARK"), QString());
    EXPECT_EQ(Text(table, "RC_DOC"), QString());
    table.Next();
    EXPECT_EQ(Text(table, "MY_MARK"), QStringLiteral("400000003"));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("P_TYPE")).IsNull());
    EXPECT_EQ(Text(table, "P_TYPEDESC"), QString());
}

TEST_F(ReceivedInvoicesDb, ThreeLinesGiveSixDefaultRowsAndAValidDocumentOfZeroAmounts)
{
    // The settings have to be stored before TExpenseClassificationDefaults::Read, which takes its
    // codes from them.
    SetAppInfoValue(QStringLiteral("MYDATA_EXP_E3TYPE"), QStringLiteral("E3_102_001"));
    SetAppInfoValue(QStringLiteral("MYDATA_EXP_VATTYPE"), QStringLiteral("VAT_361"));
    SetAppInfoValue(QStringLiteral("MYDATA_EXP_CATEGORY"), QStringLiteral("category2_1"));
    const TInvoice invoice =
        ReceivedInvoice(QStringLiteral("400000004"), {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("7")});
    FillDefaultClassificationRows(rows, invoice, TExpenseClassificationDefaults::Read());
    // Each line gets two rows, one with the E3 type and one with the VAT type, so three lines give
    // 3 x 2 = 6.
    ASSERT_EQ(rows.RecordCount(), 6);
    QStringList seen;
    // Puts each row into one text, so that a single comparison covers order, codes and looked-up
    // names. A null amount shows as "-" and a stored one as "?", so the test also pins that the
    // defaults leave the amount open.
    for (rows.First(); !rows.Eof(); rows.Next())
        seen << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(rows.FieldByName(QStringLiteral("D_LINE")).AsInteger())
                    .arg(Text(rows, "D_CLASSIFICATIONTYPE"), Text(rows, "D_CLASSIFICATIONTYPENAME"),
                         Text(rows, "D_CLASSIFICATIONCATEGORY"), Text(rows, "D_CLASSIFICATIONCATEGORYNAME"),
                         rows.FieldByName(QStringLiteral("D_AMOUNT")).IsNull() ? QStringLiteral("-") : QStringLiteral("?"));
    // Rows of one line stand together, E3 before VAT, and the default category is put on the VAT
    // row too.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 E3_102_001 Αγορές category2_1 Εμπορεύματα -"),
                                 QStringLiteral("1 VAT_361 Αγορές εσωτερικού category2_1 Εμπορεύματα -"),
                                 QStringLiteral("2 E3_102_001 Αγορές category2_1 Εμπορεύματα -"),
                                 QStringLiteral("2 VAT_361 Αγορές εσωτερικού category2_1 Εμπορεύματα -"),
                                 QStringLiteral("3 E3_102_001 Αγορές category2_1 Εμπορεύματα -"),
                                 QStringLiteral("3 VAT_361 Αγορές εσωτερικού category2_1 Εμπορεύματα -")}));

    TInvoiceExpensesClassificationXML xml;
    xml.XsdFile = QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/expensesClassification-v1.0.10.xsd");
    // The six rows are gathered by line number into three details with two entries each, as the
    // counts below show.
    xml.Classifications.push_back(ClassificationFromRows(rows, invoice.mark));
    const QString text = xml.GetXML();
    EXPECT_EQ(xml.Validate(), QString()) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1String("<invoicesExpensesClassificationDetails>")), 3);
    EXPECT_EQ(text.count(QLatin1String("<expensesClassificationDetailData>")), 6);
    // An amount left null in the rows is written as 0.00, so the document passes its schema before
    // the user has entered anything.
    EXPECT_EQ(text.count(QLatin1String("<ecls:amount>0.00</ecls:amount>")), 6);
    EXPECT_TRUE(text.contains(QLatin1String("<invoiceMark>400000004</invoiceMark>")));
}

TEST_F(ReceivedInvoicesDb, EmptyDefaultsGiveEmptyCodesAndNames)
{
    // This test stores no defaults. The line still gets its two rows, with empty codes for the
    // user to fill in, and an empty code gives an empty name.
    FillDefaultClassificationRows(rows, ReceivedInvoice(QStringLiteral("1"), {QStringLiteral("1")}),
                                  TExpenseClassificationDefaults::Read());
    ASSERT_EQ(rows.RecordCount(), 2);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        EXPECT_EQ(Text(rows, "D_CLASSIFICATIONTYPE"), QString());
        EXPECT_EQ(Text(rows, "D_CLASSIFICATIONTYPENAME"), QString());
        EXPECT_EQ(Text(rows, "D_CLASSIFICATIONCATEGORYNAME"), QString());
    }
}

TEST_F(ReceivedInvoicesDb, ARejectionHasModeOneAndNoLines)
{
    TInvoiceExpensesClassificationXML xml;
    xml.XsdFile = QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/expensesClassification-v1.0.10.xsd");
    // A rejection is built from the mark alone. It has transaction mode 1 in place of the line
    // details, and the schema accepts it in this form.
    xml.Classifications.push_back(RejectionOf(QStringLiteral("400000005")));
    const QString text = xml.GetXML();
    EXPECT_EQ(xml.Validate(), QString()) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<transactionMode>1</transactionMode>")));
    EXPECT_FALSE(text.contains(QLatin1String("invoicesExpensesClassificationDetails")));
}

TEST_F(ReceivedInvoicesDb, ReadBackClassificationsGiveTwoRowsPerLineWithAmounts)
{
    TExpensesClassificationDetailData line;
    line.lineNumber = QStringLiteral("4");
    line.classifications.push_back({QStringLiteral("E3_102_001"), QStringLiteral("category2_1"), QStringLiteral("50.25"), {}});
    // Read-back data may lack the category, as this VAT entry does. It still gets a row of its
    // own.
    line.classifications.push_back({QStringLiteral("VAT_361"), QString(), QStringLiteral("12.06"), {}});
    // Unlike the default rows, these take line number and amount from the answer: the text "50.25"
    // becomes the number 50.25. The names are not part of the answer and are looked up by code.
    FillClassificationRows(rows, TExpensesClassificationDetailDataArr{line});
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("D_LINE")).AsInteger(), 4);
    EXPECT_EQ(Text(rows, "D_CLASSIFICATIONTYPENAME"), QStringLiteral("Αγορές"));
    EXPECT_EQ(Text(rows, "D_CLASSIFICATIONCATEGORYNAME"), QStringLiteral("Εμπορεύματα"));
    EXPECT_DOUBLE_EQ(rows.FieldByName(QStringLiteral("D_AMOUNT")).AsFloat(), 50.25);
    // The rows keep the order of the entries, so the VAT entry comes second.
    rows.Next();
    EXPECT_EQ(Text(rows, "D_CLASSIFICATIONTYPE"), QStringLiteral("VAT_361"));
    EXPECT_DOUBLE_EQ(rows.FieldByName(QStringLiteral("D_AMOUNT")).AsFloat(), 12.06);
}
