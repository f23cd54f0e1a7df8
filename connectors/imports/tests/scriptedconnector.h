/*
 * Replays lists of records through the event callbacks of its base class, so that a test can drive
 * an import without a remote system. The test fills the lists and sets the callbacks first; an
 * import call then copies one record at a time into the shared record member and fires the
 * callback, all before it returns. The last arguments and the call count stay behind for the test
 * to check.
 */
#pragma once

#include <connectors/erp/RdbDM.h>

#include <QList>

// A connector that delivers the records its test gives it: items, prices and
// barcodes through ImportItems, parties through ImportCustomers/ImportSuppliers,
// and records what the exports send.
class TScriptedConnector : public TRemoteDbaseDM
{
public:
    explicit TScriptedConnector(int kind = 6) : TRemoteDbaseDM(kind) {}

    bool Connected = true;
    QList<TRemoteItemRecord> Items, Prices, Barcodes;
    QList<TRemoteCustomerRecord> Parties;
    QString LastMask;
    int LastKeyField = -1;
    int ImportCalls = 0;

    void IsConnected(bool &ok) override { ok = Connected; }
    void ImportItems(const QString &mask, int keyField) override
    {
        ++ImportCalls;
        LastMask = mask;
        LastKeyField = keyField;
        Running = true;
        RecordCount = int(Items.size() + Prices.size() + Barcodes.size());
        RecordNo = 0;
        feed(Items, OnItem, OnItemsDone);
        feed(Prices, OnPrice, OnPricesDone);
        feed(Barcodes, OnBarcode, OnBarcodesDone);
        Running = false;
    }
    void ImportCustomers(const QString &mask, int keyField) override { parties(mask, keyField); }
    void ImportSuppliers(const QString &mask, int keyField) override { parties(mask, keyField); }

private:
    void feed(const QList<TRemoteItemRecord> &records, const Event &each, const Event &done)
    {
        // An empty list fires neither callback, so a test that fills only Prices sees no
        // OnItemsDone.
        if (records.isEmpty())
            return;
        for (const TRemoteItemRecord &record : records) {
            // The member is overwritten on each pass, so a callback must read or copy the record
            // before it returns.
            RemoteItemRecord = record;
            ++RecordNo;
            if (each)
                each(*this);
        }
        if (done)
            done(*this);
    }
    void parties(const QString &mask, int keyField)
    {
        ++ImportCalls;
        LastMask = mask;
        LastKeyField = keyField;
        for (const TRemoteCustomerRecord &record : std::as_const(Parties)) {
            RemoteCustomerRecord = record;
            if (OnCustomer)
                OnCustomer(*this);
        }
    }
};
