/*
 * Tests the staging exchange window and RunStagingExchange at three levels: the bare form, the
 * form over a connector working on a peer database, and the scheduled run with no database to
 * connect to. Both fixtures install a connector holder and a factory before the test, and take
 * them down in TearDown so that global state does not leak into the next one. Message boxes are
 * answered with mrOk and their texts collected, so no test waits for a person and the texts can be
 * compared.
 */
#include <connectors/forms/RefItZFrm.h>

#include <core/appfolder.h>
#include <connectors/erp/ErpConnectorHolder.h>
#include <testsupport/staging/stagingpeer.h>

#include <connectors/staging/StagingExchange.h>

#include <framework/maintenance/PrintDestination.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/text/debugtrace.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>
#include <framework/recordforms/ProjClss.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// Box 1 drives boxes 2 and 3, but not the reverse: box 2 is unticked alone and box 1 stays ticked.
// Unticking box 1 then clears box 3 as well.
TEST(RefreshItemZFormTest, TickingTheRetailSalesTicksZAndCollectionsWhichThenGoTheirOwnWay)
{
    TRefreshItemZForm form;
    // The form lives on the stack, so Qt must not delete it when it closes.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    QCheckBox *sales = form.CheckBox(1);
    ASSERT_EQ(sales->text(), QStringLiteral("ΕΞΑΓΩΓΗ ΛΙΑΝΙΚΩΝ ΠΩΛΗΣΕΩΝ"));
    sales->click();
    EXPECT_TRUE(form.CheckBox(2)->isChecked());
    EXPECT_TRUE(form.CheckBox(3)->isChecked());
    form.CheckBox(2)->click();
    EXPECT_FALSE(form.CheckBox(2)->isChecked());
    EXPECT_TRUE(sales->isChecked());
    sales->click();
    EXPECT_FALSE(form.CheckBox(3)->isChecked());
    // Ticked from code, as the scheduled run does.
    form.TickTags({1});
    EXPECT_TRUE(form.CheckBox(2)->isChecked());
    EXPECT_TRUE(form.CheckBox(3)->isChecked());
    // Tag 100 stays clear, which shows that ticking tag 1 reaches its dependants and not the whole
    // list.
    EXPECT_FALSE(form.CheckBox(100)->isChecked());
    // The export date starts at yesterday; the peer test below dates its receipt to match.
    EXPECT_EQ(form.DatePicker1->date(), QDate::currentDate().addDays(-1));
}

