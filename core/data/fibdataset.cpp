/*
 * Reads a select statement into a dataset in batches and sends changed records by separate insert,
 * modify and delete statements. Opening runs the select, binds its columns to field slots and
 * works out the run order: the server then sorts by the first column alone, and rows that share it
 * are sorted here. With row pages set, reading goes through a private snapshot transaction, from
 * which pages can be read again. A rising fieldSerial makes cached key slots and parameter plans
 * be rebuilt. New filters or orders replace the select text, which closes an open dataset first.
 */
#include "fibdataset.h"

#include "WaitCursor.h"
#include "dataset_p.h"
#include "dataseterror.h"
#include "fibdataset_p.h"
#include "sqlmarkers.h"

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

fb::Connection *defaultDatabase()
{
    return DataMod ? &DataMod->IBase : nullptr;
}

fb::Transaction *defaultTransaction()
{
    return DataMod ? &DataMod->IBTransaction : nullptr;
}

// Integers are told apart by their length in bytes: 2 gives ftSmallint, 4 ftInteger, 8 ftLargeint.
TFieldType fieldType(const fb::Column &column)
{
    switch (column.kind) {
    case fb::ColumnKind::Integer:
        return column.length <= 2 ? ftSmallint : column.length <= 4 ? ftInteger : ftLargeint;
    case fb::ColumnKind::Numeric:
        return ftBCD;
    case fb::ColumnKind::Float:
        return ftFloat;
    case fb::ColumnKind::Text:
        return ftString;
    case fb::ColumnKind::Date:
        return ftDate;
    case fb::ColumnKind::Time:
        return ftTime;
    case fb::ColumnKind::Timestamp:
        return ftDateTime;
    case fb::ColumnKind::TextBlob:
        return ftMemo;
    case fb::ColumnKind::Blob:
        return ftBlob;
    case fb::ColumnKind::Boolean:
        return ftBoolean;
    case fb::ColumnKind::Bytes:
        return ftBytes;
    case fb::ColumnKind::Null:
        break;
    }
    return ftUnknown;
}

} // namespace


namespace {

using fibdataset_detail::ParamSource;
using fibdataset_detail::ChangeStatement;

// The name of a result column given as alias.column or column.
QString columnName(const QString &expression)
{
    const QString name = expression.trimmed();
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

// An order list without comments and with single blanks, for comparing.
QString plainOrder(const QString &order)
{
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = order;
    text.remove(comments);
    text.replace(blanks, QStringLiteral(" "));
    text.replace(QStringLiteral(" ,"), QStringLiteral(","));
    text.replace(QStringLiteral(", "), QStringLiteral(","));
    return text.trimmed().toUpper();
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Compares two values as the server orders them ascending: Null first, trailing
// blanks of texts ignored, texts by their bytes in the database's code page.
int compareAsServer(const QVariant &a, const QVariant &b)
{
    // Two Nulls are equal, which keeps records without a value together in one run.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        const QString x = fibdataset_detail::withoutTrailingBlanks(a.toString());
        const QString y = fibdataset_detail::withoutTrailingBlanks(b.toString());
        // For plain ASCII the order of QString is already the byte order, which spares the
        // conversion.
        if (isAscii(x) && isAscii(y))
            return x.compare(y);
        const QByteArray bx = ConvertCodePage(x, CodePageNone);
        const QByteArray by = ConvertCodePage(y, CodePageNone);
        // The bytes are compared unsigned: where char is signed, letters above 0x7F would
        // otherwise sort before ASCII.
        return std::lexicographical_compare(bx.begin(), bx.end(), by.begin(), by.end(),
                                            [](char l, char r) { return uchar(l) < uchar(r); })
                   ? -1
                   : bx == by ? 0 : 1;
    }
    // Values that cannot be ordered against each other count as equal.
    const QPartialOrdering order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
}

bool isWordChar(QChar c)
{
    // The "$" belongs to names, so "X$ORDER" is one word and is not taken for ORDER.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The select statement with "<lead> >= :PAGE_FIRST_KEY" joined to the conditions of
// its outermost level (its WHERE, or a WHERE of its own before the last ORDER BY).
// Empty when that level has a clause the condition cannot simply be joined to
// (grouping, a union, a plan, a row limit, a common table expression) or no ORDER BY.
QString pagedSql(const QString &sql, const QString &lead)
{
    static const QStringList refused{QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                     QStringLiteral("PLAN"), QStringLiteral("ROWS"), QStringLiteral("FIRST"),
                                     QStringLiteral("SKIP"), QStringLiteral("WITH"), QStringLiteral("WINDOW"),
                                     QStringLiteral("OFFSET"), QStringLiteral("FETCH"), QStringLiteral("FOR")};
    qsizetype where = -1;
    qsizetype order = -1;
    int depth = 0;
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < size ? sql.at(i + 1) : QChar();
        // Quoted text and comments are jumped over, so an ORDER or a bracket inside them does not
        // count. One without an end makes the result empty, and InternalOpen then does without
        // pages.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            if (end < 0)
                return {};
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return {};
            i = end + 1;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return {};
            i = end;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && isWordChar(c) && (i == 0 || !isWordChar(sql.at(i - 1)))) {
            qsizetype end = i;
            while (end < size && isWordChar(sql.at(end)))
                ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            if (word == u"WHERE")
                where = i;
            else if (word == u"ORDER")
                order = i;
            else if (refused.contains(word))
                return {};
            i = end - 1;
        }
    }
    if (order < 0 || (where >= 0 && where > order))
        return {};
    const QString condition = lead + QStringLiteral(" >= :PAGE_FIRST_KEY ");
    if (where < 0)
        return sql.left(order) + QStringLiteral(" WHERE ") + condition + sql.mid(order);
    // The old conditions go into brackets because AND binds tighter than OR: "WHERE A=1 OR B=2
    // ORDER BY NAME" becomes "WHERE ( A=1 OR B=2 ) AND NAME >= :PAGE_FIRST_KEY ORDER BY NAME".
    return sql.left(where + 5) + QStringLiteral(" (") + sql.mid(where + 5, order - where - 5) + QStringLiteral(") AND ")
           + condition + sql.mid(order);
}

} // namespace


