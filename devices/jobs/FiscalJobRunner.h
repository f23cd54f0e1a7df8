#pragma once

#include <core/ui/MessageRequest.h>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class TPosDeviceTables;
class TPosDisplayAndDrawer;
class TPosDriverRecords;
class TPosReceiptPrinter;
class TPosReportsAndJournal;
class TPosTableTransfers;
enum class FiscalLineKind : quint8;

// The faces of the fiscal driver a job runs on, each of one driver (which has
// them all); empty when there is none.
struct TFiscalJobDevice
{
    TPosReceiptPrinter *Printer = nullptr;
    TPosReportsAndJournal *Reports = nullptr;
    TPosDisplayAndDrawer *Display = nullptr;
    TPosDeviceTables *Tables = nullptr;
    TPosTableTransfers *Transfers = nullptr;
    TPosDriverRecords *Records = nullptr;

    // The faces of a driver, none for a null one.
    template <typename Driver>
    static TFiscalJobDevice Of(Driver *driver)
    {
        if (driver == nullptr)
            return {};
        return {driver, driver, driver, driver, driver, driver};
    }
    explicit operator bool() const { return Printer != nullptr; }
};

// The result of a job run.
enum FiscalJobState : quint8 {
    FiscalJobDone = 0, // every directive ran, or the job ended at an empty or unclosed directive
    FiscalJobSyntaxError = 1, // a command was unknown or unusable; the rest was discarded
    FiscalJobRefused = 2, // the operator chose to stop; the rest was discarded
    FiscalJobPostponed = 3, // the operator chose to wait at the open-receipt question; the job is kept
};

// The questions and notices of a job run. The defaults are the program's timed
// question (No focused, answers No by itself) and its transient notice; tests
// answer them.
struct TFiscalJobPrompts
{
    std::function<int(const QString &text)> AskTimed; // a modal result: mrYes, mrNo or mrCancel
    std::function<void(const QString &text, MessageIcon icon)> Notify;
    std::function<void(const QString &text, MessageIcon icon)> ShowModal; // a message with OK
};
TFiscalJobPrompts DefaultFiscalJobPrompts();

// The interpreter of the fiscal job language. A job text holds directives
// "<%COMMAND,field,field,...>"; everything outside them is ignored. The runner
// executes them one after another on its holder's driver, asks the operator
// what to do when the device fails or a receipt is open, and keeps what is
// left of a postponed job in JobText. The fiscal printer holder is one; tests
// derive from it directly with a driver of their own.
class TFiscalJobRunner
{
public:
    TFiscalJobRunner();
    virtual ~TFiscalJobRunner();
    TFiscalJobRunner(const TFiscalJobRunner &) = delete;
    TFiscalJobRunner &operator=(const TFiscalJobRunner &) = delete;

    // The part of the current job not yet executed.
    QString JobText;
    // Make sure no receipt is open before a job starts, and offer to close one
    // after a job was refused.
    bool CheckOpenReceipt = false;
    // A successful job ends with "Η εντολή εκτελέσθηκε".
    bool ShowDoneMessage = false;
    // Set by the job timer: JobText held a leftover job before the next was fetched.
    bool HadLeftover = false;
    // "437" writes the names of the exports in the DOS Greek alphabet; any
    // other value leaves them in the program's code page.
    QString CodePage;
    QChar JobDecimalChar = u'.';
    QChar JobFieldSeparator = u',';
    TFiscalJobPrompts Prompts;

    // Runs JobText on the driver; called while JobText is not empty.
    FiscalJobState RunJobText();

    // Reads the field at pos (0-based, in the directive) and moves past it;
    // true when it is not empty.
    bool NextJobField(qsizetype &pos, const QString &directive, QString &field) const;
    // JobDecimalChar as the decimal point whatever the locale; the default for
    // an empty or unreadable text.
    double JobTextToFloat(const QString &text, double defaultValue) const;
    qint32 JobTextToInt(const QString &text, qint32 defaultValue) const;

