#pragma once

#include <QString>

#include <functional>
#include <memory>

// The CTR400 register's vendor control as the driver sees it: the operations
// it calls and the two events it handles. Amounts, prices and quantities are
// in units of 1/10,000; a result is 0 for success, else the register's code.
class Ctr400Control
{
public:
    struct ReceiptLine
    {
        bool Discount = false;
        QString Code;
        qint32 Department = 0;
        qint64 Quantity = 0;
        qint64 Amount = 0;
    };

    virtual ~Ctr400Control() = default;

    virtual QString SoftwareVersion() const = 0;
    virtual QString FirmwareVersion() const = 0;
    virtual QString FiscalNumber() const = 0;
    virtual qint32 ReceiptCounter() const = 0;
    virtual bool ReceiptOpen() const = 0;
    virtual QString DateTime() const = 0;

    virtual int CtrOpen(int posNumber) = 0;
    virtual int CtrClose() = 0;
    virtual int CtrRefresh() = 0;
    virtual int CtrOpenDrawer() = 0;
    virtual int CtrPrintText(int style, const QString &line1, const QString &line2, const QString &line3) = 0;
    virtual int CtrAnswerPlu(const QString &description, int department, qint64 price) = 0;

    // The register's last receipt.
    virtual int PaymentCount() const = 0;
    virtual int LineCount() const = 0;
    virtual qint32 ReceiptNumber() const = 0;
    virtual QString ReceiptDateTime() const = 0;
    virtual int CtrGetReceiptLine(int index, ReceiptLine &line) = 0;
    virtual int CtrGetPaymentLine(int index, int &kind, qint64 &amount) = 0;

    virtual int CtrReadDepartment(int number, QString &name, int &vatIndex) = 0;
    virtual int CtrReadPayment(int number, QString &name) = 0;
    virtual int CtrSetFooterLine(int number, const QString &text, int style) = 0;
    virtual int CtrEndFooter() = 0;
    virtual int CtrSetClerk(int clerk) = 0;
    virtual int CtrCancelReceipt() = 0;
    virtual int CtrSetComments(const QString &line1, const QString &line2, const QString &line3) = 0;
    virtual int CtrSale(const QString &description, qint64 price, qint64 quantity, int department) = 0;
    virtual int CtrReturn(const QString &description, qint64 price, qint64 quantity, int department) = 0;
    virtual int CtrVoid(const QString &description, qint64 price, qint64 quantity, int department) = 0;
    virtual int CtrDiscount(qint64 amount) = 0;
    virtual int CtrMarkup(qint64 amount) = 0;
    virtual int CtrPayment(int kind, qint64 amount) = 0;
    virtual int CtrSubtotal() = 0;
    virtual int CtrXReport() = 0;
    virtual int CtrXReportType1() = 0;
    virtual int CtrXReportType2() = 0;
    virtual int CtrZReport() = 0;

    // The register finished a receipt; the register asks for an item.
    std::function<void()> OnNewReceipt;
    std::function<void(const QString &code, double quantity)> OnRequestPLU2;
};

// Creates the control; the default makes none, since the vendor's control
// does not exist on this platform.
using Ctr400ControlMaker = std::function<std::unique_ptr<Ctr400Control>()>;
Ctr400ControlMaker &Ctr400ControlFactory();
