/*
 * Gives each store-desk test its own database state, device factories and terminal registry, and
 * the helpers to fill and read them. SetUp hooks the program's globals and TearDown releases them
 * in the opposite order, after the window is gone. The SQL helpers commit with commitRetaining, so
 * rows they insert are visible to the windows and to separate transactions while the shared
 * transaction stays usable.
 */
#include "storedesk_fixture.h"

#include <documents/import/TerminalImport.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/GenForm.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>

#include <QCoreApplication>
#include <QFile>

bool FakeOrderTerminal::InitDevice()
{
    State = 1;
    return true;
}

// Only kind 1 is answered. On failure the error is filled in before OnError runs, so the handler
// can read it, and no file is written. On success the file holds the terminal's description, and
// an empty description counts as failure because no bytes are written.
bool FakeOrderTerminal::ReceiveData(qint32 kind)
{
    LastError = TDeviceError();
    if (m_fails || kind != 1) {
        LastError = {true, 7, QStringLiteral("Το τερματικό δεν απαντά")};
        if (OnError)
            OnError();
        return false;
    }
    QFile file(TerminalOrderFileName(ProgramFolder(), DeviceNumber));
    return file.open(QIODevice::WriteOnly) && file.write(Description.toUtf8()) > 0;
}

void StoreDeskTest::SetUp()
{
    DataModTest::SetUp();
    // The hooks are taken before a test registers drivers of its own, so those registrations end
    // with the test.
    m_drivers = std::make_unique<TScopedHook<TTerminalDriverFactory>>(TerminalDriverFactory());
    m_holders = std::make_unique<TScopedHook<THolderFactory>>(DeviceHolderFactory());
    Registry = std::make_unique<TTerminalDevicesDM>();
    // Makes this test's registry the one the program reaches through the global pointer.
    m_registry = std::make_unique<TScopedHook<TTerminalDevicesDM *>>(TerminalDevicesDM, Registry.get());
}

void StoreDeskTest::TearDown()
{
    // The window goes first, while the registry and database it may use still exist; deleting is
    // harmless if none was opened. Deferred deletions are then carried out at once, as no event
    // loop follows to do it.
    delete Window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The global pointer is released before the registry it points to is destroyed. The check
    // covers a SetUp that stopped before making one.
    m_registry.reset();
    if (Registry)
        Registry->RemoveTerminals(-1, -1);
    Registry.reset();
    Answers.Stop();
    m_holders.reset();
    m_drivers.reset();
    DataModTest::TearDown();
}

qint32 StoreDeskTest::AddTerminal(int kind, qint32 model, const QString &description)
{
    // The key comes from the table's own sequence, so it does not collide with rows that the
    // windows add from it.
    const auto id = static_cast<qint32>(fb::GeneratorValue(DataMod->IBTransaction, QStringLiteral("TERMINAL_SEQ")));
    fb::Query insert(&DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO TERMINAL (TR_ID, TR_KIND, TR_DESC, TR_TYPE, TR_PCNAME, TR_ENABLE) "
                                    "VALUES (:TR_ID, :TR_KIND, :TR_DESC, :TR_TYPE, :TR_PCNAME, 'T')"));
    insert.setParam(QStringLiteral("TR_ID"), id);
    insert.setParam(QStringLiteral("TR_KIND"), kind);
    insert.setParam(QStringLiteral("TR_DESC"), description);
    insert.setParam(QStringLiteral("TR_TYPE"), model);
    insert.setParam(QStringLiteral("TR_PCNAME"), GetPCName());
    insert.execute();
    DataMod->IBTransaction.commitRetaining();
    return id;
}

void StoreDeskTest::LoadHolders(int kind, QList<qint32> fakeModels, bool failing)
{
    // The flag is captured by value because the factory calls the lambda after this function has
    // returned. Drivers must be registered before LoadTerminals, which creates the holders.
    for (const qint32 model : fakeModels)
        TerminalDriverFactory().Register(model, [failing] { return std::make_unique<FakeOrderTerminal>(failing); });
    Registry->LoadTerminals(static_cast<qint16>(kind), -1);
}

int StoreDeskTest::AddVoucher(const QString &code, const QString &description, const QStringList &barcodes,
                              const QStringList &redeemed)
{
    const int id = Value(QStringLiteral("SELECT GEN_ID(GIFT_VOUCHER_SEQ, 1) FROM RDB$DATABASE")).toInt();
    Execute(QStringLiteral("INSERT INTO GIFT_VOUCHER (GV_ID, GV_CODE, GV_DESC, GV_TYPE, GV_VALUE, GV_DATE1, GV_DATE2, "
                           "REC_VERSION) VALUES (%1, '%2', '%3', 1, 10, CURRENT_DATE, CURRENT_DATE + 30, 0)")
                .arg(id)
                .arg(code, description));
    // A barcode also found in redeemed gets status 1, the others 0; a redeemed code missing from
    // barcodes adds no row.
    for (const QString &barcode : barcodes)
        Execute(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                               "REC_VERSION) VALUES (%1, GEN_ID(GIFT_VOUCHER_BARCODE_SEQ, 1), '%2', 0, %3, 0)")
                    .arg(id)
                    .arg(barcode)
                    .arg(redeemed.contains(barcode) ? 1 : 0));
    return id;
}

QStringList StoreDeskTest::StoredBarcodes(int voucherId) const
{
    // A transaction of its own sees only committed rows, so a barcode merely pending in the window
    // is not reported.
    fb::Transaction transaction(&DataMod->IBase);
    fb::Query query(&transaction, QStringLiteral("SELECT GVB_BARCODE FROM GIFT_VOUCHER_BARCODE WHERE GV_ID = :ID "
                                                 "ORDER BY GVB_ID"));
    query.setParam(QStringLiteral("ID"), voucherId);
    query.execute();
    QStringList barcodes;
    while (query.next())
        barcodes.append(query.asString(0));
    return barcodes;
}

bool StoreDeskTest::Save()
{
    // Needs an open record form in Window, as the cast result is not checked. The result is the
    // action's own, and pending events are handled first so the window is up to date for the
    // caller.
    auto *form = qobject_cast<T_GenForm *>(Window.data());
    form->SetSaveWithoutQuestion(true);
    form->Controller()->ApplyFlag = true;
    const bool done = form->Controller()->RunAction(T_GenBase::acSave, T_GenBase::pgRecord);
    QApplication::processEvents();
    return done;
}

void StoreDeskTest::Execute(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

QVariant StoreDeskTest::Value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql, {});
}

void StoreDeskTest::Shot(const QString &name) const
{
    if (Window)
        Window->grab().save(ProgramFolder() + QStringLiteral("/hestova-storedesk-") + name + QStringLiteral(".png"));
}
