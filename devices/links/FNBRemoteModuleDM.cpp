/*
 * Runs the program's end of the handheld link: records reach ProcessRecord, and Dispatch answers
 * them or passes them to the owner's callbacks. Table records go through ParseTable into m_tables,
 * and TableExchange compares versions record by record until both sides agree. Orders with new
 * lines go from there into m_postQueue, which Timer1Timer drains one per tick. Data files go out
 * either as a cradle copy or as chunks, depending on the probe made at UPDATE_REQUEST_RECORD, so
 * that record has to come before UPDATE_BEGIN_RECORD. Tables are replaced and erased while the
 * module runs, so longer-lived references to them are numbers, not pointers.
 */
#include "FNBRemoteModuleDM.h"

#include "ActiveSyncRapi.h"
#include "LinkEvents.h"
#include "WaiterLinkDefaults.h"

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace {

// The names of the record types "0" to "D"; "9" and "D" have none.
const QStringList WaiterRecordNames = {
    QStringLiteral("PING_RECORD"),
    QStringLiteral("RESPONSE_RECORD"),
    QStringLiteral("LOGIN_RECORD"),
    QStringLiteral("LOGOUT_RECORD"),
    QStringLiteral("UPDATE_REQUEST_RECORD"),
    QStringLiteral("UPDATE_BEGIN_RECORD"),
    QStringLiteral("UPDATE_END_RECORD"),
    QStringLiteral("TABLE_RECORD"),
    QStringLiteral("MESSAGE_RECORD"),
    QString(),
    QStringLiteral("SET_ORDERSTATUS_RECORD"),
    QStringLiteral("TABLE_UPDATE_REQUEST"),
    QStringLiteral("TABLE_UPDATE_BEGIN"),
    QStringLiteral("TABLE_UPDATE_RECORD"),
    QStringLiteral("TABLE_UPDATE_NEXT"),
    QStringLiteral("TABLE_UPDATE_GETTABLE"),
    QStringLiteral("TABLE_UPDATE_END"),
    QStringLiteral("UPDATE_DATA_RECORD"),
    QStringLiteral("TABLE_STATE"),
    QStringLiteral("EXIT_PASSWORD"),
};

// The data files of kinds 1 to 3: data file and index file (users have no index).
const char *const DataFileNames[3][2] = {
    { "items.dat", "items.idx" },
    { "addons.dat", "addons.idx" },
    { "users.dat", nullptr },
};

// The 16-bit table number and 8-bit bill index that open several records.
QByteArray TableBillPayload(int table, int billIndex)
{
    // Table 300 (0x012C) with bill index 2 gives the three bytes 2C 01 02.
    QByteArray payload;
    AppendLe16(payload, static_cast<quint16>(table));
    payload.append(static_cast<char>(billIndex));
    return payload;
}

} // namespace

void TUConnection::SetTableVersion(int table, int version)
{
    // The list is kept in the order first seen, because CompareTables walks it from the front; a
    // known table is updated in place and a new one goes to the end.
    for (auto &entry : TableVersions)
        if (entry.first == table) {
            entry.second = version;
            return;
        }
    TableVersions.append({ table, version });
}

// The factory, the event pump and the password source are plain function members, so an owner can
// replace them after construction. The timer is only set up here, with one second between ticks;
// StartModule starts it.
T_FNBRemoteModuleDM::T_FNBRemoteModuleDM(QObject *parent)
    : T_RemoteModuleDM(parent)
    , ProgramFolder(::ProgramFolder())
    , ActiveSyncFactory([] { return std::make_unique<TActiveSyncRapi>(); })
    , ProcessEvents([] { QCoreApplication::processEvents(); })
    , ExitPassword([] { return GetAppInfoInt(QStringLiteral("FNB_LOGOUT_PSW"), FnbDefaultLogoutCode); })
    , Timer1(new QTimer(this))
{
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &T_FNBRemoteModuleDM::Timer1Timer);
}

