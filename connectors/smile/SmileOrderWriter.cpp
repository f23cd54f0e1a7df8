/*
 * Writes purchase orders into the Smile database from item rows grouped by supplier. Run opens an
 * order with CreateOrder when the supplier changes or the line slots are used up, AddLine fills
 * the next slot and marks the customer lines behind it, and FinishOrder stores the totals in the
 * order head. The order key, code, line count and totals in the members belong to the one order
 * open at the time, so an order must be finished before the next is created. Database errors are
 * reported through the message callbacks and do not leave the class as exceptions from these
 * steps.
 */
#include "SmileOrderWriter.h"

#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/numbers/Rounding.h>

#include <QCoreApplication>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace {

QString TrOrderWriter(const char *text)
{
    return QCoreApplication::translate("TOrderConvForm", text);
}

// No row gives an invalid QVariant, which toInt turns into 0; SupplierKey and CreateOrder use 0 as
// "not found".
QVariant FirstValue(odbc::Connection &connection, const QString &sql, const QVariantList &values)
{
    odbc::Statement statement(connection);
    statement.ExecDirect(sql, values);
    return statement.Next() ? statement.Value(0) : QVariant();
}

} // namespace

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), and the remainder turns Sunday into 0: a Wednesday
// gives "03178", a Sunday "00178".
QString CrossDockingSupplier(const QDate &today)
{
    return QStringLiteral("0") + QString::number(today.dayOfWeek() % 7) + QStringLiteral("178");
}

TSmileOrderWriter::TSmileOrderWriter(odbc::Connection &connection, const TSmileOrderSeries &series,
                                     const QDate &orderDate, const QDate &dueDate, Messages messages)
    : m_connection(connection)
    , m_series(series)
    , m_orderDate(orderDate)
    , m_dueDate(dueDate)
    , m_messages(std::move(messages))
{
}

int TSmileOrderWriter::SupplierKey(const QString &code)
{
    return FirstValue(m_connection, QStringLiteral("SELECT pFileId FROM Supplier WHERE pCode = ? "), {code}).toInt();
}

// Expects the rows of a supplier side by side, since a supplier that comes back after another one
// gets a further order. Stops at the first order that cannot be created; those before it are
// already finished.
void TSmileOrderWriter::Run(const QList<TSmileOrderItem> &items, const QList<TSmileCustomerLine> &customerLines,
                            int lineCap)
{
    QString supplier;
    int supplierId = 0;
    bool open = false;
    for (const TSmileOrderItem &item : items) {
        if (OnRow)
            OnRow();
        if (item.supplier != supplier) {
            supplierId = SupplierKey(item.supplier);
            if (supplierId == 0) {
                // The current supplier stays: every row of this one repeats the look-up.
                m_messages.warning(TrOrderWriter("Δεν βρέθηκε ο προμηθευτής:") + item.supplier);
                continue;
            }
            supplier = item.supplier;
            if (open)
                FinishOrder();
            open = CreateOrder(supplierId);
            if (!open)
                return;
            m_lineCount = 0;
        }
        // Leading rows with an empty supplier equal the starting value, skip the look-up above and
        // arrive here with key 0 and no open order.
        if (supplierId == 0)
            continue;
        // Tested before adding, so a full order is closed only when another row follows. With 20
        // slots, 45 rows to order become orders of 20, 20 and 5 lines.
        if (m_lineCount == lineCap) {
            FinishOrder();
            open = CreateOrder(supplierId);
            if (!open)
                return;
            m_lineCount = 0;
        }
        AddLine(item, customerLines);
    }
    if (open && m_lineCount > 0)
        FinishOrder();
}

// Raises the counter and inserts the head in one transaction, so a failure gives the number back
// as well. Lines and totals are written later, outside it.
bool TSmileOrderWriter::CreateOrder(int supplierId)
{
    m_orderKey = 0;
    int number = 0;
    const bool autoCommit = m_connection.AutoCommit();
    try {
        m_connection.SetAutoCommit(false);
        // Raising the counter first locks its row until the commit.
        odbc::Statement raise(m_connection);
        raise.ExecDirect(QStringLiteral("UPDATE Trnums SET trnNum = trnNum + 1 WHERE trnFileId = ? "),
                         {m_series.counterId});
        number = FirstValue(m_connection, QStringLiteral("SELECT trnNum FROM Trnums WHERE trnFileId = ? "),
                            {m_series.counterId})
                     .toInt();
        // Series code "ABC1" with number 42 gives "ABC000042".
        m_orderCode = m_series.code.left(3) + QString::number(number).rightJustified(6, u'0');
        const QDate today = QDate::currentDate();
        odbc::Statement insert(m_connection);
        insert.ExecDirect(
            QStringLiteral("INSERT INTO PurchOrders (poUserId,poStatus,poCurrncy,poEECCrncy,poLocation, poDocum,"
                           "poDate,poInsDate, poDueDate,pFileId,poSentToId,poTransKind,poTime) "
                           "VALUES (1,'2',1,1,1,?,?,?,?,?,?,?,?) "),
            {m_orderCode, m_orderDate, today, m_dueDate, supplierId, supplierId, m_series.kind,
             QTime::currentTime()});
        // Reads back the key the database gave the new row, found by its order code. A result of 0
        // leads to the rollback below.
        m_orderKey = FirstValue(m_connection,
                                QStringLiteral("SELECT MAX(poFileId) FROM PurchOrders WHERE poDocum = ?"),
                                {m_orderCode})
                         .toInt();
        if (m_orderKey > 0)
            m_connection.Commit();
        else
            m_connection.Rollback();
    } catch (const odbc::Error &) {
        m_orderKey = 0;
        // The rollback can throw too; catching that lets the auto-commit mode be restored and the
        // failure be reported below.
        try {
            m_connection.Rollback();
        } catch (const odbc::Error &) {
        }
    }
    m_connection.SetAutoCommit(autoCommit);
    if (m_orderKey > 0) {
        if (m_firstNumber == 0)
            m_firstNumber = number;
        m_lastNumber = number;
        return true;
    }
    m_messages.error(TrOrderWriter("Σφάλμα στην καταχώρηση παραγγελίας:") + m_orderCode);
    return false;
}

