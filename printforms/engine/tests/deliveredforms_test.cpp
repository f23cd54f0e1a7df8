// The document forms a new database comes with, printed through the delivered PDF
// printer and read back from the file.
#include "printformfixture.h"
#include <testsupport/retailaccess.h>

#include <printforms/engine/DocumentPrinting.h>
#include <printforms/engine/PrintFormsRegistration.h>

#include <documents/model/DocumentModel.h>
#include <documents/model/IssuerIdentity.h>

#include <items/labels/PrintVForm.h>

#include <pos/engine/T_Retail.h>
#include <pos/services/TRetailReceiptStore.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/data/AppInfo.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>

#include <testsupport/upgradesection.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

namespace {

constexpr int DeliveredPdfPrinter = 100;
constexpr int InvoiceForm = 100;
constexpr int ReceiptForm = 101;
constexpr int PaymentForm = 102;
constexpr int VatInclusiveSeriesFlag = 0x400000;

// One way a sales document reaches the database: the till keeps prices with VAT and
// the amounts it showed, whatever its series says; the document window keeps
// prices with or without VAT by its series, also on a series of the till's kind.
struct StoredDocument
{
    const char *Name;
    int SeriesKind; // DK_ID of the series, the document's RC_KIND
    int SeriesFlags;
    int LineKind; // IS_KIND: 0 a till sale, or the series' own kind
    double Price24; // IS_PRICE of the 24% line (3 pieces, 3,00 net off)
    double Price13; // IS_PRICE of the 13% line (1 piece)
    double DiscP24; // IS_DISCP of the 24% line
    bool Till; // written by the till, which keeps the receipt's currency (RC_CURRENCY)
    int Form;
};

void PrintTo(const StoredDocument &document, std::ostream *out)
{
    *out << document.Name;
}

// The figures every case must print: the 24% line nets 27,00 (30,00 less 3,00) with
// 6,48 VAT, the 13% line 5,00 with 0,65; 39,13 in all. A till whose transaction
// type does not show discounts stores the discounted amounts with no percentage.
const StoredDocument Documents[] = {
    { "TillInvoiceOnASeriesWithoutVatFlags", 42, 0, 0, 12.40, 5.65, 10, true, InvoiceForm },
    { "TillReceipt", 42, 0, 0, 12.40, 5.65, 10, true, ReceiptForm },
    { "TillDiscountWithoutPercentage", 42, 0, 0, 12.40, 5.65, 0, true, InvoiceForm },
    { "TillReceiptOnASeriesWithNetPrices", TillReceiptKind, SeriesFlag::RetailWithoutVat, 0, 12.40, 5.65, 10, true,
        ReceiptForm },
    { "BackOfficePricesWithVat", 42, VatInclusiveSeriesFlag, 42, 12.40, 5.65, 10, false, InvoiceForm },
    { "BackOfficePricesWithoutVat", 42, 0, 42, 10.00, 5.00, 10, false, InvoiceForm },
    // A retail receipt of the till's kind entered in the back office: a new series
    // (no price box) takes the retail price with VAT, a series with net prices net.
    { "BackOfficeReceiptOfTheTillsKind", TillReceiptKind, SeriesFlag::NewSeriesDefault, 0, 12.40, 5.65, 10, false,
        ReceiptForm },
    { "BackOfficeNetPricesOnTheTillsKind", TillReceiptKind, SeriesFlag::RetailWithoutVat, 0, 10.00, 5.00, 10, false,
        ReceiptForm },
};

// The text of a PDF file as pdftotext lays it out.
QString PdfLayoutText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The amounts written with a decimal comma on a printed line, in order.
QList<double> Amounts(const QString &line)
{
    QList<double> amounts;
    static const QRegularExpression amount(QStringLiteral("-?\\d+,\\d\\d(?!\\d)"));
    for (auto it = amount.globalMatch(line); it.hasNext();)
        amounts.append(it.next().captured().replace(u',', u'.').toDouble());
    return amounts;
}

QString LineWith(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return line;
    return QString();
}

class DeliveredFormTest : public PrintFormTest
{
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        InstallPrintFormsHooks();
        SetAppInfoValue(QStringLiteral("COMPANY_BRANCHNAME"), QStringLiteral("Κατάστημα Δοκιμής Α.Ε."));
        SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("099887766"));
        SetAppInfoValue(QStringLiteral("COMPANY_DOY"), QStringLiteral("Α' Αθηνών"));
        SetAppInfoValue(QStringLiteral("COMPANY_JOB"), QStringLiteral("Λιανικό εμπόριο"));
        SetAppInfoValue(QStringLiteral("COMPANY_ADDRESS"), QStringLiteral("Ερμού"));
        SetAppInfoValue(QStringLiteral("COMPANY_ADDRESSNO"), QStringLiteral("12"));
        SetAppInfoValue(QStringLiteral("COMPANY_ZIPCODE"), QStringLiteral("10563"));
        SetAppInfoValue(QStringLiteral("COMPANY_CITY"), QStringLiteral("Αθήνα"));
        LoadAppSettings();
        QDir(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices"))).removeRecursively();
    }

