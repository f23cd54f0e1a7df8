/*
 * Answers an on-line cash register from the shop database and turns what the register reports into
 * stored receipts. Activation reads the device's row and set-up, and preparing the driver gives it
 * VAT rates and departments. A look-up leaves its answer where AddSaleLine picks it up; sale
 * lines, adjustments and payments then build one receipt in memory until CloseReceipt completes
 * and stores it, or CancelReceipt drops it. A receipt that cannot be stored waits in a queue that
 * is tried again when the next receipt starts. Host statements share one transaction, while trace
 * lines use another, so neither commits or undoes the other's work.
 */
#include "CashRegisterDM.h"

#include <devices/holders/DatabaseDeviceTables.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/T_TerminalsDM.h>

#include <devices/fiscal/PosFormat.h>
#include <devices/fiscal/PosCapabilities.h>

#include <items/labels/PrintVForm.h>

#include <documents/model/LoyaltyRules.h>
#include <documents/model/SalesEntry.h>

#include <framework/login/LoginSession.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ean/ean.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/PrintLists.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QScopeGuard>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// With read committed, a long-lived host transaction still sees prices and cards that other
// stations have committed since it started. The wait option makes a lock conflict wait instead of
// failing at once.
const QStringList HostTransactionParams{u"read_committed"_s, u"rec_version"_s, u"wait"_s};

// The item query: the current price row of a barcode equal to the code or
// starting with it, with its department's VAT letter and rate.
QString ItemSql(bool exact)
{
    // GETPRICE picks the price row that counts for a barcode, so older rows of the same barcode
    // drop out. findItem reads these columns by position, 0 to 11, so the select list and that
    // method must change together. The ordering decides which barcode a prefix search takes: the
    // first in sort order.
    return u"SELECT IP.IP_ID, IP.IT_ID, IP.ITT_ID, IP.IP_PRICE, IP.IT_BARCODE, IP.IT_DESC2, IP.VAT_CODE, IP.DP_NO, "
           "IP.IP_POINT, DEPARTMENT.DP_DESC, VAT.VAT_CODE AS VAT_CODE1, VAT.VAT_DATA "
           "FROM ITEMPRICE IP LEFT OUTER JOIN DEPARTMENT ON IP.DP_NO = DEPARTMENT.DP_NO "
           "LEFT OUTER JOIN VAT ON DEPARTMENT.VAT_ID = VAT.VAT_ID "
           "WHERE IP.IT_BARCODE %1 :CODE AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) "
           "ORDER BY IP.IT_BARCODE"_s.arg(exact ? u"="_s : u"STARTING WITH"_s);
}

QString Text(const fb::Query &query, int column)
{
    // NULL and an empty text look the same to callers, as do NULL and zero in the two helpers
    // below.
    return query.isNull(column) ? QString() : query.asString(column);
}

qint32 Int(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0 : static_cast<qint32>(query.asInt64(column));
}

double Float(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0.0 : query.asDouble(column);
}

// "%-12.12s:%7.2n"
QString AmountLine(const QString &label, double amount)
{
    // 12 characters of label, the colon and 7 for the amount make a line of 20 characters, as long
    // as the amount fits its width.
    return PosLeftAligned(label, 12, 12) + u':' + PosNumber(amount, 7, 2);
}

// Drivers of these classes check no check digits.
bool IsEutronFamily(const QString &className)
{
    return className == u"TEutronCRDM"_s || className == u"TProline1000DM"_s || className == u"TSerenaCDM"_s
           || className == u"TDitron258OnLineDM"_s;
}

} // namespace

T_CashRegisterDM::T_CashRegisterDM(QObject *parent) : T_FiscalDeviceDM(parent)
{
}

bool T_CashRegisterDM::Activate()
{
    if (!T_FiscalDeviceDM::Activate())
        return false;
    // The connection test runs only after the base class has activated the device, and its result
    // decides the outcome.
    return Test();
}

TCashRegisterDM::TCashRegisterDM(QObject *parent) : T_CashRegisterDM(parent)
{
    Kind = HolderKind::CashRegister;
    // Without a data module both transactions stay null, which the destructor, CancelReceipt and
    // WriteTrace check for, and Activate refuses to start.
    if (!DataMod)
        return;
    m_host = std::make_unique<fb::Transaction>(&DataMod->IBase);
    m_host->setParams(HostTransactionParams);
    // Tracing gets its own transaction because WriteTrace commits after each line; on the host
    // transaction that would also commit half-done receipt work, and CancelReceipt's rollback
    // would take the trace with it.
    m_trace = std::make_unique<fb::Transaction>(&DataMod->IBase);
    m_trace->setParams(HostTransactionParams);
    m_docSeries = GetAppInfoInt(u"CR_DOCSERIES"_s, 0);
    m_customerId = GetAppInfoInt(u"CR_CUSTOMER"_s, 0);
    m_site = GetAppInfoInt(u"SERIALID"_s, 0);
    // Unreadable barcode rules are logged but do not stop the construction.
    try {
        m_rules = LoadBarcodeRules(DataMod->IBTransaction);
    } catch (const std::exception &error) {
        AddDebugTrace(u"TCashRegisterDM"_s, u"The barcode rules could not be read: "_s + QString::fromLocal8Bit(error.what()));
    }
    // Must follow the reading of CR_CUSTOMER, since it checks that account and may replace
    // m_customerId with a newly inserted one.
    checkRetailCustomer();
    {
        fb::Query payType(&DataMod->IBTransaction, u"SELECT PA_ID FROM PAYTYPE PA ORDER BY PA_CODE"_s);
        payType.execute();
        // The first payment type by code goes on each new receipt; an empty table gives 0.
        m_payType = payType.next() ? Int(payType, 0) : 0;
    }
    m_loyalty = IsLoyaltyCardsEnabled();
    if (m_loyalty) {
        m_bonuses = LoadOnlineBonusRules(DataMod->IBTransaction);
        m_presents = LoadOnlinePresentRules(DataMod->IBTransaction);
        m_itemPoints = 0.0;
    }
    // Kept for storeClosedReceipt, which uses it to decide whether a card's purchase counts as
    // another visit.
    m_visitThreshold = VisitThreshold(GetAppInfoInt(u"LOYALTYCARDS_TIMERANGE"_s, 0));
}

