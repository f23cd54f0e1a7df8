#include "fibdataset.h"

#include "dataset_p.h"
#include "dataseterror.h"
#include "sqlmarkers.h"

#include <core/db/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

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

// The hourglass for the scope, where there is a screen.
class WaitCursor final
{
public:
    WaitCursor() : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};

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

// How one parameter of a change statement is filled: from the old or the new
// values of a field slot (-1: no such field, Null).
struct ParamSource
{
    QString name;
    int slot = -1;
    bool old = false;
};

// A prepared change statement and how its parameters are filled.
struct ChangeStatement
{
    std::unique_ptr<fb::Query> query;
    std::vector<ParamSource> plan;
    quint64 planSerial = 0;
};

} // namespace

struct TFIBDataSet::Impl
{
    fb::Connection *database = nullptr;
    fb::Transaction *transaction = nullptr;
    fb::Query select;
    QString selectSql;
    QString insertSql;
    QString modifySql;
    QString deleteSql;
    QString refreshSql;
    std::array<ChangeStatement, 4> statements; // ukModify, ukInsert, ukDelete, refresh
    quint64 fieldSerial = 0;

    QStringList orders;
    QString nullFilter = QStringLiteral("1=0");
    bool filtersOn = false;
    QString sequence;
    QString sequenceField;
    TSequenceMode sequenceMode = OnServer;
    QStringList filters;
    QString baseSql;
    QString filteredSql;
};

TFIBDataSet::TFIBDataSet(QObject *parent) : TDataSet(parent), m(std::make_unique<Impl>())
{
}

TFIBDataSet::~TFIBDataSet() = default;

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

QString TFIBDataSet::RefreshSQL() const
{
    return m->refreshSql;
}

void TFIBDataSet::SetRefreshSQL(const QString &sql)
{
    m->refreshSql = sql;
}

void TFIBDataSet::InternalOpen()
{
    fb::Transaction *transaction = RequireTransaction();
    m->select.setTransaction(transaction);
    for (int i = 0; i < Params().Count(); ++i)
        m->select.setParam(Params().Items(i).Name(), Params().Items(i).Value());
    m->select.execute();
    for (int i = 0; i < m->select.columnCount(); ++i) {
        const fb::Column &column = m->select.column(i);
        const int size = column.kind == fb::ColumnKind::Text ? column.length
                                                             : column.kind == fb::ColumnKind::Numeric ? -column.scale : 0;
        BindColumn(column.name, fieldType(column), size, false);
    }
    EndBinding();
    ++m->fieldSerial;
    FetchRows();
}

void TFIBDataSet::FetchRows()
{
    const int columns = m->select.columnCount();
    const size_t slots = static_cast<size_t>(SlotCount());
    while (m->select.next()) {
        TRecordValues values(slots);
        for (int i = 0; i < columns; ++i)
            values[static_cast<size_t>(i)] = m->select.value(i);
        AddRecord(std::move(values));
    }
}

void TFIBDataSet::InternalClose()
{
    if (m->select.isOpen())
        m->select.close();
}

void TFIBDataSet::InternalRefresh()
{
    if (!m->refreshSql.trimmed().isEmpty()) {
        if (d->cur < 0)
            return;
        TRecordValues &values = d->rows[static_cast<size_t>(d->cur)].values;
        fb::Query &query = RunStatement(3, &values, &values);
        if (query.isSelect() && query.next()) {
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
    m->select.setTransaction(RequireTransaction());
    for (int i = 0; i < Params().Count(); ++i)
        m->select.setParam(Params().Items(i).Name(), Params().Items(i).Value());
    m->select.execute();
    FetchRows();
    d->cur = std::min(recNo, d->count()) - 1;
    d->bof = d->cur <= 0;
    d->eof = d->rows.empty();
}

void TFIBDataSet::ApplyRecord(TUpdateKind kind, const TRecordValues *oldValues, const TRecordValues *newValues)
{
    RunStatement(static_cast<int>(kind), oldValues, newValues);
}

fb::Query &TFIBDataSet::RunStatement(int index, const TRecordValues *oldValues, const TRecordValues *newValues)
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
    ChangeStatement &statement = m->statements[static_cast<size_t>(index)];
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
        const TRecordValues *values = source.old ? (oldValues ? oldValues : newValues)
                                                 : (newValues ? newValues : oldValues);
        const bool known = values && source.slot >= 0 && source.slot < static_cast<int>(values->size());
        statement.query->setParam(source.name, known ? (*values)[static_cast<size_t>(source.slot)] : QVariant());
    }
    statement.query->execute();
    return *statement.query;
}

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

void TFIBDataSet::SetFilters(const QStringList &conditions)
{
    const auto saved = Params().Save();
    m->filters = conditions;
    if (m->baseSql.isEmpty())
        m->baseSql = m->selectSql;
    m->filteredSql = ApplyFilterMarkers(m->baseSql, conditions);
    if (!m->filtersOn || m->filteredSql.isEmpty())
        return;
    if (!Active()) {
        ReplaceSelect(m->filteredSql, saved);
        return;
    }
    {
        WaitCursor wait;
        ControlsDisabler disabled(*this);
        Close();
        ReplaceSelect(m->filteredSql, saved);
    }
    Open();
}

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
    const QString sql = ApplyOrderMarkers(m->selectSql, orders);
    if (!Active()) {
        ReplaceSelect(sql, saved);
        return;
    }
    WaitCursor wait;
    ControlsDisabler disabled(*this);
    Close();
    ReplaceSelect(sql, saved);
    Open();
}

void TFIBDataSet::Loaded()
{
    if (m->sequence.isEmpty() || m->sequenceField.isEmpty() || m->sequenceMode != OnServer)
        return;
    const QString needle = QLatin1Char(':') + m->sequenceField;
    qsizetype at = m->insertSql.indexOf(needle);
    while (at >= 0) {
        const qsizetype after = at + needle.size();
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
    fb::Transaction *transaction = Database() == defaultDatabase() && defaultTransaction() ? defaultTransaction()
                                                                                           : RequireTransaction();
    const qint64 key = fb::GeneratorValue(*transaction, m->sequence, 1);
    FieldByName(m->sequenceField).SetValue(key);
    transaction->commitRetaining();
}
