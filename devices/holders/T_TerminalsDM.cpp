/*
 * Keeps the workstation's device holders in three lists and one retail client place, and creates,
 * activates, lists and closes them. The loaders of the base class load nothing; its descendant
 * reads the row keys from the database, has the factory build a holder, sets its number and row
 * key, and only then activates it. A device's number is its row's position in key order, not the
 * key. StartTerminalDevices creates the registry and fills it, and CloseTerminalDevices empties
 * it, asking the user first when a device is activated.
 */
#include "T_TerminalsDM.h"

#include "TerminalDeviceListForm.h"
#include "TerminalRowDM.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/forms/ModlFrm.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <QPointer>

// Null until StartTerminalDevices runs and again once the registry is destroyed, so test it before
// use.
TTerminalDevicesDM *TerminalDevicesDM = nullptr;

namespace {

// A device of this computer that is enabled: one whose failed activation
// makes a load fail.
bool IsOwnEnabledDevice(const QString &pcName, bool disabled)
{
    return !disabled && !pcName.isEmpty() && pcName.toUpper() == GetPCName().toUpper();
}

} // namespace

THolderFactory::THolderFactory()
{
    // Only the terminal kinds are registered here. The printer and cash register loaders return
    // true without loading until a class is registered for their kinds.
    for (const int kind : {HolderKind::StoreTerminal, HolderKind::OrderTerminal, HolderKind::ShelfLabels,
                           HolderKind::NetworkModem, HolderKind::Advertiser})
        Register(kind, [] { return std::make_unique<TTerminalRowDM>(); });
}

THolderFactory &DeviceHolderFactory()
{
    // Built on the first call, so a registration that runs during static initialisation already
    // finds it.
    static THolderFactory factory;
    return factory;
}

T_TerminalsDM::T_TerminalsDM(QObject *parent) : QObject(parent)
{
}

// Devices still open when the registry goes are closed first.
T_TerminalsDM::~T_TerminalsDM()
{
    // Unlike FreeHolder, this deactivates only an Active holder; one whose activation failed is
    // simply freed together with its driver.
    auto close = [](std::unique_ptr<T_TerminalDeviceDM> &holder) {
        if (holder && holder->Active)
            holder->Deactivate();
        holder.reset();
    };
    for (auto &holder : Terminals)
        close(holder);
    for (auto &holder : CashRegisters)
        close(holder);
    for (auto &holder : FiscalPrinters)
        close(holder);
    close(RetailClient);
}

int T_TerminalsDM::AddTerminal(qint16)
{
    Terminals.push_back(std::make_unique<T_TerminalDeviceDM>());
    return GetTerminalCount() - 1;
}

bool T_TerminalsDM::LoadTerminals(qint16, qint32)
{
    return false;
}

bool T_TerminalsDM::RemoveTerminals(qint16 kind, qint32 number)
{
    bool result = true;
    for (auto &holder : Terminals) {
        if (!holder)
            continue;
        // Kind -1 takes every holder, whatever its number; number -1 every holder of the kind.
        const bool matches = kind == -1 || (holder->Kind == kind && (number == -1 || holder->DeviceNumber == number));
        // FreeHolder stands left of && so that one failure does not keep the remaining holders
        // open. The slot is emptied but not erased, which keeps the places of the other holders
        // valid.
        if (matches)
            result = FreeHolder(holder) && result;
    }
    return result;
}

bool T_TerminalsDM::LoadFiscalPrinters(qint32)
{
    return false;
}

bool T_TerminalsDM::LoadCashRegisters(qint32)
{
    return false;
}

bool T_TerminalsDM::CreateRetailClient()
{
    return false;
}

T_TerminalDeviceDM *T_TerminalsDM::GetTerminal(int place) const
{
    if (place < 0 || place >= GetTerminalCount())
        return nullptr;
    return Terminals[static_cast<size_t>(place)].get();
}

void T_TerminalsDM::SetTerminal(int place, std::unique_ptr<T_TerminalDeviceDM> holder)
{
    // The parameter owns the holder, so a bad place frees the new holder on return.
    if (place < 0 || place >= GetTerminalCount())
        return;
    auto &slot = Terminals[static_cast<size_t>(place)];
    FreeHolder(slot);
    slot = std::move(holder);
}

int T_TerminalsDM::FindTerminal(qint16 kind, qint32 number) const
{
    for (int place = 0; place < GetTerminalCount(); ++place) {
        const T_TerminalDeviceDM *holder = Terminals[static_cast<size_t>(place)].get();
        if (holder && holder->Kind == kind && holder->DeviceNumber == number)
            return place;
    }
    return -1;
}

void T_TerminalsDM::DeleteTerminal(int place)
{
    if (place < 0 || place >= GetTerminalCount())
        return;
    FreeHolder(Terminals[static_cast<size_t>(place)]);
    // Erasing moves later holders down by one, so places remembered from before the call no longer
    // fit.
    Terminals.erase(Terminals.begin() + place);
}