    // 0 when no receipt is open; else the operator's choice: 2 stop, 3 wait.
    quint8 AskAbortForOpenReceipt();
    // An open receipt is closed in cash (issue) or voided when the operator says Yes.
    bool AskIssueOpenReceipt();
    bool AskVoidOpenReceipt();

protected:
    // The driver the job runs on; nothing runs without one.
    virtual TFiscalJobDevice JobDevice() = 0;
    // Told each time a job is completed or discarded.
    virtual bool JobFinished();
    // Put between the folder and the file name of every export file.
    virtual QString GetExportSubFolder();

private:
    struct Call;
    using Handler = bool (TFiscalJobRunner::*)(Call &call);
    struct Command;
    static const Command *FindCommand(QStringView command);

    bool ExecuteCommand(const Command *command, Call &call);
    QString NextField(Call &call) const;
    // The next field as a job number or a decimal integer, read in place.
    double NextNumber(Call &call, double defaultValue);
    std::optional<qint32> NextInteger(Call &call);
    void SyntaxError();
    bool OpenReceiptRefused();
    bool AskAboutOpenReceipt(const QString &question, bool (TPosReceiptPrinter::*action)());
    void Notify(const QString &text, MessageIcon icon);
    int AskTimed(const QString &text);

    // Receipt and device commands.
    bool SaleLine(Call &call, FiscalLineKind kind);
    bool CmdSaleItem(Call &call);
    bool CmdVoidItem(Call &call);
    bool CmdRefundItem(Call &call);
    bool CmdDiscountItem(Call &call);
    bool CmdUpliftItem(Call &call);
    bool CmdDiscountTotal(Call &call);
    bool CmdOpenReceipt(Call &call);
    bool CmdOpenInvoice(Call &call);
    bool CmdCloseReceipt(Call &call);
    bool CmdPrintSubtotal(Call &call);
    bool CmdPayment(Call &call);
    bool CmdCancelReceipt(Call &call);
    bool CmdCutReceipt(Call &call);
    bool CmdSetClerk(Call &call);
    bool CmdOpenDrawer(Call &call);
    bool CmdPrintComment(Call &call);
    bool CmdPrintCoupon(Call &call);
    bool CmdSetPlu(Call &call);
    bool CmdGetPlu(Call &call);
    bool CmdReportClerk(Call &call);
    bool CmdSetDepartment(Call &call);
    bool CmdSetComments(Call &call);
    bool CmdSetFooter(Call &call);
    bool CmdSetMessage(Call &call);
    bool CmdSetMode(Call &call);
    bool CmdPrinterFeed(Call &call);
    bool CmdGetDepartment(Call &call);
    bool CmdReportVatSales(Call &call);
    bool CmdZReport(Call &call);
    bool CmdXReport(Call &call);
    bool CmdZReportNo(Call &call);
    bool CmdXReportNo(Call &call);
    bool NumberedReport(Call &call, bool (TPosReportsAndJournal::*report)(qint32));
    bool CmdDisplay(Call &call);
    bool CmdPrintBarcode(Call &call);
    bool CmdPrintQrCode(Call &call);
    bool SetPluFields(Call &call);
    bool SetDepartmentFields(Call &call);

    // Exports and programming files.
    bool CmdProgramPlu(Call &call);
    bool CmdProgramDepartment(Call &call);
    bool ProgramFromFile(Call &call, Handler lineHandler);
    bool CmdReportPlu(Call &call);
    bool CmdReportPluSales(Call &call);
    bool CmdReportDepartment(Call &call);
    bool CmdReportDepartmentSales(Call &call);
    bool CmdReportCategories(Call &call);
    bool CmdReportCategoriesSales(Call &call);
    bool CmdReportFiscalNumber(Call &call);
    bool CmdReportZNo(Call &call);
    bool CmdReportX(Call &call);
    bool CmdReportZ(Call &call);
    bool VatTotalsReport(Call &call, bool withZReport);
    bool DepartmentVatReport(Call &call);
    bool HourReport(Call &call);
    bool ExportRange(Call &call, qint32 defaultLast, const std::function<bool(qint32 number)> &read,
        const std::function<QByteArray()> &line);
    bool WriteExport(const QString &name, const QByteArray &content);
    // The next field as the name of a file in the export folder; a name that
    // leads out of it is refused with a message and a syntax error.
    std::optional<QString> NextFileName(Call &call);
    QByteArray ExportName(const QString &name) const;

    // The locale's decimal point, read once per run.
    QChar LocalePoint() const;

    TFiscalJobDevice m_device;
    QChar m_localePoint;
    bool m_running = false;
    bool m_syntaxError = false;
    quint8 m_openReceiptAnswer = 0;
};
