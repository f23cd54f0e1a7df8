/*
 * Holds what the Casio batch drivers share: running an external program, keeping received files,
 * and booking sales at the host through callbacks. Department totals go into DEPMDS first, item
 * sales are then subtracted from them, and BookDepartmentRemainders books the rest; another order
 * would count item sales twice. ItemRec carries the result of a lookup to the booking that follows
 * it.
 */
#include "TCasioBatchDM.h"

#include "CasioFiles.h"
#include "CasioTransferProgram.h"

#include <devices/fiscal/BatchSales.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/numbers/Rounding.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QDateTime>
#include <QFile>

TCasioBatchDM::TCasioBatchDM(QObject *parent)
    : T_PointOfSalesDM(parent)
    , DEPMDS(NewDepartmentSales())
{
    m_settings.Mode = 0;
}

TCasioBatchDM::~TCasioBatchDM() = default;

bool TCasioBatchDM::CloseDevice()
{
    return true;
}

QString TCasioBatchDM::FileNumber() const
{
    // Device number 0 gives "001", so drivers with different device numbers use different file
    // names.
    return QString::asprintf("%3.3d", int(Settings().DeviceNumber + 1));
}

bool TCasioBatchDM::RunProgram(const QString &folder, const QString &name, const QStringList &arguments)
{
    TCursorGuard cursor;
    const QString program = FindFileIgnoringCase(folder, name);
    TraceLine(name, arguments.join(u' '), 1);
    const TTransferRunEnd end = program.isEmpty()
        ? TTransferRunEnd::FailedToStart
        : RunVendorProgram(program, arguments, folder, CasioTransferSettings().RunTimeoutMs);
    if (end == TTransferRunEnd::Finished)
        return true;
    // Restores the normal cursor before the message waits for the user.
    cursor.Restore();
    ShowMessageKind(tr("Πρόβλημα στην επικοινωνία με την ταμειακή (") + Settings().Description + u')', QString(),
        MessageIcon::Error);
    // A crash is shown to the user but still returns true, so the caller goes on to look at what
    // the program left behind. A failed start or a run that did not end in time returns false.
    return end == TTransferRunEnd::Crashed;
}

QString TCasioBatchDM::MoveAside(const QString &path)
{
    const QString dated = path + u'.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = dated;
    // Two files moved within the same second would share a name, so the second gets "-2", the
    // third "-3".
    for (int n = 2; QFile::exists(kept); ++n)
        kept = dated + u'-' + QString::number(n);
    return QFile::rename(path, kept) ? kept : QString();
}

void TCasioBatchDM::ReportError(const QString &text)
{
    LastError = TPointOfSalesError { 1, -1, text };
    if (OnErrorShown)
        OnErrorShown();
}

void TCasioBatchDM::AddDepartmentSales(qint32 department, double quantity, double amount)
{
    DEPMDS->Append();
    DEPMDS->FieldByName(QStringLiteral("DEP_ID")).SetAsInteger(department);
    DEPMDS->FieldByName(QStringLiteral("DEP_QUANT")).SetAsFloat(quantity);
    DEPMDS->FieldByName(QStringLiteral("DEP_VALUE")).SetAsFloat(amount);
    DEPMDS->Post();
}

bool TCasioBatchDM::BookPluSale(const QString &code, double quantity, double amount)
{
    if (SignWithTolerance(quantity) == 0 && SignWithTolerance(amount) == 0)
        return false;
    // A code that is not found books nothing and leaves its amount in the department total.
    if (!LookupPluCode(*this, WithoutLeadingZeros(code)))
        return false;
    BookItemLine(quantity, amount);
    SubtractItemFromDepartment(*this, *DEPMDS, amount, quantity);
    return true;
}

void TCasioBatchDM::BookItemLine(double quantity, double amount)
{
    ItemRec.ItemTypeId = 0;
    // The price follows from the amount: 3 pieces for 7.50 give 2.50. With quantity 0 the price
    // from the last lookup is used, which avoids dividing by zero.
    const double price = quantity != 0 ? amount / quantity : ItemRec.Price;
    if (OnSaleLine)
        OnSaleLine(0, quantity, price, amount);
}

void TCasioBatchDM::BookDepartmentRemainders()
{
    TCursorGuard cursor;
    bool booked = false;
    for (DEPMDS->First(); !DEPMDS->Eof(); DEPMDS->Next()) {
        const double quantity = DEPMDS->FieldByName(QStringLiteral("DEP_QUANT")).AsFloat();
        const double amount = DEPMDS->FieldByName(QStringLiteral("DEP_VALUE")).AsFloat();
        // Skips departments whose sales were fully booked as items; the tolerance absorbs rounding
        // left by the subtractions.
        if (SignWithTolerance(quantity) == 0 && SignWithTolerance(amount) == 0)
            continue;
        const qint32 department = DEPMDS->FieldByName(QStringLiteral("DEP_ID")).AsInteger();
        // Cleared so that the previous department's lookup cannot pass for this one.
        ItemRec.Found = 0;
        if (OnLookupDepartment)
            OnLookupDepartment(department);
        if (ItemRec.Found == 0) {
            ReportError(tr("Δεν βρέθηκε συνδεμένο είδος στο τμήμα %1").arg(department));
            continue;
        }
        BookItemLine(quantity, amount);
        booked = true;
    }
    if (booked)
        CloseBookedReceipt();
}

void TCasioBatchDM::CloseBookedReceipt()
{
    if (OnCloseReceipt)
        OnCloseReceipt(QString(), QDateTime::currentDateTime(), 0, 0);
}
