#pragma once

#include "JournalBlock.h"
#include "T_RetailClientDM.h"

#include <QString>

// The program-wide station key map (the StationKeyMap text): the station's
// device sets it when it prepares its driver, the set-up form's key grid saves
// and restores it around its work.
QString &ApplicationKeyMap();

// The holder of this station's own POS device, the one the sales window
// drives. It reads the one RETAILCLIENT row joined with its POS group row of
// POSSETUP at each activation, gives the driver the VAT and department tables
// of the database when it has none of its own, installs the station key map,
// stores the device's electronic journal in files and writes the device
// settings back to RETAILCLIENT.
//
// Journal blocks keep all their lines in one text and every write stores the
// whole text (a temporary file renamed over the target): a block that cannot
// grow its text in memory writes what it has gathered and goes on, so no part
// of a block is lost when its names change; a failed block leaves every file
// it wrote where it is.
class TRetailClientDM : public T_RetailClientDM
{
    Q_OBJECT
public:
    explicit TRetailClientDM(QObject *parent = nullptr);

    // Reads the row and activates; false, with LastError, without a RETAILCLIENT
    // row joined to a POSSETUP row.
    bool Activate() override;
    void PrepareDriver() override;
    // Writes the device settings to RETAILCLIENT; a failure is shown.
    void SaveParams() override;
    bool BeginJournalBlock(const QString &fileName) override;
    bool AddJournalLine(const QString &line, const QString &fileName) override;
    bool EndJournalBlock(const QString &closingData, qint32 zNumber, const QString &fileName, qint32 value1,
                         qint32 value2) override;
    // Ends the open block as a failed one: the files it wrote stay as they are.
    bool AbortJournalBlock(qint32 reason) override;
    void ShowPosError() override;
    // CUR_DECS of the currency of CUR_MODE 1; 0 when there is none.
    int GetCurrencyDecimals() override;

    // Writes a journal file whole under the storage folder; false, with a
    // transient message, when it fails.
    bool WriteJournalFile(const QString &name, const QString &content);
    // Brings the journal file of newName to the content, moving it from
    // oldName; false, with a transient message, when it fails.
    bool UpdateJournalFile(const QString &newName, const QString &oldName, const QString &content);

    // The current block: its names, its text and its closing data.
    TJournalBlock Journal;

protected:
    // Appends to the block's text; false when the text cannot grow.
    virtual bool GrowJournalText(const QString &piece);

private:
    bool readRow();
    // Checkpoint of a text that could not grow: the gathered lines are written
    // whole, then the piece is appended once more.
    bool writeGatheredAndGrow(const QString &newName, const QString &piece);
};
