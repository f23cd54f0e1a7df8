// A new shop's first day on a new database: a purchase, a sale and a customer's
// payment, each opened as the menu opens it, typed by keys into its window and saved
// with OK; the totals brought up to date by the re-update windows (a new database does
// not post on save), the balances and the reports read with their decimals, and the
// sale printed to PDF through the print form and the PDF writer the new database
// comes with. The sales window opens on the suggested series of the sales parameters,
// which a new database leaves empty: the sale's series is picked in the window.

#include <documents/forms/DocumentForm.h>
#include <documents/forms/DocumentsRegistration.h>
#include <documents/forms/ReUpdateForms.h>

#include <printforms/engine/PrintFormsRegistration.h>

#include <reports/engine/GraphicReport.h>
#include <reports/engine/ReportPage.h>
#include <reports/engine/PrinterDialog.h>
#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>
#include <reports/forms/SimplePrinterDialog.h>
#include <reports/forms/ReportFormBase.h>
#include <reports/windows/ReportWindowsRegistration.h>

#include <items/labels/PrintVForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ProjClss.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class NewShopTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        m_group = CurrentLoginSession().UserGroupId;
        m_year = MainState().FiscalYearId;
        m_site = MainState().SiteNumber;
        CurrentLoginSession().UserGroupId = 2;
        MainState().FiscalYearId = 1;
        // The shop's one site, as the program starts on it.
        MainState().SiteNumber = 1;
        today = GetWorkingDate().date();
        LoadAppSettings();
        RegisterDocumentsForms(registry);
        RegisterReportWindows(registry);
        InstallPrintFormsHooks();

        // What the shop sets up in its master windows before its first day.
        AddFiscalYear([this](const QString &sql) { exec(sql); }, 1, today.year());
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 17)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (1, '100', 'Ελαιόλαδο 1 λίτρο', 'Ελαιόλαδο', 1, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, IP_WHPRICE, "
                            "IP_DATEVALID1) VALUES (1, 1, '5200000000017', 'Ελαιόλαδο 1 λίτρο', '1', 4.50, 3.00, "
                            "CURRENT_DATE - 1)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_VATFLAG) "
                            "VALUES (10, 1, 'Π001', 'Ελαιουργία Α.Ε.', '094000001', 1)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_VATFLAG) "
                            "VALUES (20, 2, 'Κ001', 'Παντοπωλείο Β.', '094000002', 1)"));
        // A purchase series, a sales series at retail prices printing as a new series
        // does (the PDF writer and the document form of a new database), a receipt series.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                            "DS_PRINTMODE, PA_ID, WH_ID) VALUES (11, 'ΤΑΓ', 'Τιμολόγιο Αγοράς', 23, 0, 'T', 0, 0, 0, 1)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                            "DS_PRINTMODE, PA_ID, WH_ID, PR_ID, VF_ID) VALUES (12, 'ΤΔΑ', 'Τιμολόγιο - Δελτίο "
                            "Αποστολής', 43, 0, 'T', %1, 0, 0, 1, 100, 100)")
                 .arg(1 << 22));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                            "DS_PRINTMODE, PA_ID) VALUES (13, 'ΑΠΕ', 'Απόδειξη Είσπραξης', 81, 0, 'T', 0, 0, 0)"));
    }

    void TearDown() override
    {
        m_windows.clear();
        CurrentLoginSession().UserGroupId = m_group;
        MainState().FiscalYearId = m_year;
        MainState().SiteNumber = m_site;
        DataModTest::TearDown();
    }

    void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    QVariant value(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }

    // A document window opened as the menu opens it, on the series for the party: a
    // window that opens on the suggested series of the parameters (the sales window)
    // has the series picked from its list by keys. Null when it did not start a document.
    TDocForm *openDocument(const char *className, int series, const QString &party)
    {
        QWidget *widget = registry.Create(QString::fromLatin1(className));
        auto *doc = qobject_cast<TDocForm *>(widget);
        if (!doc) {
            ADD_FAILURE() << className;
            delete widget;
            return nullptr;
        }
        m_windows.emplace_back(doc);
        doc->setAttribute(Qt::WA_DeleteOnClose, false);
        doc->DefaultSeries = series;
        doc->show();
        doc->activateWindow();
        settle();
        if (doc->GetState() != T_GenBase::fsInsert) {
            ADD_FAILURE() << className << " " << doc->LastRefusal().toStdString();
            return nullptr;
        }
        TDBLookupComboBox &seriesBox = *doc->SeriesBox;
        seriesBox.setFocus();
        for (int i = 0; i < seriesBox.count() && seriesBox.KeyValue().toInt() != series; ++i) {
            QTest::keyClick(&seriesBox, Qt::Key_Down);
            settle();
        }
        EXPECT_EQ(doc->DocField(QStringLiteral("DS_ID")).AsInteger(), series) << className;
        if (auto *document = qobject_cast<TDocumentForm *>(doc)) {
            document->SkipPaymentDialog = true;
            document->NoBalanceNotice = true;
        }
        doc->DocField(QStringLiteral("ACC_CODE")).SetAsString(party);
        settle();
        doc->DetailGrid->setFocus();
        settle();
        return doc;
    }

    // The document window of the class on the series for the party, its lines typed
    // by keys into the line grid (the barcode and Enter, then the quantity and, unless
    // empty, the price; Down starts the next line) and saved with OK.
    void typeDocument(const char *className, int series, const QString &party,
                      const std::vector<std::tuple<QString, QString, QString>> &lines)
    {
        TDocForm *doc = openDocument(className, series, party);
        ASSERT_NE(doc, nullptr);
        TFDBGrid &grid = *doc->DetailGrid;
        const auto column = [&grid](const char *name) {
            for (int i = 0; i < grid.model()->columnCount(); ++i) {
                if (grid.Model().FieldAt(i)->FieldName() == QLatin1String(name))
                    return i;
            }
            return -1;
        };
        const auto typeCell = [&](const char *name, const QString &text) {
            grid.setFocus();
            grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), column(name)));
            QTest::keyClicks(nullptr, text);
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
            settle();
        };
        bool first = true;
        for (const auto &[barcode, quantity, price] : lines) {
            if (!first) {
                QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
                settle();
            }
            first = false;
            QTest::keyClicks(nullptr, barcode);
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
            settle();
            ASSERT_FALSE(static_cast<TDocumentForm *>(doc)->LinesDataSet().FieldByName(QStringLiteral("IT_ID")).IsNull())
                << barcode.toStdString() << " " << messages.join(u'|').toStdString();
            typeCell("IS_QUANT", quantity);
            if (!price.isEmpty())
                typeCell("IS_PRICE", price);
        }
        saveWithOK(*doc, series);
    }

    // A customer's receipt window on the series for the party, the amount typed into
    // its payment grid (the first cash mode) and saved with OK.
    void typeReceipt(int series, const QString &party, const QString &amount)
    {
        TDocForm *doc = openDocument("TReceiptCustomerForm", series, party);
        ASSERT_NE(doc, nullptr);
        QTest::keyClicks(nullptr, amount);
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
        settle();
        saveWithOK(*doc, series);
    }

    // OK of the document window; a window the save opens (the purchase's repricing)
    // is left with Esc, as a shop that keeps its prices does. The series then holds
    // the one document.
    void saveWithOK(TDocForm &doc, int series)
    {
        QTimer leaver;
        leaver.setInterval(50);
        QWidget *seen = nullptr;
        int tries = 0;
        QObject::connect(&leaver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == &doc)
                return;
            if (modal != seen) {
                seen = modal;
                tries = 0;
                dialogs << QString::fromLatin1(modal->metaObject()->className());
            }
            if (++tries > 3)
                modal->close();
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        });
        leaver.start();
        QTest::mouseClick(doc.BtnOK, Qt::LeftButton);
        settle();
        leaver.stop();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = %1").arg(series)).toInt(), 1)
            << doc.LastRefusal().toStdString() << " " << messages.join(u'|').toStdString();
    }

    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Runs a report window and lays out the rows its print dialog was handed, as the
    // graphic list report prints them: the texts of the printed cells.
    QStringList printedReport(const char *className, const std::function<void(TReportFormBase &)> &parameters = {})
    {
        QWidget *widget = registry.Create(QString::fromLatin1(className));
        auto *form = qobject_cast<TReportFormBase *>(widget);
        EXPECT_NE(form, nullptr) << className;
        if (!form) {
            delete widget;
            return {};
        }
        m_windows.emplace_back(form);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList texts;
        form->ExecDialog = [form, &texts](QDialog &dialog) {
            TDataSet *data = nullptr;
            if (auto *configurable = qobject_cast<T_PrintForm *>(form); configurable && &dialog == configurable->PrinterDialog)
                data = configurable->PrinterDialog->DataSet();
            if (auto *simple = qobject_cast<T_PrintBaseForm *>(form); simple && &dialog == simple->PrinterDialog)
                data = simple->PrinterDialog->DataSet();
            if (data) {
                T_ReportForm report;
                TPageCollector pages;
                report.Produce(*data, pages);
                texts = pages.Texts();
            }
            return int(mrCancel);
        };
        form->show();
        if (parameters)
            parameters(*form);
        if (auto *configurable = qobject_cast<T_PrintForm *>(form))
            configurable->BtnOKClick();
        else if (auto *simple = qobject_cast<T_PrintBaseForm *>(form))
            simple->BtnOKClick();
        return texts;
    }

    TFormRegistry registry;
    QDate today;
    // The class of each window a typed document's save opened.
    QStringList dialogs;
    QStringList messages;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return request.buttons.contains(int(mrYes)) ? int(mrYes) : int(mrOk);
    }};

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
    int m_group = 0;
    int m_year = 0;
    int m_site = 0;
};

