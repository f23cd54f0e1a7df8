#pragma once

#include "T_FiscalPrinterDM.h"

#include <devices/holders/JournalBlock.h>

#include <QString>

// The fiscal printer of a FISCALPRINTER row: one per row, created by the device
// registry. It reads its row and the row's POS group at each activation, gives
// the driver the VAT and department tables of the database, stores changed
// settings back into its row, takes its jobs from FISCALPRINTJOB oldest first
// and stores the electronic journal its driver sends.
//
// A job is taken only when the delete of its queue row has committed: a row
// that cannot be deleted stays queued and is taken at a later tick, so a job
// never runs twice. A job postponed by an open receipt lives only in JobText
// until it runs (it is lost when the program ends first).
//
// A journal block keeps its lines in one text and every write stores the whole
// text (a temporary file renamed over the target) on the storage medium and,
// when one is set, the alternative medium; a failed block leaves every file it
// wrote where it is.
class TFiscalPrinterDM : public T_FiscalPrinterDM
{
    Q_OBJECT
public:
    explicit TFiscalPrinterDM(QObject *parent = nullptr);

    // Reads the row with its POS group and activates; false without the row.
    bool Activate() override;
    // The inherited preparation, then the VAT rates and departments of the
    // database in place of the driver's, and the journal storage.
    void PrepareDriver() override;
    // Stores the settings into the row; a failure is shown and changes nothing.
    void SaveParams() override;
    // Appends the oldest job of this printer to JobText once its row is deleted.
    bool FetchNextJob() override;

    bool BeginJournalBlock(const QString &fileName) override;
    bool AddJournalLine(const QString &line, const QString &fileName) override;
    bool EndJournalBlock(const QString &closingData, qint32 zNumber, const QString &fileName, qint32 value1,
        qint32 value2) override;

    // Writes a journal file whole on the storage media; false, with a
    // transient message, when a write fails.
    bool WriteJournalFile(const QString &name, const QString &content);
    // Brings the journal file of newName to the content, moving it from oldName.
    bool UpdateJournalFile(const QString &newName, const QString &oldName, const QString &content);

    // The current block: its names, its text and its closing data.
    TJournalBlock Journal;

private:
    bool readRow();
};
