#pragma once

#include "DataModule.h"
#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <array>
#include <functional>
#include <memory>

class TFIBDataSet;

namespace fb {
class EventListener;
class Query;
} // namespace fb

// A database module over one Firebird connection with its read-committed transaction.
// The global DataMod is one; modules that need a second connection create their own.
class TIBData : public T_DataModule
{
    Q_OBJECT
public:
    // A handler of a database event; sender is the module that received it.
    using TNotifyEvent = std::function<void(QObject *sender)>;
    static constexpr int EventSlotCount = 15;

    explicit TIBData(QObject *parent = nullptr);
    ~TIBData() override;

    void SetDatabaseName(const QString &path) override;
    bool GetConnected() const override;
    void SetConnected(bool value) override;
    QDateTime ServerNow() override;
    bool DatabaseFileOk() override;
    bool ServerOk() override;
    bool PrepareMaintenance() override;
    void RestartTransaction() override;
    void ExecSQL(const QString &sql, bool commit) override;

    // Takes the first free event slot for the name, only while EventsEnabled is set.
    bool RegisterEvent(const QString &name, const TNotifyEvent &handler);
    // Frees the first slot holding the name; false when none does.
    bool UnregisterEvent(const QString &name);
    // Runs the handler of every slot registered for the posted event.
    void DataModEventsEventAlert(const QString &eventName);

    fb::Connection IBase;
    fb::Transaction IBTransaction;
    std::unique_ptr<fb::EventListener> DataModEvents;
    // Lookup source that shows a "T"/"F" column as a word ("SELECT * FROM YESNO").
    TFIBDataSet *YesNo = nullptr;
    // Runs the statements of ExecSQL as they stand (no parameter parsing).
    std::unique_ptr<fb::Query> ExecQuery;
    // Whether the global module reaches its database on this computer.
    bool IsLocalDatabase = false;
    // Gate of RegisterEvent; every SetConnected(true) clears it.
    bool EventsEnabled = false;

private:
    struct EventSlot
    {
        QString name;
        TNotifyEvent handler;
    };
    // Takes the event registration down and registers the names of the used slots again.
    void reregisterEvents();

    std::array<EventSlot, EventSlotCount> m_eventSlots;
};
