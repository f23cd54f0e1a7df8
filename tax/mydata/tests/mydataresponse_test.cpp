/*
 * Feeds fixed XML to TResponseXML and checks what comes out, without network or database. LoadXml
 * takes the text; ParseResponse then fills the status, uid, mark, QR address, errors and paging
 * fields, while the other Parse functions return invoices, classifications and cancellations as
 * lists. Broken XML comes to light in these parsing calls as an EMyDataError, not in LoadXml. One
 * object can be loaded and parsed again, and some tests rely on what stays from the round before.
 */
#include <tax/mydata/EMyDataError.h>
#include <tax/mydata/ResponseXML.h>

#include <gtest/gtest.h>

TEST(MyDataResponse, SuccessCarriesUidMarkAndQrAddress)
{
    TResponseXML response;
    // The root declares a default namespace here, while several answers below have none; the
    // reader has to find the elements either way.
    response.LoadXml(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><ResponseDoc xmlns=\"http://www.aade.gr/myDATA/response/v1.0\">"
        "<response><index>1</index><invoiceUid>A1B2</invoiceUid><invoiceMark>400001</invoiceMark>"
        "<qrUrl>https://example.invalid/qr?a=1&amp;b=2</qrUrl><statusCode>Success</statusCode></response>"
        "</ResponseDoc>");
    response.ParseResponse();
    EXPECT_EQ(response.Status, 0);
    EXPECT_EQ(response.StatusText, QLatin1String("Success"));
    EXPECT_EQ(response.InvoiceUid, QLatin1String("A1B2"));
    EXPECT_EQ(response.InvoiceMark, QLatin1String("400001"));
    // The address is &amp; in the XML and must come out as a plain ampersand, ready to use.
    EXPECT_EQ(response.QrUrl, QLatin1String("https://example.invalid/qr?a=1&b=2"));
    EXPECT_EQ(response.Index, QLatin1String("1"));
    EXPECT_TRUE(response.Errors.empty());
}

// The uid the platform gives an invoice is the SHA-1 of the issuer's VAT number, the
// issue date, the branch, the type, the series and the number joined by "-"; the
// platform's own example is 999999999-2020-10-22-0-1.1-Α-2 (values from sha1sum).
// Each invoice of a sent batch has its own, in the order sent.
TEST(MyDataResponse, SentInvoicesGiveThePlatformsUidInBatchOrder)
{
    // The second invoice has no country and still gets its uid, since the country is not part of
    // it. Its joined text is 094000000-2026-03-05-1-1.1-A-17. It differs from the first invoice in
    // issuer and branch, so values carried over from one invoice to the next would change the
    // hash.
    const QByteArray batch = QStringLiteral(
        "<InvoicesDoc xmlns=\"http://www.aade.gr/myDATA/invoice/v1.0\"><invoice><issuer><vatNumber>999999999"
        "</vatNumber><country>GR</country><branch>0</branch></issuer><invoiceHeader><series>Α</series><aa>2</aa>"
        "<issueDate>2020-10-22</issueDate><invoiceType>1.1</invoiceType></invoiceHeader></invoice>"
        "<invoice><issuer><vatNumber>094000000</vatNumber><branch>1</branch></issuer><invoiceHeader>"
        "<series>A</series><aa>17</aa><issueDate>2026-03-05</issueDate><invoiceType>1.1</invoiceType>"
        "</invoiceHeader></invoice></InvoicesDoc>").toUtf8();
    EXPECT_EQ(TResponseXML::SentInvoiceUids(batch),
              (QStringList{QStringLiteral("B6135D5377B0AA2A92264AB56B334169D0B25089"),
                           QStringLiteral("D37B5BFE84028160DAC55D8919D75811CC0EEC2E")}));
    // A batch without invoices and a text that is not XML both give an empty list. Unlike the
    // parsing functions of a response, this one does not throw.
    EXPECT_EQ(TResponseXML::SentInvoiceUids("<InvoicesDoc/>"), QStringList());
    EXPECT_EQ(TResponseXML::SentInvoiceUids("not xml"), QStringList());
}