T_FNBRemoteModuleDM::~T_FNBRemoteModuleDM() = default;

QString T_FNBRemoteModuleDM::GetRecordName(qint32 recordType) const
{
    // The list runs in record type order: 'A' is 0x41, and 0x41 - 0x30 = 17 is the position of
    // UPDATE_DATA_RECORD. A new name has to go in at the position of its type.
    return RecordNameFromList(recordType, WaiterRecordNames);
}

void T_FNBRemoteModuleDM::InitProtocol()
{
    ConnectionModule->KeepAliveType = PING_RECORD;
    ConnectionModule->KeepAliveText = QByteArray(1, '\x01');
}

std::unique_ptr<TConnectionState> T_FNBRemoteModuleDM::CreateUserConnection()
{
    return std::make_unique<TUConnection>();
}

void T_FNBRemoteModuleDM::FreeUserConnection(std::unique_ptr<TConnectionState> &state)
{
    state.reset();
}

bool T_FNBRemoteModuleDM::StartModule(int port)
{
    // Tables and queued orders of an earlier run are dropped before the base class starts, so the
    // first records meet an empty state.
    m_tables.clear();
    m_postQueue.clear();
    m_started = true;
    Timer1->start();
    return T_RemoteModuleDM::StartModule(port);
}

bool T_FNBRemoteModuleDM::StopModule()
{
    m_tables.clear();
    // Cleared so that a stop made from inside an OnPostOrder handler lasts: Timer1Timer restarts
    // the timer after the handler only while this flag is set.
    m_started = false;
    Timer1->stop();
    m_postQueue.clear();
    return T_RemoteModuleDM::StopModule();
}

int T_FNBRemoteModuleDM::GetTableCount() const
{
    return static_cast<int>(m_tables.size());
}

TFNBTable *T_FNBRemoteModuleDM::GetTable(int index) const
{
    return index >= 1 && index <= GetTableCount() ? m_tables[index - 1].get() : nullptr;
}

TFNBTable *T_FNBRemoteModuleDM::TableByNumber(int number) const
{
    // The table stays owned by m_tables. The pointer dies when ParseTable replaces the table or
    // PurgeTables erases it, so look it up again after either.
    for (const auto &table : m_tables)
        if (table->Number == number)
            return table.get();
    return nullptr;
}

TFNBTable *T_FNBRemoteModuleDM::FindTable(int number)
{
    // Differs from TableByNumber in its side effect: a miss tells the owner that its list of
    // tables is out of date.
    TFNBTable *table = TableByNumber(number);
    if (!table)
        TablesChanged();
    return table;
}

void T_FNBRemoteModuleDM::TablesChanged()
{
    FireSafely(OnTablesChanged);
}

void T_FNBRemoteModuleDM::Reply(TUserConnection *connection, qint32 recordType, const QByteArray &payload)
{
    ConnectionModule->SendRecord(connection, recordType, payload);
}

void T_FNBRemoteModuleDM::ReplyResponse(TUserConnection *connection, bool accepted)
{
    Reply(connection, RESPONSE_RECORD, QByteArray(1, accepted ? '\x01' : '\x00'));
}

void T_FNBRemoteModuleDM::ProcessRecord(TUserConnection *connection, const TConnectionPacket &packet)
{
    // An exception ends the handling of this record and goes no further up; replies already sent
    // and changes already made stay.
    try {
        Dispatch(connection, packet);
    } catch (...) {
    }
}

