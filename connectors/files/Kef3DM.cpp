/*
 * Exchanges items and stock movements with a Kef database over ODBC, reading and writing its
 * StockItem, VAT and StockTrans tables. LoadSettings has to come first, since it reads the
 * settings and opens the connection that the rest works on. An import runs one SELECT and hands
 * each row to OnItem through the shared RemoteItemRecord. Both exports follow a begin, one call
 * per record, end pattern: the begin method prepares statements, the calls reuse them, and the end
 * method drops them. ODBC errors are traced and turned into a result or a skipped step instead of
 * reaching the caller.
 */
#include "Kef3DM.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/DataMod.h>
#include <core/numbers/Rounding.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/debugtrace.h>

#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace Layout = ConnectorSettings::Layout;

namespace {

const QString KefTrace = QStringLiteral("TKEF3RwDM");

// Null and blank-padded column values both come out as plain trimmed text, so they compare equal
// to an empty string.
QString ItemText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The item's columns as the export writes them, in the order of the insert.
const QStringList ExportColumns{
    QStringLiteral("sCode"),      QStringLiteral("sName"),      QStringLiteral("sVATCode"),
    QStringLiteral("sFeature1"),  QStringLiteral("sFeature2"),  QStringLiteral("sUnitsRel"),
    QStringLiteral("sStandcost"), QStringLiteral("sUsrNums01"), QStringLiteral("sUsrNums02"),
    QStringLiteral("sUsrNums04"), QStringLiteral("sSuplCode"),  QStringLiteral("sSupplier"),
    QStringLiteral("sUsrTbl1"),   QStringLiteral("sFactCode"),  QStringLiteral("sUnitOM"),
    QStringLiteral("sRelCode"),   QStringLiteral("sChngPrice"), QStringLiteral("sInsDate"),
    QStringLiteral("sUsrStrs03"), QStringLiteral("sUsrStrs04"), QStringLiteral("sUsrDates01")};

// An invalid date becomes a null variant, which SameValue treats as equal to an empty stored date.
QVariant DateValue(const QDateTime &value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

// The values of ExportColumns for an item.
QVariantMap ExportValues(const TRemoteItemRecord &record, bool forUpdate)
{
    // Only the first character of the sector counts: "3A" gives 3, while "A3" and an empty sector
    // give 0.
    const QChar sector = record.Sector.isEmpty() ? QChar() : record.Sector.front();
    QVariantMap values;
    values[QStringLiteral("sCode")] = record.Code;
    // An insert sends the description as it is; an update sends the converted form, the one
    // ExportItem compares by.
    values[QStringLiteral("sName")] = forUpdate ? LatinToGreekLookalikes(record.Description) : record.Description;
    values[QStringLiteral("sVATCode")] = record.VatCode;
    values[QStringLiteral("sFeature1")] = record.Rayon;
    values[QStringLiteral("sFeature2")] = record.Family;
    // The lot size loses its fraction without rounding, so 12.9 is sent as 12.
    values[QStringLiteral("sUnitsRel")] = int(std::trunc(record.LotSize));
    values[QStringLiteral("sStandcost")] = record.SupplierPrice;
    values[QStringLiteral("sUsrNums01")] = record.SupplierPrice;
    values[QStringLiteral("sUsrNums02")] = record.NetCost;
    values[QStringLiteral("sUsrNums04")] = record.RetailPrice;
    values[QStringLiteral("sSuplCode")] = record.SupplierItemCode;
    values[QStringLiteral("sSupplier")] = record.SupplierCode;
    values[QStringLiteral("sUsrTbl1")] = sector.isDigit() ? sector.digitValue() : 0;
    values[QStringLiteral("sFactCode")] = record.Barcode;
    values[QStringLiteral("sUnitOM")] = record.StockUnitCode;
    values[QStringLiteral("sRelCode")] = record.ParentCode;
    values[QStringLiteral("sChngPrice")] = DateValue(record.SupplierPriceDate);
    values[QStringLiteral("sInsDate")] = DateValue(record.InsertDate);
    values[QStringLiteral("sUsrStrs03")] = record.Revision;
    values[QStringLiteral("sUsrStrs04")] = record.Active;
    values[QStringLiteral("sUsrDates01")] = DateValue(record.RecordDate);
    return values;
}

// A stored value against the one to send: texts trimmed, numbers within a
// hundredth of a cent, dates by day and time.
bool SameValue(const QVariant &stored, const QVariant &sent)
{
    // A null matches only a null or blank text. A stored null against a sent 0 is a difference,
    // because 0 reads as the text "0".
    if (stored.isNull() || sent.isNull())
        return ItemText(stored).isEmpty() && ItemText(sent).isEmpty();
    // The type of the sent value picks the comparison, so a number the driver returns as text is
    // still compared as a number. For example, 1.23456 and 1.23459 count as equal, 1.2345 and
    // 1.2346 do not.
    const int type = sent.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int)
        return std::fabs(stored.toDouble() - sent.toDouble()) < 0.00005;
    if (type == QMetaType::QDateTime)
        return stored.toDateTime() == sent.toDateTime();
    return ItemText(stored) == ItemText(sent);
}

} // namespace