TFIBDataSet::TFIBDataSet(QObject *parent) : TDataSet(parent), m(std::make_unique<Impl>())
{
}

TFIBDataSet::~TFIBDataSet()
{
    // The transaction may outlive this dataset and must not call back into it.
    StopListening();
}

// A connection set here wins, then that of the dataset's own transaction, then the program's.
fb::Connection *TFIBDataSet::Database() const
{
    if (m->database)
        return m->database;
    if (m->transaction)
        return m->transaction->connection();
    return defaultDatabase();
}

void TFIBDataSet::SetDatabase(fb::Connection *database)
{
    m->database = database;
}

// The program's transaction stands in only for a dataset on the program's connection. One given
// another connection gets null until SetTransaction is called.
fb::Transaction *TFIBDataSet::Transaction() const
{
    if (m->transaction)
        return m->transaction;
    return !m->database || m->database == defaultDatabase() ? defaultTransaction() : nullptr;
}

void TFIBDataSet::SetTransaction(fb::Transaction *transaction)
{
    m->transaction = transaction;
}

fb::Transaction *TFIBDataSet::RequireTransaction() const
{
    fb::Transaction *transaction = Transaction();
    if (!transaction)
        throw DataSetError(QCoreApplication::translate("TDataSet", "%1: Transaction not assigned").arg(Name()));
    return transaction;
}

QString TFIBDataSet::SelectSQL() const
{
    return m->selectSql;
}

// The parameters are reset to the names found in the new text, so a caller that wants to keep
// their values saves them first and goes through ReplaceSelect.
void TFIBDataSet::SetSelectSQL(const QString &sql)
{
    if (Active())
        Close();
    m->selectSql = sql;
    m->select.setSql(sql);
    Params().Reset(m->select.paramNames());
}

QString TFIBDataSet::InsertSQL() const
{
    return m->insertSql;
}

void TFIBDataSet::SetInsertSQL(const QString &sql)
{
    m->insertSql = sql;
}

QString TFIBDataSet::ModifySQL() const
{
    return m->modifySql;
}

void TFIBDataSet::SetModifySQL(const QString &sql)
{
    m->modifySql = sql;
}

QString TFIBDataSet::DeleteSQL() const
{
    return m->deleteSql;
}

void TFIBDataSet::SetDeleteSQL(const QString &sql)
{
    m->deleteSql = sql;
}

void TFIBDataSet::SetWrittenWhenChanged(const QStringList &columns)
{
    m->keptColumns.clear();
    for (const QString &column : columns)
        m->keptColumns << column.toUpper();
}

void TFIBDataSet::SetCopiedColumns(const QStringList &columns)
{
    m->copiedColumns.clear();
    for (const QString &column : columns)
        m->copiedColumns << column.toUpper();
    // Makes KeySlots and the parameter plans of RunSql be worked out again at their next use.
    ++m->fieldSerial;
}

QString TFIBDataSet::RefreshSQL() const
{
    return m->refreshSql;
}