bool T_TerminalsDM::FreeCashRegister(int place)
{
    // Nothing to close counts as success, as in FreeHolder for an empty slot.
    if (place < 0 || place >= static_cast<int>(CashRegisters.size()))
        return true;
    return FreeHolder(CashRegisters[static_cast<size_t>(place)]);
}

bool T_TerminalsDM::FreeFiscalPrinter(int place)
{
    if (place < 0 || place >= static_cast<int>(FiscalPrinters.size()))
        return true;
    return FreeHolder(FiscalPrinters[static_cast<size_t>(place)]);
}

bool T_TerminalsDM::FreeRetailClient()
{
    return FreeHolder(RetailClient);
}

bool T_TerminalsDM::FreeHolder(std::unique_ptr<T_TerminalDeviceDM> &place)
{
    if (!place)
        return true;
    // Deactivate must come before the reset, because the holder's destructor frees the driver
    // without calling Stop.
    const bool result = place->Deactivate();
    place.reset();
    return result;
}

bool T_TerminalsDM::CloseAllDevices()
{
    auto activated = [](const std::unique_ptr<T_TerminalDeviceDM> &holder) {
        // Status 3 needs a passed link test, so a device that is merely open (1) is closed without
        // the question.
        return holder && holder->GetStatus() == 3;
    };
    const bool anyActivated = std::any_of(FiscalPrinters.begin(), FiscalPrinters.end(), activated)
                              || std::any_of(CashRegisters.begin(), CashRegisters.end(), activated)
                              || activated(RetailClient) || std::any_of(Terminals.begin(), Terminals.end(), activated);
    if (anyActivated
        && AskQuestion(tr("Υπάρχουν ενεργοποιημένα τερματικά συστήματα\r\nΤερματισμός εφαρμογής;"), QString(), mrNo)
               != mrYes)
        return false;
    bool result = true;
    for (int place = 0; place < static_cast<int>(CashRegisters.size()); ++place)
        result = FreeCashRegister(place) && result;
    for (int place = 0; place < static_cast<int>(FiscalPrinters.size()); ++place)
        result = FreeFiscalPrinter(place) && result;
    result = FreeRetailClient() && result;
    result = RemoveTerminals(-1, -1) && result;
    return result;
}

bool T_TerminalsDM::ShowDeviceList()
{
    auto ownDevice = [](const std::unique_ptr<T_TerminalDeviceDM> &holder) {
        return holder && !holder->IsBoundToOtherPC();
    };
    // Devices of other computers alone do not open the list, but once it opens StatusRows includes
    // them too.
    const bool any = std::any_of(FiscalPrinters.begin(), FiscalPrinters.end(), ownDevice)
                     || std::any_of(CashRegisters.begin(), CashRegisters.end(), ownDevice) || ownDevice(RetailClient)
                     || std::any_of(Terminals.begin(), Terminals.end(), ownDevice);
    if (!any)
        return false;
    // The main form owns the dialog and could delete it during exec; the QPointer is then null and
    // the delete below does nothing.
    QPointer<T_TerminalDeviceListForm> form = new T_TerminalDeviceListForm(ApplicationMainForm());
    form->SetRows(StatusRows());
    form->exec();
    delete form.data();
    return true;
}

std::vector<TDeviceListRow> T_TerminalsDM::StatusRows() const
{
    std::vector<TDeviceListRow> rows;
    auto add = [&rows](const std::unique_ptr<T_TerminalDeviceDM> &holder) {
        if (holder)
            rows.push_back(holder->StatusListRow());
    };
    for (const auto &holder : CashRegisters)
        add(holder);
    for (const auto &holder : FiscalPrinters)
        add(holder);
    add(RetailClient);
    for (const auto &holder : Terminals)
        add(holder);
    return rows;
}

TTerminalDevicesDM::TTerminalDevicesDM(QObject *parent) : T_TerminalsDM(parent)
{
}

int TTerminalDevicesDM::AddTerminal(qint16 kind)
{
    const int place = T_TerminalsDM::AddTerminal(kind);
    // Replaces the plain holder the base has just added. A kind without a holder class leaves an
    // empty slot, so the returned place does not promise a holder.
    if (place >= 0)
        Terminals[static_cast<size_t>(place)] = DeviceHolderFactory().Create(kind);
    return place;
}