// The prepared statements go before the transactions they run on.
TCashRegisterDM::~TCashRegisterDM()
{
    m_itemExact.reset();
    m_itemPrefix.reset();
    m_traceInsert.reset();
    // Host work that is still open is dropped, while trace lines are kept.
    if (m_host && m_host->isActive())
        m_host->rollback();
    if (m_trace && m_trace->isActive())
        m_trace->commit();
}

void TCashRegisterDM::checkRetailCustomer()
{
    // Stays false unless the configured account is found with type 2 or a new one is committed
    // below. Activate refuses to run while it is false.
    m_customerAvailable = false;
    {
        fb::Query own(&DataMod->IBTransaction, u"SELECT 1 FROM ACCOUNT WHERE ACC_ID = :ACC_ID AND ACC_TYPE = 2"_s);
        own.setParam(u"ACC_ID"_s, m_customerId);
        own.execute();
        if (own.next()) {
            m_customerAvailable = true;
            return;
        }
    }
    {
        fb::Query any(&DataMod->IBTransaction, u"SELECT FIRST 1 1 FROM ACCOUNT WHERE ACC_TYPE = 2"_s);
        any.execute();
        if (!any.next()) {
            ShowMessageKind(tr("Δεν έχει ορισθεί Πελάτης Λιανικής απο Ταμειακή στις Παραμέτρους\r\n"
                               "Βοηθητικά/Παράμετροι/Παραστατικών/Παράμετροι Πωλήσεων από Ταμειακές"),
                            QString(), MessageIcon::Warning);
            return;
        }
    }
    if (AskQuestion(tr("Δεν βρέθηκε Πελάτης Λιανικής απο Ταμειακή\r\nΝα καταχωρηθεί;"), QString(), mrYes) != mrYes)
        return;
    // The new row's own key, whatever other stations insert meanwhile.
    fb::Transaction transaction(&DataMod->IBase);
    try {
        fb::TransactionGuard guard(transaction);
        fb::Query insert(&transaction, u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) "
                                       "VALUES (GEN_ID(ACCOUNT_SEQ,1), 2, '0000', 'ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ') "
                                       "RETURNING ACC_ID"_s);
        insert.execute();
        // The key is taken from the RETURNING row but goes into m_customerId only after the
        // commit, so a failed insert leaves the configured customer number as it was.
        const qint32 id = Int(insert, 0);
        guard.commit();
        m_customerId = id;
        m_customerAvailable = true;
    } catch (const std::exception &) {
        ShowMessageKind(tr("Απέτυχε"), QString(), MessageIcon::Error);
    }
}

qint32 TCashRegisterDM::PosNumber() const
{
    // Numbers the register across sites: with SERIALID 100, device 0 becomes 101 and device 2
    // becomes 103. The same number goes on receipts and trace lines and selects the CASH row that
    // switches tracing on.
    return m_site + DeviceNumber + 1;
}

bool TCashRegisterDM::readRow()
{
    // The join needs both rows: a register whose PS_ID has no POSSETUP row counts as not found.
    fb::Query query(&DataMod->IBTransaction,
                    u"SELECT * FROM CR,POSSETUP PS WHERE CR.CR_ID = :CR_ID AND PS.PS_ID = CR.PS_ID"_s);
    query.setParam(u"CR_ID"_s, RowId);
    query.execute();
    if (!query.next())
        return false;
    // Columns are looked up by name because the query selects all of them from two tables. In
    // these three readers a column that does not exist gives the same empty value or zero as a
    // NULL one.
    const auto text = [&query](const char *name) {
        const int index = query.columnIndex(QString::fromLatin1(name));
        return index < 0 ? QString() : Text(query, index);
    };
    const auto number = [&query](const char *name) {
        const int index = query.columnIndex(QString::fromLatin1(name));
        return index < 0 ? 0 : Int(query, index);
    };
    const auto bytes = [&query](const char *name) {
        const int index = query.columnIndex(QString::fromLatin1(name));
        return index < 0 || query.isNull(index) ? QByteArray() : query.asBytes(index);
    };
    SetDeviceType(number("CRT_ID"));
    Params = bytes("CR_TABLE");
    DecodeVatRates(bytes("CR_VAT"));
    DecodeDepartments(bytes("CR_DEP"));
    DisplayParams = text("CR_DISPLAY");
    DisplayIdleText = text("PS_SCROLLMESSAGE");
    // The stored value is multiplied by 1000, so 5 becomes 5000, and both display timers get the
    // same figure.
    DisplayTimer1 = number("PS_DISPLAYTIMER") * 1000;
    DisplayTimer2 = DisplayTimer1;
    HeaderText = text("PS_HEADER");
    FooterText = text("PS_FOOTER");
    PortTrace = text("PS_TRACE") == u"T"_s;
    DebugMode = DebugSwitch();
    PrintModeFlags = number("PS_PRINTMODE");
    Description = text("CR_DESC");
    SetPCName(text("CR_PCNAME"));
    // Only an exact T enables the register; NULL or any other text disables it.
    Disabled = text("CR_ENABLE") != u"T"_s;
    m_printMode = PrintModeFlags;
    m_checkFlags = text("PS_BARCODECHECK");
    // LookupItem reads positions 0, 1 and 2 without checking the length, so a short setting is
    // filled up with zeros: "1" becomes "100" and an empty one "000".
    while (m_checkFlags.size() < 3)
        m_checkFlags += u'0';
    // For these driver classes the stored flags are overridden, whatever the set-up says.
    if (IsEutronFamily(FiscalDriverFactory().ClassName(ModelCode)))
        m_checkFlags = u"000"_s;
    return true;
}

