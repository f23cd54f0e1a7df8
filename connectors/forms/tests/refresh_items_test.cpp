#include <connectors/forms/ConnectorForms.h>
#include <connectors/forms/RefreshItem2Frm.h>
#include <connectors/forms/RefreshItem3Frm.h>

#include <core/appfolder.h>
#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/files/SmileDM.h>
#include <connectors/files/tests/fixedline.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>
#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/ProjClss.h>
#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The KEF connector of the tests: always linked, records the items it is sent.
class LinkedErp final : public TRemoteDbaseDM
{
public:
    LinkedErp() : TRemoteDbaseDM(2) {}
    void IsConnected(bool &ok) override { ok = true; }
    void LoadSettings(bool &ok) override { ok = true; }
    int ExportItem(const TRemoteItemRecord &record) override
    {
        sent << record.Code;
        return 1;
    }
    // Static because the holder creates and owns the connector, so a test has no instance to ask.
    // The list outlives a test, which is why SetUp clears it.
    static inline QStringList sent;
};

} // namespace

class RefreshItemsWindowTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Both process-wide hooks are copied before they are changed, so that TearDown can put
        // them back for the tests that follow.
        savedFactory = ErpConnectorFactory();
        savedDialog = PrintDestinationDialog();
        ErpConnectorFactory()[2] = [](int) { return std::make_unique<LinkedErp>(); };
        ErpConnectorFactory()[SmileConnectorKind] = [](int kind) { return std::make_unique<TSmileDBaseDM>(kind); };
        holder.Recreate = [this] { return holder.Create(2); };
        // Has to come after the factory entry for kind 2 is replaced, or the holder would build
        // its connector from the maker registered before.
        holder.Create(2);
        SetErpConnectors(&holder);
        LinkedErp::sent.clear();
        // Takes the place of the print dialog and reduces the data set to what a test can compare:
        // the title and, per row, the text of the first visible field.
        PrintDestinationDialog() = [this](TDataSet &data, const QString &title, QWidget *, TPrintDestination) {
            shownTitle = title;
            shownRows.clear();
            TField *first = nullptr;
            for (TField *field : data.Fields())
                if (!first && field->Visible())
                    first = field;
            // The test of first keeps a data set without visible fields from being read through a
            // null pointer; it gives an empty list.
            for (data.First(); first && !data.Eof(); data.Next())
                shownRows << first->AsString();
        };
    }
    void TearDown() override
    {
        // The published pointer refers to a fixture member, and the replaced hooks capture this,
        // so all of them are withdrawn before the fixture is destroyed.
        SetErpConnectors(nullptr);
        ErpConnectorFactory() = savedFactory;
        PrintDestinationDialog() = savedDialog;
        DataModTest::TearDown();
    }
    void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        DataMod->IBTransaction.commitRetaining();
    }
    void write(const QString &name, const QStringList &lines)
    {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Lines go out in the DOS Greek code page with CRLF ends, the form in which the reader
        // gets them here.
        for (const QString &line : lines)
            file.write(ConvertCodePage(line, CodePageDosGreek) + "\r\n");
    }

    TErpConnectorHolder holder;
    std::map<int, TErpConnectorMaker> savedFactory;
    TPrintDestinationDialog savedDialog;
    QTemporaryDir dir;
    QString shownTitle;
    QStringList shownRows;
    QStringList messages;
    // Declared after messages, so it is destroyed first and cannot append to a list that is
    // already gone.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(RefreshItemsWindowTest, TheFileRefreshCountsListsTheChangedPricesAndItsErrors)
{
    // Item 501 starts with an active price of 1 from 2024-01-01. The price line below brings 2.50
    // dated 20240301 for the same item, which makes one changed price.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (501, '501', 'OLD', 'OLD', 0)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, ACC_PRICEID, "
                        "IP_DATEVALID1) VALUES (501, 501, '5200501', 1, 'A', 0, DATE '2024-01-01')"));
    exec(QStringLiteral("CREATE EXCEPTION NO_NEW_ITEMS 'no new items here'"));
    // Must follow the insert of item 501, which it would refuse as well, and the exception, which
    // has to exist before a trigger can name it. From here on, adding item 777 fails, giving total
    // 1, added 0 and one error row.
    exec(QStringLiteral("CREATE TRIGGER ITEM_NO_NEW FOR ITEM BEFORE INSERT AS BEGIN EXCEPTION NO_NEW_ITEMS; END"));
    write(QStringLiteral("D.iim"), {FixedLine({{7, QStringLiteral("777")}, {267, QStringLiteral("A")}})});
    // The window is later given only D.iim; this file is found beside it by the shared base name.
    write(QStringLiteral("D.ESP"), {FixedLine({{7, QStringLiteral("501")}, {19, QStringLiteral("20240301")}, {27, QStringLiteral("2.50")}})});

    auto *form = new TRefreshItem2Form;
    QPointer<TRefreshItem2Form> alive(form);
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ανανέωση Ειδών Αποθήκης"));
    EXPECT_EQ(form->FileEdit->text(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".IIM"));
    form->ChooseFile = [this](QWidget *, const QString &) { return QDir(dir.path()).filePath(QStringLiteral("D.iim")); };
    form->FileBtn->click();
    EXPECT_FALSE(form->BtnUpdates->isVisible());
    form->BtnOK->click();
    EXPECT_TRUE(form->Done());
    // Counters are padded on the left to eight characters, so the spaces are part of the expected
    // text.
    EXPECT_EQ(form->CounterText(0, TRefreshItemsWindow::Total), QStringLiteral("       1"));
    EXPECT_EQ(form->CounterText(0, TRefreshItemsWindow::Added), QStringLiteral("       0"));
    EXPECT_EQ(form->CounterText(2, TRefreshItemsWindow::Updated), QStringLiteral("       1"));
    EXPECT_TRUE(form->DurationLabel->text().startsWith(u'('));
    ASSERT_TRUE(form->BtnUpdates->isVisible());
    ASSERT_TRUE(form->BtnErrors->isVisible());
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("refresh_item2_form.png")));

    form->BtnUpdates->click();
    EXPECT_EQ(shownTitle, QStringLiteral("Ανανέωση τιμών - Τελευταίες αλλαγές"));
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("5200501")});
    form->BtnErrors->click();
    EXPECT_EQ(shownTitle, QStringLiteral("Ανανέωση τιμών - Κατάσταση λαθών"));
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("Είδη: νέα")});

    // Taken before the window closes: calling Smile() afterwards makes a new reader, so it could
    // not show whether this one was freed.
    const QPointer<TRemoteDbaseDM> reader(holder.Smile());
    ASSERT_FALSE(reader.isNull());
    form->BtnOK->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull()) << "the second Αποδοχή closes the window";
    EXPECT_EQ(holder.Current(), nullptr) << "closing frees the connector";
    EXPECT_TRUE(reader.isNull()) << "closing frees the Smile reader it read the files with";
    // Stays last, because this call itself creates a reader.
    EXPECT_NE(holder.Smile(), nullptr) << "the next Smile window gets one made anew";
}

