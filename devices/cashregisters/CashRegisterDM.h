#pragma once

#include "OnlineLoyalty.h"
#include "OnlineReceipt.h"

#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/terminals/ItemCodeSearch.h>

#include <devices/fiscal/FiscRecords.h>
#include <devices/fiscal/PosTransferRecords.h>

#include <QDateTime>
#include <QString>

#include <deque>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

namespace fb {
class Query;
class Transaction;
}

// The base of the cash-register holders: after the activation the link is
// tested, and the test's answer is the activation's result.
class T_CashRegisterDM : public T_FiscalDeviceDM
{
    Q_OBJECT
public:
    explicit T_CashRegisterDM(QObject *parent = nullptr);
    bool Activate() override;
};

// The holder of one CR row and the host of an on-line cash register: it
// answers the register's item, department and card requests from the item
// tables, keeps the receipt the register rings, writes the trace log of its POS
// number and stores each closed receipt as a sales receipt numbered from
// CRSEQUENCE. A receipt whose store fails is kept whole and stored, with a new
// number, before the next receipt takes its own.
class TCashRegisterDM final : public T_CashRegisterDM
{
    Q_OBJECT
public:
    explicit TCashRegisterDM(QObject *parent = nullptr);
    ~TCashRegisterDM() override;

    bool Activate() override;
    void PrepareDriver() override;
    void SaveParams() override;

    void LookupItem(const QString &code) override;
    void LookupDepartment(qint32 department) override;
    void AddSaleLine(qint32 kind, double quantity, double price, double value) override;
    void Subtotal() override;
    void AddSubtotalAdjustment(double amount) override;
    void AddPayment() override;
    void CloseReceipt(const QString &receiptNo, const QDateTime &dateTime, double total, double paid) override;
    void CancelReceipt(const QString &text, const QDateTime &dateTime) override;
    void WriteTrace(qint32 code, const QString &text, double quantity, double value) override;

    // Looks a loyalty card up into the card record; its state (1 found, 2
    // unknown, 3 the query failed).
    qint32 LookupCard(const QString &code);

    // The register number (CR_NO) and the POS number of its receipts, desk and trace.
    qint32 RegisterNumber() const { return DeviceNumber + 1; }
    qint32 PosNumber() const;
    bool IsReceiptOpen() const { return m_receiptOpen; }
    double ReceiptTotal() const { return m_total; }
    double AmountPaid() const { return m_paid; }
    // The receipt being rung; empty before its first line or payment.
    const std::optional<TOnlineReceipt> &OpenReceipt() const { return m_receipt; }
    // Receipts whose store failed, oldest first.
    const std::deque<TOnlineReceipt> &KeptReceipts() const { return m_kept; }
    const TOnlineCardRec &Card() const { return m_card; }
    bool RetailCustomerAvailable() const { return m_customerAvailable; }
    qint32 RetailCustomerId() const { return m_customerId; }
    bool Tracing() const { return m_tracing; }
    // The answer of the latest look-up (the driver's item record).
    const TOnlineItemRec &ItemAnswer() const;
    // The two lines last sent to the customer displays.
    QString DisplayLine1, DisplayLine2;

private:
    void checkRetailCustomer();
    bool readRow();
    void setItemAnswer(const TOnlineItemRec &rec);
    const TReportedPayment &reportedPayment() const;
    void setReportedPayment(const TReportedPayment &payment);
    void show(const QString &line1, const QString &line2 = QString());
    bool findItem(const QString &code, bool exact);
    void answerItem(TOnlineItemRec &rec);
    QString departmentDescription(qint32 department);
    TOnlineReceipt &ensureReceipt();
    void storeKeptReceipts();
    void storeClosedReceipt();
    void resetAfterClose();
    double exceptedValue(const TBonusRuleRec &rule, const std::vector<TOnlineSaleLine> &lines);
    void printLoyaltyReceipt(qint32 rcId, qint32 rcPos);
    fb::Transaction &hostTransaction();

    struct TItemRow
    {
        qint32 PriceId = 0, ItemId = 0, ItemTypeId = 0, Department = 0, Points = 0;
        double Price = 0.0, DepartmentRate = 0.0;
        QString Barcode, Description, VatCode, DepartmentVatCode, DepartmentDescription;
    };

    std::unique_ptr<fb::Transaction> m_host;
    std::unique_ptr<fb::Transaction> m_trace;
    std::unique_ptr<fb::Query> m_itemExact;
    std::unique_ptr<fb::Query> m_itemPrefix;
    std::unique_ptr<fb::Query> m_traceInsert;
    TItemRow m_row;
    TOnlineItemRec m_item;
    TReportedPayment m_reported;
    bool m_receiptOpen = false;
    double m_total = 0.0;
    double m_paid = 0.0;
    bool m_inSaleLine = false;
    bool m_inPayment = false;
    bool m_closing = false;
    bool m_tracing = false;
    qint32 m_customerId = 0;
    qint32 m_docSeries = 0;
    qint32 m_payType = 0;
    qint32 m_site = 0;
    bool m_customerAvailable = false;
    QString m_checkFlags = QStringLiteral("000");
    qint32 m_printMode = 0;
    std::vector<TBarcodeRule> m_rules;
    bool m_loyalty = false;
    TOnlineCardRec m_card;
    std::vector<TBonusRuleRec> m_bonuses;
    std::vector<TPresentRuleRec> m_presents;
    double m_itemPoints = 0.0;
    double m_visitThreshold = 0.0;
    bool m_cardHandled = false;
    std::optional<TOnlineReceipt> m_receipt;
    std::deque<TOnlineReceipt> m_kept;
    // RC_ID and RC_POS of the receipt the last closing stored.
    std::optional<std::pair<qint32, qint32>> m_lastStored;
};