bool TCashRegisterDM::Activate()
{
    LastError.clear();
    // The customer is checked before the database row, so a missing customer is what LastError
    // reports when both are absent. The row is read again at each activation, which is how changed
    // settings take effect, and it must be loaded before the base class opens the device with
    // them.
    if (!m_customerAvailable) {
        Active = false;
        LastError = tr("Δεν έχει ορισθεί Πελάτης Λιανικής απο Ταμειακή");
        return false;
    }
    if (!DataMod || !readRow()) {
        Active = false;
        LastError = tr("Δεν βρέθηκε η ταμειακή μηχανή");
        return false;
    }
    return T_CashRegisterDM::Activate();
}

void TCashRegisterDM::PrepareDriver()
{
    T_CashRegisterDM::PrepareDriver();
    // The base class may leave no driver; the tables and records used below exist only with one.
    if (!PosDriver)
        return;
    TArrVatData rates = ReadDatabaseVatRates(DataMod->IBTransaction);
    // An empty VAT table still gives the driver one entry with rate 0.0, and an empty department
    // table one default department.
    if (rates.empty())
        rates.resize(1, 0.0);
    DriverTables()->SetVatRates(std::move(rates));
    TArrDepData departments = ReadDatabaseDepartments(DataMod->IBTransaction);
    if (departments.empty())
        departments.resize(1);
    DriverTables()->SetDepartments(std::move(departments));
    // Tracing is off unless the driver runs in mode 1 and the CASH row of this register says T. A
    // failing query also leaves it off, so a missing trace setting cannot stop the preparation.
    m_tracing = false;
    if (DriverRecords()->Settings().Mode == 1) {
        try {
            fb::Query trace(&DataMod->IBTransaction, u"SELECT CA_TRACE FROM CASH WHERE CA_POS = :CA_POS"_s);
            trace.setParam(u"CA_POS"_s, PosNumber());
            trace.execute();
            m_tracing = trace.next() && Text(trace, 0) == u"T"_s;
        } catch (const std::exception &) {
            m_tracing = false;
        }
    }
}

void TCashRegisterDM::SaveParams()
{
    // The base class saves first; then the settings row is written, with CR_DISPLAY as an extra
    // column besides those listed. A failure is shown to the user and not passed on to the caller.
    T_CashRegisterDM::SaveParams();
    static const TSettingsColumns columns{u"CR"_s,     u"CR_ID"_s,   u"CRT_ID"_s,    u"CR_TABLE"_s, u"CR_VAT"_s,
                                          u"CR_DEP"_s, u"CR_DESC"_s, u"CR_PCNAME"_s, u"CR_ENABLE"_s};
    if (!StoreSettingsRow(columns, {{u"CR_DISPLAY"_s, DisplayParams}}))
        ShowMessageKind(tr("Σφάλμα κατά την καταχώρηση των παραμέτρων"), QString(), MessageIcon::Error);
}

void TCashRegisterDM::setItemAnswer(const TOnlineItemRec &rec)
{
    // With a driver the answer lives in the driver's transfer data, otherwise in m_item.
    // ItemAnswer chooses by the same test, so the two must stay in step or a sale would ring a
    // different item from the one looked up.
    if (PosDriver)
        DriverTransfers()->SetItemRecord(rec);
    else
        m_item = rec;
}

const TOnlineItemRec &TCashRegisterDM::ItemAnswer() const
{
    // This is a reference to the stored answer, which the next look-up overwrites. Callers that go
    // on to change or replace the answer take a copy first.
    return PosDriver ? DriverTransfers()->GetItemRecord() : m_item;
}

const TReportedPayment &TCashRegisterDM::reportedPayment() const
{
    // Follows the same split as the item answer: the driver's copy when there is one, else
    // m_reported.
    return PosDriver ? DriverTransfers()->GetReportedPayment() : m_reported;
}

void TCashRegisterDM::setReportedPayment(const TReportedPayment &payment)
{
    if (PosDriver)
        DriverTransfers()->SetReportedPayment(payment);
    else
        m_reported = payment;
}

void TCashRegisterDM::show(const QString &line1, const QString &line2)
{
    DisplayLine1 = line1;
    DisplayLine2 = line2;
    ShowOnCustomerDisplays(line1, line2, 0);
}

fb::Transaction &TCashRegisterDM::hostTransaction()
{
    // The transaction starts on demand, so code that needs it calls this method each time instead
    // of keeping m_host: a commit or rollback may have ended it in between.
    if (!m_host->isActive())
        m_host->start();
    return *m_host;
}

bool TCashRegisterDM::findItem(const QString &code, bool exact)
{
    // Exact and prefix searches each keep their own prepared statement, so repeated scans do not
    // prepare the SQL again.
    std::unique_ptr<fb::Query> &slot = exact ? m_itemExact : m_itemPrefix;
    if (!slot) {
        slot = std::make_unique<fb::Query>(&hostTransaction(), ItemSql(exact));
        slot->prepare();
    }
    // The statement may be left from an earlier call whose transaction has since ended; this
    // starts it again before the statement runs.
    hostTransaction();
    fb::Query &query = *slot;
    query.close();
    query.setParam(u"CODE"_s, code);
    query.execute();
    const bool found = query.next();
    // m_row is overwritten only on a hit. After a miss it still holds the previous item, so
    // callers must go by the return value.
    if (found) {
        m_row.PriceId = Int(query, 0);
        m_row.ItemId = Int(query, 1);
        m_row.ItemTypeId = Int(query, 2);
        m_row.Price = Float(query, 3);
        m_row.Barcode = Text(query, 4);
        m_row.Description = Text(query, 5);
        m_row.VatCode = Text(query, 6).trimmed();
        m_row.Department = Int(query, 7);
        m_row.Points = Int(query, 8);
        m_row.DepartmentDescription = Text(query, 9);
        m_row.DepartmentVatCode = Text(query, 10).trimmed();
        m_row.DepartmentRate = Float(query, 11);
    }
    query.close();
    return found;
}