void TFIBDataSet::SetRefreshSQL(const QString &sql)
{
    m->refreshSql = sql;
}

QString TFIBDataSet::RunOrder() const
{
    return m->runOrder;
}

void TFIBDataSet::SetRunOrder(const QString &order)
{
    m->runOrder = order;
    // Forgets which statement pageSql was made from, so InternalOpen builds it again for the new
    // first column.
    m->pageSqlOf.clear();
}

void TFIBDataSet::SetRowPages(int pageRows, int heldPages)
{
    // A size of 0 or less turns pages off, and fewer than two held pages are raised to two.
    m->pageRows = std::max(pageRows, 0);
    m->heldPages = std::max(heldPages, 2);
}

int TFIBDataSet::RowPages() const
{
    return m->pageRows;
}

// Without pages the list is read in the dataset's usual transaction. With pages it gets one of its
// own, so a commit in the usual one does not end its cursor.
fb::Transaction *TFIBDataSet::ReadTransaction()
{
    fb::Transaction *transaction = RequireTransaction();
    if (m->pageRows <= 0)
        return transaction;
    if (!m->snapshot) {
        m->snapshot = std::make_unique<fb::Transaction>();
        // In Firebird "concurrency" is snapshot isolation: reads see the database as it was when
        // the transaction started, so pages read later fit the earlier ones.
        m->snapshot->setParams({QStringLiteral("concurrency"), QStringLiteral("nowait"), QStringLiteral("read")});
    }
    if (m->snapshot->connection() != transaction->connection()) {
        if (m->snapshot->isActive())
            m->snapshot->commit();
        m->snapshot->setConnection(transaction->connection());
    }
    return m->snapshot.get();
}

// Lets the server sort by the first run-order column only: "ORDER BY NAME, ID" becomes "ORDER BY
// NAME". This needs everything after the last ORDER BY to equal the run order, apart from blanks,
// case and comments; a row limit behind it makes them differ.
bool TFIBDataSet::UseRunOrder(const QString &sql, QString &reshaped) const
{
    if (m->runOrder.trimmed().isEmpty())
        return false;
    const qsizetype at = sql.lastIndexOf(QStringLiteral("ORDER BY"), -1, Qt::CaseInsensitive);
    if (at < 0 || plainOrder(sql.mid(at + 8)) != plainOrder(m->runOrder))
        return false;
    reshaped = sql.left(at) + QStringLiteral("ORDER BY ") + m->runOrder.section(QLatin1Char(','), 0, 0).trimmed();
    return true;
}

void TFIBDataSet::ExecuteSelect(bool runOrder)
{
    // Listening stops before the commit below, which would otherwise call TransactionEnds and read
    // the old list to its end.
    if (m->pageRows > 0) {
        // Nothing reads the snapshot in use any more: a new one each time the
        // statement runs, so the list shows the database as it is now.
        StopListening();
        if (m->select.isOpen())
            m->select.close();
        if (m->page.isOpen())
            m->page.close();
    }
    fb::Transaction *transaction = ReadTransaction();
    m->readsSnapshot = transaction == m->snapshot.get();
    if (m->readsSnapshot) {
        if (transaction->isActive())
            transaction->commit();
        transaction->start();
    }
    QString reshaped;
    m->runActive = runOrder && UseRunOrder(m->selectSql, reshaped);
    const QString &sql = m->runActive ? reshaped : m->selectSql;
    if (m->select.sql() != sql)
        m->select.setSql(sql);
    m->select.setTransaction(transaction);
    for (int i = 0; i < Params().Count(); ++i)
        m->select.setParam(Params().Items(i).Name(), Params().Items(i).Value());
    // Rows and keys of an earlier reading go. A new cursor may return the records sent before, and
    // a key kept here would make InternalFetch drop them.
    m->run.clear();
    m->sentKeys.clear();
    m->select.execute();
    // The open cursor depends on this transaction, so its end has to be heard of; one transaction
    // at a time is listened to.
    if (m->listening != transaction) {
        StopListening();
        transaction->addEndListener(this, [this](bool lost) { TransactionEnds(lost); });
        m->listening = transaction;
    }
}

