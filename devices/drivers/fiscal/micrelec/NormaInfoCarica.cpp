/*
 * Adapts the Nova fiscal driver to two devices, each constructor handing its own model code to the
 * base. Both start with reads instead of a mode command and report the terminal check as done
 * without sending anything. The second device departs further: some overrides go past the Nova
 * version to the shared base code, and others send nothing and return true so that callers carry
 * on.
 */
#include "NormaInfoCarica.h"

#include "MicrelecModels.h"
#include "devices/fiscal/PosFormat.h"

#include <core/text/environment.h>

// Both models start with the two reads and fail when either fails.
namespace normainfocarica {
// The firmware read is skipped when the fiscal number read fails.
bool startByReads(TMicrelecDM &driver)
{
    return driver.ReadFiscalNumber() && driver.ReadFirmwareVersion();
}
} // namespace normainfocarica

// InfoCarica Net.

TInfoCaricaNetFiscalDM::TInfoCaricaNetFiscalDM(QObject *parent)
    : TProlineNovaFiscalDM(163, parent)
{
}

bool TInfoCaricaNetFiscalDM::StartDevice()
{
    return normainfocarica::startByReads(*this);
}

bool TInfoCaricaNetFiscalDM::ReadDateTime()
{
    return readDateTimeRetried(8);
}

bool TInfoCaricaNetFiscalDM::PrintZReport()
{
    // The base appends this to each report command, giving x/7/0/0, x/2/0/0 and x/10/0/0.
    return runZReport(QStringLiteral("0/0"));
}

bool TInfoCaricaNetFiscalDM::CheckEftTerminal()
{
    return true;
}

// Norma EJ-NET.

TNormaEJFiscalDM::TNormaEJFiscalDM(QObject *parent)
    : TProlineNovaFiscalDM(156, parent)
{
}

bool TNormaEJFiscalDM::StartDevice()
{
    return normainfocarica::startByReads(*this);
}

bool TNormaEJFiscalDM::PrintZReport()
{
    return PosWrite(QStringLiteral("x/7/1/1/"));
}

bool TNormaEJFiscalDM::CheckEftTerminal()
{
    return true;
}

bool TNormaEJFiscalDM::ReadPaymentNames()
{
    return readNovaPaymentName(false);
}

bool TNormaEJFiscalDM::ProgramFooterLines()
{
    return true;
}

bool TNormaEJFiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    // Only the discount has a fixed label and 16 characters of description; the other kinds cut at
    // 15.
    if (kind == FiscalLineKind::Discount)
        return sendAdjustment(line, line.Value, QStringLiteral("Εκπτωση"), 0, 16);
    return sendLineOfModel(kind, line, 15, 2);
}

bool TNormaEJFiscalDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
    const QString &text2, bool useDefaultNames, double amount)
{
    Q_UNUSED(cardTerminal);
    const qint32 code = PaymentCode(kind, useDefaultNames);
    QString payName = EscapeField(name);
    if (payName.isEmpty())
        payName = DefaultPaymentName(code);
    // Cut after the default is chosen; codes 32 and 33 have no default, so their name stays empty.
    payName = payName.left(8);
    const QString texts = paymentTexts(EscapeField(text1), EscapeField(text2));
    if (Settings().PrintMode != 0)
        return PrintLine(
            PosLeftAligned(payName, 8, int(payName.size())) + PosFixed(amount, 32, currencyDecimals()), 1, 0);

    // The status query after the payment decides: the command's own
    // failure only leaves out the pause.
    if (PosWrite(QStringLiteral("5/") + field(code) + field(FormatAmount(amount)) + field(texts)
            + QStringLiteral("1.00/") + field(payName)))
        DelayTicks(16);
    const bool status = QueryStatus();
    // Sends further commands once the receipt is closed, so the payment's status is kept
    // beforehand.
    refreshAfterPayment();
    return status;
}

bool TNormaEJFiscalDM::SendClerkName(const QString &name)
{
    // Goes past the Nova override, which sends nothing, to the version that sends the name.
    return TMicrelecDM::SendClerkName(name);
}

bool TNormaEJFiscalDM::OpenCollection(
    const QString &documentNo, const QString &seriesAndNumber, double amount)
{
    return T_PointOfSalesDM::OpenCollection(documentNo, seriesAndNumber, amount);
}

bool TNormaEJFiscalDM::EndCollection()
{
    return T_PointOfSalesDM::EndCollection();
}

bool TNormaEJFiscalDM::PrintLine(const QString &text, quint8 style, int alignment)
{
    Q_UNUSED(text);
    Q_UNUSED(style);
    Q_UNUSED(alignment);
    return true;
}

bool TNormaEJFiscalDM::CutPaper()
{
    return true;
}

bool TNormaEJFiscalDM::CancelReceipt()
{
    const bool cancelled = PosWrite(QStringLiteral("+/"));
    // The pause follows a refused cancel as well.
    DelayTicks(15);
    return cancelled;
}

void TNormaEJFiscalDM::DecodeStatus()
{
    // Must run first: it rebuilds LastError and would overwrite the texts set below.
    TProlineNovaFiscalDM::DecodeStatus();
    if (StatusCode == 16)
        LastError.Text = QStringLiteral("Ανοιχτή ημέρα\r\nΠροχωρήστε σε έκδοση Z");
    else if (StatusCode == 146)
        LastError.Text = QStringLiteral("Τέλος Χαρτιού");
}