QString TCashRegisterDM::departmentDescription(qint32 department)
{
    fb::Query query(&hostTransaction(), u"SELECT DP_CODE,DP_DESC\nFROM DEPARTMENT\nWHERE DP_NO = :DP_NO"_s);
    query.setParam(u"DP_NO"_s, department);
    query.execute();
    return query.next() ? Text(query, 1) : QString();
}

void TCashRegisterDM::answerItem(TOnlineItemRec &rec)
{
    rec.Price = m_row.Price;
    // The row's unit price stays in Price; the amount that goes back to the register also depends
    // on the kind, quantity and value read out of the barcode.
    rec.AnswerPrice = CodeAmount(TCodeReading{rec.BarcodeKind, rec.Quantity, rec.Value}, rec.Price);
    rec.PriceId = m_row.PriceId;
    rec.ItemId = m_row.ItemId;
    // Texts are cut to fixed lengths here: 15 characters for the code, 39 for the description and
    // 3 for the VAT codes.
    rec.Code = m_row.Barcode.left(15);
    rec.Description = m_row.Description.left(39);
    rec.VatCode = m_row.VatCode.left(3);
    rec.DeviceVatCode = m_row.DepartmentVatCode.left(3);
    rec.VatRate = m_row.DepartmentRate;
    rec.Department = m_row.Department;
    rec.ItemTypeId = m_row.ItemTypeId;
    if (m_loyalty)
        rec.Points = m_row.Points;
    const bool departmentText = (m_printMode & 2) != 0;
    if (departmentText)
        rec.Description = m_row.DepartmentDescription.left(39);
    // An item without a department, or whose own VAT code differs from its department's, is moved
    // to a department that carries the item's VAT letter. An item with code B in a department of
    // code A thus gets the department the driver's table gives for B, and that letter's rate. A
    // negative rate becomes 0. Without a driver there is no table to ask, so the row's values
    // stay.
    if ((rec.Department == 0 || rec.VatCode != rec.DeviceVatCode) && !rec.VatCode.isEmpty() && PosDriver) {
        const QChar letter = rec.VatCode.at(0);
        rec.Department = DriverTables()->FindVatDepartment(letter);
        const double rate = DriverTables()->GetVatRate(letter);
        rec.VatRate = rate < 0.0 ? 0.0 : rate;
    }
    // Read again from the database because the step above may have changed the department.
    if (departmentText)
        rec.Description = departmentDescription(rec.Department).left(39);
}

void TCashRegisterDM::LookupItem(const QString &code)
{
    // Every request starts from an empty answer: nothing of an earlier item is rung.
    // The answer goes to the driver however the look-up ends.
    TOnlineItemRec rec;
    setItemAnswer(rec);
    // The guard holds rec by reference and so stores its final state, including on the early
    // returns. It must be declared after rec, so that it runs while rec still exists.
    const auto answer = qScopeGuard([this, &rec] { setItemAnswer(rec); });
    const qsizetype length = code.size();
    // Each code length has its own switch: position 0 for 13 characters, 1 for 8 and 2 for 14.
    // With "100" only codes of 13 characters are checked; codes of other lengths go straight to
    // the search.
    const bool checked = (length == 13 && m_checkFlags.at(0) == u'1') || (length == 8 && m_checkFlags.at(1) == u'1')
                         || (length == 14 && m_checkFlags.at(2) == u'1');
    if (checked && IsNumericText(code, false) && !IsValidEanCode(code)) {
        WriteTrace(98, code + u" Λανθασμένο Είδος"_s, 0.0, 0.0);
        show(tr("ΛΑΝΘΑΣΜΕΝΟ ΕΙΔΟΣ"));
        return;
    }
    TCodeLookups lookups;
    lookups.FindItem = [this](const QString &text, bool exact) { return findItem(text, exact); };
    // LookupCard also fills m_card, and the card branch below reads its State to tell a good card
    // from an unknown one or a failed query.
    lookups.FindCard = [this](const QString &text) { return LookupCard(text) == 1; };
    TCodeReading reading;
    // SearchItemCode applies the barcode rules and calls back into the two look-ups. What it read
    // from the code is copied into the answer before answerItem, which needs the kind, quantity
    // and value for the price.
    const bool found = SearchItemCode(code, m_rules, lookups, reading);
    rec.BarcodeKind = reading.Kind;
    rec.Quantity = reading.Weight;
    rec.Value = reading.Value;
    switch (reading.Kind) {
    case 0:
    case 1:
    case 2:
        if (found) {
            rec.Found = 1;
            answerItem(rec);
            return;
        }
        break;
    case 4:
        if (m_card.State == 1) {
            // A card counts as found but fills no item fields; its data stays in m_card until the
            // receipt is closed.
            rec.Found = 1;
            show(tr("ΚΑΡΤΑ ΟΚ"));
            WriteTrace(6, code + u"Κάρτα : "_s + m_card.Code, 0.0, 0.0);
        } else if (m_card.State == 2) {
            show(tr("ΑΓΝΩΣΤΗ ΚΑΡΤΑ"));
            WriteTrace(98, code + u"Άγνωστη κάρτα"_s, 0.0, 0.0);
        } else {
            show(tr("ΠΡΟΒΛΗΜΑ ΚΑΡΤΑΣ"));
            WriteTrace(98, code + u"Πρόβλημα κάρτας"_s, 0.0, 0.0);
        }
        return;
    default:
        break;
    }
    // Unknown, and a discount coupon, which the host has no answer for.
    rec = TOnlineItemRec();
    // Only the kind survives. The quantity and value read from the code are dropped with the rest,
    // so AddSaleLine cannot pick them up for an unknown item.
    rec.BarcodeKind = reading.Kind;
    show(tr("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"));
    WriteTrace(98, code + u" Άγνωστο Είδος"_s, 0.0, 0.0);
}