void TFIBDataSet::InternalOpen()
{
    ExecuteSelect();
    for (int i = 0; i < m->select.columnCount(); ++i) {
        const fb::Column &column = m->select.column(i);
        // Texts take their length, numerics their decimals: a scale of -2 gives 2.
        const int size = column.kind == fb::ColumnKind::Text ? column.length
                                                             : column.kind == fb::ColumnKind::Numeric ? -column.scale : 0;
        BindColumn(column.name, fieldType(column), size, false);
    }
    EndBinding();
    // Slots may have moved with the new binding, so key slots and parameter plans made before are
    // stale.
    ++m->fieldSerial;
    ReadOrigins();
    m->runSlots.clear();
    m->runLeadSlot = -1;
    if (m->runActive) {
        const QStringList columns = m->runOrder.split(QLatin1Char(','));
        for (const QString &column : columns) {
            const int index = m->select.columnIndex(columnName(column));
            if (index < 0) {
                // Not a column of the result: the server sorts the whole order after all.
                ExecuteSelect(false);
                return;
            }
            // The first column forms the runs; the others sort the rows inside one.
            if (m->runLeadSlot < 0)
                m->runLeadSlot = index;
            else
                m->runSlots.push_back(index);
        }
    }
    const bool paged = m->pageRows > 0 && m->runActive && m->runLeadSlot >= 0;
    if (paged && m->pageSqlOf != m->select.sql()) {
        m->pageSqlOf = m->select.sql();
        m->pageSql = pagedSql(m->pageSqlOf, m->runOrder.section(QLatin1Char(','), 0, 0).trimmed());
    }
    // An empty pageSql means the condition could not be joined in, so no pages are set up.
    if (paged && !m->pageSql.isEmpty()) {
        std::vector<int> keySlots{m->runLeadSlot};
        keySlots.insert(keySlots.end(), m->runSlots.begin(), m->runSlots.end());
        HoldRecordsInPages(m->pageRows, m->heldPages, std::move(keySlots));
    }
}

// A closed cursor is not yet the end: the last run may still wait in m->run.
bool TFIBDataSet::MoreToRead() const
{
    return m->select.isOpen() || !m->run.empty();
}

// The first run-order column is left out, as it is equal within a run. The stable sort leaves rows
// that are alike in the other columns as the server sent them.
void TFIBDataSet::SortRun(std::vector<TRecordValues> &run) const
{
    std::stable_sort(run.begin(), run.end(), [this](const TRecordValues &a, const TRecordValues &b) {
        for (const int slot : m->runSlots) {
            const int order = compareAsServer(a[static_cast<size_t>(slot)], b[static_cast<size_t>(slot)]);
            if (order != 0)
                return order < 0;
        }
        return false;
    });
}

int TFIBDataSet::FlushRun()
{
    if (m->run.empty())
        return 0;
    SortRun(m->run);
    const int count = static_cast<int>(m->run.size());
    for (TRecordValues &values : m->run)
        AddRecord(std::move(values));
    m->run.clear();
    return count;
}

// With a run order, rows wait in m->run until the first column changes, so whole runs are added
// and the total can pass count. Take the order NAME, ID, a count of 2 and the rows A2, A1, B1: at
// B1 the run is sorted and A1, A2 are added, while B1 stays in m->run for the next call.
bool TFIBDataSet::InternalFetch(int count)
{
    const int columns = m->select.columnCount();
    const size_t slots = static_cast<size_t>(SlotCount());
    int added = 0;
    while (added < count) {
        // At the end no further row will close the last run, so it is added here.
        if (!m->select.isOpen() || !m->select.next()) {
            added += FlushRun();
            break;
        }
        TRecordValues values(slots);
        for (int i = 0; i < columns; ++i)
            values[static_cast<size_t>(i)] = m->select.value(i);
        // A record sent while this cursor was open is already in the list, so the copy the cursor
        // brings is skipped.
        if (!m->sentKeys.isEmpty() && m->sentKeys.contains(KeyOf(values)))
            continue;
        if (!m->runActive) {
            AddRecord(std::move(values));
            ++added;
            continue;
        }
        const size_t lead = static_cast<size_t>(m->runLeadSlot);
        // The server sorts by this column, so equal values arrive together and a change ends the
        // run.
        if (!m->run.empty() && compareAsServer(m->run.front()[lead], values[lead]) != 0)
            added += FlushRun();
        m->run.push_back(std::move(values));
    }
    if (!MoreToRead()) {
        StopListening();
        return false;
    }
    return true;
}

void TFIBDataSet::StopListening()
{
    if (m->listening)
        m->listening->removeEndListener(this);
    m->listening = nullptr;
}

// In a normal end the remaining rows are read while the cursor still works. When the transaction
// is lost, only the rows already gathered can be kept: they are added and reported, and reading
// ends.
void TFIBDataSet::TransactionEnds(bool lost)
{
    if (!lost) {
        FetchAll();
    } else {
        if (m->select.isOpen())
            m->select.close();
        RecordsRead(FlushRun());
        EndFetching();
    }
    StopListening();
}