    void TearDown() override
    {
        MainState().SiteNumber = 0;
        QDir(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices"))).removeRecursively();
        PrintFormTest::TearDown();
    }

    void store(const StoredDocument &document, const char *vat24 = "1", const char *vat13 = "2")
    {
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE) "
                            "VALUES (201, 'ΤΠΥ', 'Τιμολόγιο Πώλησης', %1, %2, 3)")
                 .arg(document.SeriesKind)
                 .arg(document.SeriesFlags));
        execWith(QStringLiteral(
                     "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                     "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, RC_TOTFV1, RC_TOTNV2, "
                     "RC_TOTFV2, RC_CURRENCY) VALUES (9, 7, '2026-03-14', '10:20:30', :KIND, 201, '000077', 101, 0, "
                     "1, 'F', 0, 39.13, 27.00, 6.48, 5.00, 0.65, :CURRENCY)"),
            { { QStringLiteral("KIND"), document.SeriesKind },
                { QStringLiteral("CURRENCY"), document.Till ? QVariant(0) : QVariant() } });
        struct Line
        {
            int Row;
            double Quantity;
            double Price;
            double DiscP;
            const char *Vat;
            double Rate;
            double Value;
            double NetValue;
        };
        const Line lines[] = { { 70, 3, document.Price24, document.DiscP24, vat24, 24, 33.48, 27.00 },
            { 80, 1, document.Price13, 0, vat13, 13, 5.65, 5.00 } };
        int n = 0;
        for (const Line &line : lines) {
            execWith(QStringLiteral(
                         "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                         "IS_DISCP, VAT_CODE, VAT_DATA, IS_VALUE, IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) "
                         "VALUES (:ID, 9, 7, :KIND, :IP, :QUANT, :PRICE, :DISCP, :VAT, :RATE, :VALUE, :NET, "
                         "'2026-03-14', '10:20:30', 101)"),
                { { QStringLiteral("ID"), 9000 + ++n }, { QStringLiteral("KIND"), document.LineKind },
                    { QStringLiteral("IP"), line.Row }, { QStringLiteral("QUANT"), line.Quantity },
                    { QStringLiteral("PRICE"), line.Price }, { QStringLiteral("DISCP"), line.DiscP },
                    { QStringLiteral("VAT"), QString::fromUtf8(line.Vat) },
                    { QStringLiteral("RATE"), line.Rate },
                    { QStringLiteral("VALUE"), line.Value }, { QStringLiteral("NET"), line.NetValue } });
        }
    }

    // The site's VAT codes: the given codes of 24% and 13% alone, and the price rows of
    // items 7 and 8 carrying them as the item window keeps them.
    void setVatCodes(const char *code24, const char *code13)
    {
        exec(QStringLiteral("DELETE FROM VAT"));
        execWith(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (7, :C24, 24, 24)"),
            { { QStringLiteral("C24"), QString::fromUtf8(code24) } });
        execWith(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (9, :C13, 13, 13)"),
            { { QStringLiteral("C13"), QString::fromUtf8(code13) } });
        execWith(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = :C24 WHERE IP_ID = 70"),
            { { QStringLiteral("C24"), QString::fromUtf8(code24) } });
        execWith(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = :C13 WHERE IP_ID = 80"),
            { { QStringLiteral("C13"), QString::fromUtf8(code13) } });
    }

    // Prints the document with the delivered printer and form; the PDF's text by lines.
    QStringList printed(int form, int rcId = 9, int rcPos = 7)
    {
        EXPECT_TRUE(PrintVForm({ &DataMod->IBTransaction, 1, rcId, false, QStringLiteral("ΤΠΥ000077"), form,
            DeliveredPdfPrinter, rcPos }));
        const QDir invoices(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")));
        const QStringList files = invoices.entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        pdfPath = invoices.filePath(files.first());
        return PdfLayoutText(pdfPath).split(u'\n');
    }

    const TScopedHook<TPrintVFormHandler> m_print { PrintVFormHandler() };
    const TScopedHook<TBeginVFormPrintHandler> m_begin { BeginVFormPrintHandler() };
    const TScopedHook<TEndVFormPrintHandler> m_end { EndVFormPrintHandler() };
    const TScopedHook<TPrintVFormForFeatureHandler> m_feature { PrintVFormForFeatureHandler() };
    QString pdfPath;
};

// One printed document line: its item, its amounts (quantity, unit price without VAT,
// discount, net value, VAT, value) and its VAT rate as printed.
struct PrintedLine
{
    const char *Item;
    QList<double> Amounts;
    const char *Rate;
};

