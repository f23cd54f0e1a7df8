#pragma once

#include "KindRegistry.h"
#include "T_TerminalDeviceDM.h"

#include <QObject>
#include <QtGlobal>

#include <memory>
#include <vector>

class QWidget;

// The kinds of holder the registry creates: the terminal kinds 2 to 7 of
// TERMINAL rows (TR_KIND), and one kind each for the rows of FISCALPRINTER, CR
// and this computer's own sales-window device.
namespace HolderKind {
inline constexpr int StoreTerminal = 2;
inline constexpr int OrderTerminal = 3;
inline constexpr int ShelfLabels = 4;
inline constexpr int NetworkModem = 5;
inline constexpr int PriceChecker = 6;
inline constexpr int Advertiser = 7;
inline constexpr int FiscalPrinter = 100;
inline constexpr int CashRegister = 101;
inline constexpr int RetailClient = 102;
} // namespace HolderKind

// The holder class of each kind. The subsystems that build a holder register it
// here (fiscal printers, cash registers, the retail client, the price checker,
// the store terminals); a kind nobody registered gets no holder. The terminal
// kinds 2, 3, 4, 5 and 7 start with TTerminalRowDM, a holder that reads its
// TERMINAL row, until the store-terminal holder takes them.
class THolderFactory final : public TKindRegistry<T_TerminalDeviceDM>
{
public:
    THolderFactory();
};

// The program's holder factory (a test may keep it with TScopedHook).
THolderFactory &DeviceHolderFactory();

// The registry of this workstation's device holders: one for every
// FISCALPRINTER, CR and TERMINAL row, whichever computer it names (only those of
// this computer that are enabled become active), and the station's own
// sales-window device while it is open. Forms find a terminal by walking the
// places and comparing the holder's RowId with the row they chose; references
// to holders must not be kept across a reload.
class T_TerminalsDM : public QObject
{
    Q_OBJECT
public:
    explicit T_TerminalsDM(QObject *parent = nullptr);
    ~T_TerminalsDM() override;

    // Appends a plain holder; the place, or -1.
    virtual int AddTerminal(qint16 kind);
    // The base loads nothing and answers false.
    virtual bool LoadTerminals(qint16 kind, qint32 number);
    // Deactivates and frees the holders of a kind and number (-1: any); the
    // places stay, empty. True when every deactivation succeeded.
    virtual bool RemoveTerminals(qint16 kind, qint32 number);
    virtual bool LoadFiscalPrinters(qint32 place);
    virtual bool LoadCashRegisters(qint32 place);
    virtual bool CreateRetailClient();

    int GetTerminalCount() const { return static_cast<int>(Terminals.size()); }
    // The holder at a place; nullptr out of range or for an empty place.
    T_TerminalDeviceDM *GetTerminal(int place) const;
    // Puts a holder at an existing place (the one there is deactivated and freed).
    void SetTerminal(int place, std::unique_ptr<T_TerminalDeviceDM> holder);
    // The place of the holder of a kind and number, -1 when none.
    int FindTerminal(qint16 kind, qint32 number) const;
    // Deactivates and frees the holder at a place and closes the gap.
    void DeleteTerminal(int place);
    bool FreeCashRegister(int place);
    bool FreeFiscalPrinter(int place);
    bool FreeRetailClient();

    // Asks before closing while a device is activated; false when the user
    // keeps the program open (nothing closed), else closes every device.
    bool CloseAllDevices();
    // Shows the status list when this computer has a device; false otherwise.
    bool ShowDeviceList();
    // The rows of the status list: cash registers, fiscal printers, the retail
    // client, the terminals.
    std::vector<TDeviceListRow> StatusRows() const;

    std::vector<std::unique_ptr<T_TerminalDeviceDM>> Terminals;
    std::vector<std::unique_ptr<T_TerminalDeviceDM>> CashRegisters;
    std::unique_ptr<T_TerminalDeviceDM> RetailClient;
    std::vector<std::unique_ptr<T_TerminalDeviceDM>> FiscalPrinters;

protected:
    // Deactivates the holder in a place, frees it and leaves the place empty;
    // the deactivation's result, true for an empty place.
    static bool FreeHolder(std::unique_ptr<T_TerminalDeviceDM> &place);
};

// The registry of the program, created by the main window at start-up: its
// holders come from DeviceHolderFactory().
class TTerminalDevicesDM final : public T_TerminalsDM
{
    Q_OBJECT
public:
    explicit TTerminalDevicesDM(QObject *parent = nullptr);

    // Appends a holder of the kind's class; the place, or -1. The new place
    // stays empty for a kind without holder class.
    int AddTerminal(qint16 kind) override;
    // Loads (or reloads) the holders of the TERMINAL rows of a kind: all of them
    // (number -1) or the one with that 0-based number among the rows of the
    // kind. A holder that is replaced is deactivated before it is freed. False
    // when an enabled device of this computer failed to activate.
    bool LoadTerminals(qint16 kind, qint32 number) override;
    // Loads (or reloads) the fiscal printers or cash registers: all (place -1)
    // or the one at a place in key order; the result as for LoadTerminals.
    bool LoadFiscalPrinters(qint32 place) override;
    bool LoadCashRegisters(qint32 place) override;
    // Frees the retail client and creates and activates a new one.
    bool CreateRetailClient() override;

private:
    bool loadDeviceRows(int holderKind, const QString &sql, std::vector<std::unique_ptr<T_TerminalDeviceDM>> &holders,
                        qint32 place);
};

// The program's registry while the main window lives; nullptr before.
extern TTerminalDevicesDM *TerminalDevicesDM;

// The start-up station service: creates the registry owned by owner, loads the
// fiscal printers, cash registers and terminals of kinds 2 to 7 and shows the
// status list. The load result (false when a device of this computer failed).
bool StartTerminalDevices(QObject *owner);
// The closing station service: false keeps the program open.
bool CloseTerminalDevices();
