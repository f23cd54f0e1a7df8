#pragma once

#include "FNBTables.h"
#include "RemoteModuleDM.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class TActiveSyncRapi;

// Record types of the waiter terminals, after the shared "0" to "3".
enum TWaiterRecordType : qint32 {
    UPDATE_REQUEST_RECORD = '4',
    UPDATE_BEGIN_RECORD = '5',
    UPDATE_END_RECORD = '6',
    TABLE_RECORD = '7',
    MESSAGE_RECORD = '8',
    BILL_REMOVED_RECORD = '9',
    SET_ORDERSTATUS_RECORD = ':',
    TABLE_UPDATE_REQUEST = ';',
    TABLE_UPDATE_BEGIN = '<',
    TABLE_UPDATE_RECORD = '=',
    TABLE_UPDATE_NEXT = '>',
    TABLE_UPDATE_GETTABLE = '?',
    TABLE_UPDATE_END = '@',
    UPDATE_DATA_RECORD = 'A',
    TABLE_STATE = 'B',
    EXIT_PASSWORD = 'C',
    EXIT_PASSWORD_REQUEST = 'D',
};

// The state the waiter link keeps for each handheld.
class TUConnection final : public TConnectionState
{
public:
    // Set for the rest of the connection by TABLE_UPDATE_REQUEST.
    bool UploadMode = false;
    // Table number and version as the handheld last reported or was sent them, in
    // the order first seen.
    QList<QPair<int, int>> TableVersions;
    qint32 ItemsVersion = 0;
    qint32 AddonsVersion = 0;
    qint32 UsersVersion = 0;

    void SetTableVersion(int table, int version);
};

// The program's side of the waiter-terminal link: keeps the open tables as the
// handhelds report them and every handheld's copy in step, hands new orders to
// its owner one per second, pushes the menu, add-on and user files (over the
// cradle when a handheld is docked, otherwise in acknowledged chunks) and hands
// out the exit password.
class T_FNBRemoteModuleDM : public T_RemoteModuleDM
{
    Q_OBJECT
public:
    explicit T_FNBRemoteModuleDM(QObject *parent = nullptr);
    ~T_FNBRemoteModuleDM() override;

    // The bytes of data one UPDATE_DATA_RECORD carries.
    static constexpr int DataChunkSize = 19000;

    std::function<void(TUserConnection *connection, bool loggedIn)> OnLogin;
    std::function<void(int table)> OnTableChanged;
    // The order at these current indexes of the table is to be posted.
    std::function<void(int table, int billIndex, int orderIndex, quint32 stamp)> OnPostOrder;
    // Kind 1 items, 2 add-ons, 3 users; version is the handheld's.
    std::function<void(int kind, qint32 version, QByteArray &data, QByteArray &index)> OnGetDataFile;
    std::function<void()> OnTablesChanged;

    // Where the data files are written before a cradle copy (the program's folder).
    QString ProgramFolder;
    QString HandheldFolder = QStringLiteral("\\superwaba\\waiter\\");
    // The cradle link of a copy; the program's device by default.
    std::function<std::unique_ptr<TActiveSyncRapi>()> ActiveSyncFactory;
    // Pumps the event loop before each copied file.
    std::function<void()> ProcessEvents;
    // The exit password handed to the handhelds: APPINFO FNB_LOGOUT_PSW by default.
    std::function<int()> ExitPassword;

    QString GetRecordName(qint32 recordType) const override;

    int GetTableCount() const;
    // 1-based; null out of range.
    TFNBTable *GetTable(int index) const;
    // Null (and OnTablesChanged fired) when there is none.
    TFNBTable *FindTable(int number);
    void SetBillStatus(int table, int billIndex, qint32 status);
    void BroadcastTable(int table);
    bool SendTextMessage(const QString &text, TUserConnection *connection);

    // The order timer: one queued order handed to OnPostOrder per tick.
    void Timer1Timer();
    bool TimerActive() const;
    int PostQueueCount() const { return static_cast<int>(m_postQueue.size()); }

protected:
    void InitProtocol() override;
    std::unique_ptr<TConnectionState> CreateUserConnection() override;
    void FreeUserConnection(std::unique_ptr<TConnectionState> &state) override;
    bool StartModule(int port) override;
    bool StopModule() override;
    void ProcessRecord(TUserConnection *connection, const TConnectionPacket &packet) override;

private:
    // An order waiting for posting, found again by its numbers when its turn comes.
    struct TQueuedOrder
    {
        int Table = 0;
        int BillNo = 0;
        int OrderNo = 0;
        quint32 Stamp = 0;
    };

    void Dispatch(TUserConnection *connection, const TConnectionPacket &packet);
    void Reply(TUserConnection *connection, qint32 recordType, const QByteArray &payload = QByteArray());
    void ReplyResponse(TUserConnection *connection, bool accepted);
    void UpdateBegin(TUserConnection *connection, TUConnection *state);
    void CopyDataFilesToDevice(const QStringList &names);
    void SendNextDataChunk(TUserConnection *connection);
    void SetOrderStatus(TUserConnection *connection, const QByteArray &payload);
    void TableExchange(TUserConnection *connection, TUConnection *state, const TConnectionPacket &packet);
    int CompareTables(const TUConnection &state) const;
    std::optional<int> ParseTable(const QByteArray &payload);
    void QueueNewOrders(int tableNumber);
    void PostTableState(int table, int value);
    void PostBillRemoved(int table, int billIndex);
    void SendTable(TUserConnection *connection, int table, qint32 recordType);
    void DeleteBill(int table, int billIndex);
    void PurgeTables();
    TFNBTable *TableByNumber(int number) const;
    void TablesChanged();

    QTimer *Timer1;
    bool m_started = false;
    std::vector<std::unique_ptr<TFNBTable>> m_tables;
    std::deque<TQueuedOrder> m_postQueue;
    QList<QByteArray> m_dataChunks;
    int m_chunkCounter = 0;
    bool m_activeSyncReady = false;
    bool m_tableAsked = false;
    int m_lastTable = 0;
    int m_lastVersion = 0;
    // Replies to TABLE_UPDATE_NEXT over every exchange; past 499 an exchange is ended.
    int m_repeatCount = 0;
};
