/*
 * Connects to the staging database over ODBC, reads its SM_O tables row by row and fills its SM_I
 * tables. Reading runs through read, which resets a shared record, fills it from the row and calls
 * the matching event, so a handler must take what it needs before the next row. Writing is a
 * sequence: a Clear method locks and empties one table, Insert calls queue rows that go out in
 * batches, and FinishExport sends the rest and commits. Statement, queue and error list are
 * shared, so one export has to finish before the next begins.
 */
#include "ZeuxiDM.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/DataMod.h>
#include <core/text/debugtrace.h>

#include <cmath>

namespace {

const QString ZeuxiTrace = QStringLiteral("TZeuxiRemoteDbaseDM");
// Applied to each reading statement; the connection itself is opened with a query timeout of 600.
constexpr int ReadTimeoutSeconds = 120;

// An invalid date becomes an invalid QVariant instead of some default day; a valid one is sent as
// midnight of that day.
QVariant dateTimeValue(const QDate &date)
{
    return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant();
}

} // namespace

// Reads one row's columns by name without regard to case; a column that cannot
// be read throws, which ends the filling of the row.
struct TZeuxiRemoteDbaseDM::Reader
{
    const odbc::Statement &statement;

    // A missing column raises SQLSTATE 42S22, the ODBC state for column not found, so it takes the
    // same path in read as an error from the driver.
    QVariant value(const char *name) const
    {
        const int index = statement.ColumnIndex(QString::fromLatin1(name));
        if (index < 0)
            throw odbc::Error(QStringLiteral("42S22"), 0, QString::fromLatin1(name));
        return statement.Value(index);
    }
    bool isNull(const char *name) const { return value(name).isNull(); }
    // NULL reads as empty text. A kept of 0 or more cuts the text to that many characters, and the
    // default of -1 leaves it whole; the callers pass the lengths their fields may have.
    QString text(const char *name, int kept = -1) const
    {
        const QVariant v = value(name);
        const QString s = v.isNull() ? QString() : v.toString();
        return kept < 0 ? s : s.left(kept);
    }
    // NULL counts as 0, but a value that does not convert throws SQLSTATE 22018 and so ends the
    // filling of the row. numberFromText is the lenient way: it turns such a value into 0 and the
    // row goes on.
    double number(const char *name) const
    {
        const QVariant v = value(name);
        if (v.isNull())
            return 0;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw odbc::Error(QStringLiteral("22018"), 0, QString::fromLatin1(name));
        // NaN and the infinities are no number the site's columns can hold: 0, as a text that is no number.
        return std::isfinite(d) ? d : 0;
    }
    // Follows the rules of number for NULL and unconvertible values. The value passes through 64
    // bits before it is narrowed, so it has to fit an int.
    int integer(const char *name) const
    {
        const QVariant v = value(name);
        if (v.isNull())
            return 0;
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw odbc::Error(QStringLiteral("22018"), 0, QString::fromLatin1(name));
        return int(n);
    }
    double numberFromText(const char *name) const { return StrToFloatOrZero(text(name)); }
    // NULL gives an invalid QDate, and so does a value without a date in it; unlike in number, a
    // failed conversion does not throw.
    QDate date(const char *name) const
    {
        const QVariant v = value(name);
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return v.toDate();
    }
};

TZeuxiRemoteDbaseDM::TZeuxiRemoteDbaseDM(int backOfficeKind, QObject *parent)
    : TRemoteDbaseDM(backOfficeKind, parent),
      Settings(ConnectorSettings::RecordSize(ConnectorSettings::Zeuxi)),
      SQLSrvDB(std::make_unique<odbc::Connection>())
{
}

// The prepared statement belongs to the connection, so it is released first, whatever the order of
// the members.
TZeuxiRemoteDbaseDM::~TZeuxiRemoteDbaseDM()
{
    m_insert.reset();
}

// Sets ok to true even when connecting fails: settings count as loaded, and the failure goes to
// the trace and to Warning. Callers learn about the connection from IsConnected. Stored settings
// are laid over the record the constructor made.
void TZeuxiRemoteDbaseDM::LoadSettings(bool &ok)
{
    TRemoteDbaseDM::LoadSettings(ok);
    ok = true;
    if (const auto stored = ReadRemoteData(DataMod->IBTransaction, Kind))
        Settings.Overlay(*stored);
    try {
        Open();
    } catch (const odbc::Error &error) {
        AddDebugTrace(ZeuxiTrace, QStringLiteral("Connection failed: ") + error.Text());
        if (Warning)
            Warning(error.Text());
    }
}

