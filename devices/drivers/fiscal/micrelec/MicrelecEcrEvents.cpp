// What an on-line cash register of the Micrelec family reports on its own:
// item queries, sale lines, discounts, payments and closures. The fields are
// those after the repeat marker: field 1 is the event letter.
#include "TMicrelecDM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberText.h>

#include <QDateTime>

#include <cmath>

void TMicrelecDM::AnswerItemQuery()
{
    QString code = AnswerField(2).trimmed();
    const quint8 prefixOption = settingsByte(8);
    // Option 1 drops the first character whatever it is; option 3 drops it only when it is not a
    // digit, so "A123" becomes "123" while "5201" stays whole.
    if (!code.isEmpty() && (prefixOption == 1 || (prefixOption == 3 && !code.at(0).isDigit())))
        code.remove(0, 1);

    // The lookup answers through ItemRec, so the record is reset first; otherwise the item of an
    // earlier query could be sent as this one's reply.
    ItemRec = TOnlineItemRec();
    if (OnLookupItem)
        OnLookupItem(code);

    const bool card = ItemRec.BarcodeKind == 4;
    bool cardAccepted = false;
    QString reply = QStringLiteral("0/");
    if (ItemRec.Found != 0) {
        if (card) {
            cardAccepted = true;
        } else if (ItemRec.Price <= 0) {
            ShowOnCustomerDisplays(QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ"), QString(), 0);
        } else {
            QString name = PosLeftAligned(ItemRec.Description, 20, 20);
            if (ItemRec.BarcodeKind == 1) {
                const QString quantity = PosGeneral(ItemRec.Quantity, 0) + u'x' + PosFixed(ItemRec.Price, 0, 2);
                // The name gives way to the quantity so that the text fits 20 characters: with an
                // 8-character "1.5x2.00" it keeps 11, then come a blank and the 8. The lower bound
                // of 0 matters because left() with a negative length returns the whole string.
                name = name.left(std::max<qsizetype>(0, 19 - quantity.size())) + u' ' + quantity;
            }
            reply = QStringLiteral("1/") + EscapeField(name) + u'/' + FormatAmount(ItemRec.Value)
                + QStringLiteral("/0.00/") + QString::number(ItemRec.Department) + u'/';
        }
    }

    // The flag is off for this one reply and must be back at 1 on both ways out, which is why the
    // handler sets it before rethrowing.
    SendEnqFirst = 0;
    try {
        PosWrite(reply);
    } catch (...) {
        SendEnqFirst = 1;
        throw;
    }
    SendEnqFirst = 1;

    // A card gets the "0/" reply even when it was found; its result goes to the display, after the
    // reply has been sent.
    if (card) {
        DisplayText(1, QString());
        DisplayText(2, QString());
        DisplayText(1, cardAccepted ? QStringLiteral("ΚΑΡΤΑ ΟΚ") : QStringLiteral("ΑΓΝΩΣΤΗ ΚΑΡΤΑ"));
    }
}

void TMicrelecDM::ECR_Sale()
{
    TraceLine(QStringLiteral("ECR_Sale(+)"), QString(), 0);
    const QString event = AnswerField(1);
    // The sign in the answer is dropped and set again from the event letter: V and R give negative
    // figures, other events positive ones.
    double quantity = std::fabs(TextToFloat(AnswerField(6)));
    double value = std::fabs(TextToFloat(AnswerField(8)));
    qint32 kind = 0;
    if (event == u"V") {
        kind = 1;
        quantity = -quantity;
        value = -value;
    } else if (event == u"R") {
        kind = 3;
        quantity = -quantity;
        value = -value;
    }
    bool report = true;
    // A department sale is reported only if OnLookupDepartment filled ItemRec with a found entry.
    if (AnswerField(2) == u"D") {
        ItemRec = TOnlineItemRec();
        if (OnLookupDepartment)
            OnLookupDepartment(ParseNumber(AnswerField(4)));
        report = ItemRec.Found != 0;
    }
    if (report && OnSaleLine)
        OnSaleLine(kind, quantity, 0.0, value);
    TraceLine(QStringLiteral("ECR_Sale(-)"), QString(), 0);
}

void TMicrelecDM::ECR_Discount()
{
    const double amount = TextToFloat(AnswerField(4));
    // A discount of 2.50 is reported as one piece at -2.50 with value -2.50.
    if (AnswerField(1) == u"D" && OnSaleLine)
        OnSaleLine(2, 1.0, -amount, -amount);
}

void TMicrelecDM::ECR_Closure()
{
    TraceLine(QStringLiteral("ECR_Closure(+)"), QString(), 0);
    const QString event = AnswerField(1);
    double total = 0.0;
    for (int n = 10; n <= 14; ++n)
        total += TextToFloat(AnswerField(n));
    const QString stamp = AnswerField(2) + u'/' + AnswerField(3) + u'/' + AnswerField(4).mid(2, 2) + u' '
        + AnswerField(5) + u':' + AnswerField(6) + u':' + AnswerField(7);
    // Qt reads a two-digit year as 19xx, so "24" gives 1924 and the hundred years added below make
    // it 2024. A stamp that cannot be read is replaced by the host's clock.
    QDateTime time = QDateTime::fromString(stamp, QStringLiteral("d/M/yy H:m:s"));
    if (time.isValid() && time.date().year() < 2000)
        time = time.addYears(100);
    if (!time.isValid())
        time = QDateTime::currentDateTime();
    if (event == u"0" && AnswerField(9) == u"00") {
        if (OnCloseReceipt)
            OnCloseReceipt(AnswerField(8), time, total, 0.0);
    } else if (event == u"2") {
        if (OnCancelReceipt)
            OnCancelReceipt(AnswerField(8), time);
    }
    TraceLine(QStringLiteral("ECR_Closure(-)"), QString(), 0);
}

void TMicrelecDM::ECR_Payment()
{
    TraceLine(QStringLiteral("ECR_Payment(+)"), QString(), 0);
    if (AnswerField(1) == u"P") {
        const qint32 code = ParseNumber(AnswerField(2));
        if (PaymentCodeStyle == 1) {
            // In this style codes 1 to 4 become kinds 0 to 3, and higher codes become kind 1.
            ReportedPayment.Kind = code > 4 ? 1 : code - 1;
        } else if ((code >= 0 && code <= 10) || (code >= 31 && code <= 33)) {
            ReportedPayment.Kind = 1;
        } else if (code >= 11 && code <= 20) {
            ReportedPayment.Kind = 2;
        } else if (code >= 21 && code <= 30) {
            ReportedPayment.Kind = 3;
        }
        ReportedPayment.Name = AnswerField(3);
        ReportedPayment.Amount = TextToFloat(AnswerField(4));
        if (OnPayment)
            OnPayment();
    }
    TraceLine(QStringLiteral("ECR_Payment(-)"), QString(), 0);
}
