// "Αποδείξεις Είσπραξης" and "Αποδείξεις Πληρωμής" typed into as a clerk types, saved,
// and printed by the window as its save ends, on the payment receipt form a new shop's
// series prints with: the printed payment line and "Σύνολο:" say what the screen showed
// and what the rows hold.
#include <printforms/engine/DocumentPrinting.h>
#include <printforms/engine/PrintFormsRegistration.h>

#include <testsupport/docforms/paymentwindowtyping.h>
#include <testsupport/scopedhook.h>

#include <documents/forms/DocumentPrint.h>
#include <documents/forms/ReceiptForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <items/labels/PrintVForm.h>

#include <core/appfolder.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The amounts written with a decimal comma on a printed line, in order.
QList<double> PrintedAmounts(const QString &line)
{
    QList<double> amounts;
    static const QRegularExpression amount(QStringLiteral("-?\\d+(\\.\\d\\d\\d)*,\\d\\d(?!\\d)"));
    for (auto it = amount.globalMatch(line); it.hasNext();)
        amounts.append(it.next().captured().remove(u'.').replace(u',', u'.').toDouble());
    return amounts;
}

class PaymentWindowPrint : public PaymentWindowTest, public testing::WithParamInterface<TTypedPayment>
{
protected:
    void SetUp() override
    {
        PaymentWindowTest::SetUp();
        InstallPrintFormsHooks();
        // As a new shop's series: the delivered PDF printer, no form of its own, and the
        // question "print it?" after each new document is saved.
        execute(QStringLiteral("UPDATE DOCSERIES SET PR_ID = 100, VF_ID = NULL, DS_PRINTMODE = 1 WHERE DS_ID IN (%1, %2)")
                    .arg(CustomerSeries)
                    .arg(SupplierSeries));
        QDir(invoices()).removeRecursively();
    }

    void TearDown() override
    {
        QDir(invoices()).removeRecursively();
        PaymentWindowTest::TearDown();
    }

    static QString invoices() { return QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")); }

    // The one PDF printed, as pdftotext lays it out, by lines.
    static QStringList printedLines()
    {
        const QStringList files = QDir(invoices()).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(u'|').toStdString();
        if (files.isEmpty())
            return {};
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QDir(invoices()).filePath(files.first()), QStringLiteral("-") });
        pdftotext.waitForFinished(60000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n');
    }

    QStringList questions;
    const TScopedHook<TPrintVFormHandler> m_print { PrintVFormHandler() };
    const TScopedHook<TBeginVFormPrintHandler> m_begin { BeginVFormPrintHandler() };
    const TScopedHook<TEndVFormPrintHandler> m_end { EndVFormPrintHandler() };
    const TScopedHook<TPrintVFormForFeatureHandler> m_feature { PrintVFormForFeatureHandler() };
    const TScopedHook<TDocumentPrintHandler> m_documents { DocumentPrintHandler() };
    const TScopedHook<TDocumentPrintAsker> m_asker { DocumentPrintAsker(), [this](const QString &question, bool) {
                                                        questions << question;
                                                        return true;
                                                    } };
};

// The amount, Enter, the pay mode's code, Enter; saved and printed at Yes: the form prints one line of the mode chosen with the amount typed, and its total, as the
// screen showed them and as PAYMENT and RECEIPT hold them.
TEST_P(PaymentWindowPrint, ThePrintedPaymentAndTotalAreTheScreensAndTheRows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const TTypedPayment &c = GetParam();
    TReceiptForm &form = openedPayments(c.Supplier);
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert) << form.LastRefusal().toStdString();
    typePayment(form, QLatin1String(c.Party), QLatin1String(c.Amount), QLatin1String(c.ModeCode));
    ASSERT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    TFDBGrid &grid = *form.DetailGrid;
    ASSERT_EQ(grid.model()->rowCount(), 1);
    const double line = shown(cell(grid, 0, "PT_VALUE"));
    const double payable = shown(form.EdPayable->text());
    const int mode = form.PaymentFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger();

    ASSERT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(questions, QStringList { QStringLiteral("Να εκτυπωθεί το παραστατικό ;") });

    const QStringList lines = printedLines();
    const QString text = lines.join(u'\n');
    const QString modeName =
        committed(QStringLiteral("SELECT PM_DESC FROM PAYMODE WHERE PM_ID = %1").arg(mode)).toString().trimmed();
    ASSERT_FALSE(modeName.isEmpty());
    QList<double> paid;
    QList<double> total;
    for (const QString &printed : lines) {
        if (printed.trimmed().startsWith(modeName))
            paid += PrintedAmounts(printed);
        if (printed.contains(QStringLiteral("Σύνολο:")))
            total += PrintedAmounts(printed);
    }
    const double typed = QString::fromLatin1(c.Amount).toDouble();
    const double stored = committed(QStringLiteral("SELECT LIST(PT_VALUE) FROM PAYMENT")).toDouble();
    const double value = committed(QStringLiteral("SELECT RC_VALUE FROM RECEIPT")).toDouble();
    // Screen, rows and print each say the amount typed.
    EXPECT_EQ((QList<double> { line, payable, stored, value }), (QList<double> { typed, typed, typed, typed }));
    EXPECT_EQ(paid, QList<double> { line }) << text.toStdString();
    EXPECT_EQ(paid, QList<double> { stored }) << text.toStdString();
    EXPECT_EQ(total, QList<double> { payable }) << text.toStdString();
    EXPECT_EQ(total, QList<double> { value }) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, PaymentWindowPrint, testing::ValuesIn(TypedPayments), TypedPaymentName);

} // namespace
