#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;
class T_CashDrawerDM;
class T_CashScaleDM;
class T_CashTerminalDM;
class T_CustomerDisplayDM;
class T_KeyboardDM;
class T_ModemDM;
class T_MonitorDM;
class T_PointOfSalesDM;
class T_ScanerDM;

// What the card-terminal dialog is given for one transaction.
struct TEftTransaction
{
    QString Host;
    qint32 Port = 0;
    QString TerminalType; // "1" the JSON card-terminal protocol; any other runs no transaction
    qint32 TimeoutSeconds = 0;
    QString ProviderText1;
    QString ProviderText2;
    QString ProviderText3;
    double Amount = 0.0;
    qint32 Mode = 1; // 1 sale, 2 the provider's transaction type "9"
};

// What the card-terminal dialog reports when it has closed; texts are empty
// after a failed or refused transaction.
struct TEftOutcome
{
    bool Approved = false;
    QString CardNumber; // '*' already replaced by '#'
    QString Timestamp;
    QString ReceiptNumber;
    QString RetrievalReference;
    QString TerminalId;
    QString Signature;
    QString TransactionId;
    // The request went out and no answer came (the reply time-out passed, the
    // terminal went silent): whether it charged is not known.
    bool NoReply = false;
    // Not approved: the terminal's answer in words (declined, no card, busy,
    // no answer), for the till to tell the cashier once the window has closed.
    QString Answer;
};

// What a card terminal says of a transaction asked of it before, by its reference.
enum class TEftLookup {
    Unknown,  // no answer, or one that does not say
    Taken,    // the transaction was made
    NotTaken, // the terminal never had it, or it ended without charging
};

// The peripheral drivers a POS driver attaches, by kind and model code. The
// peripheral driver layer fills it at start-up; a model without an entry
// attaches nothing (the POS driver's trace says so). Each factory receives the
// POS driver the module is attached to.
struct TPeripheralRegistry
{
    template <typename T>
    using Factory = std::function<std::unique_ptr<T>(T_PointOfSalesDM &driver)>;
    template <typename T>
    using ByModel = std::map<int, Factory<T>>;

    Factory<T_CustomerDisplayDM> OnScreenDisplay;    // display place 1
    ByModel<T_CustomerDisplayDM> CustomerDisplays;   // places 2 and 3, models 1 to 22 (16 is 7)
    ByModel<T_CustomerDisplayDM> ScreenDisplays;     // place 4, models 1 and 2
    ByModel<T_CashScaleDM> Scales;                   // models 1 to 11
    // The weighing half of the Datalogic scanner-scale, reading through the scanner.
    std::function<std::unique_ptr<T_CashScaleDM>(T_PointOfSalesDM &driver, T_ScanerDM &scanner)> DatalogicScale;
    ByModel<T_KeyboardDM> Keyboards;                 // models 2, 3, 4, 6, 8
    ByModel<T_ScanerDM> Scanners;                    // models 1 and 2
    ByModel<T_CashDrawerDM> Drawers;                 // models 1 to 4
    ByModel<T_ModemDM> Modems;                       // models 1 and 2
    ByModel<T_MonitorDM> Monitors;                   // model 1
    ByModel<T_CashTerminalDM> CashMachines;          // model 1
    // The advertising window of a type, loaded with the whole settings text.
    std::map<int, std::function<std::unique_ptr<QWidget>(const QString &settings)>> Advertisers; // type 1
    // Shows the card-terminal dialog modally and reports how the transaction ended.
    std::function<TEftOutcome(const TEftTransaction &transaction)> EftDialog;
    // Asks the card terminal of the transaction's settings whether the
    // transaction of the reference, for amount, was made (the settings' amount
    // and texts unused): only a reply about that transaction says.
    std::function<TEftLookup(const TEftTransaction &terminal, const QString &reference, double amount)> EftLookup;
    // Shows the card-terminal wait window with the amount, on top and not modal,
    // while the fiscal device handles the card itself; it closes when released.
    std::function<std::unique_ptr<QWidget>(double amount)> EftWaitWindow;
};

// The program-wide registry.
TPeripheralRegistry &PeripheralRegistry();