TEST(RefreshItemZFormTest, TheErrorListPrintsSortedByKeyUnderItsTitle)
{
    QString title;
    QStringList rows;
    // Stands in for the print dialog and walks the data set in the order it would be printed, one
    // "key|comment" string per row.
    const TScopedHook printing(PrintDestinationDialog(),
                               [&](TDataSet &data, const QString &caption, QWidget *, TPrintDestination) {
                                   title = caption;
                                   for (data.First(); !data.Eof(); data.Next())
                                       rows << data.FieldByName(QStringLiteral("BARCODE")).AsString() + u'|'
                                                   + data.FieldByName(QStringLiteral("COMMENT")).AsString();
                               });
    TRefreshItemZForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // Added as B, B, A and expected as A, B: the rows come out sorted, and the second B is dropped
    // because its key is taken, leaving the first comment.
    form.Exchange->AddError(QStringLiteral("B"), QStringLiteral("δεύτερο"));
    form.Exchange->AddError(QStringLiteral("B"), QStringLiteral("ίδιο κλειδί"));
    form.Exchange->AddError(QStringLiteral("A"), QStringLiteral("πρώτο"));
    form.BtnErrorClick();
    EXPECT_EQ(title, QStringLiteral("Ανανέωση Ειδών - Κατάσταση λαθών"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A|πρώτο"), QStringLiteral("B|δεύτερο")}));
}

// The window over the main window's connector, which the factory makes for
// kind 7 on the peer's schema.
class RefreshItemZPeerTest : public StagingPeerTest
{
protected:
    void SetUp() override
    {
        StagingPeerTest::SetUp();
        // A skip in the base SetUp does not stop this one, so it has to return by itself before
        // installing anything.
        if (IsSkipped())
            return;
        SetErpConnectors(&holder);
        ErpConnectorFactory()[TZeuxiRemoteDbaseDM::Kind] = [this](int kind) -> std::unique_ptr<TRemoteDbaseDM> {
            auto made = std::make_unique<TZeuxiRemoteDbaseDM>(kind);
            // Warnings go to a list instead of a box, so they can be counted apart from the
            // messages.
            made->Warning = [this](const QString &text) { warnings << text; };
            return made;
        };
    }
    void TearDown() override
    {
        // The connector goes first, while the fixture its Warning lambda points to and the
        // database under it still exist; the factory entry, which also captures the fixture, is
        // removed next.
        holder.Release();
        ErpConnectorFactory().erase(TZeuxiRemoteDbaseDM::Kind);
        SetErpConnectors(nullptr);
        StagingPeerTest::TearDown();
    }
    // The main window's start: the connector of kind 7 made and its settings loaded.
    void startConnector()
    {
        bool ok = false;
        holder.Create(TZeuxiRemoteDbaseDM::Kind)->LoadSettings(ok);
    }

    TErpConnectorHolder holder;
    QStringList messages;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(RefreshItemZPeerTest, TheTagListRunsTheItemImportAndTheThreeRetailExportsAndCloses)
{
    storeSettings();
    startConnector();
    // Same day as the form's default date, so the receipt, its sale and its payment fall into the
    // exported period.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    addSiteVat();
    exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_POS, BR_ID) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME) VALUES (10, 'C10', 2, 'Πελάτης')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (8, 'ΑΛ', 0)"));
    addItem(1, QStringLiteral("I1"), QStringLiteral("111"), 5);
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (1, 1, DATE '%1', '10:00', 0, 8, '000001', 10, 0, 1, "
                        "'F', 0)")
             .arg(yesterday));
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IS_KIND, IS_QUANT, IS_NETVALUE, IS_VALUE, "
                        "VAT_CODE, IS_DATE, IS_TIME, ACC_ID) VALUES (1, 1, 1, 1, 0, 1, 5, 6.2, 'A', DATE '%1', '10:00', "
                        "10)")
             .arg(yesterday));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (1, 1, 1, 1, 0, 6.2, DATE '%1', '10:00', 10)")
             .arg(yesterday));
    // Rows above were inserted with fixed ids; moving the generators to 100 keeps ids drawn during
    // the import clear of them.
    exec(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100"));
    exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
    // Commits the seeded rows and opens a new transaction before the exchange runs.
    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
    // I2 is unknown locally and must be created by the import, while I1 matches the item already
    // added with barcode 111.
    pg(QStringLiteral("INSERT INTO SM_O_Item (Code, Description, Barcode, MainMU, VATCategory, RetailPrice, Price, "
                      "Inactive) VALUES ('I2', 'Νέο', '222', '01', '1', '2', '1', 0)"));
    pg(QStringLiteral("INSERT INTO SM_O_Item (Code, Description, Barcode, MainMU, VATCategory, RetailPrice, Price, "
                      "Inactive) VALUES ('I1', 'Είδος', '111', '01', '1', '5', '0', 0)"));
    // A marker row: it survives as long as the customer export, which is not in the tag list, does
    // not run.
    pg(QStringLiteral("INSERT INTO SM_I_Customer (Code, Name, VATStatus) VALUES ('OLD', 'Παλιός', 0)"));

    // False reports a run without failure. The one receipt must give three results: the sale line
    // with quantity 1, the Z row with net value 5 under VAT code 1 (locally 'A'), and the
    // collection of 6.2 from the payment.
    EXPECT_FALSE(RunStagingExchange(QStringLiteral("100,1"))) << messages.join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT IT_DESC FROM ITEM WHERE IT_CODE='I2'")).toString(), QStringLiteral("Νέο"));
    EXPECT_EQ(pgRows(QStringLiteral("SELECT ItemCode, Quantity FROM SM_I_DocumentRetail")), QStringList{QStringLiteral("I1|1")});
    EXPECT_EQ(pgRows(QStringLiteral("SELECT VatCode, NetValue FROM SM_I_DocumentRetail_Z")), QStringList{QStringLiteral("1|5")});
    EXPECT_EQ(pgRows(QStringLiteral("SELECT Value FROM SM_I_DocumentRetail_C")), QStringList{QStringLiteral("6.2")});
    EXPECT_EQ(pgRows(QStringLiteral("SELECT Code FROM SM_I_Customer")), QStringList{QStringLiteral("OLD")})
        << "the customer export was not listed";
    // True is also the answer to an empty list, so it does not by itself mean that a task failed.
    EXPECT_TRUE(RunStagingExchange(QString())) << "an empty list does nothing";
}

