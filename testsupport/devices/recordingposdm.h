/*
 * Takes the place of a real device under the driver base class: the overrides note what they were
 * asked in public lists and return a preset result or true, so a test runs the driver and then
 * compares the lists. Named operations share calls, which keeps their order; lines, printed text
 * and display text have lists of their own. IsConnected, CloseDevice and coupon lines still run
 * the base's code.
 */
#pragma once

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <QStringList>

#include <optional>

// A driver that records the virtual operations it is asked for and answers
// them as the test sets.
class RecordingPosDM final : public T_PointOfSalesDM
{
public:
    struct SentLine
    {
        FiscalLineKind kind;
        TFiscCmdRec line;
    };

    bool openResult = true;
    std::optional<PosDriverState> stateAfterFailedOpen;
    bool lineResult = true;
    int failPrintAtLine = 0; // 1-based PrintTextLine call that fails; 0 none
    int isConnectedCalls = 0;
    QList<SentLine> sent;
    QStringList printed;
    QList<int> printedStyles;
    QStringList deviceDisplay; // "line:text" of DisplayText
    QStringList calls;
    QStringList paymentTexts; // "text1|text2" of each Payment

    bool OpenDevice() override
    {
        calls << QStringLiteral("OpenDevice");
        // State changes here only when the open fails and a state was given; otherwise it stays as
        // it was.
        if (!openResult && stateAfterFailedOpen)
            State = *stateAfterFailedOpen;
        return openResult;
    }
    bool IsConnected() override
    {
        // Counted apart from calls, so connection checks do not show up in the recorded order.
        ++isConnectedCalls;
        return T_PointOfSalesDM::IsConnected();
    }
    bool CloseDevice() override
    {
        calls << QStringLiteral("CloseDevice");
        return T_PointOfSalesDM::CloseDevice();
    }
    // A coupon takes the base's way (sent as a discount); every other kind is recorded.
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override
    {
        // A coupon's result is the base's, and it is not added to sent under its own kind here.
        if (kind == FiscalLineKind::Coupon)
            return T_PointOfSalesDM::SendLine(kind, line);
        sent.append({kind, line});
        return lineResult;
    }
    bool PrintTextLine(const QString &text, quint8 style) override
    {
        printed << text;
        printedStyles << style;
        // The line is already in printed, so with failPrintAtLine at 2 the second call fails and
        // the first and third succeed. Clearing printed starts the count again.
        return failPrintAtLine == 0 || printed.size() != failPrintAtLine;
    }
    bool DisplayText(int line, const QString &text) override
    {
        deviceDisplay << QString::number(line) + u':' + text;
        return true;
    }
    bool PrintXReport() override
    {
        calls << QStringLiteral("PrintXReport");
        return true;
    }
    bool PrintZReportNo(qint32 kind) override
    {
        calls << QStringLiteral("PrintZReportNo ") + QString::number(kind);
        return true;
    }
    bool Subtotal(double amount) override
    {
        // The default number format keeps six significant digits: 1234.567 is recorded as
        // "Subtotal 1234.57".
        calls << QStringLiteral("Subtotal ") + QString::number(amount);
        return true;
    }
    bool Payment(const QString &name, qint32 kind, qint32, const QString &text1, const QString &text2, bool,
                 double) override
    {
        // The unnamed arguments are not recorded; name and kind go to calls, both texts to
        // paymentTexts.
        calls << QStringLiteral("Payment ") + name + u' ' + QString::number(kind);
        paymentTexts << text1 + u'|' + text2;
        return true;
    }
};
