/*
 * Follows a store terminal from its row in TERMINAL to the data it delivers. The registry has to
 * give five terminal kinds the same holder class. A sales document handed to that holder is stored
 * as a receipt with a line for each barcode that has a price. The order import works the other way
 * round: it asks the user for a terminal, has its driver transfer the data and then reads the
 * order file of that device. The tests replace the driver, the file reader and the user's answer
 * to the dialog.
 */
#include "terminals_fixture.h"

#include <devices/terminals/StoreTerminalDM.h>
#include <devices/terminals/TerminalsRegistration.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <documents/import/TerminalImport.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/storedrows.h>

#include <QDialog>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StoreTerminalTest : public TerminalsTest
{
protected:
    // The cast doubles as a check that the registry made a store terminal holder for the row at
    // this place.
    TStoreTerminalDM &holder(int place = 0)
    {
        auto *terminal = dynamic_cast<TStoreTerminalDM *>(Registry->GetTerminal(place));
        EXPECT_NE(terminal, nullptr);
        return *terminal;
    }
    // Each call reads in a new transaction of its own, so it sees only what the code under test
    // has already committed.
    static QVariant value(const QString &sql)
    {
        fb::Transaction transaction(&DataMod->IBase);
        return fb::SelectValue(transaction, sql);
    }

    // The stored documents take their position from here: RC_POS, CA_POS and IS_POS are all
    // expected to be 3.
    const TScopedHook<int> site{MainState().SiteNumber, 3};
};

TEST_F(StoreTerminalTest, EveryStoreKindGetsTheHolderAndADisabledRowSavesBackDisabled)
{
    for (int kind : {2, 3, 4, 5, 7})
        AddTerminal(kind, 1001, QStringLiteral("Τερματικό %1").arg(kind));
    const qint32 disabled = AddTerminal(2, 1001, QStringLiteral("Κλειστό"), false);
    // Loading one kind keeps the holders of the kinds loaded before. The five enabled rows and the
    // disabled one of kind 2 add up to the six expected below.
    for (int kind : {2, 3, 4, 5, 7})
        LoadHolders(kind, {1001});
    ASSERT_EQ(Registry->GetTerminalCount(), 6);
    for (int place = 0; place < 6; ++place)
        EXPECT_NE(dynamic_cast<TStoreTerminalDM *>(Registry->GetTerminal(place)), nullptr) << place;

    // Finds the holder by the key of its row, because its place depends on the order in which the
    // kinds were loaded.
    TStoreTerminalDM *closed = nullptr;
    for (int place = 0; place < 6; ++place)
        if (Registry->GetTerminal(place)->RowId == disabled)
            closed = dynamic_cast<TStoreTerminalDM *>(Registry->GetTerminal(place));
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->Disabled);
    EXPECT_FALSE(closed->Active);
    closed->Description = QStringLiteral("Κλειστό 2");
    closed->SaveParams();
    // Joins both columns so that one comparison covers them. The F in front shows that saving a
    // new description does not enable the terminal again.
    EXPECT_EQ(value(QStringLiteral("SELECT TR_ENABLE || TR_DESC FROM TERMINAL WHERE TR_ID = %1").arg(disabled)).toString(),
              QStringLiteral("FΚλειστό 2"));
}