void TCashRegisterDM::LookupDepartment(qint32 department)
{
    fb::Query query(&hostTransaction(), u"SELECT DP_CODE,DP_DESC\nFROM DEPARTMENT\nWHERE DP_NO = :DP_NO"_s);
    query.setParam(u"DP_NO"_s, department);
    query.execute();
    TOnlineItemRec rec = ItemAnswer();
    // Found is cleared before the row is fetched, so an unknown department number is never
    // reported as found.
    rec.Found = 0;
    setItemAnswer(rec);
    if (!query.next())
        return;
    const QString code = Text(query, 0);
    query.close();
    // The department's DP_CODE is looked up like a scanned code, so a department sale needs an
    // item price row with that barcode.
    LookupItem(code);
}

qint32 TCashRegisterDM::LookupCard(const QString &code)
{
    // State is 1 for a card found, 2 for an unknown or inactive one and 3 for a failed query. It
    // starts at 3 and the catch sets it again, so an exception cannot look like a good card.
    m_card.State = 3;
    try {
        fb::Query card(&hostTransaction(),
                       u"SELECT CD_NAME, CD_CODE, CD_BIRTHDATE, CD_BIRTHDATE1, CD_BIRTHDATE2, CD_BIRTHDATE3 FROM CARD "
                       "WHERE CD_CODE = :CD_CODE AND CD_ACTIVE='T'"_s);
        card.setParam(u"CD_CODE"_s, code);
        card.execute();
        if (!card.next()) {
            m_card.State = 2;
            return m_card.State;
        }
        TOnlineCardRec found;
        found.Name = Text(card, 0).left(39);
        found.Code = Text(card, 1).left(15);
        // Columns 2 to 5 of the select list are the four birth dates; a NULL becomes an invalid
        // QDate.
        for (int n = 0; n < 4; ++n)
            found.BirthDates[size_t(n)] = card.isNull(2 + n) ? QDate() : card.asDate(2 + n);
        card.close();
        fb::Query points(&hostTransaction(), u" SELECT * FROM GETPOINTS(:CODE, 0)"_s);
        points.setParam(u"CODE"_s, found.Code);
        points.execute();
        if (points.next()) {
            const int first = points.columnIndex(u"CD_TPOINT1"_s);
            const int second = points.columnIndex(u"CD_TPOINT2"_s);
            // Points are cut to whole numbers, not rounded: 12.9 becomes 12.
            found.Points1 = first < 0 ? 0.0 : std::trunc(Float(points, first));
            found.Points2 = second < 0 ? 0.0 : std::trunc(Float(points, second));
        }
        points.close();
        fb::Query total(&hostTransaction(),
                        u" SELECT CTL_COUNTER FROM CARDTOTAL WHERE CD_CODE=:CD_CODE AND CD_POS=:CD_POS"_s);
        total.setParam(u"CD_CODE"_s, found.Code);
        // Visits are counted per site, by SERIALID alone and not by register; a card without a row
        // here starts at 0.
        total.setParam(u"CD_POS"_s, m_site);
        total.execute();
        found.VisitCounter = total.next() ? Int(total, 0) : 0;
        found.State = 1;
        // The card is replaced in one step, after all three queries have succeeded, so a failure
        // halfway does not mix two cards.
        m_card = found;
    } catch (const std::exception &) {
        m_card.State = 3;
    }
    return m_card.State;
}

void TCashRegisterDM::storeKeptReceipts()
{
    while (!m_kept.empty()) {
        try {
            // The oldest receipt goes first and leaves the queue only once it is stored. The first
            // failure ends the loop, so later receipts never overtake an earlier one.
            StoreOnlineReceipt(hostTransaction(), m_kept.front());
        } catch (const std::exception &error) {
            AddDebugTrace(u"TCashRegisterDM"_s, u"A kept receipt could not be stored: "_s + QString::fromLocal8Bit(error.what()));
            return;
        }
        m_kept.pop_front();
    }
}

TOnlineReceipt &TCashRegisterDM::ensureReceipt()
{
    m_receiptOpen = true;
    if (m_receipt)
        return *m_receipt;
    // Runs only when a new receipt starts, before its number is read and its totals are cleared.
    storeKeptReceipts();
    m_total = 0.0;
    m_paid = 0.0;
    TOnlineReceipt receipt;
    receipt.RegisterNo = RegisterNumber();
    receipt.RcPos = PosNumber();
    receipt.AccId = m_customerId;
    receipt.PaId = m_payType;
    receipt.DsId = m_docSeries;
    receipt.Operator = CurrentLoginSession().UserId;
    try {
        receipt.RcId = PeekReceiptNumber(hostTransaction(), receipt.RegisterNo);
    } catch (const std::exception &) {
        // A failure to read the number does not block the sale; the receipt goes on with number 0.
        receipt.RcId = 0;
    }
    receipt.Date = QDate::currentDate();
    receipt.Time = QTime::currentTime();
    m_receipt = std::move(receipt);
    WriteTrace(90, QString(), 0.0, 0.0);
    // The card and the rules' marks belong to one receipt, so they are cleared here, while the
    // rules themselves stay as loaded in the constructor.
    m_card = TOnlineCardRec();
    if (m_loyalty) {
        for (TBonusRuleRec &rule : m_bonuses)
            rule.Applied = rule.Given = false;
        for (TPresentRuleRec &present : m_presents)
            present.Applied = present.Given = false;
    }
    return *m_receipt;
}