TEST(MyDataResponse, ValidationErrorsHaveNoLineOrPosition)
{
    TResponseXML response;
    // The second message starts with a place, to show what happens to one outside a syntax error.
    response.LoadXml("<ResponseDoc><response><statusCode>ValidationError</statusCode><errors>"
                     "<error><message>Λάθος ΑΦΜ «πελάτη» – 5€</message><code>102</code></error>"
                     "<error><message>Line: 3. Position: 4. ignored</message><code>203</code></error>"
                     "</errors></response></ResponseDoc>");
    response.ParseResponse();
    EXPECT_EQ(response.Status, 2);
    EXPECT_EQ(response.StatusText, QLatin1String("Validation Error"));
    ASSERT_EQ(response.Errors.size(), 2u);
    EXPECT_EQ(response.Errors[0].Code, QLatin1String("102"));
    EXPECT_EQ(response.Errors[0].Message, QStringLiteral("Λάθος ΑΦΜ «πελάτη» – 5€"));
    // The place is cut from the message right after "Position: 4.", so the space that followed it
    // stays.
    EXPECT_EQ(response.Errors[1].Message, QLatin1String(" ignored"));
    // Line and Position are 0 although the second message names 3 and 4. For a validation error
    // the numbers are not taken; a syntax error whose place cannot be read gives -1 instead.
    for (const TError &error : response.Errors) {
        EXPECT_EQ(error.Line, 0);
        EXPECT_EQ(error.Position, 0);
    }
}

TEST(MyDataResponse, SyntaxErrorsCarryLineAndPosition)
{
    struct Case
    {
        const char *message;
        qint32 line, position;
        const char *shown;
    };
    // A number counts only if it fills the whole stretch up to the next full stop or the end: "12"
    // is read, "7 without a position" gives -1. What is shown is the text after the full stop that
    // ends the position, even when the numbers are unreadable, as in the row with x and y. If
    // there is no position, or nothing follows it, the message is shown whole.
    const Case cases[] = {
        {"XML Syntax Error Line: 3. Position: 15. Unexpected end", 3, 15, " Unexpected end"},
        {"Line: 7 without a position", -1, -1, "Line: 7 without a position"},
        {"Line: 12", 12, -1, "Line: 12"},
        {"No place given", -1, -1, "No place given"},
        {"Line: x. Position: y. Reason", -1, -1, " Reason"},
        {"Line: 2. Position: 9.", 2, 9, "Line: 2. Position: 9."},
    };
    for (const Case &c : cases) {
        // The message is put into the XML as it is, so a new case must not contain a less-than
        // sign or an ampersand.
        const QByteArray text = "<ResponseDoc><response><statusCode>XMLSyntaxError</statusCode><errors><error>"
                                "<message>" + QByteArray(c.message) + "</message><code>101</code></error>"
                                "</errors></response></ResponseDoc>";
        // Each case gets a new object, so a line or position from the row before cannot make it
        // pass.
        TResponseXML response;
        response.LoadXml(text);
        response.ParseResponse();
        // XMLSyntaxError gives status 1, next to 0 for Success and 2 for ValidationError in the
        // tests above.
        EXPECT_EQ(response.Status, 1);
        ASSERT_EQ(response.Errors.size(), 1u);
        EXPECT_EQ(response.Errors[0].Line, c.line) << c.message;
        EXPECT_EQ(response.Errors[0].Position, c.position) << c.message;
        EXPECT_EQ(response.Errors[0].Message, QLatin1String(c.shown)) << c.message;
    }
}

