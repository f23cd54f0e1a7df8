/*
 * Ties a handheld protocol to its connection module: Activate installs the callbacks, lets the
 * subclass set up its protocol and then opens the port, after which received records flow from the
 * module into ProcessRecord. Most virtual methods here are neutral defaults, so a protocol
 * overrides what it needs; InitProtocol is the one it must supply.
 */
#include "RemoteModuleDM.h"

#include <QStringList>

T_RemoteModuleDM::T_RemoteModuleDM(QObject *parent)
    : QObject(parent)
{
}

T_RemoteModuleDM::~T_RemoteModuleDM() = default;

bool T_RemoteModuleDM::Activate(int port)
{
    if (!ConnectionModule)
        return false;
    ConnectionModule->OnRecord = [this](TUserConnection *connection, const TConnectionPacket &packet) {
        ProcessRecord(connection, packet);
    };
    ConnectionModule->OnUserData = [this](std::unique_ptr<TConnectionState> &state, bool create) {
        if (create)
            state = CreateUserConnection();
        else
            FreeUserConnection(state);
    };
    // Runs before Start, so that the keep-alive record and both callbacks are in place when the
    // first terminal connects.
    InitProtocol();
    if (!ConnectionModule->Start(port))
        return false;
    return StartModule(port);
}

bool T_RemoteModuleDM::Deactivate()
{
    if (!ConnectionModule || !ConnectionModule->Stop())
        return false;
    return StopModule();
}

QString T_RemoteModuleDM::GetRecordName(qint32) const
{
    return QString();
}

std::unique_ptr<TConnectionState> T_RemoteModuleDM::CreateUserConnection()
{
    return nullptr;
}

void T_RemoteModuleDM::FreeUserConnection(std::unique_ptr<TConnectionState> &) { }

bool T_RemoteModuleDM::StartModule(int)
{
    return true;
}

bool T_RemoteModuleDM::StopModule()
{
    return true;
}

void T_RemoteModuleDM::ProcessRecord(TUserConnection *, const TConnectionPacket &) { }

QString T_RemoteModuleDM::RecordNameFromList(qint32 recordType, const QStringList &names)
{
    // Types are character codes: '4' is 52, less 48 gives index 4. Subtracting in 64 bits keeps a
    // very negative type from overflowing.
    const qint64 index = static_cast<qint64>(recordType) - '0';
    if (index >= 0 && index < names.size() && !names.at(index).isEmpty())
        return names.at(index).leftJustified(22, QLatin1Char(' '));
    return QString::asprintf("UNKNOWN COMMAND: %5d", recordType);
}
