/*
 * Turns a handheld's table record into tables, bills, orders and raw lines, and writes them back
 * in the program's form. ParseHandheldTable reads through TableReader, which remembers the first
 * failure, so one check at the end covers the whole record. Lines stay as byte arrays, and only
 * the status inside them is read or changed. That status carries an order from new through queued
 * to posted, or back to new.
 */
#include "FNBTables.h"

#include "ConnectionPacket.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int LineStatusOffset = 16;

// Reads the handheld's table record front to back, failing at the first field
// the payload does not hold.
class TableReader
{
public:
    explicit TableReader(const QByteArray &data)
        : m_data(data)
    {
    }

    bool ok() const { return m_ok; }
    // take moves the position first, so the value lies just behind it; the other readers work the
    // same way.
    int u8() { return take(1) ? static_cast<quint8>(m_data.at(m_pos - 1)) : 0; }
    int u16() { return take(2) ? ReadLe16(m_data, m_pos - 2) : 0; }
    qint32 i32() { return take(4) ? ReadLe32(m_data, m_pos - 4) : 0; }
    QByteArray bytes(int count) { return take(count) ? m_data.mid(m_pos - count, count) : QByteArray(); }

private:
    bool take(int count)
    {
        // A failure is final: later reads return 0 or empty bytes and the position stays put, even
        // if a smaller field would still fit.
        if (!m_ok || m_pos + count > m_data.size()) {
            m_ok = false;
            return false;
        }
        m_pos += count;
        return true;
    }

    // Held by reference, so the payload has to outlive the reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

qint32 FNBLineStatus(const QByteArray &line)
{
    return ReadLe32(line, LineStatusOffset);
}

void SetFNBLineStatus(QByteArray &line, qint32 status)
{
    // A line too short to hold all four status bytes is left unchanged.
    if (line.size() >= LineStatusOffset + 4)
        qToLittleEndian<qint32>(status, line.data() + LineStatusOffset);
}

bool TFNBOrder::AllLinesSent() const
{
    // Line statuses 2 and 4 give true, 1 and 4 give false. The check for an empty list is needed
    // because none_of is true for no lines.
    return !Lines.isEmpty() && std::none_of(Lines.begin(), Lines.end(), [](const QByteArray &line) {
        return FNBLineStatus(line) == FNBLineNew;
    });
}

void TFNBOrder::MarkQueued()
{
    for (QByteArray &line : Lines)
        if (FNBLineStatus(line) == FNBLineNew)
            SetFNBLineStatus(line, FNBLineQueued);
}

TFNBOrder *TFNBBill::GetOrder(int index)
{
    return index >= 0 && index < GetOrderCount() ? &Orders[index] : nullptr;
}

TFNBBill *TFNBTable::GetBill(int index)
{
    // Points into the vector, so adding or erasing bills can invalidate it.
    return index >= 0 && index < GetBillCount() ? &Bills[index] : nullptr;
}

namespace {

void ChangeOrderLines(TFNBTable &table, int billIndex, int orderIndex, qint32 from, qint32 to)
{
    TFNBBill *bill = table.GetBill(billIndex);
    TFNBOrder *order = bill ? bill->GetOrder(orderIndex) : nullptr;
    if (!order)
        return;
    for (QByteArray &line : order->Lines)
        if (FNBLineStatus(line) == from)
            SetFNBLineStatus(line, to);
}

} // namespace

void TFNBTable::MarkOrderPosted(int billIndex, int orderIndex)
{
    ChangeOrderLines(*this, billIndex, orderIndex, FNBLineQueued, FNBLinePosted);
}

void TFNBTable::ReturnOrderToNew(int billIndex, int orderIndex)
{
    ChangeOrderLines(*this, billIndex, orderIndex, FNBLineQueued, FNBLineNew);
}

TFNBOrder *TFNBTable::FindOrder(int billNo, int orderNo)
{
    for (TFNBBill &bill : Bills) {
        // The search goes on after a bill without the order, so a second bill with the same number
        // is looked at too.
        if (bill.BillNo != billNo)
            continue;
        for (TFNBOrder &order : bill.Orders)
            if (order.OrderNo == orderNo)
                return &order;
    }
    return nullptr;
}

std::optional<TFNBTable> ParseHandheldTable(const QByteArray &payload)
{
    // Sizes in bytes: 7 for the header, 9 per bill, 6 per order and 125 per line. One bill with
    // one order of two lines takes 7 + 9 + 6 + 250 = 272. Bytes after the last counted item are
    // ignored.
    TableReader reader(payload);
    TFNBTable table;
    table.Number = reader.u16();
    table.Version = reader.u16();
    table.Status = reader.u16();
    const int billCount = reader.u8();
    for (int b = 0; b < billCount && reader.ok(); ++b) {
        TFNBBill bill;
        bill.TableNo = reader.u16();
        bill.BillNo = reader.u16();
        bill.Status = reader.i32();
        const int orderCount = reader.u8();
        for (int o = 0; o < orderCount && reader.ok(); ++o) {
            TFNBOrder order;
            order.OrderNo = reader.u8();
            // The line count comes before the stamp in the record, so these reads must keep their
            // order.
            const int lineCount = reader.u8();
            order.Stamp = static_cast<quint32>(reader.i32());
            for (int l = 0; l < lineCount && reader.ok(); ++l)
                order.Lines.append(reader.bytes(FNBLineSize));
            bill.Orders.push_back(std::move(order));
        }
        table.Bills.push_back(std::move(bill));
    }
    // A table cut short is dropped whole, never returned with part of its bills.
    if (!reader.ok())
        return std::nullopt;
    return table;
}

QByteArray ProgramTableRecord(const TFNBTable &table)
{
    QByteArray record;
    AppendLe16(record, static_cast<quint16>(table.Number));
    AppendLe16(record, static_cast<quint16>(table.Version));
    // The count is a single byte, and the loop has the same limit so that both agree. Without it,
    // 256 bills would be announced as 0. Orders and lines are capped likewise.
    record.append(static_cast<char>(std::min<int>(table.GetBillCount(), 255)));
    for (int b = 0; b < std::min<int>(table.GetBillCount(), 255); ++b) {
        const TFNBBill &bill = table.Bills[b];
        AppendLe16(record, static_cast<quint16>(bill.TableNo));
        AppendLe16(record, static_cast<quint16>(bill.BillNo));
        AppendLe32(record, bill.Status);
        record.append(static_cast<char>(std::min<int>(bill.GetOrderCount(), 255)));
        for (int o = 0; o < std::min<int>(bill.GetOrderCount(), 255); ++o) {
            const TFNBOrder &order = bill.Orders[o];
            record.append(static_cast<char>(order.OrderNo));
            record.append(static_cast<char>(std::min<int>(order.GetLineCount(), 255)));
            AppendLe32(record, static_cast<qint32>(order.Stamp));
            // Lines carry no length of their own; the parser only accepts full lines of
            // FNBLineSize bytes, which keeps the next field where a reader expects it.
            for (int l = 0; l < std::min<int>(order.GetLineCount(), 255); ++l)
                record.append(order.Lines[l]);
        }
    }
    return record;
}