// Can be called again on an open connection: the prepared statement and any running export are
// dropped before the old connection closes. Auto-commit is the normal state, which beginExport
// switches off and FinishExport restores.
void TZeuxiRemoteDbaseDM::Open()
{
    m_insert.reset();
    m_exporting = false;
    if (SQLSrvDB->IsOpen())
        SQLSrvDB->Close();
    odbc::ConnectOptions options;
    options.LoginTimeout = 30;
    options.QueryTimeout = 600;
    options.AutoCommit = true;
    SQLSrvDB->Open(ConnectionString(), options);
}

void TZeuxiRemoteDbaseDM::IsConnected(bool &ok)
{
    ok = SQLSrvDB->IsOpen();
}

void TZeuxiRemoteDbaseDM::Disconnect()
{
    m_insert.reset();
    SQLSrvDB->Close();
}

QString TZeuxiRemoteDbaseDM::ConnectionString() const
{
    using namespace ConnectorSettings::Layout;
    return Settings.TextAt(ZeuxiPath, ZeuxiPathCapacity);
}

// A negative offset means there is no cell for this series, which gives a dash here, whereas
// PayModeReference and BranchSeries return empty text.
QString TZeuxiRemoteDbaseDM::SeriesReference(int seriesId, int cell) const
{
    const int offset = ConnectorSettings::ZeuxiSeriesCell(seriesId, cell);
    return offset < 0 ? QStringLiteral("-") : Settings.TextAt(offset, ConnectorSettings::Layout::ZeuxiCellCapacity);
}

QString TZeuxiRemoteDbaseDM::PayModeReference(int payModeId) const
{
    const int offset = ConnectorSettings::ZeuxiPayModeCell(payModeId);
    return offset < 0 ? QString() : Settings.TextAt(offset, ConnectorSettings::Layout::ZeuxiCellCapacity);
}

QString TZeuxiRemoteDbaseDM::BranchSeries(int branchId) const
{
    const int offset = ConnectorSettings::ZeuxiIdleSeriesCell(branchId);
    return offset < 0 ? QString() : Settings.TextAt(offset, ConnectorSettings::Layout::ZeuxiCellCapacity);
}

// Accepts a decimal comma as well as a point, so 12,50 gives 12.5. With both kinds present,
// 1.234,56 becomes 1.234.56, which is no number and gives 0.
double TZeuxiRemoteDbaseDM::StrToFloatOrZero(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    // "NaN", "inf" and the like read as numbers but are none.
    return ok && std::isfinite(value) ? value : 0;
}

// Takes whole numbers only: 15 with blanks around it gives 15, while 15.0 or empty text gives 0.
int TZeuxiRemoteDbaseDM::StrToIntOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Status 3 depends on the account: it gives 0 for a supplier, type 1, and 1 for other types.
// Statuses outside 0 to 3 give 0.
int TZeuxiRemoteDbaseDM::VatFlagOfStatus(int vatStatus, int accountType)
{
    switch (vatStatus) {
    case 0:
    case 2:
        return 1;
    case 1:
        return 2;
    case 3:
        return accountType == 1 ? 0 : 1;
    default:
        return 0;
    }
}

