#pragma once

#include "ConnectionDM.h"

#include <QObject>
#include <QString>

#include <memory>

// Record types every handheld protocol shares; each protocol adds its own from "4" on.
enum TSharedRecordType : qint32 {
    PING_RECORD = '0',
    RESPONSE_RECORD = '1',
    LOGIN_RECORD = '2',
    LOGOUT_RECORD = '3',
};

// The base of the handheld record protocols: sits on one connection module,
// dispatches every received record to ProcessRecord, keeps one state object per
// client and starts and stops the link. The owner creates the connection module,
// sets it here before Activate and frees it.
class T_RemoteModuleDM : public QObject
{
    Q_OBJECT
public:
    explicit T_RemoteModuleDM(QObject *parent = nullptr);
    ~T_RemoteModuleDM() override;

    T_ConnectionDM *ConnectionModule = nullptr;

    // Installs the dispatch and the state handlers, initialises the protocol and
    // starts the connection module; then StartModule. False without a connection
    // module or when the port cannot be opened (StartModule is then not called).
    bool Activate(int port);
    bool Deactivate();

    // The record name, 22 characters padded with spaces.
    virtual QString GetRecordName(qint32 recordType) const;

protected:
    // Sets the connection module's keep-alive record.
    virtual void InitProtocol() = 0;
    virtual std::unique_ptr<TConnectionState> CreateUserConnection();
    virtual void FreeUserConnection(std::unique_ptr<TConnectionState> &state);
    virtual bool StartModule(int port);
    virtual bool StopModule();
    virtual void ProcessRecord(TUserConnection *connection, const TConnectionPacket &packet);

    // The name of a record of names (index 0 = type "0"; an empty entry has no
    // name), or "UNKNOWN COMMAND: %5d" for any other type.
    static QString RecordNameFromList(qint32 recordType, const QStringList &names);
};
