#include "mainwindowfixture.h"

#include <shell/ProgramComposition.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>

#include <devices/holders/T_TerminalsDM.h>
#include <items/forms/ItemForm.h>
#include <items/master/ItemStatementSql.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetRep.h>
#include <pos/window/TRetailGridForm.h>

#include <framework/login/LoginSession.h>
#include <framework/login/OperatorLogin.h>
#include <framework/recordforms/GenForm.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedusersettings.h>
#include <testsupport/storedrows.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <utility>

namespace {

using Fields = std::initializer_list<std::pair<const char *, QVariant>>;

// The program as it runs after the log-in: its windows registered, the main window
// with its menus, and the station's devices started as the program starts them. One
// lives at a time, as the program has one main window: a restart ends the first before
// the next is made.
class RunningProgram
{
public:
    RunningProgram()
    {
        ComposeProgram();
        main = OpenMainWindowWithMenus();
        menus = main->findChild<TMainMenus *>();
        StartTerminalDevices(main.get());
    }
    ~RunningProgram()
    {
        CloseTerminalDevices();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Q_DISABLE_COPY_MOVE(RunningProgram)

    // Opens the sales window of the menu ("Λιανική Πώληση"), lets work use it once it has
    // started, then closes it. Returns what kept work from running, empty when it ran.
    QString workTheTill(const std::function<void(TRetailGridForm &)> &work)
    {
        QString problem;
        ModalDialogAnswerer till{[&](QWidget *modal) {
            auto *form = qobject_cast<TRetailGridForm *>(modal);
            if (!form) {
                problem = QStringLiteral("unexpected ") + QString::fromLatin1(modal->metaObject()->className());
                modal->close();
                return;
            }
            if (form->Activate())
                work(*form);
            else
                problem = QStringLiteral("not started");
            form->close();
        }};
        QAction *sale = menus ? menus->FindCommand(730001) : nullptr;
        if (!sale)
            return QStringLiteral("no sales command");
        sale->trigger();
        QApplication::processEvents();
        return problem;
    }

    std::unique_ptr<TParentForm> main;
    TMainMenus *menus = nullptr;
};

// Keys typed into the till: key texts as the virtual keys send them, or a key of the keyboard.
void tillKeys(TRetailGridForm &form, const QString &keys)
{
    form.QueueCommand(keys);
    form.FeedQueue();
}

void tillPress(TRetailGridForm &form, Qt::Key key)
{
    QTest::keyClick(&form, key);
    form.FeedQueue();
}

// The cashier "7" the users' window stored, logged in to the program as the
// log-in dialog leaves the session: the sales window opens for him by his id.
void LogInTheCashier()
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    fb::Query user(&DataMod->IBTransaction,
                   QStringLiteral("SELECT USER_ID, UG_ID, USER_NAME FROM USERS WHERE USER_CODE = '7'"));
    user.execute();
    ASSERT_TRUE(user.next()) << "the cashier is stored";
    TOperatorRecord cashier;
    cashier.UserId = int(user.asInt64(0));
    cashier.GroupId = int(user.asInt64(1));
    cashier.Name = user.asString(2);
    cashier.Code = QStringLiteral("7");
    CurrentLoginSession().Accept(cashier);
}

// The committed lines of the till's open receipt, "code x quantity = value - discount (percent%)".
QStringList openReceiptLines(const T_Retail &engine)
{
    QStringList lines;
    for (const auto &line : engine.Receipt.Lines()) {
        const TSalesRec &r = line.rec;
        if (r.Committed)
            lines << QStringLiteral("%1 x %2 = %3 - %4 (%5%)")
                         .arg(r.Code.text())
                         .arg(r.Quantity)
                         .arg(r.Value, 0, 'f', 2)
                         .arg(r.DiscountAmount, 0, 'f', 2)
                         .arg(r.DiscountPercent);
    }
    return lines;
}

// A new database set up for its first sale by the README's steps ("First sale at
// the till"), each through its menu command and window as a user would, then the
// sales window of the menu selling on the station's device.
class FirstSaleAtTheTill : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        program = std::make_unique<RunningProgram>();
        ASSERT_NE(program->menus, nullptr);
    }

    void TearDown() override
    {
        program.reset();
        CurrentLoginSession() = m_session;
        DataModTest::TearDown();
    }

    // Runs the menu command and answers the record window it opens.
    T_GenForm *open(int rightId, const char *className)
    {
        QAction *command = program->menus->FindCommand(rightId);
        if (!command || !command->isEnabled()) {
            ADD_FAILURE() << "no command " << rightId;
            return nullptr;
        }
        command->trigger();
        QApplication::processEvents();
        for (T_GenForm *form : program->main->findChildren<T_GenForm *>())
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

    // What is committed, read through a connection of its own to the database the test
    // works on (behind the server when it is).
    QVariant value(const QString &sql)
    {
        if (databasePath() == db.path())
            return committed(sql);
        fb::Connection other;
        other.setDatabaseName(databasePath());
        other.setParams(DataMod->IBase.params());
        other.open();
        fb::Transaction read(&other);
        read.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        return fb::SelectValue(read, sql);
    }

    // After a receipt's payment: the boxes shown while it was sold move to saleBoxes, then
    // the day's X and Z reports of the station's device; the till's state after each in stages.
    void paidThenXAndZ(TRetailGridForm &form, QStringList &stages, QStringList &saleBoxes)
    {
        stages << QStringLiteral("paid %1").arg(int(form.Engine().State()));
        saleBoxes = boxes;
        boxes.clear();
        // The day reports of the station without a device, as the preview would show them.
        form.ShowStationReport = [this](const QString &caption, const TReportLines &lines) {
            QString total;
            for (const TReportLine &line : lines) {
                if (line.Text.startsWith(QStringLiteral("ΣΥΝΟΛΟ:")))
                    total = line.Text.simplified();
            }
            reports << caption + u' ' + total;
        };
        tillKeys(form, QStringLiteral("[CANCEL][X-REPORT]"));
        tillKeys(form, QStringLiteral("[Z-REPORT]"));
        stages << QStringLiteral("reports %1").arg(int(form.Engine().State()));
    }

    // The till went through the expected stages with no box while selling, and X and Z
    // were each asked for, then ran without a device error.
    void expectTheDay(const QStringList &stages, const QString &expected, const QStringList &saleBoxes)
    {
        EXPECT_EQ(stages.join(u',').toStdString(), expected.toStdString()) << saleBoxes.join(u'|').toStdString();
        for (const QString &box : saleBoxes)
            ADD_FAILURE() << box.toStdString();
        EXPECT_EQ(boxes.join(u'|').toStdString(), "ΕΚΔΟΣΗ X-Report;|ΕΚΔΟΣΗ Z-Report;")
            << "asked, then run without a device error";
    }

    // Steps 1 to 9 of the README: the fiscal year, VAT, the receipts' series (seriesId), the
    // fiscal transaction type, the card pay mode, the cashier and three items.
    void setUpTheShop();

    ScopedUserSettings settings;
    QStringList boxes;
    // The day reports the till showed: caption and total line.
    QStringList reports;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request.text;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    std::unique_ptr<RunningProgram> program;
    int seriesId = 0;

private:
    const TLoginSession m_session = CurrentLoginSession();
};

