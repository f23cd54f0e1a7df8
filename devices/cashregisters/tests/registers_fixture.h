#pragma once

#include <devices/cashregisters/CashRegisterDM.h>

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>

#include <testsupport/datamodfixture.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// An on-line cash register as its driver presents it to the host: it opens at
// once and raises the driver events a register raises while a cashier rings a
// receipt.
class FakeOnlineRegister final : public T_PointOfSalesDM
{
public:
    FakeOnlineRegister() { m_settings.Mode = 1; }

    bool OpenDevice() override { return true; }
    bool StartDevice() override { return true; }
    bool ReadDateAndNumbers() override { return true; }

    // The item request of a scanned or typed code; the host's answer.
    const TOnlineItemRec &Scan(const QString &code)
    {
        OnLookupItem(code);
        return ItemRec;
    }
    const TOnlineItemRec &DepartmentKey(qint32 department)
    {
        OnLookupDepartment(department);
        return ItemRec;
    }
    void Line(double value, double quantity = 1.0, qint32 kind = 0) { OnSaleLine(kind, quantity, 0.0, value); }
    void SubtotalAdjustment(double amount) { OnSubtotalAdjustment(amount); }
    void Pay(double amount, qint32 kind, const QString &name)
    {
        ReportedPayment = TReportedPayment{amount, kind, name};
        OnPayment();
    }
    void Close(const QString &number, double total, double paid = 0.0)
    {
        OnCloseReceipt(number, QDateTime(QDate(2026, 3, 14), QTime(10, 30)), total, paid);
    }
    void Cancel() { OnCancelReceipt(QString(), QDateTime()); }
    void Trace(qint32 code, const QString &text) { OnTrace(code, text, 0.0, 0.0); }
};

// A copy of the template database with a site (SERIALID 1000), VAT categories
// 1 (13%) and 2 (24%), departments 1 and 2, a retail customer, a receipt series,
// one POS group, a cash register of this computer (model 14, the fake on-line
// driver) and its desk with tracing on; every message box is recorded and
// answered Yes.
class RegistersTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and activates the host of the first register; its driver.
    FakeOnlineRegister &StartHost();
    // Frees the host (its driver with it).
    void StopHost();

    void AddItem(int id, const QString &barcode, double price, const QString &vatCode = QStringLiteral("1"),
                 int department = 1, int points = 0);
    void Execute(const QString &sql, const QVariantMap &params = {});
    QVariant Value(const QString &sql, const QVariantMap &params = {});
    // The texts of the transient messages and boxes shown so far.
    QStringList Messages() const;

    std::unique_ptr<TCashRegisterDM> Host;
    FakeOnlineRegister *Driver = nullptr;
    qint32 RegisterId = 0;
    QList<MessageRequest> Boxes;
    std::unique_ptr<MessageAnswerer> Answerer;
    // Answer of questions (Yes by default); questions starting with DeclinedPrefix are answered No.
    int QuestionAnswer = 6;
    QString DeclinedPrefix;
};
