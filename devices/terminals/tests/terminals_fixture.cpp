/*
 * Gives the terminal tests a prepared database, a registry of their own and a fake driver in place
 * of real devices. SetUp takes the scoped hooks, installs the terminal hooks and makes the
 * registry; TearDown undoes this with the window first and the database last. Tests add rows with
 * the Add methods, and LoadHolders then registers the fake driver and has the registry load the
 * rows. The drivers write their transfers into the fixture's Transfers, which therefore has to
 * outlive them.
 */
#include "terminals_fixture.h"

#include <devices/terminals/TerminalsRegistration.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>

#include <QCoreApplication>
#include <QPlainTextEdit>

// ModelName and Kind belong to the base class, so they are set in the body and not in the
// initializer list. The log is held by reference and shared by the drivers of a test.
FakeTransferDriver::FakeTransferDriver(TFakeTransfers &log, const QString &modelName, quint8 kind) : m_log(log)
{
    ModelName = modelName;
    Kind = kind;
}

bool FakeTransferDriver::InitDevice()
{
    State = 1;
    return true;
}

// The error is stored before OnError is called, so a handler can already read LastError. It
// returns false so that a transfer can end with "return fail()".
bool FakeTransferDriver::fail()
{
    LastError = {true, 1, m_log.FailText};
    if (OnError)
        OnError();
    return false;
}

bool FakeTransferDriver::SendData(TDataSet &items, QPlainTextEdit *log)
{
    // An error left by an earlier transfer is cleared, so a repeat that succeeds does not still
    // carry it.
    LastError = TDeviceError();
    int count = 0;
    // The rows are counted by walking the dataset, which leaves it at its end; a caller that wants
    // to read it again has to go back to the first row.
    for (items.First(); !items.Eof(); items.Next())
        ++count;
    // The entry is made before the failure check, so failed attempts are recorded too. A terminal
    // that fails, is repeated and fails again appears twice in Sent.
    m_log.Sent.emplace_back(Description, count);
    if (m_log.Failing.contains(Description))
        return fail();
    if (log)
        log->appendPlainText(QStringLiteral("OK"));
    return true;
}

bool FakeTransferDriver::FetchData(QPlainTextEdit *)
{
    LastError = TDeviceError();
    m_log.Fetched.push_back(Description);
    if (m_log.Failing.contains(Description))
        return fail();
    return true;
}

void TerminalsTest::SetUp()
{
    DataModTest::SetUp();
    // The hooks are taken before InstallTerminalsHooks runs, so that its changes to the factories
    // and the receiver end with the test.
    m_drivers = std::make_unique<TScopedHook<TTerminalDriverFactory>>(TerminalDriverFactory());
    m_holders = std::make_unique<TScopedHook<THolderFactory>>(DeviceHolderFactory());
    m_receiver = std::make_unique<TScopedHook<TTerminalOrderReceiver>>(ReceiveTerminalOrders());
    InstallTerminalsHooks();
    Registry = std::make_unique<TTerminalDevicesDM>();
    m_registry = std::make_unique<TScopedHook<TTerminalDevicesDM *>>(TerminalDevicesDM, Registry.get());
    // The keys the tests give their items and prices stay below the generators'.
    Execute(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100000"));
    Execute(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100000"));
    // AddItem uses VAT_ID 1 unless told otherwise, and the second category lets a test move an
    // item to another rate.
    Execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    Execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, '2', 13, 6)"));
}

void TerminalsTest::TearDown()
{
    // The window goes first, while the registry and the database it works with still exist. If it
    // was already freed, the QPointer is null and the delete does nothing.
    delete Window.data();
    // Objects given to deleteLater would otherwise wait for an event loop that does not run here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The global pointer is put back before the registry is destroyed, so it does not point to a
    // freed object.
    m_registry.reset();
    if (Registry)
        Registry->RemoveTerminals(-1, -1);
    Registry.reset();
    Answers.Stop();
    m_holders.reset();
    m_receiver.reset();
    m_drivers.reset();
    DataModTest::TearDown();
}

qint32 TerminalsTest::AddTerminal(int kind, qint32 model, const QString &description, bool enabled,
                                  const QByteArray &data)
{
    // The key comes from the generator, so tests should use the returned id and not assume a
    // number.
    const auto id = static_cast<qint32>(fb::GeneratorValue(DataMod->IBTransaction, QStringLiteral("TERMINAL_SEQ")));
    fb::Query insert(&DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO TERMINAL (TR_ID, TR_KIND, TR_DESC, TR_TYPE, TR_PCNAME, TR_ENABLE, TR_DATA) "
                                    "VALUES (:TR_ID, :TR_KIND, :TR_DESC, :TR_TYPE, :TR_PCNAME, :TR_ENABLE, :TR_DATA)"));
    insert.setParam(QStringLiteral("TR_ID"), id);
    insert.setParam(QStringLiteral("TR_KIND"), kind);
    insert.setParam(QStringLiteral("TR_DESC"), description);
    insert.setParam(QStringLiteral("TR_TYPE"), model);
    insert.setParam(QStringLiteral("TR_PCNAME"), GetPCName());
    insert.setParam(QStringLiteral("TR_ENABLE"), enabled ? QStringLiteral("T") : QStringLiteral("F"));
    insert.setParam(QStringLiteral("TR_DATA"), data);
    insert.execute();
    // The commit makes the row visible to other transactions, while the retained one stays usable
    // for the next statement.
    DataMod->IBTransaction.commitRetaining();
    return id;
}