// Settings holds the default record until LoadSettings replaces it with the stored one.
TKEF3RwDM::TKEF3RwDM(int backOfficeKind, QObject *parent)
    : TRemoteDbaseDM(backOfficeKind, parent), Settings(ConnectorSettings::DefaultRecord(ConnectorSettings::Kef))
{
}

TKEF3RwDM::~TKEF3RwDM() = default;

QString TKEF3RwDM::ConnectionStringFor(const QString &alias)
{
    return odbc::BuildConnectionString({{QStringLiteral("DSN"), alias.trimmed()}});
}

QString TKEF3RwDM::connectionString(const QString &alias) const
{
    return ConnectionStringFor(alias);
}

QString TKEF3RwDM::AlternativeCodeColumn(const QString &stored)
{
    // A column name cannot be bound as a parameter and is joined into the SQL text, so only
    // letters, digits and underscores pass, with no digit in front. A name with a space in it, or
    // an empty one, falls back to sFactCode.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString name = stored.trimmed();
    return plain.match(name).hasMatch() ? name : QStringLiteral("sFactCode");
}

// Builds the import query and fills params to match its placeholders: none without a WHERE,
// otherwise one. The column order is fixed, because ImportItems reads the values by position.
QString TKEF3RwDM::ItemSelect(const QString &altColumn, int keyField, const QString &mask, QVariantList &params)
{
    params.clear();
    QString sql = QStringLiteral("SELECT sCode, ") + altColumn +
                  QStringLiteral(", sName, sRetailPr, sVATCode, sSuplCode FROM StockItem");
    QString pattern = mask;
    pattern.replace(u'*', u'%');
    // An empty mask, or one made of % alone, selects the whole table. Otherwise "12*" becomes LIKE
    // with "12%", and "123" without a wildcard becomes an exact match.
    if (QString(mask).remove(u'%').isEmpty())
        return sql;
    const QString keyColumn = keyField == 1 ? altColumn : QStringLiteral("sCode");
    sql += QStringLiteral(" WHERE ") + keyColumn + (pattern.contains(u'%') ? QStringLiteral(" LIKE ?") : QStringLiteral(" = ?"));
    params << pattern;
    return sql;
}

void TKEF3RwDM::LoadSettings(bool &ok)
{
    TRemoteDbaseDM::LoadSettings(ok);
    // ok reports true even when the connection fails below; IsConnected tells whether the database
    // is really open.
    ok = true;
    Settings = ConnectorSettings::ReadRecord(DataMod->IBTransaction, ConnectorSettings::Kef);
    const QString alias = Settings.TextAt(Layout::KefPath, Layout::TextCapacity);
    // m_run was given a raw pointer to the current connection, so it must let go before the next
    // line destroys that object.
    m_run.Rollback();
    Kef3DB = std::make_unique<odbc::Connection>();
    try {
        Kef3DB->Open(connectionString(alias));
    } catch (const odbc::Error &error) {
        AddDebugTrace(KefTrace, error.Text());
        warn(tr("Άγνωστο ODBC Alias: ") + alias);
    }
}

// Ends the transaction and frees the statements while their connection is still open, and closes
// it last. It can be called when nothing was ever opened.
void TKEF3RwDM::Disconnect()
{
    m_run.Rollback();
    m_qry1.reset();
    m_qry2.reset();
    m_existQry.reset();
    m_insQry.reset();
    m_updQry.reset();
    if (Kef3DB)
        Kef3DB->Close();
}

void TKEF3RwDM::IsConnected(bool &ok)
{
    ok = Kef3DB && Kef3DB->IsOpen();
}

