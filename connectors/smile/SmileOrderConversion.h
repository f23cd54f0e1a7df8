#pragma once

#include "SmileOrderWriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace odbc {
class Connection;
}

// A customer order of the run (an OrderMDS row).
struct TSmileCustomerOrder
{
    QDate ordDate;
    QString cCode;
    QString cName;
    QString ordCode; // soDocum
    int ordId = 0;   // soFileId
    QString status;  // soStatus
    double quant = 0;
    int lines = 0;
    bool valid = true; // left on in the selection
    QString sortRec;   // yymmdd, customer code (15), order code (15)
};

// An item row of the run (an OrderTrnMDS row): one per customer line at load,
// one per item after the merge.
struct TSmileOrderItemRow
{
    QString sCode;
    QString sRelCode;
    QString sDesc;
    QString unit;
    double oQuant = 0;
    double oQuant2 = 0;
    double remain = 0;
    double quant = 0;
    double tQuant = 0;
    double lQuant = 0;
    double tlQuant = 0;
    QString supplier;
    double cost = 0;
    bool parent = false;
    int fpaId = 0;
    double fpaData = 0;
    QString sortRec;
    int sFileId = 0;
    int sector = 0;
    QString rayon;
    double lotSize = 1;
    int ordId = 0;
};

// What the aggregate order window selects.
struct TSmileOrderCriteria
{
    QDate fromDate; // DATE1
    QDate toDate;   // DATE2
    QDate reservedFrom; // DATE3
    QDate reservedTo;   // DATE4
    QString customerFrom;
    QString customerTo;
    // The chosen suppliers in order (the fixed boxes, then the triangle ones).
    QStringList suppliers;
    // The cross-docking supplier of the day; empty when not chosen.
    QString crossDocking;
    bool reOrder = false; // lines already taken count too
    bool remain = false;  // net against stock and reservations
    QStringList series;   // customer order series codes
};

// The units per pack of an item: sUnitsRel rounded to a whole number, at least 1.
double SmileLotSize(double unitsRel);
// The sort key of an item row: supplier, shelf section, group members before their parent, item code.
QString SmileItemSortKey(const QString &supplier, const QString &rayon, bool parent, const QString &code);
// The line slots of a purchase order as the window takes them at creation.
int SmileOrderLineCap(odbc::Connection &connection);

// The quantities of an aggregate order run, from the open customer orders to the
// rows the order writer takes: load, merge of the rows of the orders left on,
// reservations and stock when asked, and the quantities to order.
class TSmileOrderConversion final
{
public:
    explicit TSmileOrderConversion(odbc::Connection &connection);

    // Loads the customer order lines; false when none is selected. LineCap grows
    // to the greatest line number loaded.
    bool Load(const TSmileOrderCriteria &criteria);
    // Drops the rows of orders switched off and adds up the rows of one item.
    void Merge();
    // Quantities reserved by earlier aggregate orders.
    void LoadReserved(const TSmileOrderCriteria &criteria);
    // Stock of warehouse 1 and the group totals.
    void LoadRemain();
    void ComputeOrderQuantities(bool remain);

    // The rows for the order writer, in sort order.
    QList<TSmileOrderItem> WriterItems() const;
    // The loaded customer lines, those of orders switched off marked so.
    QList<TSmileCustomerLine> CustomerLines() const;

    QList<TSmileCustomerOrder> Orders;
    QList<TSmileOrderItemRow> Items;
    int LineCap = 0;

private:
    TSmileOrderItemRow *ItemByCode(const QString &code);
    void SortRows();

    odbc::Connection &m_connection;
    QList<TSmileCustomerLine> m_lines;
};