void TCashRegisterDM::AddSaleLine(qint32 kind, double quantity, double price, double value)
{
    // A call that arrives while a line is still being added is ignored. The small struct clears
    // the flag on each way out, exceptions included; without it one failure would block all later
    // sales.
    if (m_inSaleLine)
        return;
    m_inSaleLine = true;
    struct TReset
    {
        bool &Flag;
        ~TReset() { Flag = false; }
    } reset{m_inSaleLine};
    m_receiptOpen = true;
    // A line takes its item from the last look-up, so that must have run before the sale is
    // reported.
    const TOnlineItemRec rec = ItemAnswer();
    double c = quantity;
    double b = price;
    double a = value;
    // Kind 1 carries a quantity in the barcode: quantity 1 with 0.350 in the code and a price of
    // 4.00 sells 0.350 at 4.00. Kind 2 works back from the amount: a value of 3.00 at 4.00 gives
    // 0.75. The price test there avoids a division by zero.
    if (rec.BarcodeKind == 1) {
        b = rec.Price;
        c = c * rec.Quantity;
    } else if (rec.BarcodeKind == 2 && rec.Price != 0.0) {
        b = rec.Price;
        c = a / b;
    }
    // A missing price is derived from the value: 6.00 for 2 pieces gives 3.00. The check on the
    // quantity avoids dividing by zero.
    if (SignWithTolerance(b) == 0 && SignWithTolerance(c) != 0)
        b = a / c;
    const double q = RoundDecimals(3, c);
    const double p = RoundAmount(b);
    // A value the register reported is kept as it is; only a zero one is worked out from the
    // rounded quantity and price.
    if (a == 0.0)
        a = RoundAmount(q * p);
    if (PosDriver && FiscalDriverFactory().ClassName(ModelCode) != u"TCTR400OnLineDM"_s)
        DriverDisplays()->ShowSaleLineOnDisplays(rec.Description, a, p, q);
    // Lines of kind 2 earn no item points. The sum is handed to the loyalty rules when the receipt
    // closes.
    if (m_loyalty && kind != 2)
        m_itemPoints += TLoyaltyEngine::ItemLinePoints(rec.Points, q);
    // Must come before m_total is raised: the first line creates the receipt, which sets the
    // totals to zero and writes the opening trace line.
    TOnlineReceipt &receipt = ensureReceipt();
    TOnlineSaleLine line;
    line.Kind = kind;
    line.Barcode = rec.Code;
    line.PriceId = rec.PriceId;
    line.ItemId = rec.ItemId;
    line.VatCode = rec.VatCode;
    line.VatRate = rec.VatRate;
    line.Quantity = q;
    line.Price = p;
    double r = 0.0;
    if (PosDriver && !rec.VatCode.isEmpty()) {
        r = DriverTables()->GetVatRate(rec.VatCode.at(0));
        if (r < 0.0)
            r = 0.0;
    }
    // Prices include VAT, so the net value is taken out of the gross: 12.40 at 24 per cent gives
    // 10.00.
    line.NetValue = RoundAmount(a * 100.0 / (r + 100.0));
    // The discount is the net of quantity times price less the net of the value charged. For 2 at
    // 6.20 sold for 11.16 at 24 per cent, it is 10.00 - 9.00 = 1.00.
    line.Disc = q * p * 100.0 / (r + 100.0) - line.NetValue;
    line.DiscP = 0.0;
    line.Value = a;
    receipt.Lines.push_back(line);
    m_total += a;
    WriteTrace(kind, PosLeftAligned(rec.Code, 13, 13) + u' ' + PosLeftAligned(rec.Description, 25, 25), q, a);
}

void TCashRegisterDM::Subtotal()
{
    // Shows what is still to be paid, not the full total, once part payments have been made.
    if (m_receiptOpen)
        show(AmountLine(tr("MEΡ. ΣΥΝΟΛΟ"), m_total - m_paid));
}

void TCashRegisterDM::AddSubtotalAdjustment(double amount)
{
    // The amount is signed: -1.00 on a total of 10.00 leaves 9.00. The total changes first because
    // the spreading over the lines is given the new one.
    m_total += amount;
    if (amount != 0.0 && m_receipt)
        SpreadSubtotalAdjustment(m_receipt->Lines, m_total, amount);
}

void TCashRegisterDM::AddPayment()
{
    if (m_inPayment)
        return;
    m_inPayment = true;
    struct TReset
    {
        bool &Flag;
        ~TReset() { Flag = false; }
    } reset{m_inPayment};
    TReportedPayment p = reportedPayment();
    if (m_receiptOpen) {
        // Payment kinds other than 1 to 3 are ignored while a receipt is open.
        if (p.Kind < 1 || p.Kind > 3)
            return;
        // An amount of zero means the whole rest. More than the rest is cut down to it: 50.00 on
        // 30.00 due is recorded as 30.00, so the stored payments do not include the change.
        double amount = p.Amount != 0.0 ? p.Amount : m_total - m_paid;
        amount = std::min(amount, m_total - m_paid);
        TOnlineReceipt &receipt = ensureReceipt();
        receipt.Payments.push_back({40 + p.Kind, amount});
        m_paid += amount;
        // The amount filled in for a zero one is written back, so the reported payment carries the
        // real figure.
        if (p.Amount == 0.0) {
            p.Amount = amount;
            setReportedPayment(p);
        }
        // Shows the amount handed over, which may be more than the amount recorded.
        show(AmountLine(p.Name, p.Amount));
        return;
    }
    // With no receipt open the payment only reaches the displays; nothing is recorded.
    const double change = p.Amount - m_total;
    show(AmountLine(p.Name, p.Amount), change > 0.0 ? AmountLine(tr("ΡΕΣΤΑ"), change) : QString());
}