// Steps 1 to 9 of the README, each through its menu command and window.
void FirstSaleAtTheTill::setUpTheShop()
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
    seriesId = value(QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_CODE = 'ΑΛΠ'")).toInt();
    ASSERT_GT(seriesId, 0);
    // 4. Transaction type 1, fiscal, with that series.
    ASSERT_TRUE(add(739914, "TPOSDocumentTypeForm",
                    {{"PTR_CODE", 1}, {"PTR_DESC", QStringLiteral("Λιανική")}, {"DS_ID", seriesId}}))
        << boxes.join(u'|').toStdString();
    // 5. and 6. The group and the station's device of a new database (no device) stay; the
    // station's cash desk, its ESN the station's POS number.
    ASSERT_TRUE(add(69900, "TCashierForm",
        { { "CA_NO", 1 }, { "CA_DESC", QStringLiteral("Ταμείο 1") }, { "CA_POS", MainState().SiteNumber } }))
        << boxes.join(u'|').toStdString();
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
}

TEST_F(FirstSaleAtTheTill, TheReadmeStepsLeadToAStoredNumberedReceipt)
{
    ASSERT_NO_FATAL_FAILURE(setUpTheShop());

    // 10. The sales window of the menu, the cashier logged in to the program.
    ASSERT_NO_FATAL_FAILURE(LogInTheCashier());
    QStringList stages;
    QStringList saleBoxes;
    const QString problem = program->workTheTill([&](TRetailGridForm &form) {
        T_Retail &engine = form.Engine();
        stages << QStringLiteral("state %1").arg(int(engine.State()));
        // The first line typed on the keyboard as a scanner types it, the others as key texts.
        QTest::keyClicks(&form, QStringLiteral("5201234567894"));
        tillPress(form, Qt::Key_Return);
        stages << QStringLiteral("typed %1 lines").arg(openReceiptLines(engine).size());
        tillKeys(form, QStringLiteral("2000000000015[ENTER]5201234567894[ENTER]"));
        tillKeys(form, QStringLiteral("0,20[DISCOUNT]2000000000015[ITEMCODE]"));
        tillKeys(form, QStringLiteral("5201234567894[VOID]"));
        tillKeys(form, QStringLiteral("1003[ENTER]"));
        tillPress(form, Qt::Key_F1);
        stages << QStringLiteral("subtotal %1").arg(int(engine.State()));
        tillKeys(form, QStringLiteral("1"));
        tillPress(form, Qt::Key_F3);
        tillKeys(form, QStringLiteral("5"));
        tillPress(form, Qt::Key_F2);
        paidThenXAndZ(form, stages, saleBoxes);
    });
    ASSERT_EQ(problem, QString());
    expectTheDay(stages, QStringLiteral("state 2,typed 1 lines,subtotal 4,paid 9,reports 2"), saleBoxes);
    EXPECT_EQ(reports.join(u'|').toStdString(), "X-Report ΣΥΝΟΛΟ: 4,00|Z-Report ΣΥΝΟΛΟ: 4,00")
        << "the station without a device shows its own day";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) || ' ' || SUM(ZR_TV1 + ZR_FV1) FROM ZREPORT")).toString(),
        QStringLiteral("1 4.000"));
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

