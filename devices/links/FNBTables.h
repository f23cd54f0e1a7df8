#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

// The open restaurant tables of the waiter link, with their bills, orders and
// order lines as the handhelds report them.

// An order line: the handheld's 125-byte record, carried unchanged except its status.
inline constexpr int FNBLineSize = 125;
// Line status at offset 16: new, queued for posting, posted.
inline constexpr qint32 FNBLineNew = 1;
inline constexpr qint32 FNBLineQueued = 2;
inline constexpr qint32 FNBLinePosted = 4;

qint32 FNBLineStatus(const QByteArray &line);
void SetFNBLineStatus(QByteArray &line, qint32 status);

struct TFNBOrder
{
    QList<QByteArray> Lines;
    int OrderNo = 0;
    quint32 Stamp = 0;

    int GetLineCount() const { return static_cast<int>(Lines.size()); }
    QByteArray GetLine(int index) const { return Lines.value(index); }
    // At least one line and none new.
    bool AllLinesSent() const;
    // New lines become queued.
    void MarkQueued();
};

struct TFNBBill
{
    std::vector<TFNBOrder> Orders;
    int TableNo = 0;
    int BillNo = 0;
    qint32 Status = 0;

    int GetOrderCount() const { return static_cast<int>(Orders.size()); }
    // 0-based; null out of range.
    TFNBOrder *GetOrder(int index);
};

struct TFNBTable
{
    std::vector<TFNBBill> Bills;
    int Number = 0;
    int Version = 0;
    int Status = 1;

    int GetBillCount() const { return static_cast<int>(Bills.size()); }
    // 0-based; null out of range.
    TFNBBill *GetBill(int index);
    // Every queued line of that order becomes posted.
    void MarkOrderPosted(int billIndex, int orderIndex);
    // Every queued line of that order becomes new again (its posting failed), so
    // that the next update of the table queues it once more.
    void ReturnOrderToNew(int billIndex, int orderIndex);
    // The order of that number in the bill of that number; null when none.
    TFNBOrder *FindOrder(int billNo, int orderNo);
};

// A table record in the handheld's form (header with the table's status). A
// record shorter than its counts gives nothing: it is never read past its end.
std::optional<TFNBTable> ParseHandheldTable(const QByteArray &payload);
// The table in the program's form (no status in the header).
QByteArray ProgramTableRecord(const TFNBTable &table);