// firstKey holds the run-order values of the page's first record, first column in front. Take the
// key B2, a count of 2 and the rows B3, B2, B1, C1: C1 closes the run, sorting gives B1, B2, B3,
// and the page is B2, B3. Fewer records come back when the rows end early.
std::vector<TRecordValues> TFIBDataSet::InternalReadPage(const TRecordValues &firstKey, int count)
{
    // From the first row whose run-order column is the page's, the runs put in order
    // as they were when read, up to the page's first record and on for count records.
    const bool fromStart = firstKey.empty() || firstKey.front().isNull();
    // Null sorts first and ">= Null" matches no row, so a page that begins with Null is read from
    // the start.
    const QString &sql = fromStart ? m->select.sql() : m->pageSql;
    fb::Query &query = m->page;
    if (query.isOpen())
        query.close();
    if (query.sql() != sql)
        query.setSql(sql);
    // The snapshot the list was read in, so the same rows come back.
    query.setTransaction(m->snapshot.get());
    for (int i = 0; i < Params().Count(); ++i)
        query.setParam(Params().Items(i).Name(), Params().Items(i).Value());
    if (!fromStart)
        query.setParam(QStringLiteral("PAGE_FIRST_KEY"), firstKey.front());
    query.execute();
    std::vector<int> keySlots{m->runLeadSlot};
    keySlots.insert(keySlots.end(), m->runSlots.begin(), m->runSlots.end());
    const auto isFirst = [&](const TRecordValues &values) {
        for (size_t k = 0; k < keySlots.size() && k < firstKey.size(); ++k)
            if (compareAsServer(values[static_cast<size_t>(keySlots[k])], firstKey[k]) != 0)
                return false;
        return true;
    };
    const size_t wanted = static_cast<size_t>(std::max(count, 0));
    const size_t lead = static_cast<size_t>(m->runLeadSlot);
    const size_t slots = static_cast<size_t>(SlotCount());
    const int columns = query.columnCount();
    std::vector<TRecordValues> rows;
    std::vector<TRecordValues> run;
    // Once set it stays set across runs: later rows belong to the page without being compared.
    bool found = false;
    const auto flush = [&] {
        SortRun(run);
        for (TRecordValues &values : run) {
            found = found || isFirst(values);
            if (found && rows.size() < wanted)
                rows.push_back(std::move(values));
        }
        run.clear();
    };
    while (rows.size() < wanted) {
        if (!query.next()) {
            flush();
            break;
        }
        TRecordValues values(slots);
        for (int i = 0; i < columns; ++i)
            values[static_cast<size_t>(i)] = query.value(i);
        if (!run.empty() && compareAsServer(run.front()[lead], values[lead]) != 0)
            flush();
        run.push_back(std::move(values));
    }
    if (query.isOpen())
        query.close();
    return rows;
}

void TFIBDataSet::InternalClose()
{
    // Comes first, because the commit at the end would otherwise call TransactionEnds and read on
    // in a list being closed.
    StopListening();
    m->run.clear();
    m->sentKeys.clear();
    if (m->select.isOpen())
        m->select.close();
    if (m->page.isOpen())
        m->page.close();
    if (m->snapshot && m->snapshot->isActive())
        m->snapshot->commit();
}

// Finds the slots that identify a record from the OLD_ parameters of the delete statement, or of
// the modify statement when there is no delete statement: ":OLD_ID" gives the slot of ID. An empty
// result means no key is known.
const std::vector<int> &TFIBDataSet::KeySlots()
{
    if (m->keySerial == m->fieldSerial)
        return m->keySlots;
    m->keySlots.clear();
    m->keySerial = m->fieldSerial;
    const QString &sql = !m->deleteSql.trimmed().isEmpty() ? m->deleteSql : m->modifySql;
    if (sql.trimmed().isEmpty())
        return m->keySlots;
    fb::Query parser;
    parser.setSql(sql);
    for (const QString &name : parser.paramNames()) {
        if (!name.startsWith(QLatin1String("OLD_")))
            continue;
        const TField *field = FindField(name.mid(4));
        // Part of a key could match several records, so one name without a data field drops the
        // whole key.
        if (!field || field->IsCalculated()) {
            m->keySlots.clear();
            break;
        }
        m->keySlots.push_back(FieldSlot(*field));
    }
    return m->keySlots;
}

// Reads m->keySlots as it stands, so KeySlots has to have run before.
QString TFIBDataSet::KeyOf(const TRecordValues &values) const
{
    QString key;
    for (const int slot : m->keySlots) {
        const QVariant &value = values[static_cast<size_t>(slot)];
        // Null gets a mark of its own, so it differs from an empty text, and the separator keeps
        // "1", "23" apart from "12", "3".
        key += value.isNull() ? QString(QChar(1)) : value.toString();
        key += QChar(0x1f);
    }
    return key;
}