// The document lines a back-office window or the till keeps with the line's discount.
const QList<PrintedLine> DiscountedLines = { { "Είδος 7", { 3.00, 10.00, 3.00, 27.00, 6.48, 33.48 }, " 24 " },
    { "Είδος 8", { 1.00, 5.00, 0.00, 5.00, 0.65, 5.65 }, " 13 " } };

// The figures of the two-rate document with its discount, as the PDF shows them.
void ExpectTheDocumentsFigures(
    const QStringList &lines, bool withParty, const QList<PrintedLine> &expectedLines = DiscountedLines)
{
    const QString text = lines.join(u'\n');
    ASSERT_FALSE(text.trimmed().isEmpty());

    // The issuer, from the company identity.
    for (const char *issuer :
        { "Κατάστημα Δοκιμής Α.Ε.", "099887766", "Α' Αθηνών", "Ερμού 12", "10563 Αθήνα" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(issuer))) << issuer << "\n" << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("Πελάτης")), withParty) << text.toStdString();

    // Per line: quantity, unit price without VAT, discount, net value, VAT rate, VAT, value.
    QStringList itemLines;
    for (const QString &line : lines)
        if (line.contains(QStringLiteral("Είδος ")))
            itemLines << line;
    ASSERT_EQ(itemLines.size(), expectedLines.size()) << text.toStdString();
    // The form's query has no order: each expected line must be printed once, in any place.
    QList<PrintedLine> unmatched = expectedLines;
    double linesTotal = 0;
    for (const QString &line : std::as_const(itemLines)) {
        const QList<double> amounts = Amounts(line);
        const auto found = std::find_if(unmatched.begin(), unmatched.end(), [&](const PrintedLine &expected) {
            return line.contains(QString::fromUtf8(expected.Item)) && amounts == expected.Amounts
                && line.contains(QLatin1String(expected.Rate));
        });
        EXPECT_NE(found, unmatched.end()) << "unexpected line: " << line.toStdString();
        if (found != unmatched.end())
            unmatched.erase(found);
        if (amounts.size() == 6) {
            EXPECT_NEAR(amounts[0] * amounts[1] - amounts[2], amounts[3], 0.001) << line.toStdString();
            EXPECT_NEAR(amounts[3] + amounts[4], amounts[5], 0.001) << line.toStdString();
            linesTotal += amounts[5];
        }
    }

    // Per VAT rate: net, VAT and gross; one row per rate that has an amount, in the
    // order of the document's VAT slots.
    const QString analysisHead = LineWith(lines, QStringLiteral("Καθαρή αξία"));
    const qsizetype head = lines.indexOf(analysisHead);
    ASSERT_GE(head, 0) << text.toStdString();
    QStringList analysis;
    for (qsizetype i = head + 1; i < lines.size() && !lines.at(i).contains(QStringLiteral("---")); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            analysis.append(lines.at(i).simplified());
    analysis.sort();
    EXPECT_EQ(analysis.join(u'|'), QStringLiteral("13 5,00 0,65 5,65|24 27,00 6,48 33,48")) << text.toStdString();

    // The totals equal the lines and the analysis.
    const auto total = [&lines](const char *caption) {
        const QList<double> amounts = Amounts(LineWith(lines, QString::fromUtf8(caption)));
        return amounts.isEmpty() ? -1.0 : amounts.last();
    };
    EXPECT_DOUBLE_EQ(total("Σύνολο:"), 39.13);
    EXPECT_NEAR(linesTotal, 39.13, 0.001);
    EXPECT_DOUBLE_EQ(total("Καθαρή αξία:"), 32.00);
    EXPECT_DOUBLE_EQ(total("Φ.Π.Α.:"), 7.13);

    // Amounts use the decimal comma only.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d\\.\\d\\d(?!\\d)"))))
        << text.toStdString();
}

class StoredDocumentTest : public DeliveredFormTest, public ::testing::WithParamInterface<StoredDocument>
{
};

TEST_P(StoredDocumentTest, PrintsIssuerNetAndVatPerLineAndPerRateWithTotalsThatAddUp)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const StoredDocument &document = GetParam();
    store(document);
    ExpectTheDocumentsFigures(printed(document.Form), document.Form == InvoiceForm);

    // The user is told where the file went.
    ASSERT_FALSE(pdfPath.isEmpty());
    EXPECT_TRUE(messages.filter(QDir::toNativeSeparators(pdfPath)).size() == 1)
        << messages.join(u'|').toStdString();
}

