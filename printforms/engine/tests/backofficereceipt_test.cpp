// A retail receipt of the till's kind keyed into the back office's sales window on a
// series as a new shop makes it, saved, and printed by the series on the delivered
// receipt form: the line is priced as the series says, and prints so.
#include <printforms/engine/PrintFormsRegistration.h>

#include <testsupport/docforms/docforms_fixture.h>
#include <testsupport/docforms/documentdialogs.h>
#include <testsupport/scopedhook.h>

#include <documents/forms/DocumentPrint.h>
#include <documents/forms/SalesDocForm.h>
#include <documents/model/DocumentModel.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <items/labels/PrintVForm.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct KeyedReceipt
{
    const char *Name;
    int SeriesFlags;
    const char *TypedPrice; // typed over the price that came up; nullptr: left as it came
    double PriceShown;      // IS_PRICE once the item is chosen
    double Value;           // RC_VALUE stored
    const char *Printed;    // the line on the receipt form: quantity, unit price without VAT,
                            // discount, net, VAT rate, VAT, value
};

void PrintTo(const KeyedReceipt &receipt, std::ostream *out)
{
    *out << receipt.Name;
}

const KeyedReceipt Receipts[] = {
    // The new series gives no price box: the item's retail price with VAT comes up.
    { "NewSeriesTheRetailPriceComesUp", SeriesFlag::NewSeriesDefault, nullptr, 3.72, 7.44,
        "Καφές 2,00 3,00 0,00 6,00 24 1,44 7,44" },
    { "NewSeriesAPriceTypedIsWithVat", SeriesFlag::NewSeriesDefault, "3,72", 3.72, 7.44,
        "Καφές 2,00 3,00 0,00 6,00 24 1,44 7,44" },
    // A series of the same kind whose price box says the retail price is net.
    { "NetPricesSeriesPricesNet", SeriesFlag::NewSeriesDefault | SeriesFlag::RetailWithoutVat, nullptr, 3.72, 9.23,
        "Καφές 2,00 3,72 0,00 7,44 24 1,79 9,23" },
};

class BackOfficeRetailReceipt : public DocFormsTest, public ::testing::WithParamInterface<KeyedReceipt>
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        InstallPrintFormsHooks();
        execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 24)"));
        execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                               "VALUES (1, 'K1', 'Καφές', 'Καφές', 1, CURRENT_DATE)"));
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, VAT_CODE, "
                               "IP_DATEVALID1) VALUES (11, 1, 'K1', 'Καφές', 3.72, '1', CURRENT_DATE - 1)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης Λιανικής', 1)"));
        QDir(invoices()).removeRecursively();
    }

    void TearDown() override
    {
        QDir(invoices()).removeRecursively();
        DocFormsTest::TearDown();
    }

    static QString invoices() { return QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices")); }
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void enter(const QString &text)
    {
        QTest::keyClicks(nullptr, text);
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
        settle();
    }

    const TScopedHook<TPrintVFormHandler> m_print { PrintVFormHandler() };
    const TScopedHook<TBeginVFormPrintHandler> m_begin { BeginVFormPrintHandler() };
    const TScopedHook<TEndVFormPrintHandler> m_end { EndVFormPrintHandler() };
    const TScopedHook<TPrintVFormForFeatureHandler> m_feature { PrintVFormForFeatureHandler() };
    const TScopedHook<TDocumentPrintHandler> m_documents { DocumentPrintHandler() };
};

TEST_P(BackOfficeRetailReceipt, TheLineIsPricedAndPrintedAsItsSeriesSays)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const KeyedReceipt &receipt = GetParam();
    // As the series window makes a series of "Απόδειξη Λιανικής (Ταμειακή)": printed at
    // once on the delivered PDF printer, with the delivered form of its kind.
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                           "DS_PRINTMODE, DS_SENDMODE, PA_ID, PR_ID, WH_ID) VALUES (5, 'ΑΛΠ', 'Απόδειξη Λιανικής', "
                           "%1, 0, 'T', %2, 3, 4, 0, 100, 1)")
                .arg(TillReceiptKind)
                .arg(receipt.SeriesFlags));

    SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 5);
    auto *window = new TSalesDocForm;
    windows.append(window);
    window->show();
    window->activateWindow();
    settle();
    window->NoBalanceNotice = true;
    ReplaceDialog(*window, &TDocumentForm::TDialogs::RunPaymentDialog, [](TDocumentForm &) { return true; });
    ASSERT_EQ(window->GetState(), T_GenBase::fsInsert) << window->LastRefusal().toStdString();

    window->EdPartyCode->setFocus();
    settle();
    enter(QStringLiteral("C001"));
    window->DetailGrid->setFocus();
    settle();
    enter(QStringLiteral("K1"));
    enter(QStringLiteral("2"));
    TDataSet &line = window->LinesDataSet();
    EXPECT_DOUBLE_EQ(line.FieldByName(QStringLiteral("IS_PRICE")).AsFloat(), receipt.PriceShown)
        << texts().join(u'|').toStdString();
    if (receipt.TypedPrice)
        enter(QString::fromUtf8(receipt.TypedPrice));
    // On past the line's last cells to the next line, as the clerk leaves it.
    for (int guard = 0; guard < 10 && window->DetailGrid->currentIndex().row() == 0; ++guard) {
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
        settle();
    }
    ASSERT_TRUE(window->SaveRecord()) << window->LastRefusal().toStdString() << texts().join(u'|').toStdString();

    EXPECT_DOUBLE_EQ(
        committed(QStringLiteral("SELECT CAST(RC_VALUE AS NUMERIC(9,2)) FROM RECEIPT")).toDouble(),
        receipt.Value);
    const QStringList files = QDir(invoices()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << texts().join(u'|').toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QDir(invoices()).filePath(files.first()), QStringLiteral("-") });
    pdftotext.waitForFinished(60000);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QString printed;
    for (const QString &row : text.split(u'\n'))
        if (row.contains(QStringLiteral("Καφές")))
            printed = row.simplified();
    EXPECT_EQ(printed.toStdString(), receipt.Printed) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Series, BackOfficeRetailReceipt, ::testing::ValuesIn(Receipts),
    [](const ::testing::TestParamInfo<KeyedReceipt> &info) { return std::string(info.param.Name); });

} // namespace