TEST(MyDataResponse, UnknownStatusAndMissingTokenChangeNothing)
{
    TResponseXML response;
    // "Later" is not a known status code, so Status keeps its initial 0, the same number that
    // Success gives. Only the empty StatusText tells the two apart.
    response.LoadXml("<ResponseDoc><response><statusCode>Later</statusCode></response></ResponseDoc>");
    // The flag is set by hand so that the check below can tell "left alone" from "set to false".
    response.HasMore = true;
    response.ParseResponse();
    EXPECT_EQ(response.Status, 0);
    EXPECT_EQ(response.StatusText, QString());
    EXPECT_TRUE(response.HasMore);

    // The keys are stored with the XML escapes resolved, so R&amp;2 becomes R&2. Encoding them for
    // a query is left to the client when it sends the next request.
    response.LoadXml("<RequestedDoc><continuationToken><nextPartitionKey>P 1</nextPartitionKey>"
                     "<nextRowKey>R&amp;2</nextRowKey></continuationToken></RequestedDoc>");
    response.ParseResponse();
    EXPECT_EQ(response.NextPartitionKey, QLatin1String("P 1"));
    EXPECT_EQ(response.NextRowKey, QLatin1String("R&2"));
    EXPECT_TRUE(response.HasMore);
    // A token with only one of its two keys does not count as a further page, and here HasMore is
    // actively set to false, unlike in an answer without a token.
    response.LoadXml("<RequestedDoc><continuationToken><nextPartitionKey>P</nextPartitionKey>"
                     "</continuationToken></RequestedDoc>");
    response.ParseResponse();
    EXPECT_FALSE(response.HasMore);
}

TEST(MyDataResponse, AnAnswerThatIsNotXmlRaisesLoadError)
{
    // The three texts are a document that breaks off, plain words and an empty string; the empty
    // one is an error as well and not an empty answer.
    for (const char *text : {"<ResponseDoc><response>", "not xml at all", ""}) {
        TResponseXML response;
    // This call stands outside the try block on purpose of the check: loading must accept even a
    // broken text, and the error may come only from parsing.
    response.LoadXml(text);
        try {
            response.ParseResponse();
            ADD_FAILURE() << "no error for " << text;
        } catch (const EMyDataError &error) {
            EXPECT_TRUE(error.Message().startsWith(QLatin1String("XML Load error:"))) << error.what();
            // The message must be longer than its fixed beginning, so that the reason for the
            // failure follows it.
            EXPECT_GT(error.Message().size(), int(strlen("XML Load error:")));
        }
        // The readers are called after ParseResponse has already failed, and each has to report
        // the broken text by itself instead of returning an empty list.
        EXPECT_THROW(response.ParseInvoices(), EMyDataError);
        EXPECT_THROW(response.ParseCancelledInvoices(), EMyDataError);
    }
}

