#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace odbc {
class Connection;
}

// The purchase series the aggregate orders are numbered in (a poTrnMDS row).
struct TSmileOrderSeries
{
    int id = 0;
    QString code;     // trnCode, the prefix of the order codes
    int kind = 0;     // trnKind
    int counterId = 0; // trnSame when 1 or more, else the series itself
};

// One item row of the aggregate order, in supplier order.
struct TSmileOrderItem
{
    QString supplier; // sSupplier
    int sFileId = 0;
    double quantity = 0; // oQuant
    double cost = 0;     // sStandcost
    int fpaId = 0;
    double fpaRate = 0;
};

// One customer order line loaded for the run.
struct TSmileCustomerLine
{
    int soFileId = 0;
    int sloNum = 0;
    int sFileId = 0;
    bool orderSelected = true; // its order was left on in the selection
};

// The supplier of the day's cross-docking deliveries: "0" + weekday (Sunday 0) + "178".
QString CrossDockingSupplier(const QDate &today);

// Writes the aggregate purchase orders of a run into Smile: one order per
// supplier, a new one whenever the line slots are full; the customer lines of
// each item are marked with the order's code. The number is taken and the
// header inserted in one transaction, so two users never share a number.
class TSmileOrderWriter final
{
public:
    struct Messages
    {
        std::function<void(const QString &)> error;   // modal, error icon
        std::function<void(const QString &)> warning; // transient
    };

    TSmileOrderWriter(odbc::Connection &connection, const TSmileOrderSeries &series, const QDate &orderDate,
                      const QDate &dueDate, Messages messages);

    // Called for every item row the run walks (the window's progress).
    std::function<void()> OnRow;

    // Runs the whole creation; items are in supplier order, lineCap the slots per order.
    void Run(const QList<TSmileOrderItem> &items, const QList<TSmileCustomerLine> &customerLines, int lineCap);

    int FirstNumber() const { return m_firstNumber; }
    int LastNumber() const { return m_lastNumber; }
    // "Δημιουργήθηκαν %d νέες παραγγελίες:..." when orders were created, else empty.
    QString CreatedMessage() const;

private:
    int SupplierKey(const QString &code);
    bool CreateOrder(int supplierId);
    void AddLine(const TSmileOrderItem &item, const QList<TSmileCustomerLine> &customerLines);
    void FinishOrder();

    odbc::Connection &m_connection;
    TSmileOrderSeries m_series;
    QDate m_orderDate;
    QDate m_dueDate;
    Messages m_messages;

    int m_orderKey = 0;
    QString m_orderCode;
    int m_lineCount = 0;
    int m_firstNumber = 0;
    int m_lastNumber = 0;
    double m_netTotal = 0;
    double m_vatTotal = 0;
    double m_netByVat[11] = {};
    double m_vatByVat[11] = {};
};
