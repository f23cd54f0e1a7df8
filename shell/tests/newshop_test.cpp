// A new shop's first day on a new database: a purchase typed line by line into its
// window, a sale and a customer's payment saved through the documents' save, the totals brought up to date by the
// re-update windows (a new database does not post on save), the balances and the
// reports read with their decimals, and the sale printed to PDF through the print
// form and the PDF writer the new database comes with.
//
// The purchase is opened as the menu opens it, its lines typed by keys into the line
// grid and saved with OK; the sale and the receipt are still entered headless, through
// the same save (TDocumentSave) the document windows use: the sales window, typed the
// same way, refuses its save with "Ανεπαρκή στοιχεία: RC_KIND".

#include <documents/forms/DocumentForm.h>
#include <documents/forms/DocumentsRegistration.h>
#include <documents/forms/ReUpdateForms.h>
#include <documents/import/HeadlessDocument.h>
#include <documents/model/DocumentNumbering.h>
#include <documents/model/DocumentSave.h>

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
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/ModalResult.h>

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
#include <QTime>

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
        CurrentLoginSession().UserGroupId = 2;
        MainState().FiscalYearId = 1;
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

    // A document of lines (barcode, quantity, price; a price of 0 keeps the series'
    // price) for a party, saved.
    void saveDocument(int partyType, const QString &series, const QString &party,
                      const std::vector<std::tuple<QString, double, double>> &lines)
    {
        THeadlessDocument document(DataMod->IBTransaction, partyType);
        document.StartDocument(today, series, QString(), party);
        for (const auto &[barcode, quantity, price] : lines) {
            ASSERT_TRUE(document.EnterBarcode(barcode)) << barcode.toStdString();
            document.SetQuantity(quantity);
            if (price != 0)
                document.SetPrice(price);
            document.PostLine();
        }
        QString message;
        ASSERT_TRUE(document.SaveDocument(message)) << message.toStdString();
        DataMod->IBTransaction.commitRetaining();
    }

    // A document window opened as the menu opens it, on the series for the party,
    // its lines typed by keys into the line grid (the barcode and Enter, then the
    // quantity and, unless empty, the price; Down starts the next line) and saved
    // with OK.
    void typeDocument(const char *className, int series, const QString &party,
                      const std::vector<std::tuple<QString, QString, QString>> &lines)
    {
        QWidget *widget = registry.Create(QString::fromLatin1(className));
        auto *doc = qobject_cast<TDocumentForm *>(widget);
        ASSERT_NE(doc, nullptr) << className;
        m_windows.emplace_back(doc);
        doc->setAttribute(Qt::WA_DeleteOnClose, false);
        doc->DefaultSeries = series;
        doc->show();
        doc->activateWindow();
        settle();
        ASSERT_EQ(doc->GetState(), T_GenBase::fsInsert) << doc->LastRefusal().toStdString();
        doc->SkipPaymentDialog = true;
        doc->NoBalanceNotice = true;
        doc->DocField(QStringLiteral("ACC_CODE")).SetAsString(party);
        settle();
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
        grid.setFocus();
        settle();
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
            ASSERT_FALSE(doc->StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
                << barcode.toStdString() << " " << messages.join(u'|').toStdString();
            typeCell("IS_QUANT", quantity);
            if (!price.isEmpty())
                typeCell("IS_PRICE", price);
        }
        // A window the save opens (the purchase's repricing) is left with Esc, as a
        // shop that keeps its prices does.
        QTimer leaver;
        leaver.setInterval(50);
        QWidget *seen = nullptr;
        int tries = 0;
        QObject::connect(&leaver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == doc)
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
        QTest::mouseClick(doc->BtnOK, Qt::LeftButton);
        settle();
        leaver.stop();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = %1").arg(series)).toInt(), 1)
            << doc->LastRefusal().toStdString() << " " << messages.join(u'|').toStdString();
    }

    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A receipt of the series with one payment row of the kind from the party.
    void saveReceipt(int series, int kind, int accId, int paymentKind, double amount)
    {
        fb::Transaction &transaction = DataMod->IBTransaction;
        TDocumentDataSets datasets(transaction);
        // As the receipt window saves: its header and its payment rows.
        TDocumentSets sets = datasets.Sets();
        sets.Lines = nullptr;
        TDocumentSave save(sets, transaction);
        save.Options().CounterSeries = GetNextDocNumber(transaction, series).CounterSeries;
        datasets.OpenNew();
        TFIBDataSet &header = *sets.Header;
        header.Append();
        const auto set = [](TDataSet &row, const char *name, const QVariant &v) {
            row.FieldByName(QLatin1String(name)).SetValue(v);
        };
        set(header, "RC_POS", 1);
        set(header, "RC_DATE", today);
        set(header, "RC_TIME", QTime(23, 59, 59));
        set(header, "RC_KIND", kind);
        set(header, "DS_ID", series);
        set(header, "ACC_ID", accId);
        set(header, "RC_STATE", 0);
        set(header, "RC_VALUE", 0);
        set(header, "RC_VATFLAG", 1);
        set(header, "RC_PRINTED", QStringLiteral("F"));
        set(header, "PA_ID", 0);
        header.Post();
        TFIBDataSet &payment = *sets.Payments;
        payment.Append();
        set(payment, "PK_ID", paymentKind);
        set(payment, "PM_ID", 1);
        set(payment, "PT_VALUE", amount);
        set(payment, "PT_DATE", today);
        set(payment, "PT_TIME", QTime(23, 59, 59));
        set(payment, "ACC_ID", accId);
        payment.Post();
        const TDocumentSaveResult result = save.Save();
        ASSERT_TRUE(result.Saved) << result.Message.toStdString();
        transaction.commitRetaining();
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
    saveDocument(2, QStringLiteral("ΤΔΑ"), QStringLiteral("Κ001"), {{QStringLiteral("5200000000017"), 5, 0}});
    saveReceipt(13, 81, 20, 41, 3.69);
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
    for (const char *expected : {"Παντοπωλείο Β.", "Ελαιόλαδο 1 λίτρο", "5.00", "4.50", "22.50", "18.15", "4.35"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
}

} // namespace