TEST(MyDataReaders, InvoicesAreReadWithTheirGreekText)
{
    TResponseXML response;
    // The first invoice has a value in many fields, among them Greek text and elements with the
    // icls prefix. The second has only a mark, so the parts it lacks must not be an error.
    response.LoadXml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<RequestedDoc xmlns=\"http://www.aade.gr/myDATA/invoice/v1.0\" "
        "xmlns:icls=\"https://www.aade.gr/myDATA/incomeClassificaton/v1.0\"><invoicesDoc>"
        "<invoice><mark>400002</mark><cancelledByMark>400009</cancelledByMark>"
        "<issuer><vatNumber>094019245</vatNumber><country>GR</country><branch>0</branch></issuer>"
        "<counterpart><vatNumber>800434990</vatNumber><country>GR</country><branch>1</branch>"
        "<name>Καφέ «Ήλιος» – 5€</name><address><street>Οδός</street><number>3</number>"
        "<postalCode>10564</postalCode><city>Αθήνα</city></address></counterpart>"
        "<invoiceHeader><series>ΑΛΠ</series><aa>12</aa><issueDate>2021-01-15</issueDate>"
        "<invoiceType>1.1</invoiceType><currency>EUR</currency></invoiceHeader>"
        "<paymentMethods><paymentMethodDetails><type>3</type><amount>12.40</amount></paymentMethodDetails>"
        "</paymentMethods>"
        "<invoiceDetails><lineNumber>1</lineNumber><netValue>10.00</netValue><vatCategory>1</vatCategory>"
        "<vatAmount>2.40</vatAmount><lineComments>Σχόλιο</lineComments><incomeClassification>"
        "<icls:classificationType>E3_561_001</icls:classificationType>"
        "<icls:classificationCategory>category1_1</icls:classificationCategory><icls:amount>10.00</icls:amount>"
        "<icls:id>1</icls:id></incomeClassification></invoiceDetails>"
        "<invoiceSummary><totalNetValue>10.00</totalNetValue><totalGrossValue>12.40</totalGrossValue>"
        "</invoiceSummary></invoice><invoice><mark>400003</mark></invoice></invoicesDoc></RequestedDoc>");
    const TInvoices invoices = response.ParseInvoices();
    ASSERT_EQ(invoices.size(), 2u);
    const TInvoice &first = invoices[0];
    EXPECT_EQ(first.mark, QLatin1String("400002"));
    EXPECT_EQ(first.cancelledByMark, QLatin1String("400009"));
    // sourceXml holds the invoice's own piece of the answer. It begins with the bare tag, without
    // the namespace that the root declares.
    EXPECT_TRUE(first.sourceXml.startsWith(QLatin1String("<invoice><mark>400002</mark>")));
    EXPECT_EQ(first.issuer.vatNumber, QLatin1String("094019245"));
    EXPECT_EQ(first.counterpart.name, QStringLiteral("Καφέ «Ήλιος» – 5€"));
    EXPECT_EQ(first.counterpart.address.city, QStringLiteral("Αθήνα"));
    EXPECT_EQ(first.counterpart.branch, QLatin1String("1"));
    EXPECT_EQ(first.invoiceHeader.series, QStringLiteral("ΑΛΠ"));
    EXPECT_EQ(first.invoiceHeader.invoiceType, QLatin1String("1.1"));
    // The amount is read from the paymentMethodDetails inside paymentMethods. It stays text, so
    // "12.40" keeps its last zero and no rounding comes in.
    EXPECT_EQ(first.paymentMethods.amount, QLatin1String("12.40"));
    ASSERT_EQ(first.invoiceDetails.size(), 1u);
    EXPECT_EQ(first.invoiceDetails[0].lineComments, QStringLiteral("Σχόλιο"));
    ASSERT_EQ(first.invoiceDetails[0].incomeClassification.size(), 1u);
    // The icls prefix plays no part in the field names; the element is found by the name after the
    // colon.
    EXPECT_EQ(first.invoiceDetails[0].incomeClassification[0].classificationCategory, QLatin1String("category1_1"));
    EXPECT_EQ(first.invoiceSummary.totalGrossValue, QLatin1String("12.40"));
    EXPECT_EQ(invoices[1].mark, QLatin1String("400003"));
}

TEST(MyDataReaders, EmptyFetchesGiveOneEmptyElement)
{
    TResponseXML response;
    // An answer without entries still gives a list of one element with empty fields. The same
    // holds for the classifications and cancellations, whose sections are not even present here. A
    // caller must therefore look at the mark, not at the size of the list, to learn whether
    // something was fetched.
    response.LoadXml("<RequestedDoc><invoicesDoc/></RequestedDoc>");
    const TInvoices invoices = response.ParseInvoices();
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].mark, QString());
    EXPECT_EQ(response.ParseIncomeClassifications().size(), 1u);
    EXPECT_EQ(response.ParseExpensesClassifications().size(), 1u);
    ASSERT_EQ(response.ParseCancelledInvoices().size(), 1u);
    EXPECT_EQ(response.ParseCancelledInvoices()[0].invoiceMark, QString());
}

