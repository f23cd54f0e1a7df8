#pragma once

#include "T_PointOfSalesDM.h"

#include <functional>

// The driver of a station without a fiscal device (model code 100): every
// receipt operation succeeds while it counts the receipts and keeps an
// open-receipt flag, so the sales window and the job language run their whole
// receipt flow without hardware. Invoices, markups and table reads keep the
// base behaviour.
class TNonePosDM final : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    explicit TNonePosDM(QObject *parent = nullptr);

    bool OpenDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadFirmwareVersion() override;
    bool ReadSoftwareVersion() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;

    // The number of the last receipt taken (since creation, or since the count a
    // holder gave). Only fiscal receipts (PrintMode 0) take a number; a receipt
    // cancelled while open gives its number back, since nothing of it is kept,
    // unless its number was spent.
    qint32 DemoReceiptCounter = 0;
    // The number of the open receipt, or the next one when none is open, may never
    // be given (the series the receipts are stored in holds it already): the open
    // receipt keeps it when it is cancelled, else the count moves past it.
    void SpendReceiptNumber();
    // What is open: 0 nothing, 1 a receipt with its number (DemoReceiptCounter),
    // 2 a document without a number.
    quint8 DemoReceiptOpen = 0;
    // Told the count and what is open at each change, so that a holder can keep
    // both beyond the driver's life: the numbers do not start over, and a receipt
    // open when the program stopped is still open, with its number, on the next
    // start (as a device holds its open receipt).
    std::function<void(qint32 counter, quint8 open)> StateReached;

private:
    void Reached();

    bool m_numberSpent = false; // the open receipt's number stays taken when it is cancelled
};
