/*
 * Ties the station's retail client holder to the database and to the journal files. Activate loads
 * the settings through readRow before the base class activates, and SaveParams writes them back in
 * a transaction of its own. PrepareDriver fills in missing VAT and department tables and restores
 * the receipt state of the station without a device, then lets the base class prepare the driver
 * and sets the shared journal storage. The journal methods choose between names made from the
 * device's values and a file named by the caller, and leave the storing to Journal.
 */
#include "RetailClientDM.h"

#include "DatabaseDeviceTables.h"
#include "JournalFiles.h"

#include <devices/fiscal/TNonePosDM.h>
#include <devices/fiscal/PosCapabilities.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>
#include <core/text/environment.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>

#include <QtDebug>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// A missing column and a NULL both read as empty, so callers cannot tell them apart; the two
// readers below follow the same rule with empty bytes and 0.
QString TextColumn(const fb::Query &query, const char *name)
{
    const int index = query.columnIndex(QString::fromLatin1(name));
    return index < 0 || query.isNull(index) ? QString() : query.asString(index);
}

QByteArray BytesColumn(const fb::Query &query, const char *name)
{
    const int index = query.columnIndex(QString::fromLatin1(name));
    return index < 0 || query.isNull(index) ? QByteArray() : query.asBytes(index);
}

qint64 IntColumn(const fb::Query &query, const char *name)
{
    const int index = query.columnIndex(QString::fromLatin1(name));
    return index < 0 || query.isNull(index) ? 0 : query.asInt64(index);
}

// The key map's characters are key codes 0 to 255 (255 a key not mapped),
// which a text column in code page 1253 cannot hold: RC_KEYS keeps them as
// two upper-case hexadecimal digits each. A map stored earlier holds one byte
// per key; it is read as the column's own bytes (never through the
// connection's character set, which would turn 0xC1 into a Greek letter and
// lose the bytes code page 1253 leaves undefined), each byte being the code.
QString StoredKeyMapText(const QString &keyMap)
{
    QString text;
    text.reserve(keyMap.size() * 2);
    // The mask keeps the low eight bits and the width pads with a zero, so a key always takes two
    // digits: code 10 gives "0A" and 255 gives "FF". KeyMapOfStoredBytes relies on this even
    // length.
    for (const QChar c : keyMap)
        text += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString KeyMapOfStoredBytes(const QByteArray &bytes)
{
    // Content counts as hexadecimal only when it is not empty, has an even length and holds
    // nothing but hexadecimal digits; otherwise each byte is a code. "41FF" gives the two codes
    // 0x41 and 0xFF. The cast to quint8 is needed because isxdigit is undefined for negative
    // values, which a signed char above 127 would give.
    const bool hex = bytes.size() % 2 == 0 && !bytes.isEmpty()
                     && std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::isxdigit(quint8(c)) != 0; });
    const QByteArray codes = hex ? QByteArray::fromHex(bytes) : bytes;
    QString map;
    map.reserve(codes.size());
    // Without the cast a signed char such as 0xC1 would be extended to a negative number and no
    // longer give the character of code 0xC1.
    for (const char byte : codes)
        map += QChar(quint8(byte));
    return map;
}

} // namespace

// One key map shared by the whole program; PrepareDriver replaces it with the map of its holder.
QString &ApplicationKeyMap()
{
    static QString keyMap;
    return keyMap;
}

// Journal only keeps the reference to this object and asks it for nothing until a block begins, so
// passing it during construction does no harm. Medium 1 is the only one listed, so no second copy
// is written. A failed file gives a passing message, a failed block one of the other kind.
TRetailClientDM::TRetailClientDM(QObject *parent)
    : T_RetailClientDM(parent)
    , Journal(*this,
              {{1, tr("Σφάλμα(%1) κατά την καταχώρηση στο αποθηκευτικό μέσο"),
                tr("Σφάλμα(%1) κατά την καταχώρηση στο αποθηκευτικό μέσο")}},
              [](const QString &message) { ShowTransientMessage(message, QString(), MessageIcon::Error); },
              [](const QString &message) { ShowMessageKind(message, QString(), MessageIcon::Error); })
{
}

