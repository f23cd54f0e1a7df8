/*
 * Ties a fiscal printer to its database row, its job queue and its journal. Activate loads the row
 * into the inherited settings before the base class activates, PrepareDriver puts the database's
 * tax tables into the driver, and SaveParams writes settings back. FetchNextJob moves one queued
 * text into JobText, which the inherited runner executes. The journal methods pass the driver's
 * lines to Journal, which reports trouble through the same Prompts as the runner.
 */
#include "FiscalPrinterDM.h"

#include <devices/fiscal/PosCapabilities.h>
#include <devices/holders/DatabaseDeviceTables.h>
#include <devices/holders/JournalFiles.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QtDebug>

#include <exception>

using namespace Qt::StringLiterals;

TFiscalPrinterDM::TFiscalPrinterDM(QObject *parent)
    : T_FiscalPrinterDM(parent)
    , Journal(*this,
          { { 1, tr("Σφάλμα(%1) κατά την καταχώρηση στο αποθηκευτικό μέσο"),
                tr("Σφάλμα(%1) κατά την καταχώρηση στο αποθηκευτικό μέσο") },
              { 2, tr("Σφάλμα(%1) κατά την καταχώρηση στο εναλλακτικό μέσο"),
                  tr("Σφάλμα(%1) κατά την καταχώρηση στο εναλλακτικό αποθηκευτικό μέσο") } },
          [this](const QString &message) {
              // Prompts is read when a message arrives, not when Journal is built, so prompts
              // replaced later are the ones used. An empty prompt drops the message.
              if (Prompts.Notify)
                  Prompts.Notify(message, MessageIcon::Error);
          },
          [this](const QString &message) {
              if (Prompts.ShowModal)
                  Prompts.ShowModal(message, MessageIcon::Error);
          })
{
    CheckOpenReceipt = true;
}

// Fills the settings from the printer's row joined with its POS group; a printer whose PS_ID has
// no match in POSSETUP counts as not found. When it returns false for a missing row, no setting
// has been changed yet.
bool TFiscalPrinterDM::readRow()
{
    fb::Query query(&DataMod->IBTransaction,
        u"select * from fiscalprinter FP,POSSETUP PS "
        "where FP.fpr_id = :fpr_id AND PS.PS_ID = FP.PS_ID "_s);
    query.setParam(u"fpr_id"_s, RowId);
    query.execute();
    if (!query.next())
        return false;
    SetDeviceType(qint32(query.value(u"FPR_TYPE"_s).toLongLong()));
    Params = query.value(u"FPR_DATA"_s).toByteArray();
    if (!DecodeVatRates(query.value(u"FPR_VAT"_s).toByteArray()))
        qWarning("FISCALPRINTER.FPR_VAT ends with a partial record; only the whole records are used");
    if (!DecodeDepartments(query.value(u"FPR_DEP"_s).toByteArray()))
        qWarning("FISCALPRINTER.FPR_DEP ends with a partial record; only the whole records are used");
    DisplayIdleText = query.value(u"PS_SCROLLMESSAGE"_s).toString();
    // Multiplied as a 64-bit value before narrowing: 5 in the row becomes 5000, and both display
    // timers start with it.
    DisplayTimer1 = qint32(query.value(u"PS_DISPLAYTIMER"_s).toLongLong() * 1000);
    DisplayTimer2 = DisplayTimer1;
    HeaderText = query.value(u"PS_HEADER"_s).toString();
    FooterText = query.value(u"PS_FOOTER"_s).toString();
    PortTrace = query.value(u"PS_TRACE"_s).toString() == u"T"_s;
    PrintModeFlags = qint32(query.value(u"PS_PRINTMODE"_s).toLongLong());
    DebugMode = DebugSwitch();
    Description = query.value(u"FPR_DESC"_s).toString();
    SetPCName(query.value(u"FPR_PCNAME"_s).toString());
    Params2 = query.value(u"FPR_DATA2"_s).toString();
    // Anything but "T" disables the printer, a null column included, since that reads as an empty
    // text.
    Disabled = query.value(u"FPR_ENABLE"_s).toString() != u"T"_s;
    TimerInterval = qint32(query.value(u"FPR_TIMER"_s).toLongLong());
    // Set again at each activation, so a value changed in between does not outlive it.
    CheckOpenReceipt = true;
    ShowDoneMessage = false;
    query.close();
    return true;
}

// A missing data module, a missing row and a database error all end the same way: inactive, with
// LastError set. Only the database error is also logged. The base activation runs only once the
// settings are loaded.
bool TFiscalPrinterDM::Activate()
{
    bool found = false;
    try {
        found = DataMod && readRow();
    } catch (const std::exception &error) {
        qWarning() << "FISCALPRINTER row" << RowId << error.what();
    }
    if (!found) {
        Active = false;
        LastError = tr("Δεν βρέθηκε ο φορολογικός εκτυπωτής %1 (FISCALPRINTER, POSSETUP)").arg(RowId);
        return false;
    }
    return T_FiscalPrinterDM::Activate();
}

