/*
 * Exchanges data with an ERP database over ODBC. LoadSettings reads the settings and opens
 * SQLSrvDB, the connection all later calls share. The item import reads rows changed since a
 * remembered day and hands them to OnItem one by one; exports insert rows under m_run, into the
 * table that the Begin methods choose through m_kind and m_table. Days cross the border as numbers
 * shifted by dateDiff(). ODBC errors are mostly traced and turned into a result value, but
 * ExportDocumentLine lets them reach its caller.
 */
#include "AtlDM.h"

#include "ExchangeFiles.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>

#include <QScopeGuard>

#include <exception>

namespace Layout = ConnectorSettings::Layout;

namespace {

const QString AtlantisTrace = QStringLiteral("TAtlantisDM");
const QString LastItemImportKey = QStringLiteral("LDATEUPDITM");
// The starting day used while no import day has been remembered yet.
constexpr int FirstItemImportDay = 36526;

// Trimming removes the blanks that fixed-length character columns carry at their end; NULL becomes
// an empty text.
QString Text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Accepts 0 to 9 only, and an empty text is not a number.
bool AllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

TAtlantisDM::TAtlantisDM(int backOfficeKind, QObject *parent)
    : TRemoteDbaseDM(backOfficeKind, parent), Settings(ConnectorSettings::DefaultRecord(ConnectorSettings::Atlantis))
{
}

TAtlantisDM::~TAtlantisDM() = default;

// Without a data source the result is empty. A password counts only together with a user: source
// "SHOP" with a password but no user gives the DSN alone.
QString TAtlantisDM::ConnectionStringFor(const QString &dataSource, const QString &user, const QString &password)
{
    const QString source = dataSource.trimmed();
    if (source.isEmpty())
        return QString();
    QList<QPair<QString, QString>> pairs{{QStringLiteral("DSN"), source}};
    if (!user.isEmpty()) {
        pairs.append({QStringLiteral("UID"), user});
        if (!password.isEmpty())
            pairs.append({QStringLiteral("PWD"), password});
    }
    return odbc::BuildConnectionString(pairs);
}

QString TAtlantisDM::connectionString() const
{
    return ConnectionStringFor(Settings.TextAt(Layout::AtlantisPath, Layout::TextCapacity),
                               Settings.TextAt(Layout::AtlantisUser, Layout::TextCapacity),
                               Settings.TextAt(Layout::AtlantisPassword, Layout::TextCapacity));
}

// Days added to a day number on its way to the database: with a setting of 2, day 46000 is sent as
// 46002.
int TAtlantisDM::dateDiff() const
{
    return Settings.Int32At(Layout::AtlantisDateDiff);
}

// A true ok means that the settings were read, not that the link is up. A failed open is traced
// and shown as a warning, and the connection stays closed; IsConnected tells the difference.
void TAtlantisDM::LoadSettings(bool &ok)
{
    TRemoteDbaseDM::LoadSettings(ok);
    ok = true;
    Settings = ConnectorSettings::ReadRecord(DataMod->IBTransaction, ConnectorSettings::Atlantis);
    // Has to come before the next step: m_run was begun on the old connection, which is destroyed
    // when SQLSrvDB is replaced.
    m_run.Rollback();
    SQLSrvDB = std::make_unique<odbc::Connection>();
    try {
        odbc::ConnectOptions options;
        options.LoginTimeout = 30;
        options.QueryTimeout = 600;
        SQLSrvDB->Open(connectionString(), options);
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
        warn(tr("Άγνωστο ODBC Alias: ") + Settings.TextAt(Layout::AtlantisPath, Layout::TextCapacity));
    }
}

// The open run is rolled back while its connection still exists, so rows not yet committed are
// given up.
void TAtlantisDM::Disconnect()
{
    m_run.Rollback();
    if (SQLSrvDB)
        SQLSrvDB->Close();
}

void TAtlantisDM::IsConnected(bool &ok)
{
    // The pointer is null until LoadSettings has run for the first time.
    ok = SQLSrvDB && SQLSrvDB->IsOpen();
}

// Builds the text and its parameters together, in the order of the "?" marks. "12*" becomes LIKE
// "12%", and "123" is compared with "=". An empty mask, or one made only of "%", adds no condition
// beyond the date.
QString TAtlantisDM::ItemSelect(int since, const QString &mask, int keyField, QVariantList &params)
{
    params = {since};
    QString sql = QStringLiteral("SELECT * FROM Z1_MATERIAL_KESTRANO WHERE UPDDATE >= ?");
    QString pattern = mask;
    pattern.replace(u'*', u'%');
    if (QString(mask).remove(u'%').isEmpty())
        return sql;
    sql += QStringLiteral(" AND ") + (keyField == 1 ? QStringLiteral("SubstituteCode") : QStringLiteral("Code")) +
           (pattern.contains(u'%') ? QStringLiteral(" LIKE ?") : QStringLiteral(" = ?"));
    params << pattern;
    return sql;
}

void TAtlantisDM::ImportItems(const QString &mask, int keyField)
{
    const int since = GetAppInfoInt(LastItemImportKey, FirstItemImportDay);
    QVariantList params;
    const QString sql = ItemSelect(since + dateDiff(), mask, keyField, params);
    // Turns true only when the query itself runs out of rows. After an error or a stop the
    // remembered day is kept, so the next import asks for the same rows again.
    bool readToEnd = false;
    Running = true;
    try {
        if (!SQLSrvDB || !SQLSrvDB->IsOpen())
            throw std::runtime_error("no link");
        odbc::Statement query(*SQLSrvDB);
        query.ExecDirect(sql, params);
        const int priceDecimals = AppSettings().PriceDecimals;
        for (;;) {
            // Tested before the next row is fetched, so a stop asked for by the callback on the
            // last row still counts as not read to the end.
            if (!OnItem || !Running)
                break;
            if (!query.Next()) {
                readToEnd = true;
                break;
            }
            // Starts each row from an empty record, so that a field that is not filled does not
            // show the value of the row before.
            RemoteItemRecord = TRemoteItemRecord();
            auto &item = RemoteItemRecord;
            // A column that cannot be read ends the filling of this record only: the fields after
            // it keep their defaults, the item still goes to OnItem, and the import continues.
            try {
                item.Code = Text(query.Value(QStringLiteral("Code"))).left(25);
                item.Barcode = Text(query.Value(QStringLiteral("SubstituteCode"))).left(25);
                item.Description = Text(query.Value(QStringLiteral("Description"))).left(39);
                item.RetailPrice = query.Value(QStringLiteral("rtlPrice")).toDouble();
                item.VatCode = Text(query.Value(QStringLiteral("vtcid"))).left(3);
                item.SizeTableCode = Text(query.Value(QStringLiteral("mainszlid"))).left(3);
                item.UnitCode = Text(query.Value(QStringLiteral("mu1"))).left(3);
                item.Sector = Text(query.Value(QStringLiteral("ictid"))).left(11);
                item.Rayon = Text(query.Value(QStringLiteral("igpid"))).left(11);
                item.Family = Text(query.Value(QStringLiteral("igsid"))).left(11);
                item.Subfamily = Text(query.Value(QStringLiteral("igtid"))).left(11);
                item.Size = Text(query.Value(QStringLiteral("size"))).left(5);
                item.Colour = Text(query.Value(QStringLiteral("colorcode"))).left(7);
                // The wholesale price is the only one rounded to the price decimals; the retail
                // and suggested prices are taken as read.
                item.WholesalePrice = RoundDecimals(priceDecimals, query.Value(QStringLiteral("whsprice")).toDouble());
                item.SuggestedPrice = query.Value(QStringLiteral("suggprice")).toDouble();
            } catch (const odbc::Error &error) {
                AddDebugTrace(AtlantisTrace, error.Text());
            }
            OnItem(*this);
        }
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
    } catch (const std::exception &error) {
        AddDebugTrace(AtlantisTrace, QString::fromUtf8(error.what()));
    }
    Running = false;
    if (OnItemsDone)
        OnItemsDone(*this);
    if (readToEnd)
        SetAppInfoInt(LastItemImportKey, ExchangeFiles::DayNumber(GetWorkingDate().date()));
    else
        AddDebugTrace(AtlantisTrace, QStringLiteral("Item import did not reach its end; LDATEUPDITM kept"));
}

void TAtlantisDM::BeginDocumentExport(int kind)
{
    m_kind = kind;
    m_table = kind == 1 ? QStringLiteral("Z1_PURCHASEIMP_KESTRANO") : QStringLiteral("Z1_SALESIMP_KESTRANO");
    m_nextSeq = 1;
    try {
        if (!SQLSrvDB || !SQLSrvDB->IsOpen())
            return;
        // Begun before the highest SEQ is read, so that the query and the inserts after it belong
        // to the same run.
        m_run.Begin(SQLSrvDB.get());
        odbc::Statement max(*SQLSrvDB);
        max.ExecDirect(QStringLiteral("SELECT MAX(SEQ) FROM ") + m_table);
        if (max.Next())
            m_nextSeq = max.Value(0).toInt() + 1;
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
        m_nextSeq = 1;
    }
}

// Needs BeginDocumentExport first for the table and the next SEQ. For kinds other than 1 and 2 it
// returns at once, and ok keeps the caller's value. Failures leave as exceptions, so ok is set to
// true only after the insert.
void TAtlantisDM::ExportDocumentLine(const DocumentLine &line, bool &ok)
{
    if (m_kind != 1 && m_kind != 2)
        return;
    Running = true;
    // Resets Running on every way out, including the exceptions below.
    const auto stop = qScopeGuard([this] { Running = false; });
    // The insert names SIZE1 to SIZE20. A higher index would match none of them and its quantity
    // would be lost from the size columns, so it is reported with the SQLSTATE for an unknown
    // column.
    if (line.SizeIndex > 20)
        throw odbc::Error(QStringLiteral("42S22"), 0, QStringLiteral("SIZE%1").arg(line.SizeIndex));
    if (!SQLSrvDB)
        throw odbc::Error(QStringLiteral("08003"), 0, QStringLiteral("Connection not open"));
    // Columns and values pair up by position, so a change to one list needs the same change in the
    // other: 11 here, 20 sizes and SEQ make 32. The "?" marks are counted from the columns.
    QStringList columns{QStringLiteral("DSRID"),    QStringLiteral("TRADECODE"), QStringLiteral("DSRNUMBER"),
                        QStringLiteral("DATE"),     QStringLiteral("ACCCODE"),   QStringLiteral("BRAID"),
                        QStringLiteral("ITEMCODE"), QStringLiteral("COLORCODE"), QStringLiteral("PRICE"),
                        QStringLiteral("PRCDISC1"), QStringLiteral("QTY")};
    QVariantList values{QString::number(line.RefKind),
                        QString(line.SeriesCode + line.DocNumber),
                        AllDigits(line.DocNumber) ? line.DocNumber.toInt() : 0,
                        ExchangeFiles::DayNumber(line.Date.date()) + dateDiff(),
                        line.AccountCode,
                        line.Pos,
                        line.ItemCode,
                        line.Colour,
                        line.Price,
                        line.DiscountPercent,
                        line.Quantity};
    for (int size = 1; size <= 20; ++size) {
        columns << QStringLiteral("SIZE%1").arg(size);
        // The quantity is repeated in the column of its size: 3 pieces with index 4 give SIZE4 = 3
        // and 0 in the other 19. With index 0 all twenty are 0.
        values << (size == line.SizeIndex ? line.Quantity : 0.0);
    }
    columns << QStringLiteral("SEQ");
    values << m_nextSeq;
    odbc::Statement insert(*SQLSrvDB);
    insert.ExecDirect(QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + columns.join(u',') +
                          QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(u',') +
                          u')',
                      values);
    // Moves on only after a successful insert, so a failed line does not use up a number.
    ++m_nextSeq;
    ok = true;
}

// Sets the same m_kind and m_table as the document export, so one export has to end before the
// other begins.
void TAtlantisDM::BeginPaymentExport(int kind)
{
    m_run.Begin(SQLSrvDB.get());
    m_kind = kind;
    m_table = kind == 1 ? QStringLiteral("Z1_PAYMENT_KESTRANO") : QStringLiteral("Z1_RECEIPT_KESTRANO");
}

// Unlike a document line, a failed payment is traced and reported through ok = false instead of an
// exception. Kinds other than 1 and 2 are left out before ok is touched.
void TAtlantisDM::ExportPayment(const Payment &payment, bool &ok)
{
    if (m_kind != 1 && m_kind != 2)
        return;
    ok = false;
    Running = true;
    const auto stop = qScopeGuard([this] { Running = false; });
    if (payment.DocNumber != m_paymentDocument) {
        m_paymentDocument = payment.DocNumber;
        m_lineNumber = 1;
    } else {
        ++m_lineNumber;
    }
    try {
        if (!SQLSrvDB)
            return;
        odbc::Statement insert(*SQLSrvDB);
        insert.ExecDirect(QStringLiteral("INSERT INTO ") + m_table +
                              QStringLiteral(" (DSRID, TRADECODE, FTRDATE, BRAID, CUSCODE, TRNID, LINEVALUE, "
                                             "CREDITCARDNUM, ISCREDITCARD, INSTALLMENTS, LINENUM) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {payment.RefKind, QString(payment.SeriesCode + payment.DocNumber),
                           ExchangeFiles::DayNumber(payment.Date.date()) + dateDiff(), payment.Pos.toInt(),
                           payment.AccountCode, payment.PayModeCode, payment.Value, payment.CardNumber,
                           payment.CardNumber.trimmed().isEmpty() ? 0 : 1, payment.Instalments, m_lineNumber});
        ok = true;
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
    }
}

// Adds a customer only when the code is not there yet; an existing row is not updated. There are
// 11 marks for 10 columns because the first one belongs to the EXISTS test, which is why the
// caller passes the code twice.
QString TAtlantisDM::CustomerInsertSql()
{
    return QStringLiteral("IF NOT EXISTS (SELECT CODE FROM Z1_CUSTOMER_KESTRANO WHERE CODE = ?) "
                          "INSERT INTO Z1_CUSTOMER_KESTRANO (CODE, NAME, STREET1, ZIPCODE, DISTRICT1, PHONE11, OCCUP, "
                          "AFM, DOY, FPASTATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

int TAtlantisDM::ExportCustomer(const TRemoteCustomerRecord &record)
{
    Running = true;
    const auto stop = qScopeGuard([this] { Running = false; });
    try {
        if (!SQLSrvDB)
            return 0;
        // Called for each customer, so it relies on m_run accepting a Begin while a run is already
        // open.
        m_run.Begin(SQLSrvDB.get());
        odbc::Statement insert(*SQLSrvDB);
        insert.ExecDirect(CustomerInsertSql(), {record.Code, record.Code, record.Name, record.Address1, record.Zip,
                                                record.Area, record.Phone1, record.Job, record.TaxId,
                                                record.TaxOffice, record.VatStatus});
        // Means that the statement went through, which is also the case when the customer already
        // existed and nothing was added.
        return 1;
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
        return 0;
    }
}

// Both days are included. The trade codes replace those of the last call, and an error also drops
// the codes read so far. A result of 0 can therefore mean no documents, no connection or a failed
// query.
int TAtlantisDM::OpenDocumentList(int day1, int day2)
{
    DocumentList.clear();
    try {
        if (!SQLSrvDB)
            return 0;
        odbc::Statement query(*SQLSrvDB);
        query.ExecDirect(QStringLiteral("SELECT TRADECODE FROM Z_FINTRADE WHERE (FTRDATE >= ? AND FTRDATE <= ?)"),
                         {day1 + dateDiff(), day2 + dateDiff()});
        while (query.Next())
            DocumentList << Text(query.Value(0));
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
        DocumentList.clear();
    }
    return int(DocumentList.size());
}

int TAtlantisDM::OpenDocument(const QString &tradeCode)
{
    DocumentRows.clear();
    try {
        if (!SQLSrvDB)
            return 0;
        odbc::Statement query(*SQLSrvDB);
        query.ExecDirect(QStringLiteral("SELECT * FROM Z1_SALES_KESTRANO WHERE TRADECODE = ?"), {tradeCode});
        while (query.Next()) {
            QVariantMap row;
            // Names are stored in upper case, so readers of DocumentRows have to use upper-case
            // keys whatever case the driver reports.
            for (int column = 0; column < query.ColumnCount(); ++column)
                row.insert(query.ColumnName(column).toUpper(), query.Value(column));
            DocumentRows << row;
        }
    } catch (const odbc::Error &error) {
        AddDebugTrace(AtlantisTrace, error.Text());
        // A document read in part is dropped, so callers get all its rows or none.
        DocumentRows.clear();
    }
    return int(DocumentRows.size());
}

// Takes the series from the five characters after the first two of the trade code: "01ABCDE123"
// looks for "ABCDE". Gives -1 when nothing is found.
int TAtlantisDM::FindDocSeries(const QString &tradeCode)
{
    const QVariant id = fb::SelectValue(DataMod->IBTransaction,
                                        QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_REFCODE = :REFCODE"),
                                        {{QStringLiteral("REFCODE"), tradeCode.mid(2, 5)}});
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

// Goes from the series to its document kind and returns the type of that kind. A result of 0 also
// stands for an unknown series or a type that is NULL.
int TAtlantisDM::GetDocSeriesType(int dsId)
{
    const QVariant type = fb::SelectValue(
        DataMod->IBTransaction,
        QStringLiteral("SELECT DK.DK_TYPE FROM DOCKIND DK, DOCSERIES DS WHERE DS.DK_ID = DK.DK_ID AND DS.DS_ID = :CODE"),
        {{QStringLiteral("CODE"), dsId}});
    return type.isValid() && !type.isNull() ? type.toInt() : 0;
}
