/*
 * Gives the register tests a seeded database, a fake driver and recorded message boxes. SetUp
 * inserts the rows and registers a factory for model 14. StartHost then activates a host on the
 * seeded register row, during which the factory makes the fake driver and leaves its address in
 * Driver for the test to raise events on. TearDown takes these down again, the host first.
 */
#include "registers_fixture.h"

#include <devices/holders/DriverFactories.h>
#include <devices/holders/T_TerminalsDM.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/text/environment.h>
#include <core/ModalResult.h>

using namespace Qt::StringLiterals;

void RegistersTest::SetUp()
{
    DataModTest::SetUp();
    Answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
        Boxes.append(request);
        // Boxes that ask nothing are recorded as well and answered OK.
        if (request.routine != MessageRoutine::AskQuestion)
            return int(mrOk);
        // The check for an empty prefix is needed because every text starts with an empty string,
        // so without it each question would be declined.
        return !DeclinedPrefix.isEmpty() && request.text.startsWith(DeclinedPrefix) ? int(mrNo) : QuestionAnswer;
    });
    Execute(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 13, 13)"_s);
    Execute(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, '2', 24, 24)"_s);
    Execute(u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DP_CODE) VALUES (1, 1, 'ΤΡΟΦΙΜΑ', 1, 'D1')"_s);
    Execute(u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DP_CODE) VALUES (2, 2, 'ΕΙΔΗ', 2, 'D2')"_s);
    Execute(u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DP_CODE) VALUES (3, 3, 'ΤΜΗΜΑ 3', 1, 'D3')"_s);
    Execute(u"INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (7, 1, 'ΜΕΤΡΗΤΟΙΣ')"_s);
    Execute(u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (50, 2, '0001', 'ΛΙΑΝΙΚΗ')"_s);
    SetAppInfoInt(u"SERIALID"_s, 1000);
    SetAppInfoInt(u"CR_CUSTOMER"_s, 50);
    SetAppInfoInt(u"CR_DOCSERIES"_s, 3);
    DataMod->IBTransaction.commitRetaining();
    // The settings are loaded after the values above are written and committed.
    LoadAppSettings();
    Execute(u"UPDATE OR INSERT INTO POSSETUP (PS_ID, PS_DESC, PS_TYPE, PS_BARCODECHECK) VALUES (1, 'ΟΜΑΔΑ', 0, '100') MATCHING (PS_ID)"_s);
    // The same id as CR_ID in the insert below. StartHost hands it to the host as its RowId, so
    // the two must agree.
    RegisterId = 11;
    Execute(u"INSERT INTO CR (CR_ID, CRT_ID, CR_DESC, CR_ENABLE, CR_PCNAME, PS_ID) "
            "VALUES (11, 14, 'ΤΑΜΕΙΑΚΗ 1', 'T', :PC, 1)"_s,
            {{u"PC"_s, GetPCName()}});
    Execute(u"INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS, CA_TRACE) VALUES (GEN_ID(CASH_SEQ, 1), 1, 'ΤΑΜΕΙΟ 1', 1001, 'T')"_s);
    // 14 is the CRT_ID of the register row above. Ownership of the driver goes to the caller, and
    // the fixture keeps a plain pointer that is good for as long as the host lives.
    FiscalDriverFactory().Register(14, [this] {
        auto driver = std::make_unique<FakeOnlineRegister>();
        Driver = driver.get();
        return std::unique_ptr<T_PointOfSalesDM>(std::move(driver));
    });
}

void RegistersTest::TearDown()
{
    // The host goes first, while the factory and the answerer are still in place, so a box raised
    // during deactivation is still answered. The answerer's callback uses this fixture and is
    // freed before the base is torn down.
    StopHost();
    FiscalDriverFactory().Unregister(14);
    Answerer.reset();
    DataModTest::TearDown();
}

// A second call replaces the running host, and a reference returned earlier is then no longer
// valid.
FakeOnlineRegister &RegistersTest::StartHost()
{
    StopHost();
    Host = std::make_unique<TCashRegisterDM>();
    Host->DeviceNumber = 0;
    Host->RowId = RegisterId;
    EXPECT_TRUE(Host->Activate()) << Host->LastError.toStdString();
    return *Driver;
}

void RegistersTest::StopHost()
{
    if (Host) {
        Host->Deactivate();
        Host.reset();
    }
    Driver = nullptr;
}

// The id serves both the item and its price row. The VAT code and department given here go to the
// price row, while the item itself stays on VAT_ID 1. The price is dated from yesterday, so it has
// already begun.
void RegistersTest::AddItem(int id, const QString &barcode, double price, const QString &vatCode, int department,
                            int points)
{
    Execute(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
            "VALUES (:ID, :CODE, :DESC, :DESC, 1, CURRENT_DATE, 'A')"_s,
            {{u"ID"_s, QVariant(id)}, {u"CODE"_s, QVariant(u"C"_s + QString::number(id))}, {u"DESC"_s, QVariant(u"ΕΙΔΟΣ "_s + barcode)}});
    Execute(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, VAT_CODE, DP_NO, "
            "IP_POINT, IP_DATEVALID1) VALUES (:ID, :ID, :BARCODE, :PRICE, :DESC, :DESC, :VAT, :DP, :POINTS, "
            "CURRENT_DATE - 1)"_s,
            {{u"ID"_s, QVariant(id)},
             {u"BARCODE"_s, QVariant(barcode)},
             {u"PRICE"_s, QVariant(price)},
             {u"DESC"_s, QVariant(u"ΕΙΔΟΣ "_s + barcode)},
             {u"VAT"_s, QVariant(vatCode)},
             {u"DP"_s, QVariant(department)},
             {u"POINTS"_s, QVariant(points)}});
}

// Parameter names are given without the colon. The commit after each statement lets other
// transactions see the row.
void RegistersTest::Execute(const QString &sql, const QVariantMap &params)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

QVariant RegistersTest::Value(const QString &sql, const QVariantMap &params)
{
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

QStringList RegistersTest::Messages() const
{
    QStringList texts;
    for (const MessageRequest &request : Boxes)
        texts << request.text;
    return texts;
}