TEST_F(NewShopTest, ADayOfPurchaseSaleAndPaymentShowsItsExactAmountsAndPrintsTheSale)
{
    ASSERT_FALSE(AppSettings().OnlineUpdate);
    ASSERT_FALSE(AppSettings().OnlineUpdateItem);
    ASSERT_EQ(AppSettings().MoneyDecimals, 2);

    // 13 litres bought at 1,50 (19,50 + 24 % VAT = 24,18), 5 sold at the retail
    // price 4,50 (22,50), and the customer pays 3,69 of it.
    typeDocument("TPurchaseDocForm", 11, QStringLiteral("Π001"),
                 {{QStringLiteral("5200000000017"), QStringLiteral("13"), QStringLiteral("1,50")}});
    typeDocument("TSalesDocForm", 12, QStringLiteral("Κ001"), {{QStringLiteral("5200000000017"), QStringLiteral("5"), QString()}});
    typeReceipt(13, QStringLiteral("Κ001"), QStringLiteral("3,69"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT WHERE DS_ID = 11")).toDouble(), 24.18)
        << "windows opened on save: " << dialogs.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT WHERE DS_ID = 12")).toDouble(), 22.50);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IS_PRICE FROM ITEMSALE WHERE IS_KIND = 43")).toDouble(), 4.50)
        << "the sale takes the retail price";

    // Nothing posted on save on a new database: the re-update windows say so and
    // bring the totals up to date.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL")).toInt(), 0);
    for (const char *window : {"TReUpdateItemForm", "TReUpdateAccountForm"}) {
        std::unique_ptr<QWidget> created(registry.Create(QString::fromLatin1(window)));
        auto *reUpdate = qobject_cast<TReUpdateForm *>(created.get());
        ASSERT_NE(reUpdate, nullptr) << window;
        EXPECT_FALSE(reUpdate->LblPostingOff->text().isEmpty()) << window;
        ASSERT_TRUE(reUpdate->Rebuild()) << messages.join(u'|').toStdString();
    }

    // Stock and balances.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(1, 1, -1)")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_INVALUE FROM ITEMFIN(1, 1, -1)")).toDouble(), 19.50);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ACC_DEBREMAIN - ACC_CREDREMAIN FROM ACCOUNTFIN(20, 1)")).toDouble(),
                     18.81);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT ACC_CREDREMAIN - ACC_DEBREMAIN FROM ACCOUNTFIN(10, 1)")).toDouble(),
                     24.18);

    // The party cards (running statements from the documents) end on the same balances.
    const auto cardBalance = [this](int accId, int creditSign) {
        return value(QStringLiteral("SELECT FIRST 1 ACC_PREMAIN FROM ACCOUNTSTATEMENT(%1, '%2-01-01', '%2-12-31', %3) "
                                    "ORDER BY RC_DATE DESC, RC_ID DESC")
                         .arg(accId)
                         .arg(today.year())
                         .arg(creditSign))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(cardBalance(20, 0), 18.81);
    EXPECT_DOUBLE_EQ(cardBalance(10, 1), 24.18);

    // The reports print the amounts with their decimals.
    const QStringList customers = printedReport("TReportCustRemain");
    EXPECT_TRUE(customers.contains(QStringLiteral("18,81"))) << customers.join(u'|').toStdString();
    const QStringList journal = printedReport("TReportItemJournal");
    EXPECT_TRUE(journal.contains(QStringLiteral("19,50"))) << journal.join(u'|').toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("18,15"))) << "the sale's net value, past the column of purchases";

    // The sale prints to PDF through the new database's document form.
    const QVariant sale = value(QStringLiteral("SELECT RC_ID FROM RECEIPT WHERE DS_ID = 12"));
    TPrintVFormRequest request;
    request.Transaction = &DataMod->IBTransaction;
    request.Kind = 1;
    request.RecordId = sale.toInt();
    request.Position = 1;
    request.Title = QStringLiteral("TDA000001");
    ASSERT_TRUE(PrintVForm(request)) << messages.join(u'|').toStdString();
    const QString pdf = QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices/TDA000001.pdf"));
    ASSERT_GT(QFileInfo(pdf).size(), 0) << pdf.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *expected : {"Παντοπωλείο Β.", "Ελαιόλαδο 1 λίτρο", "5,00", "3,63", "22,50", "18,15", "4,35"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
}

} // namespace