// Reads the matching items one at a time and calls OnItem for each. OnItemsDone is called at the
// end even if the query failed or there was no connection, so a caller waiting for it is not left
// hanging.
void TKEF3RwDM::ImportItems(const QString &mask, int keyField)
{
    const QString altColumn =
        AlternativeCodeColumn(Settings.TextAt(Layout::KefItemCodeColumn, Layout::KefItemCodeColumnCapacity));
    QVariantList params;
    const QString sql = ItemSelect(altColumn, keyField, mask, params);
    Running = true;
    try {
        if (!Kef3DB || !Kef3DB->IsOpen())
            throw std::runtime_error("no link");
        odbc::Statement query(*Kef3DB);
        query.ExecDirect(sql, params);
        // Running is tested before each fetch, so a handler can stop the import by clearing it.
        // Without an OnItem handler no row is fetched.
        while (OnItem && Running && query.Next()) {
            RemoteItemRecord = TRemoteItemRecord();
            try {
                // Texts are cut to 25, 39 or 3 characters before they go into the record. If a
                // value throws, the fields after it keep their defaults and the record is still
                // handed over.
                RemoteItemRecord.Code = ItemText(query.Value(0)).left(25);
                RemoteItemRecord.Barcode = ItemText(query.Value(1)).left(25);
                RemoteItemRecord.Description = ItemText(query.Value(2)).left(39);
                RemoteItemRecord.RetailPrice = query.Value(3).toDouble();
                RemoteItemRecord.VatCode = ItemText(query.Value(4)).left(3);
                RemoteItemRecord.SupplierItemCode = ItemText(query.Value(5)).left(25);
            } catch (const std::exception &error) {
                AddDebugTrace(KefTrace, QString::fromUtf8(error.what()));
            }
            RemoteItemRecord.Description = ToLookAlikeScript(RemoteItemRecord.Description);
            OnItem(*this);
        }
    } catch (const odbc::Error &error) {
        AddDebugTrace(KefTrace, error.Text());
    } catch (const std::exception &error) {
        AddDebugTrace(KefTrace, QString::fromUtf8(error.what()));
    }
    Running = false;
    if (OnItemsDone)
        OnItemsDone(*this);
}

