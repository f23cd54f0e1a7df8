#include "mainwindowfixture.h"

#include <shell/ProgramComposition.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>

#include <devices/holders/T_TerminalsDM.h>
#include <items/forms/ItemForm.h>
#include <items/master/ItemStatementSql.h>
#include <pos/engine/T_Retail.h>
#include <pos/window/TRetailGridForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordforms/GenForm.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedusersettings.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using Fields = std::initializer_list<std::pair<const char *, QVariant>>;

// A new database set up for its first sale by the README's steps ("First sale at
// the till"), each through its menu command and window as a user would, then the
// sales window of the menu selling on the station's device.
class FirstSaleAtTheTill : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        ComposeProgram();
        main = OpenMainWindowWithMenus();
        menus = main->findChild<TMainMenus *>();
        ASSERT_NE(menus, nullptr);
        // The station's devices, as the program starts them after the log-in.
        StartTerminalDevices(main.get());
    }

    void TearDown() override
    {
        CloseTerminalDevices();
        CurrentLoginSession() = m_session;
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataModTest::TearDown();
    }

    // Runs the menu command and answers the record window it opens.
    T_GenForm *open(int rightId, const char *className)
    {
        QAction *command = menus->FindCommand(rightId);
        if (!command || !command->isEnabled()) {
            ADD_FAILURE() << "no command " << rightId;
            return nullptr;
        }
        command->trigger();
        QApplication::processEvents();
        for (T_GenForm *form : main->findChildren<T_GenForm *>())
            if (form->inherits(className) && !form->isHidden())
                return form;
        ADD_FAILURE() << className << " not opened";
        return nullptr;
    }

    // A new record of the window with the fields as typed, saved and the window closed.
    bool add(int rightId, const char *className, Fields fields, const std::function<void(T_GenForm &)> &more = {})
    {
        QPointer<T_GenForm> form = open(rightId, className);
        if (!form)
            return false;
        form->GoInsert();
        QApplication::processEvents();
        TDataSet *data = form->MasterSource().DataSet();
        for (const auto &[name, value] : fields)
            data->FieldByName(QLatin1String(name)).SetValue(value);
        if (more)
            more(*form);
        form->SetModified(true);
        const bool saved = form->SaveRecord();
        QApplication::processEvents();
        if (form)
            form->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return saved;
    }

    QVariant value(const QString &sql) { return committed(sql); }

    ScopedUserSettings settings;
    QStringList boxes;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request.text;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    std::unique_ptr<TParentForm> main;
    TMainMenus *menus = nullptr;

private:
    const TLoginSession m_session = CurrentLoginSession();
};