void T_FNBRemoteModuleDM::Dispatch(TUserConnection *connection, const TConnectionPacket &packet)
{
    // Null when the connection carries no TUConnection. The table exchange is then skipped, and a
    // file update runs with versions of 0.
    auto *state = dynamic_cast<TUConnection *>(connection->UserData.get());
    const QByteArray &payload = packet.Payload;
    switch (packet.RecordType) {
    case RESPONSE_RECORD:
        // The handheld's acknowledgement drives the chunked file transfer: each one brings out the
        // next chunk, or the end record when no data is left.
        SendNextDataChunk(connection);
        break;
    case LOGIN_RECORD:
        ReplyResponse(connection, true);
        // The user is the first payload byte, 0 to 255; an empty payload gives user 0.
        connection->UserId = payload.isEmpty() ? 0 : static_cast<quint8>(payload.at(0));
        FireSafely(OnLogin, connection, true);
        break;
    case LOGOUT_RECORD:
        ReplyResponse(connection, true);
        FireSafely(OnLogin, connection, false);
        // Comes last, since the reply and the OnLogin handler still use the connection.
        ConnectionModule->RemoveConnection(connection->Socket);
        break;
    case UPDATE_REQUEST_RECORD: {
        if (state) {
            // The payload holds three 32-bit versions: items at byte 0, add-ons at 4, users at 8.
            // They are kept because UpdateBegin needs them when the later UPDATE_BEGIN_RECORD
            // arrives.
            state->ItemsVersion = ReadLe32(payload, 0);
            state->AddonsVersion = ReadLe32(payload, 4);
            state->UsersVersion = ReadLe32(payload, 8);
        }
        std::unique_ptr<TActiveSyncRapi> rapi = ActiveSyncFactory ? ActiveSyncFactory() : nullptr;
        // Only a probe: the link is closed again at once, and the result decides in UpdateBegin
        // between cradle copy and chunks. The copy opens a link of its own.
        m_activeSyncReady = rapi && rapi->Connect();
        if (rapi)
            rapi->Disconnect();
        Reply(connection, UPDATE_BEGIN_RECORD);
        break;
    }
    case UPDATE_BEGIN_RECORD:
        UpdateBegin(connection, state);
        break;
    case SET_ORDERSTATUS_RECORD:
        SetOrderStatus(connection, payload);
        break;
    case TABLE_UPDATE_REQUEST:
        // A connection already held is refused. Otherwise it stays held until TABLE_UPDATE_END
        // arrives or TableExchange closes the exchange.
        if (connection->Held) {
            ReplyResponse(connection, false);
        } else {
            connection->Held = true;
            if (state)
                state->UploadMode = true;
            ReplyResponse(connection, true);
        }
        break;
    case TABLE_UPDATE_BEGIN:
    case TABLE_UPDATE_RECORD:
    case TABLE_UPDATE_NEXT:
        if (state)
            TableExchange(connection, state, packet);
        break;
    case TABLE_UPDATE_END:
        connection->Held = false;
        break;
    case TABLE_STATE:
        // The value is the status field, bytes 4 and 5 of the table header. It is read only after
        // ParseTable has accepted the payload, which proves that the header is there.
        if (const std::optional<int> table = ParseTable(payload))
            PostTableState(*table, ReadLe16(payload, 4));
        break;
    case EXIT_PASSWORD_REQUEST:
        // The password goes out only when the second payload byte is 1; a shorter payload or
        // another value gets a negative response.
        if (payload.size() > 1 && payload.at(1) == 1)
            ConnectionModule->PostRecord(0, EXIT_PASSWORD, QByteArray::number(ExitPassword()));
        else
            ReplyResponse(connection, false);
        break;
    default:
        break;
    }
}