void TKEF3RwDM::BeginStockExport(int &keyField)
{
    // Tells the caller to identify stock lines by the item code, which the query below looks up in
    // sCode. It is set even when there is no connection.
    keyField = 0;
    m_qry1.reset();
    m_qry2.reset();
    if (!Kef3DB || !Kef3DB->IsOpen())
        return;
    try {
        m_run.Begin(Kef3DB.get());
        m_qry1 = std::make_unique<odbc::Statement>(*Kef3DB);
        // Finds the item's internal id and its VAT id and rate in one step. An item whose VAT code
        // has no row in VAT gives no result, so its stock line is not exported.
        m_qry1->Prepare(QStringLiteral("SELECT sFileId, FpaId, Fpadata FROM StockItem, VAT WHERE sCode = ? "
                                       "AND sVATCode = FpaCode"));
        m_qry2 = std::make_unique<odbc::Statement>(*Kef3DB);
        m_qry2->Prepare(QStringLiteral(
            "INSERT INTO StockTrans (sFileId, stDate, stLocation, stTransKind, stQuant, stValue, stPrice, stInsDate, "
            "stTime, stVATid, stFCPrice, stFCValue, stUserId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    } catch (const odbc::Error &error) {
        AddDebugTrace(KefTrace, error.Text());
        // Both statements go together, so ExportStockLine sees either a complete pair or nothing
        // to work with.
        m_qry1.reset();
        m_qry2.reset();
    }
}

// Frees the statements only; the transaction begun in BeginStockExport is not ended here.
void TKEF3RwDM::EndStockExport()
{
    m_qry1.reset();
    m_qry2.reset();
}

// Writes one stock movement. ok becomes true only after the insert has succeeded; an unknown item,
// an unprepared export or an ODBC error leaves it false.
void TKEF3RwDM::ExportStockLine(const QString &itemCode, const QString &, const QDateTime &date, double quantity,
                                double value, double, int kind, int house, bool &ok)
{
    ok = false;
    if (!m_qry1 || !m_qry2)
        return;
    try {
        m_qry1->Execute({itemCode});
        if (!m_qry1->Next()) {
            m_qry1->CloseCursor();
            return;
        }
        const QVariant fileId = m_qry1->Value(0);
        const QVariant vatId = m_qry1->Value(1);
        const double rate = m_qry1->Value(2).toDouble();
        // The values are copied out first, then the cursor is closed so that the prepared
        // statement can be executed again for the next line.
        m_qry1->CloseCursor();
        // The sign depends on the kind. For kind 3 both value and quantity turn, so 124 for 2
        // pieces becomes -124 for -2 and the price stays 62.
        if (kind == 2 || kind == 3 || kind == 5)
            value = -value;
        if (kind == 3)
            quantity = -quantity;
        // The kind is translated through the settings. A kind without a cell, or a cell with a
        // negative number, is written unchanged.
        const int cell = ConnectorSettings::DocKindCell(Layout::KefDocKinds, kind);
        const int mapped = cell < 0 ? kind : Settings.Int16At(cell);
        // The price comes from the value with VAT still in it, and a zero quantity gives 0 instead
        // of a division by zero. With value 124, quantity 2 and rate 24, price is 62 and net is
        // 124 * 100 / 124 = 100.
        const double price = quantity == 0 ? 0 : value / quantity;
        const double net = RoundAmount(value * 100 / (rate + 100));
        // The clock is read once, so the insert date (cut to midnight) and the time belong to the
        // same moment.
        const QDateTime now = QDateTime::currentDateTime();
        m_qry2->Execute({fileId, date, house, mapped < 0 ? kind : mapped, quantity, net, price,
                         QDateTime(now.date(), QTime(0, 0)), now, vatId, price, net, 1});
        ok = true;
    } catch (const odbc::Error &error) {
        AddDebugTrace(KefTrace, error.Text());
    }
}

void TKEF3RwDM::BeginItemExport()
{
    m_existQry.reset();
    m_insQry.reset();
    m_updQry.reset();
    if (!Kef3DB || !Kef3DB->IsOpen())
        return;
    QStringList updates;
    // sCode is the search key and sInsDate belongs to the first insert, so an update leaves both
    // alone. ExportItem must skip the same two columns when it builds its row, or the values would
    // shift against the placeholders.
    for (const QString &column : ExportColumns)
        if (column != u"sCode" && column != u"sInsDate")
            updates << column + QStringLiteral(" = ?");
    try {
        m_existQry = std::make_unique<odbc::Statement>(*Kef3DB);
        m_existQry->Prepare(QStringLiteral(
            "SELECT sChngPrice, sCode, sFactCode, sFeature1, sFeature2, sFileId, sInsDate, sName, sRelCode, "
            "sStandcost, sSuplCode, sSupplier, sUnitOM, sUnitsRel, sUsrNums01, sUsrNums02, sUsrNums04, sUsrStrs03, "
            "sUsrStrs04, sUsrDates01, sUsrTbl1, sVATCode FROM StockItem WHERE sCode = ?"));
        m_insQry = std::make_unique<odbc::Statement>(*Kef3DB);
        // Column names and question marks both come from ExportColumns, so a column added there
        // also needs a value in ExportValues and a place in the SELECT above.
        m_insQry->Prepare(QStringLiteral("INSERT INTO StockItem (") + ExportColumns.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") +
                          QStringList(ExportColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                          u')');
        m_updQry = std::make_unique<odbc::Statement>(*Kef3DB);
        m_updQry->Prepare(QStringLiteral("UPDATE StockItem SET ") + updates.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE sFileId = ?"));
    } catch (const odbc::Error &error) {
        AddDebugTrace(KefTrace, error.Text());
        // ExportItem tests only m_existQry, so clearing it after any failed Prepare switches off
        // the whole item export.
        m_existQry.reset();
    }
}

void TKEF3RwDM::EndItemExport()
{
    m_existQry.reset();
    m_insQry.reset();
    m_updQry.reset();
}

// Inserts or updates one item by its code. Returns 1 for an insert, 2 for an update, -1 when the
// stored row already matches, and 0 when nothing is prepared or an ODBC error occurs.
int TKEF3RwDM::ExportItem(const TRemoteItemRecord &record)
{
    if (!m_existQry)
        return 0;
    try {
        m_existQry->Execute({record.Code});
        if (!m_existQry->Next()) {
            m_existQry->CloseCursor();
            const QVariantMap values = ExportValues(record, false);
            QVariantList row;
            for (const QString &column : ExportColumns)
                row << values.value(column);
            m_insQry->Execute(row);
            return 1;
        }
        const QVariantMap values = ExportValues(record, true);
        bool differs = false;
        for (const QString &column : ExportColumns) {
            if (column == u"sInsDate")
                continue;
            QVariant stored = m_existQry->Value(column);
            QVariant sent = values.value(column);
            if (column == u"sName") {
                // Both names get the same conversion before the comparison, so a name that differs
                // only in the letters it replaces does not cause an update.
                stored = LatinToGreekLookalikes(ItemText(stored));
                sent = LatinToGreekLookalikes(sent.toString());
            }
            differs = differs || !SameValue(stored, sent);
        }
        // The row id has to be read before the cursor closes. The update addresses the row by this
        // id, bound last to match the WHERE at the end of the statement.
        const QVariant fileId = m_existQry->Value(QStringLiteral("sFileId"));
        m_existQry->CloseCursor();
        if (!differs)
            return -1;
        QVariantList row;
        for (const QString &column : ExportColumns)
            if (column != u"sCode" && column != u"sInsDate")
                row << values.value(column);
        row << fileId;
        m_updQry->Execute(row);
        return 2;
    } catch (const odbc::Error &error) {
        AddDebugTrace(KefTrace, error.Text());
        // An error may have left the lookup's cursor open, and the next item executes the same
        // statement.
        m_existQry->CloseCursor();
        return 0;
    }
}