TEST_F(RefreshItemZPeerTest, WithoutRemoteRowSevenNothingRunsAndTheRunFails)
{
    startConnector();
    // Without stored settings, loading gives the first warning; the run below must add exactly one
    // more, making two.
    ASSERT_EQ(warnings.size(), 1) << "the driver's warning at the connector's start";
    pg(QStringLiteral("INSERT INTO SM_I_Customer (Code, Name, VATStatus) VALUES ('OLD', 'Παλιός', 0)"));
    TRefreshItemZForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.TickTags({0});
    form.show();
    form.BtnOKClick();
    EXPECT_TRUE(form.Failed);
    EXPECT_EQ(warnings.size(), 2) << "the connector made anew warns again";
    EXPECT_TRUE(form.Duration->text().startsWith(QStringLiteral("Συνολική διάρκεια (")));
    EXPECT_FALSE(form.BtnOK->isVisible());
    EXPECT_EQ(form.BtnCancel->text(), QStringLiteral("Κλείσιμο"));
    // The customer task was ticked, yet the marker row is still there, so the task did not touch
    // the table.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT Code FROM SM_I_Customer")), QStringList{QStringLiteral("OLD")});
    form.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("h78-refitz.png")));
}

// Over no staging database: the program's own staging connector (its messages in
// boxes) cannot connect.
class RefreshItemZUnattendedTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The whole factory map is saved because RegisterStagingLink changes it; TearDown puts the
        // copy back.
        savedFactory = ErpConnectorFactory();
        RegisterStagingLink(registry);
        SetErpConnectors(&holder);
        savedTrace = DebugSwitch();
        // Turned on because the test looks for the warning in the trace buffer; the former state
        // is restored afterwards.
        SetDebugSwitch(true);
    }
    void TearDown() override
    {
        SetDebugSwitch(savedTrace);
        holder.Release();
        SetErpConnectors(nullptr);
        ErpConnectorFactory() = savedFactory;
        DataModTest::TearDown();
    }

    TFormRegistry registry;
    TErpConnectorHolder holder;
    std::map<int, TErpConnectorMaker> savedFactory;
    bool savedTrace = false;
    QStringList boxes;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request.text;
        return int(mrOk);
    }};
};

// The scheduled run waits for no one: the connector's warning and the missing
// connection go to the run's log and the trace, and the run ends failed.
TEST_F(RefreshItemZUnattendedTest, WithoutAConnectionTheScheduledRunShowsNoBoxLogsAndFails)
{
    bool ok = false;
    holder.Create(TZeuxiRemoteDbaseDM::Kind)->LoadSettings(ok);
    ASSERT_EQ(boxes.size(), 1) << "at the main window's start a person is told";
    const QString warning = boxes.first();
    // Emptied after the warning is kept, so a box found later can come just from the scheduled
    // run.
    boxes.clear();

    QStringList log;
    EXPECT_TRUE(RunStagingExchange(QStringLiteral("100,1"), &log)) << "the run ends with its failure";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    // The log must hold two entries in this order: the connector's warning, word for word as the
    // box showed it, then the notice that no task was carried out.
    EXPECT_EQ(log, (QStringList{warning, QStringLiteral("Δεν έγινε σύνδεση με την εμπορική εφαρμογή: καμία εργασία "
                                                        "δεν εκτελέστηκε.")}));
    EXPECT_TRUE(DebugTraceBuffer().contains(warning));

    // The same window opened by a person still shows the warning.
    TRefreshItemZForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.TickTags({100});
    form.show();
    form.BtnOKClick();
    EXPECT_TRUE(form.Failed);
    // Exactly one box, with the same warning, and an empty log: a run started by hand reports on
    // screen, whereas the scheduled one reports to the log.
    EXPECT_EQ(boxes, QStringList{warning});
    EXPECT_TRUE(form.Log.isEmpty());
}