// Updates a line row that must already exist for the order; nothing is inserted here.
void TSmileOrderWriter::AddLine(const TSmileOrderItem &item, const QList<TSmileCustomerLine> &customerLines)
{
    try {
        if (item.quantity > 0) {
            ++m_lineCount;
            odbc::Statement slot(m_connection);
            slot.ExecDirect(QStringLiteral("UPDATE PrchOrdTrn  SET sFileId  =?, ploQuant =?, ploPrice =?, "
                                           "ploSpace =?, ploFpa   =? WHERE poFileId = ? AND ploNum = ?"),
                            {item.sFileId, item.quantity, item.cost, 1, item.fpaId, m_orderKey, m_lineCount});
            // No row has this slot number: the amount stays out of the totals, and the slot count
            // has already moved on.
            if (slot.RowsAffected() == 0) {
                m_messages.error(TrOrderWriter("Σφάλμα στην καταχώρηση παραγγελίας:") + m_orderCode);
            } else {
                // Cost 2.50 times 12 is 30.00, and at a rate of 24 the VAT is 7.20. Rounding waits
                // until FinishOrder, so line fractions add up unrounded.
                const double value = item.cost * item.quantity;
                const double vat = item.fpaRate * value / 100;
                m_netTotal += value;
                m_vatTotal += vat;
                // The class id is used directly as an array index, so the range test guards the
                // bounds. Other classes count in the order totals only.
                if (item.fpaId >= 1 && item.fpaId <= 10) {
                    m_netByVat[item.fpaId] += value;
                    m_vatByVat[item.fpaId] += vat;
                }
            }
        }
    } catch (const odbc::Error &) {
        m_messages.error(TrOrderWriter("Σφάλμα στην καταχώρηση παραγγελίας:") + m_orderCode);
    }
    // Also runs for a quantity of 0, where stock covers the need. The order code written to
    // sloComm is what makes a later Load skip the line unless reOrder is set.
    for (const TSmileCustomerLine &line : customerLines) {
        if (line.sFileId != item.sFileId || !line.orderSelected)
            continue;
        try {
            odbc::Statement mark(m_connection);
            mark.ExecDirect(QStringLiteral("UPDATE SlOrdTrans SET sloLotEnd = ?, sloComm   = ? "
                                           "WHERE soFileId = ? AND sloNum = ?"),
                            {m_orderDate, m_orderCode, line.soFileId, line.sloNum});
        } catch (const odbc::Error &) {
            m_messages.error(TrOrderWriter("Σφάλμα στην ενημέρωση της παραγγελίας πελάτη"));
        }
    }
}

// The values must follow the order of the question marks: 4 totals, 10 VAT amounts, 10 net
// amounts, then the order key. The total is the sum of the two rounded figures, so it agrees with
// them to the cent.
void TSmileOrderWriter::FinishOrder()
{
    const double net = RoundDecimals(2, m_netTotal);
    const double vat = RoundDecimals(2, m_vatTotal);
    QString sql = QStringLiteral("UPDATE PurchOrders SET poGrossVal = ?, poNetValue = ?, poTotVal   = ?, "
                                 "poVATVal   = ?");
    QVariantList values{net, net, net + vat, vat};
    for (int vatClass = 1; vatClass <= 10; ++vatClass) {
        sql += QStringLiteral(", poVATVals%1= ?").arg(vatClass, 2, 10, QChar(u'0'));
        values << RoundDecimals(2, m_vatByVat[vatClass]);
    }
    for (int vatClass = 1; vatClass <= 10; ++vatClass) {
        sql += QStringLiteral(", poVlPrVAT%1= ?").arg(vatClass, 2, 10, QChar(u'0'));
        values << RoundDecimals(2, m_netByVat[vatClass]);
    }
    sql += QStringLiteral("  WHERE poFileId = ? ");
    values << m_orderKey;
    try {
        odbc::Statement update(m_connection);
        update.ExecDirect(sql, values);
    } catch (const odbc::Error &) {
        m_messages.error(TrOrderWriter("Σφάλμα στην καταχώρηση παραγγελίας:") + m_orderCode);
    }
    // Cleared even when the update failed, or the next order would start with the amounts of this
    // one.
    m_netTotal = m_vatTotal = 0;
    std::fill(std::begin(m_netByVat), std::end(m_netByVat), 0.0);
    std::fill(std::begin(m_vatByVat), std::end(m_vatByVat), 0.0);
}

// The count comes from the numbers themselves: first 41 and last 43 give 3. Empty when no order
// was created.
QString TSmileOrderWriter::CreatedMessage() const
{
    if (m_firstNumber == 0)
        return {};
    const QString code = m_series.code.left(3);
    return TrOrderWriter("Δημιουργήθηκαν %1 νέες παραγγελίες:%2%3-%4%5")
        .arg(m_lastNumber - m_firstNumber + 1)
        .arg(code, QString::number(m_firstNumber).rightJustified(6, u'0'), code,
             QString::number(m_lastNumber).rightJustified(6, u'0'));
}