void TFIBDataSet::BeforeSend()
{
    // A change the server makes while the cursor is open may come back as a record
    // not read yet: without a key to know it by, read the rest first.
    if (m->select.isOpen() && !m->readsSnapshot && KeySlots().empty())
        FetchAll();
}

// With a refresh statement only the current record is read again. Without one the whole select
// runs anew, and the position is restored by record number, not by key.
void TFIBDataSet::InternalRefresh()
{
    if (!m->refreshSql.trimmed().isEmpty()) {
        if (d->cur < 0)
            return;
        // Values read now differ from the snapshot's: the record's page stays held.
        d->rows.Pin(d->cur);
        TRecordValues &values = d->rows[static_cast<size_t>(d->cur)].Values();
        fb::Query &query = RunStatement(3, &values, &values);
        // If no row comes back, the values held stay as they are.
        if (query.isSelect() && query.next()) {
            // Columns are matched by name, so the refresh statement may return fewer of them or in
            // another order.
            for (int i = 0; i < query.columnCount(); ++i) {
                const TField *field = FindField(query.column(i).name);
                if (field && !field->IsCalculated())
                    values[static_cast<size_t>(FieldSlot(*field))] = query.value(i);
            }
            query.close();
        }
        return;
    }
    const int recNo = RecNo();
    d->rows.clear();
    d->deleted.clear();
    d->nextId = 0;
    ++d->openSerial;
    d->allFetched = false;
    ExecuteSelect(m->runLeadSlot >= 0);
    ReadOn(std::max(recNo, BatchSize()));
    // In a list that became shorter the last record is taken: number 10 with 7 left gives index 6.
    d->cur = std::min(recNo, d->count()) - 1;
    d->bof = d->cur <= 0;
    d->eof = d->rows.empty();
}

// Keeps pointers to the two value sets, not copies, so it is meant for use only while
// OnUpdateRecord runs.
TFIBUpdate::TFIBUpdate(TFIBDataSet &dataSet, TUpdateKind kind, const TRecordValues *oldValues,
                       const TRecordValues *newValues)
    : m_dataSet(dataSet), m_kind(kind), m_oldValues(oldValues), m_newValues(newValues)
{
}

bool TFIBUpdate::HasField(const QString &name) const
{
    return m_dataSet.FindField(name) != nullptr;
}

QVariant TFIBUpdate::Value(const QString &name) const
{
    return ValueIn(m_newValues, name);
}

QVariant TFIBUpdate::OldValue(const QString &name) const
{
    return ValueIn(m_oldValues, name);
}

// A missing field, a missing value set and a slot out of range all give an empty QVariant;
// HasField tells a missing field from a Null.
QVariant TFIBUpdate::ValueIn(const TRecordValues *values, const QString &name) const
{
    const TField *field = m_dataSet.FindField(name);
    if (!values || !field)
        return {};
    const int slot = m_dataSet.FieldSlot(*field);
    return slot >= 0 && slot < static_cast<int>(values->size()) ? (*values)[static_cast<size_t>(slot)] : QVariant();
}

// OnUpdateRecord sees the change first, and an answer other than RunStatement means no statement
// is run here. The key is noted last, from the values as they are after the change, for
// InternalFetch to know the record by.
void TFIBDataSet::ApplyRecord(TUpdateKind kind, const TRecordValues *oldValues, TRecordValues *newValues)
{
    TUpdateAction action = TUpdateAction::RunStatement;
    if (OnUpdateRecord)
        action = OnUpdateRecord(TFIBUpdate(*this, kind, oldValues, newValues));
    if (action == TUpdateAction::RunStatement)
        RunChange(kind, oldValues, newValues);
    // A list reading a snapshot of its own never reads a change sent in another transaction.
    if (kind != ukDelete && newValues && m->select.isOpen() && !m->readsSnapshot && !KeySlots().empty())
        m->sentKeys.insert(KeyOf(*newValues));
}

// The index is a TUpdateKind; another value, 3 in InternalRefresh, means the refresh statement.
// Blank text throws instead of being sent.
const QString &TFIBDataSet::StatementText(int index) const
{
    const QString &sql = index == ukModify ? m->modifySql
                         : index == ukInsert ? m->insertSql
                         : index == ukDelete ? m->deleteSql
                                             : m->refreshSql;
    if (sql.trimmed().isEmpty()) {
        const char *what = index == ukInsert ? QT_TRANSLATE_NOOP("TDataSet", "%1: There is no statement to insert the record")
                           : index == ukDelete ? QT_TRANSLATE_NOOP("TDataSet", "%1: There is no statement to delete the record")
                                               : QT_TRANSLATE_NOOP("TDataSet", "%1: There is no statement to update the record");
        throw DataSetError(QCoreApplication::translate("TDataSet", what).arg(Name()));
    }
    return sql;
}