TEST(MyDataReaders, ClassificationsAndCancellations)
{
    TResponseXML response;
    // The three kinds stand in one document, so each reader has to pick out its own section. The
    // text is loaded once and read three times, which shows that reading does not use it up.
    response.LoadXml(
        "<RequestedDoc xmlns:icls=\"https://www.aade.gr/myDATA/incomeClassificaton/v1.0\" "
        "xmlns:ecls=\"https://www.aade.gr/myDATA/expensesClassificaton/v1.0\">"
        "<incomeClassificationsDoc><icls:incomeInvoiceClassification><icls:invoiceMark>1</icls:invoiceMark>"
        "<icls:classificationMark>77</icls:classificationMark><icls:transactionMode>1</icls:transactionMode>"
        "<icls:invoicesIncomeClassificationDetails><icls:lineNumber>1</icls:lineNumber>"
        "<icls:incomeClassificationDetailData><icls:classificationType>E3_561_001</icls:classificationType>"
        "<icls:classificationCategory>category1_1</icls:classificationCategory><icls:amount>5.00</icls:amount>"
        "</icls:incomeClassificationDetailData></icls:invoicesIncomeClassificationDetails>"
        "</icls:incomeInvoiceClassification></incomeClassificationsDoc>"
        "<expensesClassificationsDoc><ecls:expensesInvoiceClassification>"
        "<ecls:classificationMark>88</ecls:classificationMark><ecls:SenderVAT>094019245</ecls:SenderVAT>"
        "<ecls:invoicesExpensesClassificationDetails><ecls:lineNumber>2</ecls:lineNumber>"
        "<ecls:expensesClassificationDetailData><ecls:amount>1.00</ecls:amount></ecls:expensesClassificationDetailData>"
        "<ecls:expensesClassificationDetailData><ecls:amount>2.00</ecls:amount></ecls:expensesClassificationDetailData>"
        "<ecls:expensesClassificationDetailData><ecls:amount>3.00</ecls:amount></ecls:expensesClassificationDetailData>"
        "</ecls:invoicesExpensesClassificationDetails></ecls:expensesInvoiceClassification>"
        "</expensesClassificationsDoc>"
        "<cancelledInvoicesDoc><cancelledInvoice><invoiceMark>400001</invoiceMark>"
        "<cancellationMark>400050</cancellationMark><cancellationDate>2021-02-03</cancellationDate>"
        "</cancelledInvoice><cancelledInvoice><invoiceMark>400002</invoiceMark></cancelledInvoice>"
        "</cancelledInvoicesDoc></RequestedDoc>");

    const TInvoiceIncomeClassifications income = response.ParseIncomeClassifications();
    ASSERT_EQ(income.size(), 1u);
    EXPECT_EQ(income[0].classificationMark, QLatin1String("77"));
    EXPECT_EQ(income[0].transactionMode, QLatin1String("1"));
    // The input has an invoiceMark of 1, but this reader leaves the field empty; the
    // classificationMark is the one that is filled.
    EXPECT_EQ(income[0].invoiceMark, QString());
    ASSERT_EQ(income[0].lines.size(), 1u);
    ASSERT_EQ(income[0].lines[0].classifications.size(), 1u);
    EXPECT_EQ(income[0].lines[0].classifications[0].amount, QLatin1String("5.00"));

    const TInvoiceExpensesClassifications expenses = response.ParseExpensesClassifications();
    ASSERT_EQ(expenses.size(), 1u);
    EXPECT_EQ(expenses[0].SenderVAT, QLatin1String("094019245"));
    ASSERT_EQ(expenses[0].lines.size(), 1u);
    EXPECT_EQ(expenses[0].lines[0].lineNumber, QLatin1String("2"));
    ASSERT_EQ(expenses[0].lines[0].classifications.size(), 2u);   // the first two only
    EXPECT_EQ(expenses[0].lines[0].classifications[1].amount, QLatin1String("2.00"));

    const TCancels cancels = response.ParseCancelledInvoices();
    ASSERT_EQ(cancels.size(), 2u);
    EXPECT_EQ(cancels[0].cancellationMark, QLatin1String("400050"));
    // The date is converted to a QDate, while marks and amounts stay text.
    EXPECT_EQ(cancels[0].cancellationDate, QDate(2021, 2, 3));
    EXPECT_EQ(cancels[1].invoiceMark, QLatin1String("400002"));
    // A missing date gives an invalid QDate and no error, so test it with isValid before using it.
    EXPECT_FALSE(cancels[1].cancellationDate.isValid());
}