TEST_F(RefreshItemsWindowTest, TheKefExportSendsTheSelectedItemsOrRefusesASecondStatement)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (900, 'S1', 1)"));
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ACC_ID) VALUES (1, 'X1', 'X', 'X', 0, 900)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE) VALUES (1, 1, '521', 1, 'A')"));

    auto *refused = new TRefreshItem3Form;
    QPointer<TRefreshItem3Form> stays(refused);
    refused->show();
    EXPECT_EQ(refused->windowTitle(), QStringLiteral("Ανανέωση Ειδών ΚΕΦΑΛΑΙΟΥ"));
    EXPECT_TRUE(refused->CriteriaEdit->toPlainText().startsWith(QStringLiteral("IT_ACTIVE = 'A' /* Ενεργά */")));
    refused->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("refresh_item3_form.png")));
    // The semicolon would end the window's own query and start a second statement. Expected
    // instead are one message, no item sent and a window that stays open.
    refused->CriteriaEdit->setPlainText(QStringLiteral("1 = 1; DELETE FROM ITEM"));
    refused->BtnOK->click();
    // Lets a close that was wrongly posted take effect before the window is checked.
    QCoreApplication::processEvents();
    ASSERT_FALSE(stays.isNull());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(LinkedErp::sent.isEmpty());
    refused->CloseWindow();

    // The first window is closed by now, and a closing refresh window can leave the holder without
    // a connector, so the second one gets its own.
    holder.Create(2);
    auto *form = new TRefreshItem3Form;
    QPointer<TRefreshItem3Form> alive(form);
    form->show();
    // The text becomes part of the window's query, where ITEM goes by the alias I.
    form->CriteriaEdit->setPlainText(QStringLiteral("I.IT_CODE = 'X1'"));
    form->BtnOK->click();
    // Compared before events are processed, so the export has to be complete when click() returns.
    EXPECT_EQ(LinkedErp::sent, QStringList{QStringLiteral("X1")});
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents() does not carry out deferred deletes, so they
    // are sent explicitly; otherwise the window could still be alive at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "a run without refused items closes the window";
}

TEST_F(RefreshItemsWindowTest, BothWindowsAreRegistered)
{
    TFormRegistry registry;
    RegisterConnectorForms(registry);
    for (const char *name : {"TRefreshItem2Form", "TRefreshItem3Form"}) {
        std::unique_ptr<QWidget> window(registry.Create(QString::fromLatin1(name)));
        ASSERT_NE(window, nullptr) << name;
        // inherits() compares names through the meta-object, so the registered name must match the
        // class that was really built.
        EXPECT_TRUE(window->inherits(name));
    }
}