void T_FNBRemoteModuleDM::UpdateBegin(TUserConnection *connection, TUConnection *state)
{
    if (!OnGetDataFile)
        return;
    const qint32 versions[3] = { state ? state->ItemsVersion : 0, state ? state->AddonsVersion : 0,
        state ? state->UsersVersion : 0 };
    // Cradle path: the files are written to ProgramFolder, copied to the device and deleted again,
    // and the handheld then gets just the end record.
    if (m_activeSyncReady) {
        connection->KeepAlive = true;
        QStringList written;
        for (int kind = 1; kind <= 3; ++kind) {
            QByteArray data;
            QByteArray index;
            OnGetDataFile(kind, versions[kind - 1], data, index);
            // A kind without data is left out entirely, so the device keeps the file it has.
            if (data.isEmpty())
                continue;
            const QByteArray contents[2] = { data, index };
            for (int part = 0; part < 2; ++part) {
                const char *name = DataFileNames[kind - 1][part];
                if (!name)
                    continue;
                // The file object ends with each pass of the loop, which flushes and closes it
                // before CopyDataFilesToDevice opens it by name.
                QFile file(QDir(ProgramFolder).filePath(QString::fromLatin1(name)));
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents[part]) >= 0)
                    written.append(QString::fromLatin1(name));
            }
        }
        if (!written.isEmpty())
            CopyDataFilesToDevice(written);
        // These are working copies for the transfer only, so they go whether or not the copy
        // succeeded.
        for (const QString &name : std::as_const(written))
            QFile::remove(QDir(ProgramFolder).filePath(name));
        connection->KeepAlive = false;
        Reply(connection, UPDATE_END_RECORD);
        return;
    }
    connection->KeepAlive = true;
    // Chunk path: what is left of an earlier transfer is dropped, and the list gets six entries,
    // data and index for each kind. Kind 2 fills entries 2 and 3. Empty entries are kept too,
    // because the position of an entry is sent to the handheld as its identity.
    m_dataChunks.clear();
    m_chunkCounter = 0;
    for (int kind = 1; kind <= 3; ++kind) {
        QByteArray data;
        QByteArray index;
        OnGetDataFile(kind, versions[kind - 1], data, index);
        m_dataChunks.append(data);
        m_dataChunks.append(index);
    }
    connection->KeepAlive = false;
    // Sends the first chunk only, the rest following on acknowledgements. With all six entries
    // empty, this sends UPDATE_END_RECORD straight away.
    SendNextDataChunk(connection);
}

void T_FNBRemoteModuleDM::CopyDataFilesToDevice(const QStringList &names)
{
    std::unique_ptr<TActiveSyncRapi> rapi = ActiveSyncFactory ? ActiveSyncFactory() : nullptr;
    if (!rapi)
        return;
    if (rapi->Connect()) {
        for (const QString &name : names) {
            if (ProcessEvents)
                ProcessEvents();
            const QString devicePath = HandheldFolder + name;
            // An existing file is deleted before its replacement is copied. A failed delete or
            // copy ends the loop, so the names after it are not tried.
            if (rapi->DeviceFileExists(devicePath) && !rapi->DeleteDeviceFile(devicePath))
                break;
            if (!rapi->CopyToDevice(QDir(ProgramFolder).filePath(name), devicePath))
                break;
        }
    }
    rapi->Disconnect();
}

void T_FNBRemoteModuleDM::SendNextDataChunk(TUserConnection *connection)
{
    // Finds the first entry with data left, sends one piece and cuts it off the front. The payload
    // is the entry number, a counter byte and up to DataChunkSize bytes. An entry of 45000 bytes
    // goes out as 19000, 19000 and 7000 with counters 1, 2 and 3.
    for (int entry = 0; entry < m_dataChunks.size(); ++entry) {
        QByteArray &data = m_dataChunks[entry];
        if (data.isEmpty())
            continue;
        ++m_chunkCounter;
        QByteArray payload;
        payload.append(static_cast<char>(entry));
        payload.append(static_cast<char>(m_chunkCounter & 0xFF));
        payload.append(data.left(DataChunkSize));
        data.remove(0, std::min<qsizetype>(DataChunkSize, data.size()));
        // The counter starts again at 1 for the next entry.
        if (data.isEmpty())
            m_chunkCounter = 0;
        Reply(connection, UPDATE_DATA_RECORD, payload);
        return;
    }
    m_dataChunks.clear();
    Reply(connection, UPDATE_END_RECORD);
}