// The drivers are registered before the registry loads, so the holders can find one for their
// model. The rows must already be in TERMINAL, as later ones get no holder from this call. The
// lambda keeps a pointer to the fixture, which is fine as long as the factory is restored in
// TearDown.
void TerminalsTest::LoadHolders(int kind, std::initializer_list<qint32> models)
{
    for (const qint32 model : models)
        TerminalDriverFactory().Register(model, [this, kind] {
            return std::make_unique<FakeTransferDriver>(Transfers, QStringLiteral("Fake"), kind == 6 ? 5 : 0);
        });
    Registry->LoadTerminals(static_cast<qint16>(kind), -1);
}

void TerminalsTest::AddItem(int id, const QString &code, const QString &barcode, double price,
                            const QString &description, int vatId)
{
    fb::Query insert(&DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
                                    "VALUES (:ID, :CODE, :DESC, :DESC, :VAT, CURRENT_DATE, 'A')"));
    insert.setParam(QStringLiteral("ID"), id);
    // An empty code is stored as NULL, which is how a test makes an item without a code.
    insert.setParam(QStringLiteral("CODE"), code.isEmpty() ? QVariant() : QVariant(code));
    insert.setParam(QStringLiteral("DESC"), description);
    insert.setParam(QStringLiteral("VAT"), vatId);
    insert.execute();
    DataMod->IBTransaction.commitRetaining();
    // With an empty barcode the item gets no price row at all.
    if (!barcode.isEmpty())
        AddPrice(id, barcode, price, description);
}

// The extra columns and values are pasted into the SQL as they are, so they must match in number
// and text values need their own quotes. "X" with "5" ends the column list with ", X" and the
// values with ", 5". The VAT_CODE written is '1' whatever category the item has.
void TerminalsTest::AddPrice(int itemId, const QString &barcode, double price, const QString &description,
                             const QString &extraColumns, const QString &extraValues)
{
    fb::Query insert(&DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, "
                                    "VAT_CODE, IP_DATEVALID1%1) VALUES (:IP, :IT, :BARCODE, :PRICE, :DESC, :DESC, '1', "
                                    "CURRENT_DATE - 1%2)")
                         .arg(extraColumns.isEmpty() ? QString() : u", " + extraColumns,
                              extraValues.isEmpty() ? QString() : u", " + extraValues));
    // The counter starts at 1000 and is raised before use, so the first price row of a test gets
    // key 1001.
    insert.setParam(QStringLiteral("IP"), ++m_nextPrice);
    insert.setParam(QStringLiteral("IT"), itemId);
    insert.setParam(QStringLiteral("BARCODE"), barcode);
    insert.setParam(QStringLiteral("PRICE"), price);
    insert.setParam(QStringLiteral("DESC"), description);
    insert.execute();
    DataMod->IBTransaction.commitRetaining();
}

void TerminalsTest::Execute(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

QVariant TerminalsTest::Value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql, {});
}

QStringList TerminalsTest::Texts() const
{
    return Answers.Texts();
}