bool TTerminalDevicesDM::LoadTerminals(qint16 kind, qint32 number)
{
    struct TRow
    {
        qint32 Id;
        QString PCName;
        bool Disabled;
    };
    // The rows are copied out so that the query has ended before the loop activates holders, which
    // may read their own rows.
    std::vector<TRow> rows;
    {
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT TR_ID, TR_PCNAME, TR_ENABLE FROM TERMINAL WHERE TR_KIND = :TR_KIND "
                                       "ORDER BY TR_ID"));
        query.setParam(QStringLiteral("TR_KIND"), kind);
        query.execute();
        while (query.next())
            rows.push_back({static_cast<qint32>(query.asInt64(0)), query.asString(1), query.asString(2) != u"T"});
    }
    bool result = true;
    // Rows with keys 4, 9 and 12 get the numbers 0, 1 and 2, so number 1 loads only key 9.
    // Deleting a row renumbers those after it.
    for (qint32 ordinal = 0; ordinal < static_cast<qint32>(rows.size()); ++ordinal) {
        if (number != -1 && number != ordinal)
            continue;
        const TRow &row = rows[static_cast<size_t>(ordinal)];
        if (const int old = FindTerminal(kind, ordinal); old >= 0)
            DeleteTerminal(old);
        const int place = AddTerminal(kind);
        // A reloaded holder is appended at the end, not put back in its old place, so FindTerminal
        // is the way to reach it by number.
        T_TerminalDeviceDM *holder = place >= 0 ? Terminals.back().get() : nullptr;
        if (!holder) {
            // A kind without holder class: its device cannot run here.
            if (IsOwnEnabledDevice(row.PCName, row.Disabled))
                result = false;
            continue;
        }
        holder->DeviceNumber = ordinal;
        holder->RowId = row.Id;
        holder->Kind = kind;
        // A refused activation is expected for a disabled device or one of another computer and
        // does not fail the load. The holder stays in the list either way, so its status can be
        // shown.
        if (!holder->Activate() && IsOwnEnabledDevice(holder->PCName, holder->Disabled))
            result = false;
    }
    return result;
}

bool TTerminalDevicesDM::LoadFiscalPrinters(qint32 place)
{
    return loadDeviceRows(HolderKind::FiscalPrinter,
                          QStringLiteral("SELECT FPR_ID FROM FISCALPRINTER ORDER BY FPR_ID"), FiscalPrinters, place);
}

bool TTerminalDevicesDM::LoadCashRegisters(qint32 place)
{
    return loadDeviceRows(HolderKind::CashRegister, QStringLiteral("SELECT CR_ID FROM CR ORDER BY CR_ID"),
                          CashRegisters, place);
}

// The rows' tables come with their holder classes: without a registered class
// there is nothing to load.
bool TTerminalDevicesDM::loadDeviceRows(int holderKind, const QString &sql,
                                        std::vector<std::unique_ptr<T_TerminalDeviceDM>> &holders, qint32 place)
{
    const THolderFactory &factory = DeviceHolderFactory();
    if (!factory.IsRegistered(holderKind))
        return true;
    std::vector<qint32> keys;
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        while (query.next())
            keys.push_back(static_cast<qint32>(query.asInt64(0)));
    }
    bool result = true;
    for (qint32 at = 0; at < static_cast<qint32>(keys.size()); ++at) {
        if (place >= 0 && place != at)
            continue;
        // The list grows to keep index and number equal: loading only place 2 into an empty list
        // leaves slots 0 and 1 null.
        if (static_cast<qint32>(holders.size()) <= at)
            holders.resize(static_cast<size_t>(at) + 1);
        auto &slot = holders[static_cast<size_t>(at)];
        // The old holder closes its device before its successor is created and opens the same one.
        FreeHolder(slot);
        slot = factory.Create(holderKind);
        if (!slot)
            continue;
        slot->DeviceNumber = at;
        slot->RowId = keys[static_cast<size_t>(at)];
        if (!slot->Activate() && IsOwnEnabledDevice(slot->PCName, slot->Disabled))
            result = false;
    }
    return result;
}

bool TTerminalDevicesDM::CreateRetailClient()
{
    FreeRetailClient();
    RetailClient = DeviceHolderFactory().Create(HolderKind::RetailClient);
    if (!RetailClient)
        return false;
    RetailClient->DeviceNumber = 0;
    RetailClient->RowId = 0;
    // After a failed activation the holder stays in RetailClient and is still listed by
    // StatusRows.
    return RetailClient->Activate();
}

bool StartTerminalDevices(QObject *owner)
{
    if (!TerminalDevicesDM) {
        TerminalDevicesDM = new TTerminalDevicesDM(owner);
        // The signal comes from the QObject destructor, after ~T_TerminalsDM has closed the
        // devices, so the pointer is still set during that closing.
        QObject::connect(TerminalDevicesDM, &QObject::destroyed, [] { TerminalDevicesDM = nullptr; });
    }
    bool result = TerminalDevicesDM->LoadFiscalPrinters(-1);
    result = TerminalDevicesDM->LoadCashRegisters(-1) && result;
    // Each load runs even after an earlier one failed. A kind without a holder class fails only if
    // it has an enabled row for this computer.
    for (qint16 kind = 2; kind <= 7; ++kind)
        result = TerminalDevicesDM->LoadTerminals(kind, -1) && result;
    TerminalDevicesDM->ShowDeviceList();
    return result;
}

bool CloseTerminalDevices()
{
    return !TerminalDevicesDM || TerminalDevicesDM->CloseAllDevices();
}