void T_FNBRemoteModuleDM::SetOrderStatus(TUserConnection *connection, const QByteArray &payload)
{
    // The response confirms receipt, not success: it goes out before the checks, so a short
    // payload or an unknown bill is acknowledged too.
    ReplyResponse(connection, true);
    if (payload.size() < 7)
        return;
    // Seven bytes: table (2), bill index (1), status (4). The payload 0C 00 01 07 00 00 00 means
    // table 12, bill index 1, status 7, which removes the bill.
    const int table = ReadLe16(payload, 0);
    const int billIndex = static_cast<quint8>(payload.at(2));
    const qint32 status = ReadLe32(payload, 3);
    TFNBTable *found = TableByNumber(table);
    if (!found || !found->GetBill(billIndex))
        return;
    if (status == 7) {
        // May free the whole table through PurgeTables, so found must not be used after this; the
        // calls that follow take numbers only.
        DeleteBill(table, billIndex);
        PostBillRemoved(table, billIndex);
    } else {
        SetBillStatus(table, billIndex, status);
    }
    FireSafely(OnTableChanged, table);
}

void T_FNBRemoteModuleDM::SetBillStatus(int table, int billIndex, qint32 status)
{
    TFNBTable *found = TableByNumber(table);
    TFNBBill *bill = found ? found->GetBill(billIndex) : nullptr;
    if (bill) {
        bill->Status = status;
        QByteArray payload = TableBillPayload(table, billIndex);
        AppendLe32(payload, status);
        ConnectionModule->PostRecord(0, SET_ORDERSTATUS_RECORD, payload);
    }
    // Fires even when the table or bill was not found, and nothing was changed or posted.
    TablesChanged();
}

void T_FNBRemoteModuleDM::BroadcastTable(int table)
{
    if (TFNBTable *found = TableByNumber(table))
        ConnectionModule->PostRecord(0, TABLE_RECORD, ProgramTableRecord(*found));
    TablesChanged();
}

bool T_FNBRemoteModuleDM::SendTextMessage(const QString &text, TUserConnection *connection)
{
    return ConnectionModule->SendRecord(
        connection, MESSAGE_RECORD, ConvertCodePage(text, CodePageWindowsGreek));
}

void T_FNBRemoteModuleDM::PostTableState(int table, int value)
{
    if (TFNBTable *found = TableByNumber(table)) {
        QByteArray payload = ProgramTableRecord(*found);
        // The program's record form has no status in its header, so the value follows as two extra
        // bytes at the end. SendTable builds its payload the same way.
        AppendLe16(payload, static_cast<quint16>(value));
        ConnectionModule->PostRecord(0, TABLE_STATE, payload);
    }
    TablesChanged();
}

void T_FNBRemoteModuleDM::PostBillRemoved(int table, int billIndex)
{
    ConnectionModule->PostRecord(0, BILL_REMOVED_RECORD, TableBillPayload(table, billIndex));
    TablesChanged();
}

void T_FNBRemoteModuleDM::SendTable(TUserConnection *connection, int table, qint32 recordType)
{
    TFNBTable *found = TableByNumber(table);
    if (!found)
        return;
    QByteArray payload = ProgramTableRecord(*found);
    AppendLe16(payload, static_cast<quint16>(found->Status));
    Reply(connection, recordType, payload);
}

void T_FNBRemoteModuleDM::DeleteBill(int table, int billIndex)
{
    TFNBTable *found = TableByNumber(table);
    if (!found || !found->GetBill(billIndex))
        return;
    // Later bills move down by one: after index 1 is erased, the bill at index 2 is at index 1.
    // Indexes and bill pointers taken earlier no longer hold.
    found->Bills.erase(found->Bills.begin() + billIndex);
    PurgeTables();
}

void T_FNBRemoteModuleDM::PurgeTables()
{
    // Runs from the back, so an erase shifts only tables already visited. A table without bills is
    // still kept while its status is 4.
    for (auto it = m_tables.size(); it-- > 0;)
        if (m_tables[it]->Bills.empty() && m_tables[it]->Status != 4)
            m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(it));
}