fb::Query &TFIBDataSet::RunStatement(int index, const TRecordValues *oldValues, const TRecordValues *newValues)
{
    return RunSql(static_cast<size_t>(index), StatementText(index), oldValues, newValues);
}

// Each slot keeps its query and a plan of which field feeds which parameter, so sending many
// records looks the names up once. The query is returned after it has run, for a caller such as
// InternalRefresh to read its row and close it.
fb::Query &TFIBDataSet::RunSql(size_t slot, const QString &sql, const TRecordValues *oldValues,
                               const TRecordValues *newValues)
{
    ChangeStatement &statement = m->statements[slot];
    fb::Transaction *transaction = RequireTransaction();
    if (!statement.query)
        statement.query = std::make_unique<fb::Query>(transaction);
    if (statement.query->transaction() != transaction)
        statement.query->setTransaction(transaction);
    if (statement.query->sql() != sql) {
        statement.query->setSql(sql);
        statement.planSerial = 0;
    }
    if (statement.planSerial != m->fieldSerial) {
        statement.plan.clear();
        for (const QString &name : statement.query->paramNames()) {
            ParamSource source;
            source.name = name;
            QString fieldName = name;
            // OLD_ID takes ID from the old values; NEW_ID and plain ID take it from the new ones.
            if (name.startsWith(QLatin1String("OLD_"))) {
                source.old = true;
                fieldName = name.mid(4);
            } else if (name.startsWith(QLatin1String("NEW_"))) {
                fieldName = name.mid(4);
            }
            if (const TField *field = FindField(fieldName))
                source.slot = FieldSlot(*field);
            statement.plan.push_back(source);
        }
        statement.planSerial = m->fieldSerial;
    }
    for (const ParamSource &source : statement.plan) {
        // When one set is missing the other stands in, so a call with only old values can still
        // fill a plain :ID.
        const TRecordValues *values = source.old ? (oldValues ? oldValues : newValues)
                                                 : (newValues ? newValues : oldValues);
        // A parameter without a matching field gets an empty value.
        const bool known = values && source.slot >= 0 && source.slot < static_cast<int>(values->size());
        statement.query->setParam(source.name, known ? (*values)[static_cast<size_t>(source.slot)] : QVariant());
    }
    statement.query->execute();
    return *statement.query;
}

// The two names are matched in any case, and other parameters keep their values.
void TFIBDataSet::FillSessionParams(int comId, const QString &pcName)
{
    for (int i = 0; i < Params().Count(); ++i) {
        TParam &param = Params().Items(i);
        const QString name = param.Name().toUpper();
        if (name == u"COM_ID")
            param.SetAsInteger(comId);
        else if (name == u"PC_NAME")
            param.SetAsString(pcName);
    }
}

// Filters, orders and generator keys

QStringList TFIBDataSet::Orders() const
{
    return m->orders;
}

QString TFIBDataSet::NullFilter()
{
    // A condition that is never true, used until another one is set.
    if (m->nullFilter.isEmpty())
        m->nullFilter = QStringLiteral("1=0");
    return m->nullFilter;
}

void TFIBDataSet::SetNullFilter(const QString &condition)
{
    m->nullFilter = condition;
}

bool TFIBDataSet::FiltersOn() const
{
    return m->filtersOn;
}

QString TFIBDataSet::Sequence() const
{
    return m->sequence;
}

void TFIBDataSet::SetSequence(const QString &generator)
{
    m->sequence = generator;
}

QString TFIBDataSet::SequenceField() const
{
    return m->sequenceField;
}

void TFIBDataSet::SetSequenceField(const QString &field)
{
    m->sequenceField = field;
}

TFIBDataSet::TSequenceMode TFIBDataSet::SequenceMode() const
{
    return m->sequenceMode;
}

void TFIBDataSet::SetSequenceMode(TSequenceMode mode)
{
    m->sequenceMode = mode;
}

QStringList TFIBDataSet::Filters() const
{
    return m->filters;
}

QString TFIBDataSet::BaseSQL() const
{
    return m->baseSql;
}

void TFIBDataSet::SetBaseSQL(const QString &sql)
{
    m->baseSql = sql;
}

QString TFIBDataSet::FilteredSQL() const
{
    return m->filteredSql;
}