// A receipt of payment prints the issuer, the party and one line per payment, whose
// amounts add up to the document's total; no item columns.
TEST_F(DeliveredFormTest, PaymentReceiptPrintsOneLinePerPaymentAndTheTotal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE) "
                        "VALUES (201, 'ΑΠΕ', 'Απόδειξη Είσπραξης', 81, 0, 3)"));
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                        "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_COMMENT) VALUES (9, 7, '2026-03-14', "
                        "'10:20:30', 81, 201, '000077', 101, 0, 1, 'F', 0, 42.50, 'Εξόφληση τιμολογίου')"));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (91, 9, 7, 41, 1, 30, '2026-03-14', '10:20:30', 101)"));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (92, 9, 7, 41, 1, 12.5, '2026-03-14', '10:20:30', 101)"));
    const QString mode = value(QStringLiteral("SELECT PM_DESC FROM PAYMODE WHERE PM_ID = 1")).toString();
    ASSERT_TRUE(PrintVForm({ &DataMod->IBTransaction, 4, 9, false, QStringLiteral("ΑΠΕ000077"), PaymentForm,
        DeliveredPdfPrinter, 7 }));
    const QDir invoices(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")));
    ASSERT_EQ(invoices.entryList(QDir::Files).size(), 1);
    const QStringList lines = PdfLayoutText(invoices.filePath(invoices.entryList(QDir::Files).first())).split(u'\n');
    const QString text = lines.join(u'\n');
    for (const char *shown : { "Κατάστημα Δοκιμής Α.Ε.", "099887766", "Απόδειξη Είσπραξης", "Πελάτης", "094000001",
             "Εξόφληση τιμολογίου" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Φ.Π.Α."))) << text.toStdString();
    QList<double> paid;
    for (const QString &line : lines)
        if (line.trimmed().startsWith(mode))
            paid += Amounts(line);
    EXPECT_EQ(paid, (QList<double> { 30.00, 12.50 })) << text.toStdString();
    EXPECT_EQ(Amounts(LineWith(lines, QStringLiteral("Σύνολο:"))), QList<double> { 42.50 }) << text.toStdString();
}

// One line the till sells: price row, item, quantity, price with VAT, kind, VAT code.
struct TillSale
{
    int PriceRow;
    int Item;
    double Quantity;
    double Price;
    SaleLineKind Kind;
    const char *Vat;
    double Rate;
};

// A receipt the till computed and stored itself on the series 201 (kind, flags):
// its VAT slots numbered as the station set-up loads them, the site's VAT codes in
// code order. Returns its RC_ID (RC_POS 1).
int StoreTillReceipt(const std::function<void(const QString &)> &exec, int seriesKind,
    const std::vector<TillSale> &sales)
{
    for (const char *table : { "PAYMENT", "ITEMSALE", "RECEIPT" })
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    MainState().SiteNumber = 1;
    SetAppInfoInt(QStringLiteral("SERIALID"), 1);
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, DS_AUTO, "
                        "DS_NUMBER) VALUES (201, 'ΤΠΥ', 'Σειρά', %1, 0, 3, 'T', 76)")
             .arg(seriesKind));
    DataMod->IBTransaction.commitRetaining();

    T_Retail till;
    const auto codes = fb::SelectRows(DataMod->IBTransaction,
        QStringLiteral("SELECT VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"));
    for (std::size_t slot = 1; slot <= 8 && codes->next(); ++slot)
        till.SetupSettings().VatTable[slot] = { codes->value(0).toString().at(0), codes->value(1).toDouble() };
    for (const TillSale &sale : sales) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.PriceId = sale.PriceRow;
        line->rec.ItemId = sale.Item;
        line->rec.Kind = sale.Kind;
        line->rec.Code.setText(QString::number(sale.PriceRow));
        line->rec.Quantity = sale.Quantity;
        line->rec.Price = sale.Price;
        line->rec.VatCode = VatCodeByte(QString::fromUtf8(sale.Vat).at(0));
        line->rec.VatRate = sale.Rate;
        till.Receipt.AddLine(std::move(line), TestReceiptKey());
    }
    // The receipt's header as the journal's read-back would put it.
    TStatusRec status = till.Receipt.StatusRecord();
    status.Receipt.TransSeries = 201;
    status.Receipt.Fiscal = 1;
    status.Receipt.ReceiptNo.setText(QStringLiteral("000077"));
    till.Receipt.RestoreStatus(status, TestReceiptKey());
    till.RecalcReceiptTotals();
    const TReceiptRec &receipt = till.Receipt.Header();
    EXPECT_DOUBLE_EQ(receipt.Total, 39.13);
    TPayLineRec payment {};
    payment.Committed = 1;
    payment.Value = payment.Amount = payment.CurrencyAmount = receipt.Total;
    payment.PmId = 1;
    payment.PayKind = 41;
    till.Receipt.AddPayment(payment, TestReceiptKey());

    fb::Transaction own(&DataMod->IBase);
    TRetailReceiptStore store(own, till);
    store.SiteNumber = 1;
    EXPECT_EQ(store.BeginReceiptSave(), 1);
    const TReceiptSaveResult saved = store.SaveReceipt();
    EXPECT_EQ(saved.Answer(), 1) << saved.Error.toStdString();
    own.commit();
    DataMod->IBTransaction.commitRetaining();
    return store.ReceiptId();
}