bool TRetailClientDM::readRow()
{
    // The keys are read through the RC_KEYBYTES alias, not through the RC_KEYS column that RC.*
    // also returns. The double cast delivers them as raw bytes.
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT RC.*, PS.*, CAST(CAST(RC.RC_KEYS AS BLOB SUB_TYPE BINARY) AS "
                                   "VARCHAR(2048) CHARACTER SET OCTETS) AS RC_KEYBYTES "
                                   "FROM RETAILCLIENT RC,POSSETUP PS WHERE RC.PS_ID = PS.PS_ID "));
    query.execute();
    // Only the first row of the join is used. Without one, the fields keep their former values.
    if (!query.next())
        return false;
    SetDeviceType(qint32(IntColumn(query, "RC_TYPE")));
    Params = BytesColumn(query, "RC_DATA");
    // A partial record at the end is only logged and loading goes on; the same holds for
    // departments and sale types.
    if (!DecodeVatRates(BytesColumn(query, "RC_VAT")))
        qWarning("RETAILCLIENT.RC_VAT ends with a partial record; only the whole records are used");
    if (!DecodeDepartments(BytesColumn(query, "RC_DEP")))
        qWarning("RETAILCLIENT.RC_DEP ends with a partial record; only the whole records are used");
    DisplayIdleText = TextColumn(query, "PS_SCROLLMESSAGE");
    // The stored value is multiplied by 1000 in 64 bits before it is narrowed: 5 becomes 5000.
    // Both timers get the same value.
    DisplayTimer1 = qint32(IntColumn(query, "PS_DISPLAYTIMER") * 1000);
    DisplayTimer2 = DisplayTimer1;
    HeaderText = TextColumn(query, "PS_HEADER");
    FooterText = TextColumn(query, "PS_FOOTER");
    PortTrace = TextColumn(query, "PS_TRACE") == u"T";
    DebugMode = DebugSwitch();
    PrintModeFlags = qint32(IntColumn(query, "PS_PRINTMODE"));
    Description = tr("Εντατική λιανική POS");
    SetPCName(GetPCName());
    Params2 = TextColumn(query, "RC_DATA2");
    DisplayParams = TextColumn(query, "RC_DISPLAY");
    AdvDisplayParams = TextColumn(query, "RC_ADVDISPLAY");
    CashTerminalParams = TextColumn(query, "RC_CASHTERMINAL");
    EftParams = TextColumn(query, "RC_EFT");
    Eft2Params = TextColumn(query, "RC_EFT2");
    KeyMap = KeyMapOfStoredBytes(BytesColumn(query, "RC_KEYBYTES"));
    if (!DecodeSaleTypes(BytesColumn(query, "RC_SALETYPES")))
        qWarning("RETAILCLIENT.RC_SALETYPES ends with a partial record; only the whole records are used");
    query.close();
    return true;
}

bool TRetailClientDM::Activate()
{
    // Without its row the holder stays inactive and the base class is not called, so LastError
    // holds the reason. An exception from the query is not caught here and goes on to the caller.
    if (!readRow()) {
        Active = false;
        LastError = tr("Δεν βρέθηκαν οι παράμετροι του ταμειακού συστήματος του σταθμού (RETAILCLIENT, POSSETUP)");
        return false;
    }
    return T_RetailClientDM::Activate();
}