// Statuses share flags, so this cannot restore the status once read: customer status 2 becomes
// flag 1 and goes back as 0. The flags survive the way out and back: 0 goes as 4 and returns as 0,
// 1 as 0 and returns as 1, 2 as 1 and returns as 2.
int TZeuxiRemoteDbaseDM::StatusOfVatFlag(int vatFlag)
{
    switch (vatFlag) {
    case 0:
        return 4;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// Common loop of the readers. An error in filling a row costs the rest of its fields; an error in
// the query or the fetch ends the read and is rethrown. With itemGuard a standard exception from
// the handler is reported through OnItemError and the next row follows; without it the exception
// ends the read too. OnReadDone is raised on the way out in each of these cases.
void TZeuxiRemoteDbaseDM::read(const QString &table, const QString &sql, const Event &handler,
                               const std::function<void()> &clear, const std::function<void(const Reader &)> &fill,
                               bool itemGuard)
{
    Running = true;
    const auto finish = [this] {
        Running = false;
        if (OnReadDone)
            OnReadDone(*this);
    };
    try {
        odbc::Statement statement(*SQLSrvDB);
        statement.SetQueryTimeout(ReadTimeoutSeconds);
        statement.ExecDirect(sql);
        const Reader reader{statement};
        // Without a handler the query still runs but no row is fetched. Running is tested before
        // each row, so a handler that clears it stops the read after the current one.
        while (handler && Running && statement.Next()) {
            // Resets the record before filling, so that a row with an unreadable column does not
            // show values of the row before it.
            clear();
            try {
                fill(reader);
            } catch (const odbc::Error &) {
                // The fields from the failing column on stay zero; the row is still handed on.
            }
            if (!itemGuard) {
                handler(*this);
                continue;
            }
            try {
                handler(*this);
            } catch (const std::exception &error) {
                if (OnItemError)
                    OnItemError(ItemRec.Code, QString::fromUtf8(error.what()));
            }
        }
    } catch (const odbc::Error &error) {
        AddDebugTrace(ZeuxiTrace, table + QStringLiteral(": ") + error.Text());
        // An exception from OnReadDone is swallowed here so that it cannot replace the error being
        // handled, which the bare throw then passes on.
        try {
            finish();
        } catch (...) {
        }
        throw;
    } catch (...) {
        try {
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
}

// Ordered by DocCode so that the lines of one document arrive together. ReadTime is taken anew for
// each row and so may differ between lines of a document.
void TZeuxiRemoteDbaseDM::ReadStockLines()
{
    read(QStringLiteral("SM_O_StockLines"),
         QStringLiteral("SELECT DocCode,FromCode,DocSeries,DocNumber,RegDate,ToCode,ItemCode,BarCode,Quantity "
                        "FROM SM_O_StockLines ORDER BY DocCode"),
         OnStockLine, [this] { StockLinesRec = TZStockLinesRec(); },
         [this](const Reader &r) {
             TZStockLinesRec &rec = StockLinesRec;
             rec.ReadTime = QDateTime::currentDateTime();
             rec.DocCode = r.text("DocCode");
             rec.FromCode = r.text("FromCode");
             rec.DocSeries = r.text("DocSeries");
             rec.DocNumber = r.integer("DocNumber");
             rec.RegDate = r.date("RegDate");
             rec.ToCode = r.text("ToCode");
             rec.ItemCode = r.text("ItemCode");
             rec.BarCode = r.text("BarCode");
             rec.Quantity = r.number("Quantity");
         },
         false);
}

// Fills ItemRec in the order written, so a column that throws leaves those after it at their
// defaults. The read is guarded because handleItem may throw for a single item. Code is cut to 25
// characters, the width of IT_CODE in the import's work table.
void TZeuxiRemoteDbaseDM::ReadItems()
{
    read(QStringLiteral("SM_O_Item"), QStringLiteral("SELECT * FROM SM_O_Item"), OnItem,
         [this] { ItemRec = TZItemRec(); },
         [this](const Reader &r) {
             TZItemRec &rec = ItemRec;
             rec.Code = r.text("Code", 25);
             rec.AlternativeCode = r.text("AlternativeCode", 25);
             rec.Description = r.text("Description", 39);
             // The fallback applies to NULL alone; an empty alternative description stays empty.
             rec.Description2 = r.isNull("AlternativeDescription") ? rec.Description
                                                                    : r.text("AlternativeDescription", 39);
             rec.Barcode = r.text("Barcode", 25);
             rec.MainMU = r.text("MainMU", 3);
             // Derived from the unit code, compared as text: 02 gives 2, while 2 without the zero
             // gives 0.
             rec.ItemType = rec.MainMU == QStringLiteral("02") ? 2 : 0;
             rec.VATCategory = r.text("VATCategory", 5);
             rec.RetailPrice = r.numberFromText("RetailPrice");
             rec.Price = r.numberFromText("Price");
             // Not read from the table: each item gets the same second unit code, which the import
             // looks up in STOCKUNIT.
             rec.SecondUnitCode = QStringLiteral("10");
             rec.AltMURelation = r.numberFromText("AltMURelation");
             // Turns the flag around: NULL or 0 in Inactive gives A, any other number gives C.
             rec.Active = r.integer("Inactive") != 0 ? QStringLiteral("C") : QStringLiteral("A");
             rec.SupplierCode = r.text("SupplierCode", 15);
             rec.SupplierItemCode = r.text("SupplierItemCode", 15);
             rec.PriceCost = r.numberFromText("PriceCost");
             rec.WeightMU = r.text("WeightMU", 3);
             rec.WeightMURelation = r.number("WeightMURelation");
             if (!r.isNull("PLU"))
                 rec.PLU = StrToIntOrZero(r.text("PLU"));
             rec.FamilyCode = r.text("FamilyCode", 16);
             rec.GroupCode = r.text("GroupCode", 16);
             rec.CategoryCode = r.text("CategoryCode", 16);
             rec.SubCategoryCode = r.text("SubCategoryCode", 16);
             rec.SubSubCategoryCode = r.text("SubSubCategoryCode", 16);
             rec.TypeCode = r.text("Type", 16);
             rec.Marketing = r.text("Marketing", 25);
             rec.Characteristic = r.text("Characteristic", 16);
             rec.ReferenceUnitRelation = r.number("ReferenceUnitRelation");
             rec.ReferenceUnitCode = r.text("ReferenceUnitCode", 16);
             if (!r.isNull("Points"))
                 rec.Points = StrToIntOrZero(r.text("Points"));
         },
         true);
}

// The table number is set while the record is reset, not while it is filled, so a handler gets it
// even for a row whose columns cannot be read. The import stores it as IF_TBNO, half of the
// feature's key.
void TZeuxiRemoteDbaseDM::readFeatures(const QString &table, int tableNo, const Event &handler)
{
    read(table, QStringLiteral("SELECT * FROM ") + table, handler,
         [this, tableNo] {
             FeatureRec = TZFeatureRec();
             FeatureRec.TableNo = tableNo;
         },
         [this](const Reader &r) {
             FeatureRec.Code = r.text("Code", 16);
             FeatureRec.Description = r.text("Description", 49);
         },
         false);
}

void TZeuxiRemoteDbaseDM::ReadItemFamilies() { readFeatures(QStringLiteral("SM_O_ItemFamily"), 1, OnItemFeature[0]); }
void TZeuxiRemoteDbaseDM::ReadItemGroups() { readFeatures(QStringLiteral("SM_O_ItemGroup"), 2, OnItemFeature[1]); }
void TZeuxiRemoteDbaseDM::ReadItemCategories()
{
    readFeatures(QStringLiteral("SM_O_ItemCategory"), 3, OnItemFeature[2]);
}
void TZeuxiRemoteDbaseDM::ReadItemSubCategories()
{
    readFeatures(QStringLiteral("SM_O_ItemSubCategory"), 4, OnItemFeature[3]);
}
// The table number does not follow the event index from here on: event 4 carries 9, event 5
// carries 21 and event 6 carries 22. The import looks ids up by these numbers, so a change must be
// made on both sides.
void TZeuxiRemoteDbaseDM::ReadItemSubSubCategories()
{
    readFeatures(QStringLiteral("SM_O_ItemSubSubCategory"), 9, OnItemFeature[4]);
}
void TZeuxiRemoteDbaseDM::ReadItemTypes() { readFeatures(QStringLiteral("SM_O_ItemType"), 21, OnItemFeature[5]); }
void TZeuxiRemoteDbaseDM::ReadItemCharacteristics()
{
    readFeatures(QStringLiteral("SM_O_ItemCharacteristic"), 22, OnItemFeature[6]);
}

// Type 1 selects the supplier record and event, any other value those of customers. The lambdas
// refer to the member record itself, so the handler sees what they fill in.
void TZeuxiRemoteDbaseDM::readAccounts(const QString &table, int accountType)
{
    TZAccountRec &rec = accountType == 1 ? SupplierRec : CustomerRec;
    read(table, QStringLiteral("SELECT * FROM ") + table, accountType == 1 ? OnSupplier : OnCustomer,
         [&rec, accountType] {
             rec = TZAccountRec();
             rec.AccountType = accountType;
         },
         [&rec, accountType](const Reader &r) {
             rec.Code = r.text("Code", 15);
             rec.Name = r.text("Name", 39);
             rec.AlternativeName = r.text("AlternativeName", 39);
             rec.TaxRegNum = r.text("TaxRegNum", 15);
             rec.VatFlag = VatFlagOfStatus(r.integer("VATStatus"), accountType);
             rec.Address1 = r.text("Address1", 23);
             rec.Address2 = r.text("Address2", 23);
             rec.Telephone1 = r.text("Telephone1", 15);
             rec.Telephone2 = r.text("Telephone2", 15);
             rec.City = r.text("City", 16);
             rec.PostalCode = r.text("PostalCode", 16);
             rec.District = r.text("District", 16);
             rec.Region = r.text("Region", 16);
             rec.Country = r.text("Country", 16);
             rec.Mobile = r.text("Mobile", 15);
             rec.Email = r.text("Email", 63);
             rec.GroupCode = r.text("GroupCode", 16);
             rec.TOCode = r.text("TOCode", 16);
             rec.Proffession = r.text("Proffession", 16);
         },
         false);
}

void TZeuxiRemoteDbaseDM::ReadSuppliers() { readAccounts(QStringLiteral("SM_O_Supplier"), 1); }
void TZeuxiRemoteDbaseDM::ReadCustomers() { readAccounts(QStringLiteral("SM_O_Customer"), 2); }

// Table numbers start at 1 and index both the names and the events at one less: 7 reads
// SM_O_TradeAccountTaxOffice and raises event 6. A number outside 1 to 8 returns at once, without
// OnReadDone.
void TZeuxiRemoteDbaseDM::ReadAccountFeatures(int accountType, int tableNo)
{
    static const char *const tables[8] = {"SM_O_TradeAccountCity",     "SM_O_TradeAccountPostalCode",
                                          "SM_O_TradeAccountDistrict", "SM_O_TradeAccountRegion",
                                          "SM_O_TradeAccountCountry",  "SM_O_TradeAccountGroup",
                                          "SM_O_TradeAccountTaxOffice", "SM_O_TradeAccountProffession"};
    if (tableNo < 1 || tableNo > 8)
        return;
    const QString table = QString::fromLatin1(tables[tableNo - 1]);
    TZAccountFeatureRec &rec = accountType == 1 ? SupplierFeatureRec : CustomerFeatureRec;
    const Event &handler = accountType == 1 ? OnSupplierFeature[size_t(tableNo - 1)]
                                            : OnCustomerFeature[size_t(tableNo - 1)];
    read(table, QStringLiteral("SELECT * FROM ") + table, handler,
         [&rec, accountType, tableNo] {
             rec = TZAccountFeatureRec();
             rec.TableNo = tableNo;
             rec.AccountType = accountType;
         },
         [&rec](const Reader &r) {
             rec.Code = r.text("Code", 16);
             rec.Description = r.text("Description", 49);
         },
         false);
}

// Opens an export: with auto-commit off, the lock, the DELETE and the later inserts form one
// transaction that FinishExport commits. On failure it rolls back, restores auto-commit, keeps the
// text in m_lastError and returns false. Since m_exporting is set last, rows queued after a failed
// start are dropped.
bool TZeuxiRemoteDbaseDM::beginExport(const QString &table, const QString &insertSql)
{
    m_table = table;
    m_rowErrors.clear();
    m_lastError.clear();
    m_pending.clear();
    m_pendingKeys.clear();
    m_insert.reset();
    m_exporting = false;
    try {
        SQLSrvDB->SetAutoCommit(false);
        // Needs auto-commit off, or the lock would end with its own statement, and must come
        // before the DELETE it protects.
        lockExportTable(table);
        odbc::Statement clear(*SQLSrvDB);
        clear.ExecDirect(QStringLiteral("DELETE FROM ") + table);
        m_insert = std::make_unique<odbc::Statement>(*SQLSrvDB);
        m_insert->Prepare(insertSql);
        m_exporting = true;
        return true;
    } catch (const odbc::Error &error) {
        m_lastError = error.Text();
        AddDebugTrace(ZeuxiTrace, table + QStringLiteral(" not emptied: ") + error.Text());
        m_insert.reset();
        try {
            // The failure may have been a lost connection, in which case there is nothing to roll
            // back.
            if (SQLSrvDB->IsOpen()) {
                SQLSrvDB->Rollback();
                SQLSrvDB->SetAutoCommit(true);
            }
        } catch (const odbc::Error &) {
        }
        return false;
    }
}

// Each product needs its own lock statement. On SQL Server, HOLDLOCK keeps the exclusive table
// lock of TABLOCKX until the transaction ends; on PostgreSQL, LOCK TABLE lasts that long by
// itself. Another product throws, and beginExport then gives up the export.
void TZeuxiRemoteDbaseDM::lockExportTable(const QString &table)
{
    // One export of a table at a time: a second station's export of it waits here
    // until the first has committed, and then empties what the first wrote. Without
    // the lock its DELETE would miss the rows the first had not committed yet, and
    // the table would hold both exports' rows.
    const QString dbms = SQLSrvDB->DbmsName();
    QString lock;
    if (dbms.contains(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive))
        lock = QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table);
    else if (dbms.contains(QStringLiteral("SQL Server"), Qt::CaseInsensitive))
        lock = QStringLiteral("SELECT COUNT(*) FROM %1 WITH (TABLOCKX, HOLDLOCK)").arg(table);
    else
        throw odbc::Error(QStringLiteral("HYC00"), 0,
                          QStringLiteral("%1: no table lock known for the database product \"%2\"").arg(table, dbms));
    odbc::Statement statement(*SQLSrvDB);
    statement.ExecDirect(lock);
}

// Collects rows and sends them once BatchRows are waiting. The values must stand in the order of
// the question marks in the INSERT. The key has the same index as its row and names it if it
// fails; failures land in m_rowErrors, not in a return value.
void TZeuxiRemoteDbaseDM::queue(const QVariantList &row, const QString &key)
{
    if (!m_exporting)
        return;
    m_pending << row;
    m_pendingKeys << key;
    if (m_pending.size() >= BatchRows)
        flush();
}

// Sends the waiting rows as one array and retries singly what was not stored. If the array call
// itself throws, all rows are marked as failed and so all are retried. Returns false if a row
// fails on its retry as well.
bool TZeuxiRemoteDbaseDM::flush()
{
    if (m_pending.isEmpty() || !m_insert)
        return true;
    // The queue is emptied before anything runs, so rows are not sent again by a later flush.
    const QList<QVariantList> rows = std::exchange(m_pending, {});
    const QStringList keys = std::exchange(m_pendingKeys, {});
    bool allStored = true;
    QList<odbc::RowStatus> statuses;
    try {
        statuses = m_insert->ExecuteArray(rows);
    } catch (const odbc::Error &error) {
        m_lastError = error.Text();
        statuses = QList<odbc::RowStatus>(rows.size(), odbc::RowStatus::Error);
    }
    // A driver may refuse the whole array for one bad row: the rows it did not
    // store run again one by one, so only the bad rows fail, each with its text.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row the driver gave no status for counts as not stored. For three rows with statuses
        // Success and Error, the second is retried for its error and the third for its missing
        // status.
        const odbc::RowStatus status = i < statuses.size() ? statuses.at(i) : odbc::RowStatus::Unused;
        if (status == odbc::RowStatus::Success || status == odbc::RowStatus::SuccessWithInfo)
            continue;
        try {
            m_insert->Execute(rows.at(i));
        } catch (const odbc::Error &error) {
            allStored = false;
            m_rowErrors << TZRowError{keys.at(i), error.Text()};
        }
    }
    return allStored;
}

// Returns true if no row failed since beginExport and the commit worked, and false if no export
// was open. The flush comes before the statement is released, because without the statement it
// would send nothing.
bool TZeuxiRemoteDbaseDM::FinishExport()
{
    if (!m_exporting)
        return false;
    m_exporting = false;
    flush();
    bool ok = m_rowErrors.isEmpty();
    m_insert.reset();
    try {
        // Committed even when some rows failed: the stored rows stay, and the result of false
        // together with m_rowErrors tells which are missing.
        SQLSrvDB->Commit();
    } catch (const odbc::Error &error) {
        m_lastError = error.Text();
        ok = false;
    }
    try {
        SQLSrvDB->SetAutoCommit(true);
    } catch (const odbc::Error &) {
    }
    return ok;
}

// Must return true before InsertCustomer has any effect. The column list fixes the order of the
// values there, so the two have to be changed together; the same holds for the Clear and Insert
// pairs below.
bool TZeuxiRemoteDbaseDM::ClearCustomers()
{
    return beginExport(QStringLiteral("SM_I_Customer"),
                       QStringLiteral("INSERT INTO SM_I_Customer (Code, Name, AlternativeName, TaxRegNum, VATStatus, "
                                      "Address1, Address2, Telephone1, Telephone2, City, PostalCode, District, Region, "
                                      "Country, Mobile, Email, GroupCode, TOCode, Proffession ) VALUES "
                                      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
}

// Sends the VAT status derived from the flag, not the flag itself, and uses the customer code as
// key in error reports.
void TZeuxiRemoteDbaseDM::InsertCustomer(TZAccountRec r)
{
    queue({r.Code, r.Name, r.AlternativeName, r.TaxRegNum, StatusOfVatFlag(r.VatFlag), r.Address1, r.Address2,
           r.Telephone1, r.Telephone2, r.City, r.PostalCode, r.District, r.Region, r.Country, r.Mobile, r.Email,
           r.GroupCode, r.TOCode, r.Proffession},
          r.Code);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentRetail()
{
    return beginExport(QStringLiteral("SM_I_DocumentRetail"),
                       QStringLiteral("INSERT INTO SM_I_DocumentRetail (SiteCode, RegDate, RetailType, LineNumber, "
                                      "ItemCode, Quantity, NetValue, VATCAtegoryCode ) VALUES (?,?,?,?,?,?,?,?)"));
}

// Failed rows are reported by item code, so several lines of the same item look alike in
// m_rowErrors.
void TZeuxiRemoteDbaseDM::InsertDocumentRetail(TZDocumentRetailRec r)
{
    queue({r.SiteCode, dateTimeValue(r.RegDate), r.RetailType, r.LineNumber, r.ItemCode, r.Quantity, r.NetValue,
           r.VATCategoryCode},
          r.ItemCode);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentRetailZ()
{
    return beginExport(QStringLiteral("SM_I_DocumentRetail_Z"),
                       QStringLiteral("INSERT INTO SM_I_DocumentRetail_Z (SiteCode, RegDate, VatCode, VATValue, "
                                      "NetValue ) VALUES (?,?,?,?,?)"));
}

// The VAT amount goes before the net amount, as in the column list; swapping two numbers would
// raise no error.
void TZeuxiRemoteDbaseDM::InsertDocumentRetailZ(TZDocumentRetailZRec r)
{
    queue({r.SiteCode, dateTimeValue(r.RegDate), r.VatCode, r.VATValue, r.NetValue}, r.SiteCode);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentRetailC()
{
    return beginExport(QStringLiteral("SM_I_DocumentRetail_C"),
                       QStringLiteral("INSERT INTO SM_I_DocumentRetail_C (SiteCode, RegDate, Value, "
                                      "PaymentMethodCode ) VALUES (?,?,?,?)"));
}

void TZeuxiRemoteDbaseDM::InsertDocumentRetailC(TZDocumentRetailCRec r)
{
    queue({r.SiteCode, dateTimeValue(r.RegDate), r.Value, r.PaymentMethodCode}, r.SiteCode);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentTrade()
{
    return beginExport(
        QStringLiteral("SM_I_DocumentTrade"),
        QStringLiteral("INSERT INTO SM_I_DocumentTrade (SiteCode, EntersoftDocType, OrvantaDocCode, RegDate, "
                       "CustomerCode, PaymentMethodCode, CANCEL_DocCode, CANCEL_DocNumber, CANCEL_DocRegDate, "
                       "LineNumber, ItemCode, Quantity, Price, DiscountPerc1, NetValue, OrvantaTransDocCode) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
}

// The three cancellation fields are optional. An unset one is bound as a null that still carries a
// type, text or date and time, so the parameter has a type even without a value. A trade document
// that cancels nothing sends nulls in positions 7 to 9.
void TZeuxiRemoteDbaseDM::InsertDocumentTrade(TZDocumentTradeRec r)
{
    const QVariant nullText{QMetaType(QMetaType::QString)};
    const QVariant nullDate{QMetaType(QMetaType::QDateTime)};
    queue({r.SiteCode, r.EntersoftDocType, r.OrvantaDocCode, dateTimeValue(r.RegDate), r.CustomerCode,
           r.PaymentMethodCode, r.CancelDocCode ? QVariant(*r.CancelDocCode) : nullText,
           r.CancelDocNumber ? QVariant(*r.CancelDocNumber) : nullText,
           r.CancelDocRegDate ? dateTimeValue(*r.CancelDocRegDate) : nullDate, r.LineNumber, r.ItemCode, r.Quantity,
           r.Price, r.DiscountPerc1, r.NetValue, r.OrvantaTransDocCode},
          r.OrvantaDocCode);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentCashPayments()
{
    return beginExport(QStringLiteral("SM_I_DocumentCash_Payments"),
                       QStringLiteral("INSERT INTO SM_I_DocumentCash_Payments (SiteCode, OrvantaDocCode, RegDate, "
                                      "CustomerCode, TotalAmount ) VALUES (?,?,?,?,?)"));
}

// Keyed by document code, since one site can have many payments.
void TZeuxiRemoteDbaseDM::InsertDocumentCashPayment(TZDocumentCashRec r)
{
    queue({r.SiteCode, r.OrvantaDocCode, dateTimeValue(r.RegDate), r.CustomerCode, r.TotalAmount}, r.OrvantaDocCode);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentStock()
{
    return beginExport(QStringLiteral("SM_I_DocumentStock"),
                       QStringLiteral("INSERT INTO SM_I_DocumentStock (EntersoftDocCode, OrvantaDocCode, "
                                      "EntersoftDocType, RegDate, FromSiteCode, ToSiteCode, LineNumber, ItemCode, "
                                      "Quantity ) VALUES (?,?,?,?,?,?,?,?,?)"));
}

// The item lines of a document share its code as key, so an error names the document and not the
// line.
void TZeuxiRemoteDbaseDM::InsertDocumentStock(TZDocumentStockRec r)
{
    queue({r.EntersoftDocCode, r.OrvantaDocCode, r.EntersoftDocType, dateTimeValue(r.RegDate), r.FromSiteCode,
           r.ToSiteCode, r.LineNumber, r.ItemCode, r.Quantity},
          r.OrvantaDocCode);
}

bool TZeuxiRemoteDbaseDM::ClearDocumentAdjustment()
{
    return beginExport(QStringLiteral("SM_I_DocumentAdjustment"),
                       QStringLiteral("INSERT INTO SM_I_DocumentAdjustment (SiteCode, EntersoftDocType, "
                                      "OrvantaDocCode, RegDate, ItemCode, ItemCode_To, Quantity) VALUES "
                                      "(?,?,?,?,?,?,?)"));
}

void TZeuxiRemoteDbaseDM::InsertDocumentAdjustment(TZDocumentAdjustRec r)
{
    queue({r.SiteCode, r.EntersoftDocType, r.OrvantaDocCode, dateTimeValue(r.RegDate), r.ItemCode, r.ItemCodeTo,
           r.Quantity},
          r.OrvantaDocCode);
}

bool TZeuxiRemoteDbaseDM::ClearRetailItemStats()
{
    return beginExport(QStringLiteral("SM_I_RetailItemStats"),
                       QStringLiteral("INSERT INTO SM_I_RetailItemStats (SiteCode, RegDate, CustomerCode, "
                                      "RetailType, ItemCode, Quantity, NetValue ) VALUES (?,?,?,?,?,?,?)"));
}

// Keyed by item code, although the row is also split by site, date and customer.
void TZeuxiRemoteDbaseDM::InsertRetailItemStat(TZDocumentRetailStatRec r)
{
    queue({r.SiteCode, dateTimeValue(r.RegDate), r.CustomerCode, r.RetailType, r.ItemCode, r.Quantity, r.NetValue},
          r.ItemCode);
}