// A receipt the till computed and stored itself, with an item discount, on an invoice
// series without VAT flags.
TEST_F(DeliveredFormTest, AReceiptTheTillStoredPrintsWhatTheTillTotalled)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    setVatCodes("A", "B");
    const int rcId = StoreTillReceipt([this](const QString &sql) { exec(sql); }, 42,
        { { 70, 7, 3, 12.40, SaleLineKind::Sale, "A", 24 }, { 70, 7, 1, -3.72, SaleLineKind::Discount, "A", 24 },
            { 80, 8, 1, 5.65, SaleLineKind::Sale, "B", 13 } });

    // The till keeps an item's discount as a line of its own, priced with VAT.
    ExpectTheDocumentsFigures(printed(InvoiceForm, rcId, 1), true,
        { { "Είδος 7", { 3.00, 10.00, 0.00, 30.00, 7.20, 37.20 }, " 24 " },
            { "Είδος 7", { 1.00, -3.00, 0.00, -3.00, -0.72, -3.72 }, " 24 " },
            { "Είδος 8", { 1.00, 5.00, 0.00, 5.00, 0.65, 5.65 }, " 13 " } });
}

// VAT codes as a site may give them. The till numbers a document's VAT slots by the
// place of the code among the site's codes, the document windows by its letter; an
// item whose category changed after the sale carries another code than its line.
struct VatCodeSet
{
    const char *Name;
    const char *Code24;
    const char *Code13;
    bool Till; // the till sold it, else the rows of a back-office document
    const char *PriceRowCode24; // the 24% item's price row now (else its line's code)
    const char *PriceRowCode13;
    int Form;
};

void PrintTo(const VatCodeSet &set, std::ostream *out)
{
    *out << set.Name;
}

const VatCodeSet VatCodeSets[] = {
    { "TillCodesFromTheFirstLetter", "1", "2", true, nullptr, nullptr, ReceiptForm },
    { "TillCodesOutOfOrder", "3", "1", true, nullptr, nullptr, InvoiceForm },
    { "TillGreekCodesWithAGap", "Γ", "Α", true, nullptr, nullptr, ReceiptForm },
    { "BackOfficeItemsThatChangedCategory", "1", "2", false, "2", "1", InvoiceForm },
};

class VatCodeSetTest : public DeliveredFormTest, public ::testing::WithParamInterface<VatCodeSet>
{
};

// Every row of the VAT analysis shows its rate beside its amounts, whatever codes
// the site gave its VAT categories.
TEST_P(VatCodeSetTest, EveryVatRowOfTheAnalysisShowsItsRate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const VatCodeSet &set = GetParam();
    setVatCodes(set.Code24, set.Code13);
    int rcId = 9;
    int rcPos = 7;
    if (set.Till) {
        rcId = StoreTillReceipt([this](const QString &sql) { exec(sql); }, 42,
            { { 70, 7, 3, 11.16, SaleLineKind::Sale, set.Code24, 24 },
                { 80, 8, 1, 5.65, SaleLineKind::Sale, set.Code13, 13 } });
        rcPos = 1;
    } else {
        store(Documents[4], set.Code24, set.Code13);
    }
    if (set.PriceRowCode24) {
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = '%1' WHERE IP_ID = 70")
                 .arg(QString::fromUtf8(set.PriceRowCode24)));
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = '%1' WHERE IP_ID = 80")
                 .arg(QString::fromUtf8(set.PriceRowCode13)));
        DataMod->IBTransaction.commitRetaining();
    }
    const QList<PrintedLine> lines = set.Till
        ? QList<PrintedLine> { { "Είδος 7", { 3.00, 9.00, 0.00, 27.00, 6.48, 33.48 }, " 24 " },
              { "Είδος 8", { 1.00, 5.00, 0.00, 5.00, 0.65, 5.65 }, " 13 " } }
        : DiscountedLines;
    ExpectTheDocumentsFigures(printed(set.Form, rcId, rcPos), set.Form == InvoiceForm, lines);
}

INSTANTIATE_TEST_SUITE_P(Sites, VatCodeSetTest, ::testing::ValuesIn(VatCodeSets),
    [](const ::testing::TestParamInfo<VatCodeSet> &info) { return info.param.Name; });

// Runs the upgrade from the checkpoint before the step whose section holds marker.
void UpgradeFromBeforeTheStepWith(const QString &marker)
{
    const QString before = UpgradeSectionHolding(marker).Before;
    ASSERT_FALSE(before.isEmpty()) << "no upgrade step holds " << marker.toStdString();
    const QString failed = RunUpgradeFrom(before);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
}