TEST_F(FirstSaleAtTheTill, TheReadmeStepsLeadToAStoredNumberedReceipt)
{
    // 1. The fiscal year of the sales.
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    ASSERT_TRUE(add(997001, "TFiscalYearForm",
                    {{"FY_CODE", year},
                     {"FY_NAME", QString(QStringLiteral("Χρήση ") + year)},
                     {"FY_DATE1", QDate(today.year(), 1, 1)},
                     {"FY_DATE2", QDate(today.year(), 12, 31)}}))
        << boxes.join(u'|').toStdString();
    // 2. A VAT category.
    ASSERT_TRUE(add(991102, "TVatForm", {{"VAT_CODE", QStringLiteral("1")}, {"VAT_DATA", 24}, {"VAT_DATA2", 24}}))
        << boxes.join(u'|').toStdString();
    const int vatId = value(QStringLiteral("SELECT VAT_ID FROM VAT WHERE VAT_CODE = '1'")).toInt();
    ASSERT_GT(vatId, 0);
    // 3. The series of the retail receipts.
    ASSERT_TRUE(add(949901, "TDocSeriesForm",
                    {{"DS_CODE", QStringLiteral("ΑΛΠ")},
                     {"DS_DESC", QStringLiteral("Αποδείξεις Λιανικής")},
                     {"DK_ID", 46},
                     {"DS_AUTO", QStringLiteral("T")}}))
        << boxes.join(u'|').toStdString();
    const int seriesId = value(QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_CODE = 'ΑΛΠ'")).toInt();
    ASSERT_GT(seriesId, 0);
    // 4. Transaction type 1, fiscal, with that series.
    ASSERT_TRUE(add(739914, "TPOSDocumentTypeForm",
                    {{"PTR_CODE", 1}, {"PTR_DESC", QStringLiteral("Λιανική")}, {"DS_ID", seriesId}}))
        << boxes.join(u'|').toStdString();
    // 5. and 6. The group and the station's device of a new database (no device) stay.
    // 7. A card pay mode beside the delivered cash.
    ASSERT_TRUE(add(739907, "TPOSPaymodeForm",
                    {{"PM_CODE", 2}, {"PM_DESC", QStringLiteral("Κάρτα")}, {"PK_ID", 42}, {"CUR_ID", 1}}))
        << boxes.join(u'|').toStdString();
    // 8. The cashier.
    ASSERT_TRUE(add(994001, "TUserDForm",
                    {{"USER_CODE", QStringLiteral("7")},
                     {"USER_NAME", QStringLiteral("Ταμίας")},
                     {"PASSWORD", QStringLiteral("Tam1x")},
                     {"PASSWORD2", QStringLiteral("Tam1x")}}))
        << boxes.join(u'|').toStdString();
    // 9. Two items, each with its barcode and retail price.
    const auto item = [&](const QString &code, const QString &barcode, double price) {
        return add(10001, "TItemForm",
                   {{"IT_CODE", code}, {"IT_DESC", QString(QStringLiteral("Είδος ") + code)}, {"VAT_ID", vatId}},
                   [&](T_GenForm &form) {
                       TFIBDataSet *prices = static_cast<TItemForm &>(form).ItemPriceFDS;
                       if (prices->RecordCount() == 0)
                           prices->Append();
                       else
                           prices->Edit();
                       prices->FieldByName(QStringLiteral("IT_BARCODE")).SetValue(barcode);
                       prices->FieldByName(QStringLiteral("IP_PRICE")).SetValue(price);
                       prices->Post();
                   });
    };
    ASSERT_TRUE(item(QStringLiteral("ΓΑΛΑ1"), QStringLiteral("5201234567894"), 1.5)) << boxes.join(u'|').toStdString();
    ASSERT_TRUE(item(QStringLiteral("ΨΩΜΙ"), QStringLiteral("2000000000015"), 2.0)) << boxes.join(u'|').toStdString();
    // A third item sold by its code, typed as the code of a new item: its first barcode.
    ASSERT_TRUE(add(10001, "TItemForm", {{"IT_DESC", QStringLiteral("Είδος 1003")}, {"VAT_ID", vatId}},
                    [](T_GenForm &form) {
                        auto &itemForm = static_cast<TItemForm &>(form);
                        itemForm.ItemFDS->FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("1003"));
                        TFIBDataSet *prices = itemForm.ItemPriceFDS;
                        prices->First();
                        prices->Edit();
                        prices->FieldByName(QStringLiteral("IP_PRICE")).SetValue(0.7);
                        prices->Post();
                    }))
        << boxes.join(u'|').toStdString();
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_PRICE > 0")).toInt(), 3);
    boxes.clear();

    // 10. The sales window of the menu, the cashier logged in to the program.
    CurrentLoginSession().UserCode = QStringLiteral("7");
    QStringList stages;
    QStringList saleBoxes;
    ModalDialogAnswerer till{[&](QWidget *modal) {
        auto *form = qobject_cast<TRetailGridForm *>(modal);
        if (!form) {
            stages << QStringLiteral("unexpected ") + QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            return;
        }
        if (!form->Activate()) {
            stages << QStringLiteral("not started");
            form->close();
            return;
        }
        T_Retail &engine = form->Engine();
        const auto run = [form](const QString &text) {
            form->QueueCommand(text);
            form->FeedQueue();
        };
        const auto press = [form](Qt::Key key) {
            QTest::keyClick(form, key);
            form->FeedQueue();
        };
        stages << QStringLiteral("state %1").arg(int(engine.State()));
        // The first line typed on the keyboard as a scanner types it, the others as key texts.
        QTest::keyClicks(form, QStringLiteral("5201234567894"));
        press(Qt::Key_Return);
        const auto committed = std::count_if(engine.SaleLines.cbegin(), engine.SaleLines.cend(),
                                             [](const auto &line) { return line->rec.Committed != 0; });
        stages << QStringLiteral("typed %1 lines").arg(committed);
        run(QStringLiteral("2000000000015[ENTER]5201234567894[ENTER]"));
        run(QStringLiteral("0,20[DISCOUNT]2000000000015[ITEMCODE]"));
        run(QStringLiteral("5201234567894[VOID]"));
        run(QStringLiteral("1003[ENTER]"));
        press(Qt::Key_F1);
        stages << QStringLiteral("subtotal %1").arg(int(engine.State()));
        run(QStringLiteral("1"));
        press(Qt::Key_F3);
        run(QStringLiteral("5"));
        press(Qt::Key_F2);
        stages << QStringLiteral("paid %1").arg(int(engine.State()));
        saleBoxes = boxes;
        boxes.clear();
        // The day's X and Z reports of the station's device.
        run(QStringLiteral("[CANCEL][X-REPORT]"));
        run(QStringLiteral("[Z-REPORT]"));
        stages << QStringLiteral("reports %1").arg(int(engine.State()));
        form->close();
    }};
    QAction *sale = menus->FindCommand(730001);
    ASSERT_NE(sale, nullptr);
    sale->trigger();
    QApplication::processEvents();

    EXPECT_EQ(stages.join(u','), QStringLiteral("state 2,typed 1 lines,subtotal 4,paid 9,reports 2"))
        << saleBoxes.join(u'|').toStdString();
    for (const QString &box : std::as_const(saleBoxes))
        ADD_FAILURE() << box.toStdString();
    EXPECT_EQ(boxes.join(u'|'), QStringLiteral("ΕΚΔΟΣΗ X-Report;|ΕΚΔΟΣΗ Z-Report;"))
        << "asked, then run without a device error";
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE FROM RECEIPT")).toInt(), 0) << "complete, not pending";
    EXPECT_EQ(value(QStringLiteral("SELECT DS_ID FROM RECEIPT")).toInt(), seriesId);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(PT_VALUE) FROM PAYMENT")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PT_CURRVALUE FROM PAYMENT P JOIN PAYMODE M ON M.PM_ID = P.PM_ID "
                                          "WHERE M.PK_ID = 41")).toDouble(),
                     5.0) << "the cash given, the change back";

    // The item ledger and the sales statistics read the lines of complete sales documents.
    const int receipt = value(QStringLiteral("SELECT RC_ID FROM RECEIPT")).toInt();
    const int bread = value(QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE = 'ΨΩΜΙ'")).toInt();
    fb::Query ledger(&DataMod->IBTransaction, ItemStatementSql::Statement());
    ledger.setParam(QStringLiteral("IT_ID"), bread);
    ledger.setParam(QStringLiteral("FDATE"), QDate::currentDate().addDays(-1));
    ledger.setParam(QStringLiteral("LDATE"), QDate::currentDate().addDays(1));
    ledger.execute();
    int ledgerLines = 0;
    while (ledger.next())
        ledgerLines += ledger.value(QStringLiteral("RC_ID")).toInt() == receipt ? 1 : 0;
    EXPECT_GE(ledgerLines, 1) << "the bread sold is in its ledger";
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(S.IS_VALUE) FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID "
                                          "AND R.RC_POS = S.IS_POS JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                          "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = 2 "
                                          "AND DK.DK_ST_OVF <> 0 AND R.RC_STATE = 0"))
                         .toDouble(),
                     4.0)
        << "the sales statistics count the receipt's value";

}

} // namespace