std::optional<int> T_FNBRemoteModuleDM::ParseTable(const QByteArray &payload)
{
    // A payload that does not parse leaves the held tables as they were.
    std::optional<TFNBTable> parsed = ParseHandheldTable(payload);
    if (!parsed)
        return std::nullopt;
    // Taken now because the parsed table is moved from further down, while the number is still
    // needed for the search and the result.
    const int number = parsed->Number;
    TFNBTable *old = TableByNumber(number);
    if (old) {
        for (TFNBBill &bill : parsed->Bills)
            for (TFNBOrder &order : bill.Orders) {
                if (order.AllLinesSent())
                    continue;
                // A handheld can send lines as new that the program has already taken. If the held
                // order has no new lines left, the incoming ones are marked queued, so
                // QueueNewOrders passes over them and the order is not posted twice.
                const TFNBOrder *known = old->FindOrder(bill.BillNo, order.OrderNo);
                if (known && known->AllLinesSent() && bill.TableNo == number) {
                    order.MarkQueued();
                    // The held table is replaced only after this loop, so this posts the program's
                    // copy with its line statuses, not the one just received.
                    BroadcastTable(number);
                }
            }
    }
    auto table = std::make_unique<TFNBTable>(std::move(*parsed));
    const auto it = std::find_if(
        m_tables.begin(), m_tables.end(), [number](const auto &held) { return held->Number == number; });
    // Replacing in place keeps the table's position, and so its index in GetTable. The old table
    // is freed here, and old with it.
    if (it != m_tables.end())
        *it = std::move(table);
    else
        m_tables.push_back(std::move(table));
    return number;
}

void T_FNBRemoteModuleDM::QueueNewOrders(int tableNumber)
{
    TFNBTable *table = TableByNumber(tableNumber);
    if (!table)
        return;
    for (TFNBBill &bill : table->Bills)
        for (TFNBOrder &order : bill.Orders)
            if (!order.AllLinesSent()) {
                // Marking the lines before the order is posted lets ParseTable recognise the order
                // if the handheld sends it again while it waits.
                order.MarkQueued();
                // Numbers and stamp are stored, not pointers, since the next record for this table
                // replaces the whole object.
                m_postQueue.push_back(TQueuedOrder { tableNumber, bill.BillNo, order.OrderNo, order.Stamp });
            }
}