double TCashRegisterDM::exceptedValue(const TBonusRuleRec &rule, const std::vector<TOnlineSaleLine> &lines)
{
    // A rule without exceptions excludes nothing and needs no queries.
    if (!rule.Exceptions)
        return 0.0;
    double sum = 0.0;
    fb::Query item(&hostTransaction(),
                   u"SELECT IP.IT_BARCODE, IT.VAT_ID, IT.ITT_ID, IT.IF1_ID, IT.IF2_ID, IT.IF3_ID, IT.IF4_ID "
                   "FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON IT.IT_ID=IP.IT_ID  WHERE IP.IT_BARCODE =:IT_BARCODE"_s);
    fb::Query listed(&hostTransaction(), u"SELECT 1 FROM BONUSITEM WHERE BI_BARCODE =:BARCODE AND BN_ID=:BN_ID"_s);
    for (const TOnlineSaleLine &line : lines) {
        bool excepted = false;
        item.setParam(u"IT_BARCODE"_s, line.Barcode);
        item.execute();
        if (item.next()) {
            // A line is excepted when any one of the six item values equals the rule's value in
            // the same position, so the two arrays must keep the same order.
            const qint32 values[] = {Int(item, 1), Int(item, 2), Int(item, 3), Int(item, 4), Int(item, 5), Int(item, 6)};
            const qint32 filters[] = {rule.VatId,          rule.ItemTypeId,     rule.FeatureIds[0],
                                      rule.FeatureIds[1], rule.FeatureIds[2], rule.FeatureIds[3]};
            for (int n = 0; n < 6 && !excepted; ++n)
                excepted = values[n] == filters[n];
        }
        item.close();
        // The rule's own barcode list is asked only when the item values did not match. Both
        // statements are closed after use, as the next line runs them again.
        if (!excepted) {
            listed.setParam(u"BARCODE"_s, line.Barcode);
            listed.setParam(u"BN_ID"_s, rule.Id);
            listed.execute();
            excepted = listed.next();
            listed.close();
        }
        if (excepted)
            sum += line.Value;
    }
    return sum;
}

void TCashRegisterDM::CloseReceipt(const QString &receiptNo, const QDateTime &dateTime, double total, double paid)
{
    // m_closing stops a second close from starting inside this one; resetAfterClose clears it.
    if (!m_receiptOpen || m_closing)
        return;
    m_closing = true;
    m_lastStored.reset();
    try {
        // The register's own figures win when they are above zero; otherwise the sums kept here
        // stand.
        if (total > 0.0)
            m_total = total;
        if (paid > 0.0)
            m_paid = paid;
        // What is left unpaid is booked as cash: with a total of 20.00 and 15.00 paid, a payment
        // of 5.00 of kind 1 is added. This has to happen while m_receiptOpen is still true, since
        // AddPayment records nothing otherwise.
        if (m_total > m_paid) {
            TReportedPayment p = reportedPayment();
            p.Amount = m_total - m_paid;
            p.Kind = 1;
            p.Name = tr("ΜΕΤΡΗΤΑ");
            setReportedPayment(p);
            AddPayment();
        }
        WriteTrace(91, receiptNo, 0.0, m_total);
        m_receiptOpen = false;
        // The small tolerance keeps rounding noise in the doubles from showing up as change.
        if (m_paid - m_total <= 0.0001)
            show(AmountLine(tr("ΣΥΝΟΛΟ"), m_total));
        else
            show(AmountLine(tr("ΜΕΤΡΗΤΑ"), m_paid), AmountLine(tr("ΡΕΣΤΑ"), m_paid - m_total));
        if (m_receipt) {
            // A missing or invalid date or time from the register is replaced by the computer's
            // own, each on its own.
            m_receipt->Date = dateTime.date().isValid() ? dateTime.date() : QDate::currentDate();
            m_receipt->Time = dateTime.time().isValid() ? dateTime.time() : QTime::currentTime();
            m_receipt->Number = receiptNo;
            m_receipt->Value = m_total;
            storeClosedReceipt();
            if (m_paid - m_total <= 0.0001)
                show(AmountLine(tr("ΣΥΝΟΛΟ "), m_total), AmountLine(u"        **"_s, m_paid - m_total));
            else
                show(AmountLine(tr("ΜΕΤΡΗΤΑ"), m_paid), AmountLine(tr("ΡΕΣΤΑ   **"), m_paid - m_total));
            if (PosDriver)
                DriverDisplays()->SetCustomerDisplaysState(6);
        }
    } catch (const std::exception &error) {
        AddDebugTrace(u"TCashRegisterDM"_s, u"Closing an on-line receipt: "_s + QString::fromLocal8Bit(error.what()));
    }
    // Runs after an exception too, so the next receipt does not start with m_closing set or with
    // old totals.
    resetAfterClose();
}

