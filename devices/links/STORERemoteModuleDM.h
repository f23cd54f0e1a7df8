#pragma once

#include "RemoteModuleDM.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TSTOREOrder;

// The record types of the store-terminal dialogue beyond the shared ones.
enum TStoreRecordType : qint32 {
    ASKPRICE_RECORD = '4',
    RAW_DATA_RECORD = '5',
    RAW_DATA_CONTINUE = '6',
    RAW_DATA_END = '7',
    REQUEST_FILE = '8',
};

// The remote module of the store handhelds: answers pings, lets terminals log in
// and out, answers price look-ups, assembles uploaded documents and hands them
// on parsed, and serves numbered files in chunks. Whatever needs data is asked
// of the events; the module holds no database access. One upload and one file
// download are assembled at a time, whichever terminal sends them.
class T_STORERemoteModuleDM : public T_RemoteModuleDM
{
    Q_OBJECT
public:
    explicit T_STORERemoteModuleDM(QObject *parent = nullptr);

    // The kind asked of OnDataRequest for a price look-up, and for the next
    // chunk of the file being served.
    static constexpr int PriceRequest = 20000;
    static constexpr int NextChunkRequest = -1;

    std::function<void(TUserConnection *connection, bool loggedIn)> OnUserLogin;
    std::function<void(TSTOREOrder &order)> OnOrderReceived;
    std::function<void(int kind, const QString &key, QString &result)> OnDataRequest;
    std::function<void(const QString &login, bool &accepted)> OnCheckLogin;

    QString GetRecordName(qint32 recordType) const override;
    void ProcessRecord(TUserConnection *connection, const TConnectionPacket &packet) override;

    bool FileTransfer() const { return m_fileTransfer; }
    qsizetype BufferCapacity() const { return m_buffer.size(); }

protected:
    void InitProtocol() override;

private:
    void Dispatch(TUserConnection *connection, const TConnectionPacket &packet);
    void Reply(TUserConnection *connection, qint32 recordType, const QByteArray &payload);
    void Acknowledge(TUserConnection *connection, bool accepted = true);
    QString Ask(int kind, const QString &key) const;
    void Login(TUserConnection *connection, const QByteArray &data);
    void AskPrice(TUserConnection *connection, const QByteArray &data);
    void RequestFile(TUserConnection *connection, const QByteArray &data);
    void OrderEnd(TUserConnection *connection);

    bool m_fileTransfer = false;
    bool m_removeConnection = false;
    QByteArray m_buffer;
    qsizetype m_used = 0;
};

// The price a terminal is told: the answer as a number with the program's decimal
// separator, in hundredths rounded half to even; -1 when the answer is no number.
qint32 TerminalPriceHundredths(const QString &answer);