// The values have to be saved before this call, because SetSelectSQL resets the parameters.
void TFIBDataSet::ReplaceSelect(const QString &sql, const QList<QPair<QString, QVariant>> &saved)
{
    SetSelectSQL(sql);
    Params().Restore(saved);
}

void TFIBDataSet::SetFilter(const QString &condition)
{
    if (OnSetFilter)
        OnSetFilter(condition);
    SetFilters(QStringList{condition});
}

// Starts from the base statement each time, so new conditions replace the old ones and do not add
// up.
void TFIBDataSet::SetFilters(const QStringList &conditions)
{
    const auto saved = Params().Save();
    m->filters = conditions;
    if (m->baseSql.isEmpty())
        m->baseSql = m->selectSql;
    m->filteredSql = ApplyFilterMarkers(m->baseSql, conditions);
    // With filters off the statement is only kept; SetFiltersOn puts it to use later.
    if (!m->filtersOn || m->filteredSql.isEmpty())
        return;
    if (!Active()) {
        ReplaceSelect(m->filteredSql, saved);
        return;
    }
    {
        TWaitCursor wait;
        ControlsDisabler disabled(*this);
        Close();
        ReplaceSelect(m->filteredSql, saved);
    }
    Open();
}

// If the statement to switch to is empty, the select stays as it is; a dataset that was open is
// opened again either way.
void TFIBDataSet::SetFiltersOn(bool on)
{
    if (on == m->filtersOn)
        return;
    const auto saved = Params().Save();
    const bool wasOpen = Active();
    Close();
    if (on && !m->filteredSql.isEmpty())
        ReplaceSelect(m->filteredSql, saved);
    else if (!on && !m->baseSql.isEmpty())
        ReplaceSelect(m->baseSql, saved);
    if (wasOpen)
        Open();
    m->filtersOn = on;
}

void TFIBDataSet::SetOrder(const QString &order)
{
    if (OnSetOrder)
        OnSetOrder(order);
    SetOrders(QStringList{order});
}

void TFIBDataSet::SetOrders(const QStringList &orders)
{
    const auto saved = Params().Save();
    if (orders.join(QLatin1Char('\n')) == m->orders.join(QLatin1Char('\n')))
        return;
    m->orders = orders;
    // Works on the select in use, so a filter already in it is kept.
    const QString sql = ApplyOrderMarkers(m->selectSql, orders);
    if (!Active()) {
        ReplaceSelect(sql, saved);
        return;
    }
    TWaitCursor wait;
    // Lasts until the function returns, so controls stay quiet through both Close and Open.
    ControlsDisabler disabled(*this);
    Close();
    ReplaceSelect(sql, saved);
    Open();
}

// Lets the server make the key: with field ID and generator GEN_C, "VALUES (:ID, :NAME)" becomes
// "VALUES (GEN_ID(GEN_C,1), :NAME)". After the replacement the dataset is opened in an active
// transaction; without one it is left alone.
void TFIBDataSet::Loaded()
{
    if (m->sequence.isEmpty() || m->sequenceField.isEmpty() || m->sequenceMode != OnServer)
        return;
    const QString needle = QLatin1Char(':') + m->sequenceField;
    qsizetype at = m->insertSql.indexOf(needle);
    while (at >= 0) {
        const qsizetype after = at + needle.size();
        // Accepts the parameter only as a whole name: for ID, the start of ":ID_GROUP" is passed
        // over.
        const bool whole = after >= m->insertSql.size()
            || !(m->insertSql.at(after).isLetterOrNumber() || m->insertSql.at(after) == QLatin1Char('_')
                 || m->insertSql.at(after) == QLatin1Char('$'));
        if (whole)
            break;
        at = m->insertSql.indexOf(needle, after);
    }
    if (at < 0)
        return;
    m->insertSql.replace(at, needle.size(), QStringLiteral("GEN_ID(") + m->sequence + QStringLiteral(",1)"));
    Close();
    fb::Transaction *transaction = RequireTransaction();
    if (!transaction->isActive())
        transaction->start();
    Open();
}

void TFIBDataSet::AssignNextSequence()
{
    // On the program's connection the program's transaction is used, even if the dataset has one
    // of its own.
    fb::Transaction *transaction = Database() == defaultDatabase() && defaultTransaction() ? defaultTransaction()
                                                                                           : RequireTransaction();
    const qint64 key = fb::GeneratorValue(*transaction, m->sequence, 1);
    FieldByName(m->sequenceField).SetValue(key);
    // The transaction goes on running, but whatever else was pending in it is committed too.
    transaction->commitRetaining();
}