void TCashRegisterDM::storeClosedReceipt()
{
    TOnlineReceipt &receipt = *m_receipt;
    if (m_loyalty) {
        TLoyaltyReceipt inputs;
        inputs.Total = m_total;
        inputs.ItemPoints = m_itemPoints;
        inputs.Today = QDate::currentDate();
        // The rules call back for the value a bonus must leave out, so the item queries run only
        // for rules that ask for it.
        inputs.ExceptedValue = [this, &receipt](const TBonusRuleRec &rule) { return exceptedValue(rule, receipt.Lines); };
        // The result decides whether resetAfterClose prints the loyalty receipt. The points earned
        // and redeemed are read from m_card afterwards, so this call must come first.
        m_cardHandled = ApplyOnlineLoyaltyRules(m_card, m_bonuses, m_presents, inputs);
        m_itemPoints = 0.0;
        receipt.CardNo = m_card.Code;
        receipt.PtDeb = m_card.Earned1;
        receipt.PtDeb2 = m_card.Earned2;
        receipt.PtCred = m_card.Redeemed1;
        receipt.PtCred2 = m_card.Redeemed2;
        for (auto it = m_presents.rbegin(); it != m_presents.rend(); ++it) {
            // In a present entry one of the first two ids is zero: rules from m_presents fill the
            // first, and bonuses of type 8 in the loop below fill the second.
            if (it->Given && it->Mode == 1)
                receipt.Presents.push_back({it->Id, 0, it->Description});
        }
        for (auto it = m_bonuses.rbegin(); it != m_bonuses.rend(); ++it) {
            if (it->Given && it->Type == 8)
                receipt.Presents.push_back({0, it->Id, it->Description});
        }
        if (!m_card.Code.isEmpty()) {
            try {
                receipt.CountVisit = IsVisitCounted(LastCardVisitTime(hostTransaction(), m_card.Code),
                                                    QTime::currentTime(), m_visitThreshold);
            } catch (const std::exception &) {
                // If the last visit cannot be read, the receipt is still stored but does not count
                // as a visit.
                receipt.CountVisit = false;
            }
        }
    }
    // Index 0 stays unused and rates 1 to 8 are copied as far as the driver has them; without a
    // driver all stay zero.
    std::array<double, 9> rates{};
    if (PosDriver) {
        const TArrVatData &driverRates = DriverTables()->GetVatRates();
        for (int k = 1; k <= 8 && k < int(driverRates.size()); ++k)
            rates[size_t(k)] = driverRates[size_t(k)];
    }
    SpreadNetValues(receipt, rates, [this](const QString &vatCode) {
        if (!PosDriver || vatCode.isEmpty())
            return 0;
        // The driver's table turns the VAT letter into a digit that serves as the index into these
        // rates; anything that is not a digit becomes 0.
        const QChar digit = DriverTables()->ConvertVatLetter(vatCode.at(0), u'1');
        return digit.isDigit() ? digit.digitValue() : 0;
    });
    // The receipt leaves m_receipt before it is stored, so a failure cannot leave it open for the
    // next sale. The reference above must not be used from here on.
    TOnlineReceipt stored = std::move(receipt);
    m_receipt.reset();
    try {
        StoreOnlineReceipt(hostTransaction(), stored);
        // Set only after a successful store, so no loyalty receipt is printed for a record that is
        // not in the database.
        m_lastStored = std::make_pair(stored.RcId, stored.RcPos);
    } catch (const std::exception &error) {
        AddDebugTrace(u"TCashRegisterDM"_s, u"An on-line receipt could not be stored: "_s + QString::fromLocal8Bit(error.what()));
        // ensureReceipt tries the kept receipts again when the next sale starts.
        m_kept.push_back(std::move(stored));
        ShowTransientMessage(tr("Σφάλμα κατά την καταχώρηση της απόδειξης"), QString(), MessageIcon::Error);
    }
}

void TCashRegisterDM::printLoyaltyReceipt(qint32 rcId, qint32 rcPos)
{
    // Bytes 80 and 81 of the device parameters are positions in the printer and form lists. The
    // cast keeps values above 127 positive, and a block too short for them gives -1, which the
    // test below turns into no printing.
    const int printer = Params.size() > 80 ? quint8(Params.at(80)) : -1;
    const int form = Params.size() > 81 ? quint8(Params.at(81)) : -1;
    if (PrintersList().isEmpty() || VFormList().isEmpty() || printer < 0 || form < 0
        || printer >= PrintersList().size() || form >= VFormList().size())
        return;
    TPrintVFormRequest request;
    request.Transaction = &DataMod->IBTransaction;
    request.Kind = 7;
    request.RecordId = rcId;
    request.Position = rcPos;
    request.Title = u"LOYALTY CARDS"_s;
    request.FormId = VFormList().at(form).VF_ID;
    request.PrinterId = PrintersList().at(printer).PR_ID;
    PrintVForm(request);
}

void TCashRegisterDM::resetAfterClose()
{
    if (PosDriver)
        DriverPrinter()->MarkReceiptClosed();
    m_closing = false;
    m_total = 0.0;
    m_paid = 0.0;
    m_receiptOpen = false;
    // Printing needs m_cardHandled and m_lastStored, so it comes before the flag is cleared; by
    // now the totals are already reset and the receipt counts as closed.
    if (m_loyalty && m_cardHandled && m_lastStored)
        printLoyaltyReceipt(m_lastStored->first, m_lastStored->second);
    m_cardHandled = false;
    m_itemPoints = 0.0;
    m_card = TOnlineCardRec();
}

void TCashRegisterDM::CancelReceipt(const QString &, const QDateTime &)
{
    m_receipt.reset();
    // Undoes uncommitted host work but keeps the transaction active, so later look-ups can go on
    // using it. Trace lines are not affected.
    if (m_host && m_host->isActive())
        m_host->rollbackRetaining();
    m_total = 0.0;
    m_paid = 0.0;
    m_receiptOpen = false;
}

void TCashRegisterDM::WriteTrace(qint32 code, const QString &text, double quantity, double value)
{
    if (!m_tracing || !m_trace)
        return;
    try {
        if (!m_traceInsert) {
            // The INSERT names no columns, so the values must follow the column order of TRACELOG.
            m_traceInsert = std::make_unique<fb::Query>(
                m_trace.get(), u"INSERT INTO TRACELOG\nVALUES (:TR_POS,:TR_DATE,:TR_ID,:TR_QUANT,:TR_VALUE,:TR_COMM)"_s);
        }
        if (!m_trace->isActive())
            m_trace->start();
        m_traceInsert->setParam(u"TR_POS"_s, PosNumber());
        m_traceInsert->setParam(u"TR_DATE"_s, QDateTime::currentDateTime());
        m_traceInsert->setParam(u"TR_ID"_s, code);
        m_traceInsert->setParam(u"TR_QUANT"_s, quantity);
        m_traceInsert->setParam(u"TR_VALUE"_s, value);
        // Longer texts are cut to 63 characters.
        m_traceInsert->setParam(u"TR_COMM"_s, text.left(63));
        m_traceInsert->execute();
        // Commits each line at once and keeps the transaction active for the next one.
        m_trace->commitRetaining();
    } catch (const std::exception &) {
        // A failed trace line is dropped without a message, so tracing does not interrupt a sale.
        if (m_trace->isActive())
            m_trace->rollbackRetaining();
    }
}