void TFiscalPrinterDM::PrepareDriver()
{
    T_FiscalPrinterDM::PrepareDriver();
    JournalStorage() = TJournalStorage { ProgramFolder(), QString(), true };
    if (!DataMod)
        return;
    try {
        // Both tables are read before the driver is touched, so if either read throws, the driver
        // keeps both of its own and never has a mix of the two sources.
        TArrVatData rates = ReadDatabaseVatRates(DataMod->IBTransaction);
        TArrDepData departments = ReadDatabaseDepartments(DataMod->IBTransaction);
        if (PosDriver) {
            DriverTables()->SetVatRates(std::move(rates));
            DriverTables()->SetDepartments(std::move(departments));
        }
    } catch (const std::exception &error) {
        qWarning() << "VAT and departments for the fiscal printer:" << error.what();
    }
}

void TFiscalPrinterDM::SaveParams()
{
    T_FiscalPrinterDM::SaveParams();
    static const TSettingsColumns columns { u"FISCALPRINTER"_s, u"FPR_ID"_s, u"FPR_TYPE"_s, u"FPR_DATA"_s,
        u"FPR_VAT"_s, u"FPR_DEP"_s, u"FPR_DESC"_s, u"FPR_PCNAME"_s, u"FPR_ENABLE"_s };
    // The message depends on the store failing first: StoreSettingsRow runs in every case, and the
    // prompt is tested only after it returns false.
    if (!StoreSettingsRow(columns, { { u"FPR_DATA2"_s, Params2 }, { u"FPR_TIMER"_s, TimerInterval } })
        && Prompts.ShowModal)
        Prompts.ShowModal(tr("Σφάλμα κατά την καταχώρηση των παραμέτρων"), MessageIcon::Error);
}

// held is the base class's answer and is returned whenever no job is taken, so a failure here does
// not hide what the base reported.
bool TFiscalPrinterDM::FetchNextJob()
{
    const bool held = T_FiscalPrinterDM::FetchNextJob();
    if (!DataMod)
        return held;
    try {
        // A transaction of its own lets the delete commit without touching work pending on
        // DataMod->IBTransaction. With nowait, a row locked by someone else raises an error at
        // once instead of blocking the caller. The early returns and exceptions end in a rollback.
        fb::Transaction transaction(&DataMod->IBase);
        transaction.setParams({ u"read_committed"_s, u"rec_version"_s, u"nowait"_s });
        transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
        fb::TransactionGuard guard(transaction);
        fb::Query next(&transaction,
            u"SELECT FIRST 1 FJ_ID, FJ_DATA FROM FISCALPRINTJOB "
            "WHERE FPR_ID = :FPR_ID ORDER BY FJ_DATE, FJ_ID"_s);
        next.setParam(u"FPR_ID"_s, RowId);
        next.execute();
        if (!next.next())
            return held;
        const qint64 id = next.asInt64(0);
        // A null text becomes an empty job; its row is still removed, so it cannot block the jobs
        // behind it.
        const QString job = next.isNull(1) ? QString() : next.asString(1);
        next.close();
        fb::Query remove(&transaction, u"delete from FISCALPRINTJOB where FJ_ID = :OLD_FJ_ID"_s);
        remove.setParam(u"OLD_FJ_ID"_s, id);
        remove.execute();
        if (remove.rowsAffected() != 1)
            return held; // someone else removed it meanwhile
        // If the commit throws, the catch below returns held and JobText has not changed. The text
        // is appended afterwards, so a leftover job stays in front of the new one.
        guard.commit();
        // Only a job whose row is gone for good runs: it cannot be taken twice.
        JobText += job;
        return true;
    } catch (const std::exception &error) {
        qWarning() << "fiscal printer" << RowId << "could not take its next job:" << error.what();
        return held;
    }
}

bool TFiscalPrinterDM::WriteJournalFile(const QString &name, const QString &content)
{
    return Journal.WriteFile(name, content);
}

bool TFiscalPrinterDM::UpdateJournalFile(
    const QString &newName, const QString &oldName, const QString &content)
{
    return Journal.UpdateFile(newName, oldName, content);
}

// The file name is ignored here and in the two methods below, because Journal makes its own names.
bool TFiscalPrinterDM::BeginJournalBlock(const QString &)
{
    return Journal.Begin();
}

bool TFiscalPrinterDM::AddJournalLine(const QString &line, const QString &)
{
    return Journal.AppendLine(line);
}

// Only the closing data is passed on; the Z number and the other values are not used.
bool TFiscalPrinterDM::EndJournalBlock(const QString &closingData, qint32, const QString &, qint32, qint32)
{
    // Names made now: a Z number or date that changed during the block moves the pair.
    return Journal.End(closingData);
}
