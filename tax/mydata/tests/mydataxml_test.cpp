/*
 * Checks the XML that TInvoiceXML and TInvoiceExpensesClassificationXML write, against golden
 * files, the published schemas and literal fragments. RetailReceipt builds a complete invoice, a
 * test changes the fields it is about, and InvoiceXml runs the writer and, on request, its
 * validation. Where a whole document is checked, the external xmllint gives a second opinion
 * beside the built-in validator. The schema tests work on copies in temporary folders; one of them
 * redirects the program folder, which the whole process shares, and puts it back as its last step.
 */
#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/XSDValidator.h>

#include "mydatatestfiles.h"

#include <core/appfolder.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, so a missing golden file shows up as a failed
// comparison with the generated text.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The amount goes through FloatToXml, so 20 is stored as the text "20.00". The fourth member stays
// empty.
TIncomeClassification Income(const char *type, const char *category, double amount)
{
    return {QLatin1String(type), QLatin1String(category), FloatToXml(amount), {}};
}

// A retail receipt of two lines, at 24 % and at 13 %, to a customer with a VAT
// number whose name holds characters outside the Greek letters.
TInvoice RetailReceipt()
{
    TInvoice invoice;
    invoice.issuer.vatNumber = QStringLiteral("094019245");
    invoice.issuer.country = QStringLiteral("GR");
    invoice.issuer.branch = QStringLiteral("0");
    invoice.counterpart.vatNumber = QStringLiteral("800434990");
    invoice.counterpart.country = QStringLiteral("GR");
    invoice.counterpart.branch = QStringLiteral("0");
    // The quotation marks, the dash, the euro sign and the ampersand put both the UTF-8 conversion
    // and the XML escaping to the test.
    invoice.counterpart.name = QStringLiteral("Καφέ «Ήλιος» – 5€ & Σία");
    invoice.invoiceHeader.series = QStringLiteral("ΑΛΠ");
    invoice.invoiceHeader.aa = QStringLiteral("1024");
    invoice.invoiceHeader.issueDate = DateToXml(QDate(2021, 1, 15));
    invoice.invoiceHeader.invoiceType = QStringLiteral("11.1");
    invoice.invoiceHeader.currency = QStringLiteral("EUR");
    invoice.paymentMethods.type = QStringLiteral("3");
    invoice.paymentMethods.amount = FloatToXml(36.10);

    // The VAT amounts follow from the rates: 20.00 at 24 % gives 4.80, and 10.00 at 13 % gives
    // 1.30.
    TInvoiceDetails first;
    first.lineNumber = QStringLiteral("1");
    first.netValue = FloatToXml(20);
    first.vatCategory = QStringLiteral("1");
    first.vatAmount = FloatToXml(4.8);
    first.incomeClassification = {Income("E3_561_003", "category1_2", 20)};
    TInvoiceDetails second;
    second.lineNumber = QStringLiteral("2");
    second.netValue = FloatToXml(10);
    second.vatCategory = QStringLiteral("2");
    second.vatAmount = FloatToXml(1.3);
    // The angle brackets must come out escaped, or the comment would read as a tag and the
    // document would not parse.
    second.lineComments = QStringLiteral("Σχόλιο <γραμμής>");
    second.incomeClassification = {Income("E3_561_003", "category1_2", 10)};
    invoice.invoiceDetails = {first, second};

    // The totals are the sums of the two lines: 20 + 10 = 30 net, 4.80 + 1.30 = 6.10 VAT, 36.10
    // gross, which is also the amount paid. The income entry adds up the two line entries of the
    // same type and category. A change to a line has to be carried over here and into the golden
    // files.
    TInvoiceSummary &summary = invoice.invoiceSummary;
    summary.totalNetValue = FloatToXml(30);
    summary.totalVatAmount = FloatToXml(6.1);
    summary.totalWithheldAmount = FloatToXml(0);
    summary.totalFeesAmount = FloatToXml(0);
    summary.totalStampDutyAmount = FloatToXml(0);
    summary.totalOtherTaxesAmount = FloatToXml(0);
    summary.totalDeductionsAmount = FloatToXml(0);
    summary.totalGrossValue = FloatToXml(36.1);
    summary.incomeClassification = {Income("E3_561_003", "category1_2", 30)};
    return invoice;
}

