#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The CAPI 2.0 messages of the ISDN caller id: the little-endian header (total
// length, application id, command, subcommand, message number) and the few
// parameters read or sent. Messages come from outside: a reader answers
// nothing for a message whose length word or parameter structures do not fit
// the bytes received.
namespace CapiMessages {

enum Command : quint8 { Alert = 0x01, Connect = 0x02, Disconnect = 0x04, Listen = 0x05, Info = 0x08 };
enum Subcommand : quint8 { Req = 0x80, Conf = 0x81, Ind = 0x82, Resp = 0x83 };

struct THeader
{
    quint16 Length = 0;
    quint16 ApplicationId = 0;
    quint8 Command = 0;
    quint8 Subcommand = 0;
    quint16 Number = 0;
};

struct TConnectInd
{
    quint32 Plci = 0;
    QByteArray CalledParty;  // the called-party number structure's content
    QByteArray CallingParty; // the calling-party number structure's content
};

struct TDisconnectInd
{
    quint32 Plci = 0;
    quint16 Reason = 0;
};

// The header of a message whose length word is at least 8 and no larger than the bytes held.
std::optional<THeader> ReadHeader(const QByteArray &message);
std::optional<TConnectInd> ReadConnectInd(const QByteArray &message);
std::optional<TDisconnectInd> ReadDisconnectInd(const QByteArray &message);
// The Info word of a LISTEN_CONF.
std::optional<quint16> ReadListenConfInfo(const QByteArray &message);
// The PLCI of an INFO_IND.
std::optional<quint32> ReadInfoIndPlci(const QByteArray &message);

// LISTEN_REQ: 28 bytes, message number 1, info mask 0, the CIP mask, CIP mask 2
// 0, empty calling-party number and subaddress.
QByteArray ListenReq(quint16 applicationId, quint32 controller, quint32 cipMask);
// ALERT_REQ: 20 bytes, the PLCI and empty additional information.
QByteArray AlertReq(quint16 applicationId, quint32 plci);
// CONNECT_RESP with the reject value and empty further parameters.
QByteArray ConnectResp(quint16 applicationId, quint32 plci, quint16 reject);
// DISCONNECT_RESP and INFO_RESP: 12 bytes, the PLCI.
QByteArray DisconnectResp(quint16 applicationId, quint32 plci);
QByteArray InfoResp(quint16 applicationId, quint32 plci);

// The called number: the digits after the type byte, at most 11, with "0" in
// front when they do not start with it.
QString CalledNumber(const QByteArray &calledParty);
// The caller: privateText when the structure has fewer than 3 bytes, else
// the digits after the two type bytes, at most 11, "0" in front when needed.
QString CallerNumber(const QByteArray &callingParty, const QString &privateText);
// The text of a disconnect reason; the reason in decimal when it has none.
QString ReasonText(quint16 reason);

} // namespace CapiMessages