// The invoice form's party: the whole address of the party (street and number, post
// code and city, as the issuer's prints) under the title its document's kind gives it;
// on a new database, and on one made before, whose delivered form the upgrade mends
// where the site left it as delivered.
struct InvoiceFormHistory
{
    const char *Name;
    // The database holds the invoice form as it was delivered before.
    bool Older;
    // What the site had made of the customer's street line, kept by the upgrade.
    const char *SitesStreet;
    const char *Address;
};

const InvoiceFormHistory InvoiceFormHistories[] = {
    {"NewDatabase", false, nullptr, "Διεύθυνση: Πατησίων 44 11257 Αθήνα"},
    {"UpgradedFromTheOlderForm", true, nullptr, "Διεύθυνση: Πατησίων 44 11257 Αθήνα"},
    {"UpgradedKeepsTheSitesOwnStreetLine", true, "&56:30", "Διεύθυνση: Πατησίων 11257 Αθήνα"},
};

class InvoiceFormHistoryTest : public DeliveredFormTest, public ::testing::WithParamInterface<InvoiceFormHistory>
{
protected:
    // The invoice form as stored: its template and its entries.
    static QString storedInvoiceForm()
    {
        return fb::SelectValue(DataMod->IBTransaction,
                   QStringLiteral("SELECT F.VF_MEMO || '|' || (SELECT LIST(D, '|') FROM (SELECT VFD_NO || '=' || "
                                  "VFD_DATA || '/' || VFD_COMMENT AS D FROM VFORMDETAIL WHERE VF_ID = 100 "
                                  "ORDER BY VFD_NO)) FROM VFORM F WHERE F.VF_ID = 100"))
            .toString();
    }

    static void upgradeFromBeforeTheStep() { UpgradeFromBeforeTheStepWith(QStringLiteral("UPDATE VFORM SET VF_MEMO")); }
};

TEST_P(InvoiceFormHistoryTest, TheInvoicePrintsThePartysWholeAddressUnderItsTitle)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const InvoiceFormHistory &history = GetParam();
    const QString delivered = storedInvoiceForm();
    if (history.Older) {
        // The invoice form as databases made before were given it.
        exec(QStringLiteral("UPDATE VFORM SET VF_MEMO = REPLACE(VF_MEMO, '@34          @4', 'Πελάτης: @4') "
                            "WHERE VF_ID = 100"));
        exec(QStringLiteral("UPDATE VFORMDETAIL SET VFD_DATA = '&56:50', VFD_COMMENT = 'Διεύθυνση πελάτη' "
                            "WHERE VF_ID = 100 AND VFD_NO = 8"));
        exec(QStringLiteral("UPDATE VFORMDETAIL SET VFD_DATA = '&63:30', VFD_COMMENT = 'Πόλη πελάτη' "
                            "WHERE VF_ID = 100 AND VFD_NO = 19"));
        exec(QStringLiteral("DELETE FROM VFORMDETAIL WHERE VF_ID = 100 AND VFD_NO = 34"));
        if (history.SitesStreet) {
            exec(QStringLiteral("UPDATE VFORMDETAIL SET VFD_DATA = '%1' WHERE VF_ID = 100 AND VFD_NO = 8")
                     .arg(QString::fromUtf8(history.SitesStreet)));
        }
        ASSERT_NE(storedInvoiceForm(), delivered);
        // Twice: a run stopped inside the step runs it again.
        upgradeFromBeforeTheStep();
        upgradeFromBeforeTheStep();
        if (!history.SitesStreet) {
            EXPECT_EQ(storedInvoiceForm().toStdString(), delivered.toStdString());
        }
        EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                      QStringLiteral("SELECT COUNT(*) FROM VFORMDETAIL WHERE VF_ID = 100 AND VFD_NO = 34"))
                      .toInt(),
            1);
    }
    exec(QStringLiteral("UPDATE ACCOUNT SET ACC_CODE = 'C001', ACC_ADDR1 = 'Πατησίων', ACC_ADDR1NO = '44', "
                        "ACC_ZIP = '11257', ACC_CITY = 'Αθήνα' WHERE ACC_ID = 101"));
    const struct
    {
        int Kind;
        const char *Title;
        const char *OtherTitle;
    } kinds[] = { { 42, "Πελάτης:", "Προμηθευτής:" }, { 23, "Προμηθευτής:", "Πελάτης:" } };
    for (const auto &kind : kinds) {
        exec(QStringLiteral("DELETE FROM ITEMSALE"));
        exec(QStringLiteral("DELETE FROM RECEIPT"));
        exec(QStringLiteral("DELETE FROM DOCSERIES WHERE DS_ID = 201"));
        StoredDocument document = Documents[5];
        document.SeriesKind = document.LineKind = kind.Kind;
        store(document);
        QDir(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices"))).removeRecursively();
        const QStringList lines = printed(InvoiceForm);
        const QString text = lines.join(u'\n');
        const QString party = LineWith(lines, QString::fromUtf8(kind.Title)).simplified();
        EXPECT_EQ(party, QString::fromUtf8(kind.Title) + QStringLiteral(" Πελάτης")) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(kind.OtherTitle))) << text.toStdString();
        EXPECT_EQ(LineWith(lines, QStringLiteral("Διεύθυνση:")).simplified(), QString::fromUtf8(history.Address))
            << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, InvoiceFormHistoryTest, ::testing::ValuesIn(InvoiceFormHistories),
    [](const ::testing::TestParamInfo<InvoiceFormHistory> &info) { return std::string(info.param.Name); });