// Returns the text of a document with this one invoice. Validation runs when a place for its
// message is given, and an empty message means success; without that pointer the schema path has
// no effect.
QString InvoiceXml(const TInvoice &invoice, const QString &xsd = {}, QString *validation = nullptr)
{
    TInvoiceXML writer;
    // A fixed comment text keeps the output the same from run to run, which the byte comparison
    // with the golden file needs.
    writer.AddComment(QStringLiteral("Created by Μαρία"));
    writer.Invoices = {invoice};
    const QString xml = writer.GetXML();
    writer.XsdFile = xsd;
    if (validation)
        *validation = writer.Validate();
    return xml;
}

} // namespace

TEST(MyDataInvoiceXml, RetailReceiptMatchesTheGoldenFileAndBothValidators)
{
    QString validation;
    const QString xml = InvoiceXml(RetailReceipt(), SchemaPath("InvoicesDoc-v1.0.10.xsd"), &validation);
    EXPECT_EQ(validation, QString());
    // Compared as UTF-8 bytes, so a change in element order, escaping or line ends fails here even
    // where the schema would accept it.
    EXPECT_EQ(xml.toUtf8(), ReadFile(QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/retail-receipt.xml")));
    const QString pretty = PrettyPrintXml(xml, 3);
    EXPECT_EQ(pretty.toUtf8(), ReadFile(QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/retail-receipt-pretty.xml")));

    // The pretty form goes through xmllint as well: the line breaks and indents put between the
    // tags must not make the document invalid. Exit code 0 means that it validated; otherwise the
    // messages of xmllint are printed.
    for (const QString &text : {xml, pretty}) {
        const auto [code, messages] = Xmllint(text.toUtf8(), SchemaPath("InvoicesDoc-v1.0.10.xsd"));
        EXPECT_EQ(code, 0) << messages.toStdString();
    }
}

TEST(MyDataInvoiceXml, PartiesWithoutVatNumberOrCityLeaveOutTheirElements)
{
    TInvoice invoice = RetailReceipt();
    // The name stays filled in, which shows that the issuer element hangs on the VAT number alone:
    // without the number the name is dropped too.
    invoice.issuer.vatNumber.clear();
    invoice.issuer.name = QStringLiteral("Χωρίς ΑΦΜ");
    // Street, number and postal code are given but the city is empty, and that is enough to leave
    // out the whole address.
    invoice.counterpart.address = {QStringLiteral("Οδός"), QStringLiteral("1"), QStringLiteral("12345"), QString()};
    const QString xml = InvoiceXml(invoice);
    EXPECT_FALSE(xml.contains(QLatin1String("<issuer>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Χωρίς ΑΦΜ")));
    EXPECT_TRUE(xml.contains(QLatin1String("<counterpart><vatNumber>800434990</vatNumber><country>GR</country>"
                                           "<branch>0</branch><name>")));
    EXPECT_FALSE(xml.contains(QLatin1String("<address>")));

    // With the city filled in, the same address appears in full, as the last element of the
    // counterpart.
    invoice.counterpart.address.city = QStringLiteral("Αθήνα");
    EXPECT_TRUE(InvoiceXml(invoice).contains(
        QStringLiteral("<address><street>Οδός</street><number>1</number><postalCode>12345</postalCode>"
                      "<city>Αθήνα</city></address></counterpart>")));
}

TEST(MyDataInvoiceXml, DeliveryNoteWithOnlyALoadingStreet)
{
    TInvoice invoice = RetailReceipt();
    // A reference into the invoice, so the assignments below change the invoice that is written.
    TOtherDeliveryNoteHeaderType &note = invoice.invoiceHeader.otherDeliveryNoteHeader;
    note.loadingAddress = {QStringLiteral("Σταδίου"), QStringLiteral("2"), QStringLiteral("10564"),
                           QStringLiteral("Αθήνα")};
    note.startShippingBranch = QStringLiteral("0");
    note.completeShippingBranch = QStringLiteral("1");
    invoice.invoiceHeader.isDeliveryNote = QStringLiteral("true");
    // The fragment is one unbroken text, so it also pins what is absent: the header closes right
    // after startShippingBranch, although completeShippingBranch is set to "1".
    EXPECT_TRUE(InvoiceXml(invoice).contains(
        QStringLiteral("<otherDeliveryNoteHeader><loadingAddress><street>Σταδίου</street><number>2</number>"
                      "<postalCode>10564</postalCode><city>Αθήνα</city></loadingAddress>"
                      "<startShippingBranch>0</startShippingBranch></otherDeliveryNoteHeader>"
                      "<isDeliveryNote>true</isDeliveryNote></invoiceHeader>")));
}

TEST(MyDataInvoiceXml, LineWithTwoIncomeEntriesAndOneExpenseEntry)
{
    TInvoice invoice = RetailReceipt();
    // The extra 5.00 no longer fits the net value of 20.00. That does not matter here, as the test
    // looks at the text and does not validate it.
    invoice.invoiceDetails[0].incomeClassification.push_back(Income("E3_561_001", "category1_1", 5));
    invoice.invoiceDetails[0].expensesClassification = {
        {QStringLiteral("E3_102_001"), QStringLiteral("category2_1"), QStringLiteral("1.00"), {}}};
    // The entries keep the order of their vector, income comes before expenses, and the two kinds
    // use different prefixes, icls and ecls, for their children.
    EXPECT_TRUE(InvoiceXml(invoice).contains(QLatin1String(
        "<vatAmount>4.80</vatAmount><incomeClassification><icls:classificationType>E3_561_003</icls:classificationType>"
        "<icls:classificationCategory>category1_2</icls:classificationCategory><icls:amount>20.00</icls:amount>"
        "</incomeClassification><incomeClassification><icls:classificationType>E3_561_001</icls:classificationType>"
        "<icls:classificationCategory>category1_1</icls:classificationCategory><icls:amount>5.00</icls:amount>"
        "</incomeClassification><expensesClassification><ecls:classificationType>E3_102_001"
        "</ecls:classificationType><ecls:classificationCategory>category2_1</ecls:classificationCategory>"
        "<ecls:amount>1.00</ecls:amount></expensesClassification></invoiceDetails>")));
}

TEST(MyDataInvoiceXml, NothingToWriteGivesTheEmptyText)
{
    // With no invoices the writer gives no text at all, not a declaration with an empty root.
    TInvoiceXML writer;
    EXPECT_EQ(writer.GetXML(), QString());
}

TEST(MyDataValidation, FailuresGiveAText)
{
    QString validation;
    TInvoice invoice = RetailReceipt();
    // An invoice type that is left empty breaks the schema, and the message has to name the
    // element so that the user can find the field.
    invoice.invoiceHeader.invoiceType.clear();
    InvoiceXml(invoice, SchemaPath("InvoicesDoc-v1.0.10.xsd"), &validation);
    EXPECT_FALSE(validation.isEmpty());
    EXPECT_TRUE(validation.contains(QLatin1String("invoiceType"))) << validation.toStdString();

    // A path that leads to no file and a path that was not set give two different messages. Both
    // are compared word for word, so a new wording has to be changed here too.
    InvoiceXml(RetailReceipt(), SchemaPath("missing.xsd"), &validation);
    EXPECT_EQ(validation, QStringLiteral("Το αρχείο XSD δεν βρέθηκε"));
    InvoiceXml(RetailReceipt(), QString(), &validation);
    EXPECT_EQ(validation, QStringLiteral("Δεν έχει ορισθεί αρχείο XSD"));
}

TEST(MyDataValidation, SchemaFilesAreReadFromTheProgramFolder)
{
    QTemporaryDir dir;
    // The folder is kept to be restored at the end, since later tests in the same process read it
    // as well.
    const QString previous = ProgramFolder();
    SetProgramFolder(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("MyData")));
    // The invoice schema names its import by a bare file name, so the companion files are copied
    // into the same folder.
    for (const char *name : {"InvoicesDoc-v1.0.10.xsd", "expensesClassification-v1.0.10.xsd",
                             "incomeClassification-v1.0.10.xsd", "SimpleTypes-v1.0.10.xsd"})
        ASSERT_TRUE(QFile::copy(SchemaPath(name), dir.filePath(QStringLiteral("MyData/") + QLatin1String(name))));
    QString validation;
    InvoiceXml(RetailReceipt(), MyDataSchemaFile(QStringLiteral("InvoicesDoc-v1.0.10.xsd")), &validation);
    EXPECT_EQ(validation, QString());
    // Version 1.0.3 was not copied, so MyDataSchemaFile gives a path with no file behind it and
    // the validator reports it as not found.
    InvoiceXml(RetailReceipt(), MyDataSchemaFile(QStringLiteral("InvoicesDoc-v1.0.3.xsd")), &validation);
    EXPECT_EQ(validation, QStringLiteral("Το αρχείο XSD δεν βρέθηκε"));
    SetProgramFolder(previous);
}

TEST(MyDataValidation, SchemaIsCompiledOncePerFileVersionAndNeverFetched)
{
    QTemporaryDir dir;
    const QString xsd = dir.filePath(QStringLiteral("InvoicesDoc-v1.0.10.xsd"));
    for (const char *name : {"InvoicesDoc-v1.0.10.xsd", "expensesClassification-v1.0.10.xsd",
                             "incomeClassification-v1.0.10.xsd", "SimpleTypes-v1.0.10.xsd"})
        ASSERT_TRUE(QFile::copy(SchemaPath(name), dir.filePath(QLatin1String(name))));
    // The counter belongs to the class and other tests raise it too, so the checks compare with
    // its value at this point, not with zero.
    const int before = TXSDValidator::CompileCount();
    QString validation;
    // InvoiceXml makes a new writer on each pass. One compilation for three passes therefore shows
    // that the compiled schema outlives the writer that asked for it.
    for (int i = 0; i < 3; ++i) {
        InvoiceXml(RetailReceipt(), xsd, &validation);
        EXPECT_EQ(validation, QString());
    }
    EXPECT_EQ(TXSDValidator::CompileCount(), before + 1);

    // A changed file is compiled again; an import that only the network could
    // give is not fetched.
    QByteArray text = ReadFile(xsd);
    // The rest of the schema stays as it was, so a failure can come only from the import that now
    // points to a network location.
    text.replace("schemaLocation=\"incomeClassification-v1.0.10.xsd\"",
                 "schemaLocation=\"http://127.0.0.1:9/incomeClassification-v1.0.10.xsd\"");
    QFile file(xsd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // The rewrite may fall within the same clock tick as the copy. A time five seconds ahead makes
    // the file plainly newer, so that the cache sees a change. Qt needs the file open for this
    // call, which is why close comes after it.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    InvoiceXml(RetailReceipt(), xsd, &validation);
    // The second compilation is counted although the validation that follows from it ends with a
    // message.
    EXPECT_EQ(TXSDValidator::CompileCount(), before + 2);
    EXPECT_FALSE(validation.isEmpty());
}

TEST(MyDataExpensesXml, ThreeLineClassificationPassesItsSchema)
{
    TInvoiceExpensesClassificationXML writer;
    writer.AddComment(QStringLiteral("Created by Μαρία"));
    TInvoiceExpensesClassification classification;
    classification.invoiceMark = QStringLiteral("400001234567890");
    // Three lines with two entries each, one with a category and one without, give the six detail
    // elements counted below. The amounts run 10.00, 20.00 and 30.00.
    for (int line = 1; line <= 3; ++line)
        classification.lines.push_back(
            {QString::number(line),
             {{QStringLiteral("E3_102_001"), QStringLiteral("category2_1"), FloatToXml(line * 10.0), {}},
              {QStringLiteral("VAT_361"), QString(), FloatToXml(line * 10.0), {}}}});
    writer.Classifications = {classification};
    const QString xml = writer.GetXML();
    writer.XsdFile = SchemaPath("expensesClassification-v1.0.10.xsd");
    EXPECT_EQ(writer.Validate(), QString());
    // The namespace is spelled "expensesClassificaton" in the schema as well. Namespaces are
    // compared letter by letter, so a corrected spelling would make the document fail its
    // validation.
    EXPECT_TRUE(xml.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><ExpensesClassificationsDoc "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:ecls=\"https://www.aade.gr/myDATA/expensesClassificaton/v1.0\" "
        "xmlns:inv=\"http://www.aade.gr/myDATA/invoice/v1.0\" "
        "xmlns=\"https://www.aade.gr/myDATA/expensesClassificaton/v1.0\"><!--Created by Μαρία-->"
        "<expensesInvoiceClassification><invoiceMark>400001234567890</invoiceMark>"
        "<invoicesExpensesClassificationDetails><lineNumber>1</lineNumber><expensesClassificationDetailData>"
        "<ecls:classificationType>E3_102_001</ecls:classificationType>")));
    EXPECT_EQ(xml.count(QLatin1String("<expensesClassificationDetailData>")), 6);
    const auto [code, messages] = Xmllint(xml.toUtf8(), SchemaPath("expensesClassification-v1.0.10.xsd"));
    EXPECT_EQ(code, 0) << messages.toStdString();
}