void TRetailClientDM::PrepareDriver()
{
    // A table of one entry or none counts as not set up, and the database's rates go to the driver
    // instead. A failed read only shows a warning and the preparation goes on; the departments
    // below are treated the same way.
    if (VatRates.size() <= 1) {
        try {
            TArrVatData rates = ReadDatabaseVatRates(DataMod->IBTransaction);
            if (PosDriver)
                DriverTables()->SetVatRates(std::move(rates));
        } catch (const std::exception &) {
            ShowMessageKind(tr("Σφάλμα στην ανάγνωση του πίνακα ΦΠΑ"), QString(), MessageIcon::Warning);
        }
    }
    if (Departments.size() <= 1) {
        try {
            TArrDepData departments = ReadDatabaseDepartments(DataMod->IBTransaction);
            if (PosDriver)
                DriverTables()->SetDepartments(std::move(departments));
        } catch (const std::exception &) {
            ShowMessageKind(tr("Σφάλμα στην ανάγνωση του πίνακα τμημάτων"), QString(), MessageIcon::Warning);
        }
    }
    ApplicationKeyMap() = KeyMap;
    // The station without a device goes on from the count of its last run, so that
    // its receipt numbers never start over at 1 when the program starts again, and
    // finds the receipt it had open then still open under its number.
    if (auto *demo = qobject_cast<TNonePosDM *>(PosDriver.get())) {
        demo->DemoReceiptCounter = GetAppInfoInt(QStringLiteral("POS_DEMO_RECEIPTNO"), 0);
        // The limit is applied before the value is narrowed to eight bits: a stored -1 becomes 0
        // and 256 becomes 2, where the cast alone would give 255 and 0.
        demo->DemoReceiptOpen
            = quint8(std::clamp(GetAppInfoInt(QStringLiteral("POS_DEMO_RECEIPTOPEN"), 0), 0, 2));
        // The callback captures nothing, so it does not depend on this holder's lifetime. It
        // stores the counter and the open state under the keys read above, which is how the next
        // start finds them.
        demo->StateReached = [](qint32 counter, quint8 open) {
            SetAppInfoInt(QStringLiteral("POS_DEMO_RECEIPTNO"), counter);
            SetAppInfoInt(QStringLiteral("POS_DEMO_RECEIPTOPEN"), open);
        };
    }
    T_RetailClientDM::PrepareDriver();
    // Replaces the settings for every user of JournalStorage: files go under the program folder,
    // in sub-folders by fiscal and Z number, with no folder for medium 2. Paths built before this
    // line still follow the earlier settings.
    JournalStorage() = TJournalStorage{ProgramFolder(), QString(), true};
}

void TRetailClientDM::SaveParams()
{
    T_RetailClientDM::SaveParams();
    try {
        // Pairs each text with its column once, for both the check and the binding below. A column
        // added here also needs its parameter in the update statement.
        const std::pair<QString, const char *> texts[] = {
            {Params2, "RC_DATA2"},   {DisplayParams, "RC_DISPLAY"}, {AdvDisplayParams, "RC_ADVDISPLAY"},
            {EftParams, "RC_EFT"},   {Eft2Params, "RC_EFT2"},       {CashTerminalParams, "RC_CASHTERMINAL"},
            {StoredKeyMapText(KeyMap), "RC_KEYS"},
        };
        // All texts are checked before the transaction is opened. The check returns nothing that
        // is used, so it can stop the save only by throwing, and then nothing has been written.
        for (const auto &[text, column] : texts)
            CheckStorableText(text, QString::fromLatin1(column));
        fb::Transaction transaction(&DataMod->IBase);
        fb::TransactionGuard guard(transaction);
        // There is no WHERE clause, so the values go to the whole RETAILCLIENT table, just as
        // readRow selects without naming a station.
        fb::Query query(&transaction,
                        QStringLiteral("update RETAILCLIENT set   RC_TYPE   = :RC_TYPE,   RC_DATA   = :RC_DATA,   "
                                       "RC_VAT    = :RC_VAT,   RC_DEP    = :RC_DEP,   RC_DATA2  = :RC_DATA2,   "
                                       "RC_DISPLAY= :RC_DISPLAY,   RC_ADVDISPLAY= :RC_ADVDISPLAY,   RC_EFT= :RC_EFT,   "
                                       "RC_EFT2= :RC_EFT2,   RC_CASHTERMINAL = :RC_CASHTERMINAL,   "
                                       "RC_KEYS   = :RC_KEYS,    RC_SALETYPES = :RC_SALETYPES"));
        query.setParam(QStringLiteral("RC_TYPE"), ModelCode);
        query.setParam(QStringLiteral("RC_DATA"), Params);
        query.setParam(QStringLiteral("RC_VAT"), EncodeVatRates());
        query.setParam(QStringLiteral("RC_DEP"), EncodeDepartments());
        query.setParam(QStringLiteral("RC_SALETYPES"), EncodeSaleTypes());
        for (const auto &[text, column] : texts)
            query.setParam(QString::fromLatin1(column), text);
        query.execute();
        // Reached only when the update ran without an exception.
        guard.commit();
    } catch (const std::exception &) {
        // The failure is shown but not returned, so the caller cannot tell from the call that the
        // settings were not stored.
        ShowMessageKind(tr("Σφάλμα κατά την καταχώρηση των παραμέτρων"), QString(), MessageIcon::Error);
    }
}

