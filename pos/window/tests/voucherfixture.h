#pragma once

#include "pos/window/tests/poswindowfixture.h"

#include "pos/services/TRetailGiftVouchers.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <ostream>

// Test messages show texts as they read and the till's states by number.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(RetailState state, std::ostream *out)
{
    *out << "state " << int(state);
}

// The gift vouchers of a site database: a campaign valid today worth 5.00 (GV_ID
// 1) with the free coupons GV1, GV2 and GV3 (GVB_ID 1 to 3), and one that ended
// yesterday (GV_ID 2) with the coupon OLD1 (4). Read through DataMod's transaction.
namespace poswindowtest {

inline void AddVoucherCampaigns()
{
    Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER (GV_ID, GV_CODE, GV_DESC, GV_TYPE, GV_VALUE, GV_DATE1, GV_DATE2, "
                        "REC_VERSION) VALUES (1, 'D5', 'Δωροεπιταγή 5', 1, 5, CURRENT_DATE - 1, CURRENT_DATE + 1, 0)"));
    Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER (GV_ID, GV_CODE, GV_DESC, GV_TYPE, GV_VALUE, GV_DATE1, GV_DATE2, "
                        "REC_VERSION) VALUES (2, 'OLD', 'Περασμένη', 1, 5, CURRENT_DATE - 9, CURRENT_DATE - 1, 0)"));
    const char *coupons[][2] = {{"1", "GV1"}, {"1", "GV2"}, {"1", "GV3"}, {"2", "OLD1"}};
    int id = 0;
    for (const auto &[campaign, code] : coupons)
        Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                            "REC_VERSION) VALUES (:GV, :ID, :CODE, 0, 0, 0)"),
             {{QStringLiteral("GV"), QString::fromLatin1(campaign).toInt()}, {QStringLiteral("ID"), ++id},
              {QStringLiteral("CODE"), QString::fromLatin1(code)}});
}

// A voucher's status, and for a held one the station its hold names: "0", "1", "3 TILL1".
inline QString VoucherState(qint32 id)
{
    const QVariantMap key{{QStringLiteral("ID"), id}};
    const QString status = Value(QStringLiteral("SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = :ID"), key)
                               .toString();
    const QVariant holder = Value(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = :NAME"),
                                  {{QStringLiteral("NAME"), TRetailGiftVouchers::HoldName(id)}});
    return holder.isValid() ? status + u' ' + holder.toString().section(u'#', 0, 0) : status;
}

// Every coupon as "code:status", in code order.
inline QString VoucherStates()
{
    return Value(QStringLiteral("SELECT LIST(S, ' ') FROM (SELECT GVB_BARCODE || ':' || GVB_STATUS AS S "
                                "FROM GIFT_VOUCHER_BARCODE ORDER BY GVB_BARCODE)"))
        .toString();
}

// The holds kept in APPINFO.
inline int HoldRows()
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME STARTING WITH 'POS_GVHOLD_'")).toInt();
}

// The pay mode of coupons (code 5, pay kind 44, asking for the coupon's number)
// and the item 1003 at 10.00; the retail transaction type sends to the device in
// the mode given (PTR_OPERATION: 0 line by line, 1 at closing, 3 no device).
inline void AddVoucherPayMode(int mode)
{
    Exec(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, PM_FLAG, PM_REQUEST) "
                        "VALUES (5, 5, 'Κουπόνι', 1, 44, 0, 3)"));
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :MODE WHERE PTR_ID = 1"),
         {{QStringLiteral("MODE"), mode}});
    AddRetailItem(3, QStringLiteral("1003"), 10.0);
}

// A fiscal device that takes everything and keeps in a file whether it has a
// receipt open and the number of its next one, so that a till killed and started
// again finds the device as the kill left it.
class KeptDevice final : public T_PointOfSalesDM
{
public:
    explicit KeptDevice(const QString &path)
        : m_path(path)
    {
        VatRates = {0.0, 24.0};
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> values = file.readAll().split(' ');
            m_open = values.value(0) == "1";
            m_next = values.value(1).toInt();
        }
        m_next = qMax(m_next, 1);
    }

    bool OpenDevice() override { return true; }
    bool ReadReceiptNumbers() override
    {
        ReceiptOpen = m_open ? 1 : 0;
        NextReceiptNo = QString::number(m_next);
        return true;
    }
    bool OpenReceipt(const QString &, const QString &, const QString &) override { return Keep(true); }
    bool SendLine(FiscalLineKind, const TFiscCmdRec &) override { return true; }
    bool EndReceipt() override { return Keep(false); }
    bool CloseReceiptCash() override { return Keep(false); }
    bool CancelReceipt() override { return !RefuseVoid && Keep(false); }
    bool FetchPaymentName(TPosPayment &) override { return true; }
    bool ProgramPaymentName(const TPosPayment &) override { return true; }

    bool RefuseVoid = false; // refuses to void, as a device that voids no receipt once it is paid

private:
    bool Keep(bool open)
    {
        if (!open && m_open)
            ++m_next;
        m_open = open;
        QSaveFile file(m_path);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(m_open ? 1 : 0) + ' '
                                                             + QByteArray::number(m_next)) > 0
            && file.commit();
    }

    QString m_path;
    bool m_open = false;
    int m_next = 1;
};

// Answers the coupon's number for the till in place of its dialog: the next of codes.
struct CouponCodes final : TRetailHostOverlay
{
    explicit CouponCodes(T_Retail &engine)
        : TRetailHostOverlay(&engine)
    {
    }
    bool Answers(RetailHostCall call) const override
    {
        return call == RetailHostCall::GetPaymentData || TRetailHostOverlay::Answers(call);
    }
    bool GetPaymentData(qint32 kind, TPayLineRec &line) override
    {
        if (kind != 3 || codes.isEmpty())
            return Below().GetPaymentData(kind, line);
        line.CardNo.setText(codes.takeFirst());
        return true;
    }
    QStringList codes;
};

// The stored payments a coupon made (its number is the payment's card number).
inline int PaymentsBy(const QString &coupon)
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PT_CARDNO = :CODE"), {{QStringLiteral("CODE"), coupon}})
        .toInt();
}

// A receipt of 10.00 paid 5.00 by a coupon and ended one way, in one device mode.
struct VoucherRoad
{
    const char *name;
    int mode;        // PTR_OPERATION: 0 line by line, 1 at closing, 3 no device
    const char *end; // the keys that end it
    bool stored;     // the end stores the receipt, else it voids it
};

inline const VoucherRoad VoucherRoads[] = {
    {"CompletedLineByLine", 0, "5,00[CASH]", true},      {"CompletedAtClosing", 1, "5,00[CASH]", true},
    {"CompletedWithoutDevice", 3, "5,00[CASH]", true},   {"CloseReceiptLineByLine", 0, "[CLOSERECEIPT]", true},
    {"CloseReceiptAtClosing", 1, "[CLOSERECEIPT]", true}, {"CloseReceiptWithoutDevice", 3, "[CLOSERECEIPT]", true},
    {"VoidedLineByLine", 0, "[VOIDRECEIPT]", false},      {"VoidedAtClosing", 1, "[VOIDRECEIPT]", false},
    {"VoidedWithoutDevice", 3, "[VOIDRECEIPT]", false},
};

inline void PrintTo(const VoucherRoad &road, std::ostream *out)
{
    *out << road.name;
}

// The message boxes' texts, one a line.
inline QString BoxTexts(const QList<MessageRequest> &boxes)
{
    QStringList texts;
    for (const MessageRequest &box : boxes)
        texts << box.text;
    return texts.join(u'\n');
}

} // namespace poswindowtest