// The receipt and payment form's party: street and number, post code and city, as the
// invoice form prints them; on a new database, and on one made before, whose delivered
// form the upgrade mends where the site left it as delivered.
class PaymentFormHistoryTest : public DeliveredFormTest, public ::testing::WithParamInterface<InvoiceFormHistory>
{
};

const InvoiceFormHistory PaymentFormHistories[] = {
    {"NewDatabase", false, nullptr, "Διεύθυνση: Πατησίων 44 11257 Αθήνα"},
    {"UpgradedFromTheOlderForm", true, nullptr, "Διεύθυνση: Πατησίων 44 11257 Αθήνα"},
    {"UpgradedKeepsTheSitesOwnStreetLine", true, "&56:30", "Διεύθυνση: Πατησίων 11257 Αθήνα"},
};

TEST_P(PaymentFormHistoryTest, ThePaymentReceiptPrintsThePartysWholeAddress)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const InvoiceFormHistory &history = GetParam();
    if (history.Older) {
        // The party's lines as databases made before were given them.
        exec(QStringLiteral("UPDATE VFORMDETAIL SET VFD_DATA = '%1', VFD_COMMENT = 'Διεύθυνση συναλλασσόμενου' "
                            "WHERE VF_ID = 102 AND VFD_NO = 8")
                 .arg(QString::fromUtf8(history.SitesStreet ? history.SitesStreet : "&56:50")));
        exec(QStringLiteral("UPDATE VFORMDETAIL SET VFD_DATA = '&63:30', VFD_COMMENT = 'Πόλη συναλλασσόμενου' "
                            "WHERE VF_ID = 102 AND VFD_NO = 19"));
        // Twice: a run stopped inside the step runs it again.
        UpgradeFromBeforeTheStepWith(QStringLiteral("WHERE VF_ID = 102 AND VFD_NO = 8"));
        UpgradeFromBeforeTheStepWith(QStringLiteral("WHERE VF_ID = 102 AND VFD_NO = 8"));
    }
    exec(QStringLiteral("UPDATE ACCOUNT SET ACC_ADDR1 = 'Πατησίων', ACC_ADDR1NO = '44', ACC_ZIP = '11257', "
                        "ACC_CITY = 'Αθήνα' WHERE ACC_ID = 101"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE) "
                        "VALUES (201, 'ΑΠΕ', 'Απόδειξη Είσπραξης', 81, 0, 3)"));
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                        "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE) VALUES (9, 7, '2026-03-14', "
                        "'10:20:30', 81, 201, '000077', 101, 0, 1, 'F', 0, 30)"));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (91, 9, 7, 41, 1, 30, '2026-03-14', '10:20:30', 101)"));
    ASSERT_TRUE(PrintVForm({ &DataMod->IBTransaction, 4, 9, false, QStringLiteral("ΑΠΕ000077"), PaymentForm,
        DeliveredPdfPrinter, 7 }));
    const QDir invoices(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")));
    ASSERT_EQ(invoices.entryList(QDir::Files).size(), 1);
    const QStringList lines = PdfLayoutText(invoices.filePath(invoices.entryList(QDir::Files).first())).split(u'\n');
    EXPECT_EQ(LineWith(lines, QStringLiteral("Διεύθυνση:")).simplified(), QString::fromUtf8(history.Address))
        << lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, PaymentFormHistoryTest, ::testing::ValuesIn(PaymentFormHistories),
    [](const ::testing::TestParamInfo<InvoiceFormHistory> &info) { return std::string(info.param.Name); });