bool TRetailClientDM::WriteJournalFile(const QString &name, const QString &content)
{
    return Journal.WriteFile(name, content);
}

bool TRetailClientDM::UpdateJournalFile(const QString &newName, const QString &oldName, const QString &content)
{
    return Journal.UpdateFile(newName, oldName, content);
}

// An empty file name selects the pair named from the device's values; AddJournalLine and
// EndJournalBlock make the same distinction, so a block should be given the same kind of name
// throughout.
bool TRetailClientDM::BeginJournalBlock(const QString &fileName)
{
    return fileName.isEmpty() ? Journal.Begin() : Journal.BeginInFile(fileName);
}

bool TRetailClientDM::GrowJournalText(const QString &piece)
{
    return Journal.Append(piece);
}

// Called after the text failed to grow. What was gathered is stored first, so those lines are on
// disk even if the second attempt to add the piece fails too. When the store fails, the piece is
// not tried again.
bool TRetailClientDM::writeGatheredAndGrow(const QString &newName, const QString &piece)
{
    return Journal.StoreGathered(newName) && GrowJournalText(piece);
}

bool TRetailClientDM::AddJournalLine(const QString &line, const QString &fileName)
{
    const QString piece = line + lineEnd;
    if (!fileName.isEmpty()) {
        if (GrowJournalText(piece))
            return true;
        // With the old name equal to the new one, StoreGathered rewrites this file in place and
        // does not delete another one as its predecessor.
        Journal.JournalNameA = fileName;
        return writeGatheredAndGrow(fileName, piece);
    }
    // The restart must come before the line is added, because beginning a block clears the text
    // and would drop the line.
    if (GetEJournalRestart() != 0)
        BeginJournalBlock(QString());
    if (GrowJournalText(piece))
        return true;
    // The name is made from the device's values at this moment, so a Z number or date changed
    // since the beginning moves the "a" file to its new name.
    return writeGatheredAndGrow(Journal.CurrentNameA(), piece);
}

// The closing data is stored only for a pair named from the device's values; a block in a named
// file stores just its text. The unnamed parameters have no effect here.
bool TRetailClientDM::EndJournalBlock(const QString &closingData, qint32, const QString &fileName, qint32, qint32)
{
    return fileName.isEmpty() ? Journal.End(closingData) : Journal.EndInFile(fileName);
}

bool TRetailClientDM::AbortJournalBlock(qint32)
{
    Journal.Abort();
    return true;
}

void TRetailClientDM::ShowPosError()
{
    if (PosDriver)
        ShowMessageKind(tr("Σφάλμα POS: %1").arg(DriverRecords()->Status().LastError.Text), QString(), MessageIcon::Error);
}

int TRetailClientDM::GetCurrencyDecimals()
{
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT * FROM CURRENCY WHERE CUR_MODE = 1"));
    query.execute();
    // Gives 0 decimals both when no currency has mode 1 and when CUR_DECS is NULL.
    return query.next() ? int(IntColumn(query, "CUR_DECS")) : 0;
}
