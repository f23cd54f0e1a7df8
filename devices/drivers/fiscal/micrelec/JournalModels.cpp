// The printers of other makers on the Micrelec journal protocol.
#include "JournalModels.h"

#include "MicrelecDisplays.h"
#include "MicrelecModels.h"
#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>

#include <cmath>

TMicrelecJournalModelDM::TMicrelecJournalModelDM(qint32 code, QObject *parent) : TMicrelecJournalDM(parent)
{
    // The base constructor takes no code, so the model's is applied here, before the body of any
    // derived constructor runs.
    ApplyMicrelecModel(*this, code);
}

// POSI.

TPosiFiscalDM::TPosiFiscalDM(QObject *parent) : TPosiFiscalDM(117, parent) { }

TPosiFiscalDM::TPosiFiscalDM(qint32 code, QObject *parent) : TMicrelecJournalModelDM(code, parent) { }

bool TPosiFiscalDM::OpenDevice()
{
    // Calls TMicrelecDM directly, not the journal base; the display is attached only to a device
    // that opened.
    const bool opened = TMicrelecDM::OpenDevice();
    if (opened)
        AttachRegisterDisplay(*this, std::make_unique<TMicrelecJournalDisplayDM>());
    return opened;
}

bool TPosiFiscalDM::ReadDepartments()
{
    if (!TMicrelecJournalDM::ReadDepartments())
        return false;
    // Shifts the index the base has just read, 0 becoming 1; a failed read returns before this.
    DepRec.VatIndex += 1;
    return true;
}

bool TPosiFiscalDM::OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3)
{
    // In a nonzero print mode a marked text line is printed and no receipt is opened.
    if (Settings().PrintMode != 0)
        return PrintLine(QStringLiteral("ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ"), 4, 0);
    return TMicrelecJournalDM::OpenReceipt(taxNumber, customerName, text3);
}

bool TPosiFiscalDM::PrintLine(const QString &text, quint8 style, int alignment)
{
    const quint8 lineStyle = style == 0 ? 1 : style;
    // The text is cut to the print width before escaping, so the cut counts the text's own
    // characters and cannot split an escape.
    const QString line = EscapeField(SqueezeBlanks(text, PrintWidth).left(PrintWidth));
    return PosWrite(QStringLiteral("P/") + field(FormatTextLine(line, lineStyle, alignment))
                    + field(lineStyle));
}

bool TPosiFiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void:
        return sendJournalItemOfDepartment(kind, line);
    case FiscalLineKind::Coupon:
        // In print mode 0 a coupon is refused; otherwise it is only a printed line with its value
        // negated, 5 showing as -5.
        if (Settings().PrintMode == 0)
            return false;
        return PrintLine(amountLine(QStringLiteral("ΚΟΥΠΟΝΙ - ΕΚΠΤΩΣΗ"), -line.Value), 1, 0);
    default:
        return TMicrelecJournalDM::SendLine(kind, line);
    }
}

TPosiFiscal3DM::TPosiFiscal3DM(QObject *parent) : TPosiFiscalDM(144, parent) { }

bool TPosiFiscal3DM::SetDateTime(const QDateTime &dateTime)
{
    Q_UNUSED(dateTime);
    // Reports failure without sending anything.
    return false;
}

// Samsung and NCR.

TJournalDisplayPrinterDM::TJournalDisplayPrinterDM(qint32 code, QObject *parent)
    : TMicrelecJournalModelDM(code, parent)
{
}

bool TJournalDisplayPrinterDM::OpenDevice()
{
    const bool opened = TMicrelecDM::OpenDevice();
    if (opened)
        AttachRegisterDisplay(*this, std::make_unique<TMicrelecJournalDisplayDM>());
    // Set after the open, and whether or not it succeeded.
    m_settings.Mode = 2;
    return opened;
}

// EasyFiscal.

bool TEasyFiscalDM::CutPaper()
{
    // Print mode 0 sends no cut and still reports success.
    if (Settings().PrintMode == 0)
        return true;
    return PosWrite(QStringLiteral("k/1/")) && LastError.Failed == 0;
}

bool TEasyFiscalDM::PrintXReport()
{
    // The command must be both sent and free of a device error; otherwise the status query is
    // skipped and LastError stays the report's own.
    if (!PosWrite(QStringLiteral("x/1/") + field(Clerk)) || LastError.Failed != 0)
        return false;
    return QueryStatus();
}