void T_FNBRemoteModuleDM::TableExchange(
    TUserConnection *connection, TUConnection *state, const TConnectionPacket &packet)
{
    if (packet.RecordType == TABLE_UPDATE_BEGIN) {
        const QByteArray &entries = packet.Payload;
        // Entries are six bytes: table, version and two bytes that are not read. An incomplete
        // last entry is ignored: 13 bytes give the entries at 0 and 6.
        for (qsizetype offset = 0; offset + 6 <= entries.size(); offset += 6)
            state->SetTableVersion(ReadLe16(entries, offset), ReadLe16(entries, offset + 2));
        connection->Held = true;
    } else if (packet.RecordType == TABLE_UPDATE_RECORD) {
        if (const std::optional<int> table = ParseTable(packet.Payload)) {
            // Runs before the handler, so OnTableChanged can name a table that has just been
            // dropped for having no bills; QueueNewOrders then finds nothing and returns.
            PurgeTables();
            connection->KeepAlive = true;
            FireSafely(OnTableChanged, *table);
            // Without a handler the lines stay new, as nothing would take them from the queue.
            if (OnPostOrder)
                QueueNewOrders(*table);
            connection->KeepAlive = false;
            // A handler that pumped events may have seen this handheld go.
            state = dynamic_cast<TUConnection *>(connection->UserData.get());
            if (!state)
                return;
        }
    }

    // An uploading handheld gets a plain acknowledgement for each record; versions are not
    // compared and no tables are sent back.
    if (state->UploadMode) {
        ReplyResponse(connection, true);
        return;
    }
    // Positive: send that table. Negative: ask the handheld for it. Zero: both sides agree and the
    // exchange ends.
    const int difference = CompareTables(*state);
    if (difference > 0) {
        const TFNBTable *table = TableByNumber(difference);
        if (!table)
            return;
        m_lastTable = table->Number;
        m_lastVersion = table->Version;
        if (packet.RecordType == TABLE_UPDATE_NEXT && m_lastTable == table->Number
            && m_lastVersion == table->Version && ++m_repeatCount > 499) {
            m_repeatCount = 0;
            Reply(connection, TABLE_UPDATE_END);
            connection->Held = false;
            return;
        }
        // Noted as the handheld's version now, so the comparison after its next record moves on to
        // another table.
        state->SetTableVersion(table->Number, table->Version);
        SendTable(connection, difference, TABLE_UPDATE_RECORD);
    } else if (difference < 0 && !m_tableAsked) {
        QByteArray payload;
        AppendLe16(payload, static_cast<quint16>(-difference));
        Reply(connection, TABLE_UPDATE_GETTABLE, payload);
        // Only one request is made before the closing branch clears the flag. If the table asked
        // for still differs afterwards, the exchange ends instead of asking again.
        m_tableAsked = true;
    } else {
        Reply(connection, TABLE_UPDATE_END);
        connection->Held = false;
        m_tableAsked = false;
    }
}

int T_FNBRemoteModuleDM::CompareTables(const TUConnection &state) const
{
    // The first difference decides. If the handheld reports version 3 of table 5, a held version 4
    // gives 5, while a held version 2, or no such table, gives -5.
    for (const auto &entry : state.TableVersions) {
        const TFNBTable *table = TableByNumber(entry.first);
        if (!table)
            return -entry.first;
        if (table->Version > entry.second)
            return entry.first;
        if (table->Version < entry.second)
            return -entry.first;
    }
    // Reached only when the reported tables all match; what is left to find are tables the
    // handheld has not mentioned.
    for (const auto &table : m_tables) {
        const bool known = std::any_of(state.TableVersions.begin(), state.TableVersions.end(),
            [&table](const auto &entry) { return entry.first == table->Number; });
        if (!known)
            return table->Number;
    }
    return 0;
}

void T_FNBRemoteModuleDM::Timer1Timer()
{
    if (m_postQueue.empty())
        return;
    // Stopped while the handler runs, so a handler that pumps events cannot be entered again by
    // the next tick. The second until the next order thus counts from the end of this one.
    Timer1->stop();
    // Copied, because pop_front destroys the queue's own entry.
    const TQueuedOrder queued = m_postQueue.front();
    m_postQueue.pop_front();
    // Bills close and shift while an order waits: it is found again by its numbers,
    // and an order no longer held is dropped.
    int billIndex = -1;
    int orderIndex = -1;
    if (TFNBTable *table = TableByNumber(queued.Table)) {
        for (int b = 0; b < table->GetBillCount() && orderIndex < 0; ++b) {
            const TFNBBill &bill = table->Bills[b];
            if (bill.BillNo != queued.BillNo)
                continue;
            // The stamp has to match as well, so a different order that has since taken the same
            // numbers is not posted in its place.
            for (int o = 0; o < bill.GetOrderCount(); ++o)
                if (bill.Orders[o].OrderNo == queued.OrderNo && bill.Orders[o].Stamp == queued.Stamp) {
                    billIndex = b;
                    orderIndex = o;
                    break;
                }
        }
    }
    if (orderIndex >= 0)
        FireSafely(OnPostOrder, queued.Table, billIndex, orderIndex, queued.Stamp);
    if (m_started)
        Timer1->start();
}

bool T_FNBRemoteModuleDM::TimerActive() const
{
    return Timer1->isActive();
}