TEST_F(StoreTerminalTest, ADeliveredSalesDocumentBecomesAReceiptOfKnownItems)
{
    // The higher barcode is stored first, so choosing 520111 for the line "5201" can come only
    // from the order of the barcodes and not from the order of insertion.
    AddItem(1, QStringLiteral("I1"), QStringLiteral("520112"), 2.5, QStringLiteral("Α"));
    AddItem(2, QStringLiteral("I2"), QStringLiteral("520111"), 1.2, QStringLiteral("Β"));
    AddTerminal(2, 1001, QStringLiteral("Ζυγαριά"));
    LoadHolders(2, {1001});

    T_DevDocument document;
    document.DocumentNo = QStringLiteral("000123");
    document.DateTime = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
    // Each line holds barcode, quantity and value. The last barcode has a quote and a percent sign
    // in it: read as a pattern it could match more than its own text, so it has to count as
    // unknown.
    document.Lines = {{QStringLiteral("5201"), 2, 2.4}, {QStringLiteral("9999"), 1, 1}, {QStringLiteral("52'%"), 1, 1}};
    holder().DocumentReceived(document);
    EXPECT_TRUE(holder().LastError.isEmpty()) << qPrintable(holder().LastError);

    // Opened after the document was received, so the rows read here are committed ones.
    fb::Transaction transaction(&DataMod->IBase);
    auto receipt = fb::SelectRows(transaction, QStringLiteral("SELECT RC_ID, RC_POS, CA_POS, RC_KIND, DS_ID, RC_NO, "
                                                              "RC_VALUE, RC_STATE, RC_PRINTED, RC_DATE, RC_TIME FROM RECEIPT"));
    ASSERT_TRUE(receipt->next());
    const qint64 rcId = receipt->asInt64(0);
    EXPECT_EQ(receipt->asInt64(1), 3);
    EXPECT_EQ(receipt->asInt64(2), 3);
    EXPECT_EQ(receipt->asInt64(3), 59);
    EXPECT_EQ(receipt->asInt64(4), 13);
    EXPECT_EQ(receipt->asString(5), QStringLiteral("000123"));
    EXPECT_DOUBLE_EQ(receipt->asDouble(6), 1);
    EXPECT_EQ(receipt->asInt64(7), 1);
    EXPECT_EQ(receipt->asString(8), QStringLiteral("F"));
    EXPECT_EQ(receipt->value(9).toDate(), QDate(2026, 3, 4));
    EXPECT_FALSE(receipt->next());

    // "5201" begins both barcodes: the first in barcode order prices the line;
    // the unknown and the quoted barcodes are dropped.
    auto lines = fb::SelectRows(transaction, QStringLiteral("SELECT IT_BARCODE, IS_QUANT, IS_VALUE, IS_PRICE, IS_KIND, "
                                                            "IS_POS, RC_ID, IP_ID FROM ITEMSALE"));
    ASSERT_TRUE(lines->next());
    // The line keeps the barcode as the terminal sent it, while price and IP_ID come from the item
    // found, 520111. Quantity and value are taken from the document: 2 pieces for 2.4.
    EXPECT_EQ(lines->asString(0), QStringLiteral("5201"));
    EXPECT_DOUBLE_EQ(lines->asDouble(1), 2);
    EXPECT_DOUBLE_EQ(lines->asDouble(2), 2.4);
    EXPECT_DOUBLE_EQ(lines->asDouble(3), 1.2);
    EXPECT_EQ(lines->asInt64(4), 59);
    EXPECT_EQ(lines->asInt64(5), 3);
    EXPECT_EQ(lines->asInt64(6), rcId);
    EXPECT_EQ(lines->asInt64(7),
              value(QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_BARCODE = '520111'")).toLongLong());
    EXPECT_FALSE(lines->next());

    // A document without lines stores the receipt alone.
    holder().DocumentReceived({QStringLiteral("000124"), document.DateTime, {}});
    // The second receipt is counted, but the number of lines stays at the single one of the first
    // document.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 1);
}

// Every column of the rows a terminal's sales document stores: the receipt with
// no customer, pay type or series of its own, and a line per priced barcode.
TEST_F(StoreTerminalTest, TheStoredRowsOfATerminalSalesDocumentKeepEveryColumn)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("520112"), 2.5, QStringLiteral("Α"));
    AddItem(2, QStringLiteral("I2"), QStringLiteral("520111"), 1.2, QStringLiteral("Β"));
    AddTerminal(3, 1101, QStringLiteral("Ζυγαριά"));
    LoadHolders(3, { 1101 });

    T_DevDocument document;
    document.DocumentNo = QStringLiteral("000123");
    document.DateTime = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
    // The unknown barcode stands between two known ones. The two stored lines still get the keys 1
    // and 2, so a dropped line uses up no key.
    document.Lines = { { QStringLiteral("520112"), 1.5, 3.75 }, { QStringLiteral("9999"), 1, 1 },
        { QStringLiteral("5201"), 2, 2.4 } };
    holder().DocumentReceived(document);
    ASSERT_TRUE(holder().LastError.isEmpty()) << qPrintable(holder().LastError);

    fb::Transaction transaction(&DataMod->IBase);
    const int rcId = fb::SelectValue(transaction, QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
    const QStringList rows = StoredDocumentRows(transaction, rcId, 3);
    // The receipt key is filled in from the row found above, so the expected text does not depend
    // on its value. IS_PRICE comes from the price row and IS_VALUE from the document, which agree
    // here: 1.5 * 2.5 = 3.75 and 2 * 1.2 = 2.4.
    EXPECT_EQ(rows,
        (QStringList {
            u"RECEIPT: RC_ID=%1; RC_POS=3; RC_DATE=2026-03-04; RC_TIME=10:20:30.000; RC_KIND=59; DS_ID=13; "
            "RC_NO=000123; ACC_ID=0; RC_STATE=1; RC_VALUE=1.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; "
            "CA_POS=3; PA_ID=0; RC_CARDNUM=0; REC_VERSION=1"_s.arg(rcId),
            u"ITEMSALE: IS_ID=1; RC_ID=%1; IS_POS=3; IS_KIND=59; IP_ID=1001; IT_BARCODE=520112; "
            "IS_QUANT=1.500; IS_PRICE=2.5000; IS_VALUE=3.75; VAT_CODE=1; IS_DATE=2026-03-04; "
            "IS_TIME=10:20:30.000; ACC_ID=0; REC_VERSION=1"_s.arg(rcId),
            u"ITEMSALE: IS_ID=2; RC_ID=%1; IS_POS=3; IS_KIND=59; IP_ID=1002; IT_BARCODE=5201; "
            "IS_QUANT=2.000; IS_PRICE=1.2000; IS_VALUE=2.40; VAT_CODE=1; IS_DATE=2026-03-04; "
            "IS_TIME=10:20:30.000; ACC_ID=0; REC_VERSION=2"_s.arg(rcId) }))
        << rows.join(u'\n').toStdString();
}

// A store terminal whose transfer of kind 1 leaves its order file.
class OrderFileDriver final : public T_DeviceDM
{
public:
    bool InitDevice() override { return true; }
    bool ConnectDevice() override { return true; }
    bool StopDevice() override { return true; }
    bool ReceiveData(qint32 kind) override
    {
        // Notes each transfer asked for, so the test can check that kind 1 was requested exactly
        // once.
        Kinds.append(kind);
        return Succeeds;
    }
    QList<int> Kinds;
    // Switched off by the test to make the next transfer fail without building another driver.
    bool Succeeds = true;
};

TEST_F(StoreTerminalTest, ThePortableTerminalImportReadsTheChosenTerminalsOrderFile)
{
    AddTerminal(2, 1001, QStringLiteral("Φορητό"));
    OrderFileDriver *driver = nullptr;
    // Has to be registered before LoadTerminals, which makes the driver. The factory gives up
    // ownership of the object, so the test keeps only a plain pointer, valid as long as the
    // registry holds the terminal.
    TerminalDriverFactory().Register(1001, [&driver] {
        auto made = std::make_unique<OrderFileDriver>();
        driver = made.get();
        return made;
    });
    Registry->LoadTerminals(2, -1);
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    EXPECT_TRUE(Registry->GetTerminal(0)->LastError.isEmpty()) << qPrintable(Registry->GetTerminal(0)->LastError);
    ASSERT_NE(driver, nullptr);

    QStringList read;
    // Takes the place of the file reader, noting the file name and adding one order.
    const TScopedHook reader(ReadPalmOrderFile(), [&read](const QString &fileName, QList<TTerminalOrder> &orders, QString &) {
        read << fileName;
        orders.append(TTerminalOrder{1, QDate(2026, 3, 4), QStringLiteral("Π"), {}});
        return true;
    });
    // Accepts the dialog as it opens, without touching its selection. One answerer is made for
    // each import, and the first is removed before the second is created.
    auto choose = [] {
        return std::make_unique<ModalDialogAnswerer>([](QWidget *dialog) {
            if (auto *selector = qobject_cast<QDialog *>(dialog))
                selector->accept();
        });
    };
    QList<TTerminalOrder> orders;
    QString error;
    auto first = choose();
    // ReceiveTerminalOrders() returns the function to call, hence the two pairs of parentheses.
    ASSERT_TRUE(ReceiveTerminalOrders()(orders, error));
    first.reset();
    EXPECT_EQ(driver->Kinds, QList<int>{1});
    // The file name is built from the program folder and the device number, so the reader gets the
    // file of the chosen device.
    EXPECT_EQ(read, QStringList{TerminalOrderFileName(ProgramFolder(), driver->DeviceNumber)});
    ASSERT_EQ(orders.size(), 1);

    // A failed transfer reads nothing and leaves no error of its own.
    driver->Succeeds = false;
    orders.clear();
    const auto second = choose();
    EXPECT_FALSE(ReceiveTerminalOrders()(orders, error));
    EXPECT_TRUE(error.isEmpty());
    // Still the one file of the first import: after a failed transfer the reader is not called, so
    // an old order file is not taken for a new one.
    EXPECT_EQ(read.size(), 1);
}

TEST_F(StoreTerminalTest, CancellingTheTerminalChoiceImportsNothing)
{
    AddTerminal(2, 1001, QStringLiteral("Φορητό"));
    LoadHolders(2, {1001});
    ModalDialogAnswerer cancel([](QWidget *dialog) {
        if (auto *selector = qobject_cast<QDialog *>(dialog))
            selector->reject();
    });
    QList<TTerminalOrder> orders;
    QString error;
    // Closing the dialog is a choice and not a failure: the call returns false, but with no error
    // text for the caller to show and no orders.
    EXPECT_FALSE(ReceiveTerminalOrders()(orders, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(orders.isEmpty());
}

} // namespace