// The till that KilledTillComesBackWhole starts in a process of its own and kills:
// the database (through the server), the program folder and the settings folder of
// that test's shop.
const char *const KilledTillDatabase = "HESTOVA_KILLED_TILL_DATABASE";
const char *const KilledTillFolder = "HESTOVA_KILLED_TILL_FOLDER";
const char *const KilledTillSettings = "HESTOVA_KILLED_TILL_SETTINGS";
// What that till prints once its receipt is typed, before the receipt's lines.
const QByteArray KilledTillReady = QByteArrayLiteral("KILLED-TILL-READY:");

// The shop of FirstSaleAtTheTill over the site's server: a till killed in a process
// of its own leaves its connection behind on the server, which rolls it back,
// where an embedded engine would share it with the process that goes on.
class FirstSaleOverTheServer : public FirstSaleAtTheTill
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set: a killed till needs the database behind a server";
        FirstSaleAtTheTill::SetUp();
    }

    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }
};

// What the till process of KilledTillComesBackWhole runs, and only it: the cashier
// opens the sales window and types a receipt of three lines, a quantity and a percent
// discount among them; the till prints its lines after KilledTillReady and waits to be
// killed in the middle of the receipt.
TEST(KilledTillChild, DISABLED_TypesAReceiptAndWaitsToBeKilled)
{
    const QString database = qEnvironmentVariable(KilledTillDatabase);
    ASSERT_FALSE(database.isEmpty());
    SetProgramFolder(qEnvironmentVariable(KilledTillFolder));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable(KilledTillSettings));
    ScopedDataMod dataMod(database);
    ASSERT_TRUE(DataMod->GetConnected());
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    MessageAnswerer answerer{[](const MessageRequest &request) {
        ADD_FAILURE() << request.text.toStdString();
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    RunningProgram program;
    ASSERT_NO_FATAL_FAILURE(LogInTheCashier());
    const QString problem = program.workTheTill([](TRetailGridForm &form) {
        T_Retail &engine = form.Engine();
        tillKeys(form, QStringLiteral("3[QUANTITY]5201234567894[ENTER]"));
        tillKeys(form, QStringLiteral("2000000000015[ENTER]"));
        tillKeys(form, QStringLiteral("1003[ENTER]10[DISCOUNT%]2000000000015[ITEMCODE]"));
        if (engine.State() != RetailState::Sales) {
            ADD_FAILURE() << "the receipt is not open: state " << int(engine.State());
            return;
        }
        std::cout << KilledTillReady.constData() << openReceiptLines(engine).join(u';').toStdString() << std::endl;
        // The parent kills the till here; a parent gone first closes the pipe.
        std::getchar();
    });
    EXPECT_EQ(problem, QString());
}

TEST_F(FirstSaleOverTheServer, KilledTillComesBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(setUpTheShop());
    ASSERT_NO_FATAL_FAILURE(LogInTheCashier());
    // The day's first receipt, paid in cash.
    ASSERT_EQ(program->workTheTill([](TRetailGridForm &form) {
        tillKeys(form, QStringLiteral("2000000000015[ENTER]"));
        tillPress(form, Qt::Key_F1);
        tillKeys(form, QStringLiteral("2"));
        tillPress(form, Qt::Key_F2);
    }),
              QString());
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_STATE = 0")).toInt(), 1)
        << boxes.join(u'|').toStdString();
    DataMod->IBTransaction.commitRetaining();

    // The next receipt on the till of a process of its own, killed while it is open.
    QProcess till;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(KilledTillDatabase), databasePath());
    environment.insert(QString::fromLatin1(KilledTillFolder), ProgramFolder());
    // The folder of the user's settings file that this test keeps (ScopedUserSettings).
    const QSettings userSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hestova"));
    environment.insert(QString::fromLatin1(KilledTillSettings), QFileInfo(userSettings.fileName()).absolutePath());
    // The till runs its one test whatever shard of the suite this test runs in.
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"})
        environment.remove(QString::fromLatin1(name));
    till.setProcessEnvironment(environment);
    till.setProcessChannelMode(QProcess::MergedChannels);
    till.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=KilledTillChild.DISABLED_TypesAReceiptAndWaitsToBeKilled"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(till.waitForStarted()) << till.errorString().toStdString();
    QByteArray output;
    QByteArray typedLines;
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (typedLines.isEmpty() && till.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        till.waitForReadyRead(int(deadline.remainingTime()));
        output += till.readAll();
        const qsizetype ready = output.indexOf(KilledTillReady);
        if (ready >= 0 && output.indexOf('\n', ready) > ready)
            typedLines = output.mid(ready + KilledTillReady.size(), output.indexOf('\n', ready) - ready - KilledTillReady.size());
    }
    till.kill();
    till.waitForFinished();
    ASSERT_FALSE(typedLines.isEmpty()) << "the till did not get its receipt typed:\n" << output.toStdString();
    const QStringList killedWith = QString::fromUtf8(typedLines).split(u';');
    // Three item lines and the discount line of the bread.
    ASSERT_EQ(killedWith.size(), 4) << typedLines.toStdString();
    EXPECT_TRUE(killedWith.first().startsWith(QStringLiteral("5201234567894 x 3 = 4.50"))) << typedLines.toStdString();

    // The program started again: the till brings the receipt back whole, the cashier pays
    // it and runs the day's X and Z.
    program.reset();
    program = std::make_unique<RunningProgram>();
    boxes.clear();
    QStringList recovered;
    QStringList stages;
    QStringList saleBoxes;
    ASSERT_EQ(program->workTheTill([&](TRetailGridForm &form) {
        T_Retail &engine = form.Engine();
        stages << QStringLiteral("state %1").arg(int(engine.State()));
        recovered = openReceiptLines(engine);
        tillPress(form, Qt::Key_F1);
        tillKeys(form, QStringLiteral("10"));
        tillPress(form, Qt::Key_F2);
        paidThenXAndZ(form, stages, saleBoxes);
    }),
              QString());
    EXPECT_EQ(recovered.join(u'\n').toStdString(), killedWith.join(u'\n').toStdString());
    expectTheDay(stages, QStringLiteral("state 3,paid 9,reports 2"), saleBoxes);

    // The receipt is stored as it was typed, its discount a line of the bread, under the
    // number the device gave it when the killed till opened it: the number the customer saw.
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 2);
    const QString last = QStringLiteral("(SELECT MAX(RC_ID) FROM RECEIPT)");
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE FROM RECEIPT WHERE RC_ID = ") + last).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_NO FROM RECEIPT WHERE RC_ID = ") + last).toString().toStdString(),
              "000002");
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT WHERE RC_ID = ") + last).toDouble(),
                     3 * 1.5 + 2.0 * 0.9 + 0.7);
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT IT_BARCODE, IS_QUANT, IS_VALUE FROM ITEMSALE WHERE RC_ID = ") + last
                             + QStringLiteral(" ORDER BY IS_ID"))
                  .join(u'\n')
                  .toStdString(),
              "IT_BARCODE=5201234567894; IS_QUANT=3.000; IS_VALUE=4.50\n"
              "IT_BARCODE=2000000000015; IS_QUANT=1.000; IS_VALUE=2.00\n"
              "IT_BARCODE=1003; IS_QUANT=1.000; IS_VALUE=0.70\n"
              "IT_BARCODE=2000000000015; IS_QUANT=1.000; IS_VALUE=-0.20");
}

} // namespace