// A series that names no form (a new series as the series window makes it, or one of
// an existing database) prints with the delivered form of its kind: a payment on the
// payment receipt, a retail receipt on the receipt, an invoice on the invoice form.
TEST_F(DeliveredFormTest, ASeriesWithoutAFormPrintsWithTheDeliveredFormOfItsKind)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const struct
    {
        const char *code;
        int kind; // DK_ID of the series
        int docType;
        QStringList shown, notShown;
    } cases[] = {
        {"ΑΠΛ", 61, 3, {QStringLiteral("Τρόπος πληρωμής"), QStringLiteral("Συναλλασσόμενος: Πελάτης")},
         {QStringLiteral("Πελάτης:"), QStringLiteral("Φ.Π.Α.")}},
        {"ΑΛΠ", 46, 2, {QStringLiteral("Πληρωμή:"), QStringLiteral("Ανάλυση Φ.Π.Α.")},
         {QStringLiteral("Πελάτης:"), QStringLiteral("Τρόπος πληρωμής")}},
        {"ΤΠΥ", 42, 2, {QStringLiteral("Πελάτης:"), QStringLiteral("Ανάλυση Φ.Π.Α.")},
         {QStringLiteral("Πληρωμή:"), QStringLiteral("Τρόπος πληρωμής")}},
    };
    QDir invoices(QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")));
    int id = 300;
    for (const auto &c : cases) {
        ++id;
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, PR_ID) "
                            "VALUES (%1, '%2', 'Σειρά', %3, 0, 3, %4)")
                 .arg(id)
                 .arg(QString::fromUtf8(c.code))
                 .arg(c.kind)
                 .arg(DeliveredPdfPrinter));
        if (c.docType == 3)
            exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                                "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE) VALUES (%1, 7, '2026-03-14', "
                                "'10:20:30', 61, %1, '000042', 101, 0, 1, 'F', 0, 50)")
                     .arg(id));
        else
            addDocument(id, {{70, 3, 2.00, "1"}}, id);
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (%1, %1, 7, 41, 1, 50, '2026-03-14', '10:20:30', 101)")
                 .arg(id));
        invoices.removeRecursively();
        ASSERT_TRUE(PrintDocumentStep({&DataMod->IBTransaction, c.docType, id, 7, false})) << c.code;
        const QStringList files = QDir(invoices.path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << c.code << " " << messages.join(u'|').toStdString();
        const QString text = PdfLayoutText(QDir(invoices.path()).filePath(files.first()));
        for (const QString &shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << c.code << ": " << shown.toStdString() << "\n" << text.toStdString();
        for (const QString &notShown : c.notShown)
            EXPECT_FALSE(text.contains(notShown)) << c.code << ": " << notShown.toStdString() << "\n"
                                                  << text.toStdString();
    }
    // The payment receipt prints its pay mode and amount, not a line of zeros.
    EXPECT_TRUE(messages.filter(QStringLiteral("φόρμα")).isEmpty()) << messages.join(u'|').toStdString();
}

// A fiscal document printed while the company's tax number is empty warns once for the
// run of the program, naming the window where it is set; a second print of it and the
// next fiscal document do not warn again, and a document that is not fiscal (an order)
// never does.
TEST_F(DeliveredFormTest, AFiscalDocumentPrintedWithoutTheIssuersTaxNumberWarnsOnce)
{
    ResetIssuerTaxIdWarnings();
    SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QString());
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, PR_ID) "
                        "VALUES (301, 'ΠΠ', 'Παραγγελία', 51, 0, 3, %1)")
             .arg(DeliveredPdfPrinter));
    addDocument(301, {{70, 1, 2.00, "1"}}, 301);
    store(Documents[0]);
    messages.clear();
    const auto print = [](int rcId) {
        return PrintVForm({&DataMod->IBTransaction, 1, rcId, false, QStringLiteral("ΤΠΥ000077"), InvoiceForm,
                           DeliveredPdfPrinter, 7});
    };
    ASSERT_TRUE(print(301));
    EXPECT_TRUE(messages.filter(QStringLiteral("Α.Φ.Μ.")).isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(print(9));
    ASSERT_TRUE(print(9));
    // Another fiscal document after it goes without a word: the user has been told.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, PR_ID) "
                        "VALUES (302, 'ΤΔ', 'Τιμολόγιο', 42, 0, 3, %1)")
             .arg(DeliveredPdfPrinter));
    addDocument(302, {{70, 1, 2.00, "1"}}, 302);
    ASSERT_TRUE(print(302));
    const QStringList warned = messages.filter(QStringLiteral("Α.Φ.Μ."));
    ASSERT_EQ(warned.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(warned.front(), MissingIssuerTaxIdText());
    EXPECT_TRUE(warned.front().contains(QStringLiteral("Βοηθητικά / Παράμετροι / Εφαρμογής / \"Στοιχεία Καταστήματος\"")));
    ResetIssuerTaxIdWarnings();
}

INSTANTIATE_TEST_SUITE_P(Documents, StoredDocumentTest, ::testing::ValuesIn(Documents),
    [](const ::testing::TestParamInfo<StoredDocument> &info) { return info.param.Name; });

} // namespace
