/*
 * Moves one row of a table from the source, or one file line, into the target, as a tree of steps:
 * a main or detail step with a reference step below it for each table it refers to. The
 * constructor builds the tree and prepares its statements, with the references joining their
 * columns into the one SELECT of the main or detail step above them. For each row,
 * RunLookupAndWrite handles the references first, then looks the row up by its match key and
 * inserts or updates it, taking reference keys from the rows just found. Lookup holds the target
 * row between calls, and m_holdsStoredRow tells whether it still equals what is stored. Every
 * write drops the table's entries from the shared lookup cache.
 */
#include "ImpRec.h"

#include "DataDef.h"
#include "ImpData.h"
#include "TransferValues.h"
#include <core/data/EAbort.h>
#include <core/data/IBData.h>
#include <core/data/variantkind.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/text/sqlconditions.h>

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

namespace {

// The tables whose inserted and changed rows are announced.
bool IsAnnouncedTable(const QString &tableName)
{
    static const QStringList announced{QStringLiteral("ITEM"), QStringLiteral("ITEMPRICE"),
        QStringLiteral("RECEIPT"), QStringLiteral("ACCOUNT"), QStringLiteral("CARD"), QStringLiteral("WHOUSE")};
    return announced.contains(tableName);
}

// The condition text joined by " AND " from the second part on.
void AppendCondition(QString &condition, const QString &part)
{
    if (!condition.isEmpty())
        condition += QLatin1String(" AND ");
    condition += part;
}

// The markers are SQL comments, so they can stay in the finished statement. The first two mark
// where reference steps insert their columns and joins; the third stands in a dictionary filter
// for the branch code.
const QLatin1String SelectMarker("/*S*/");
const QLatin1String JoinMarker("/*J*/");
const QLatin1String BranchMarker("/*NO*/");

} // namespace

// The alias is taken before the statements are built, because building creates the reference
// steps, which draw the next numbers from the same counter: a main step with two plain references
// gives T0, T1 and T2. A table index without a definition throws before anything is prepared.
TImpRec::TImpRec(TImpData &engine, TImpRec *parent, int stepKind, int tableIndex)
    : Engine(engine), Parent(parent), TableIndex(tableIndex), StepKind(stepKind)
{
    Table = Engine.Dictionary ? Engine.Dictionary->GetTable(TableIndex) : nullptr;
    if (!Table)
        throw ETransferError(QStringLiteral("No table definition at %1").arg(TableIndex));
    Alias = QStringLiteral("T%1").arg(Engine.AliasCounter++);
    // All lines of an order carry the order's key (ORD_ID, ORL_SERIAL): a resent
    // order replaces the lines it sent before.
    ReplacesKeyRows = StepKind == MainStepKind && Table->TableName == QLatin1String("ORDERLINE");
    m_announced = IsAnnouncedTable(Table->TableName);
    BuildStatements();
}

TImpRec::~TImpRec() = default;

QString TImpRec::MakeParamName(const QString &alias, const QString &name)
{
    return alias + u'_' + name;
}

// "T12_IT_ID" becomes "IT_ID", while "TAX_ID" stays whole because no digit follows the T. "T12"
// also stays, as it has no underscore after the digits.
QString TImpRec::StripAlias(const QString &name)
{
    // An alias is "T" and digits.
    if (name.size() < 3 || name.at(0) != u'T')
        return name;
    qsizetype i = 1;
    while (i < name.size() && name.at(i).isDigit())
        ++i;
    if (i == 1 || i >= name.size() || name.at(i) != u'_')
        return name;
    return name.mid(i + 1);
}

// Reference steps have no query of their own; their columns come with the joined row of the
// nearest main or detail step up the tree. In a file import the step found has no source query, so
// RowSource gives null.
TImpRec &TImpRec::RowSourceStep()
{
    TImpRec *step = this;
    while (step->StepKind == ReferenceStepKind && step->Parent)
        step = step->Parent;
    return *step;
}

fb::Query *TImpRec::RowSource()
{
    return RowSourceStep().SourceQuery.get();
}

bool TImpRec::HasSourceColumn(const QString &name)
{
    const fb::Query *source = RowSource();
    if (!source)
        return false;
    // The column map is built once per query object and read for every row after that. Its keys
    // are in upper case and the name is compared as given, so callers must pass upper-case names.
    if (m_sourceColumnsOf != source) {
        m_sourceColumns.clear();
        for (int i = 0; i < source->columnCount(); ++i)
            m_sourceColumns.insert(source->column(i).name.toUpper(), i);
        m_sourceColumnsOf = source;
    }
    return m_sourceColumns.contains(name);
}

QVariant TImpRec::SourceValue(const QString &name)
{
    if (!HasSourceColumn(name))
        return {};
    return RowSource()->value(m_sourceColumns.value(name));
}

const TFRec *TImpRec::FieldOfParam(const QString &paramName) const
{
    return Table->FindField(StripAlias(paramName));
}

void TImpRec::PrepareStatement(fb::Query &query, const QString &sql, const QString &stage)
{
    // Set before the statement is prepared, so that a failure can be reported with the step it
    // happened in. The stage text ends in an open parenthesis, which is closed here after the
    // caption.
    Engine.Stage = stage + Table->Caption + u')';
    query.setSql(sql);
    query.prepare();
}

// Turns table names in a declared filter into the aliases of this run: for a table ITEM with alias
// T0, "ITEM.X=1" becomes "T0.X=1". Only the first mention is replaced, except for CARDTOTAL, where
// all are. The reference steps then do the same for their own tables, so the filter may name
// joined tables too.
QString TImpRec::QualifyFilter(const QString &text) const
{
    QString result = text;
    if (Table->TableName == QLatin1String("CARDTOTAL")) {
        result.replace(Table->TableName, Alias, Qt::CaseSensitive);
    } else {
        const qsizetype at = result.indexOf(Table->TableName, 0, Qt::CaseInsensitive);
        if (at >= 0 && !Table->TableName.isEmpty())
            result.replace(at, Table->TableName.size(), Alias);
    }
    for (const auto &step : RefSteps)
        result = step->QualifyFilter(result);
    return result;
}

QString TImpRec::QualifiedFilter() const
{
    // Each step qualifies its own copy: the definition keeps the declared text, so a
    // later run on the same dictionary starts from it again.
    QString filter = Table->Filter;
    const qsizetype marker = filter.indexOf(BranchMarker);
    if (marker >= 0)
        filter.replace(marker, BranchMarker.size(), SqlQuoted(Engine.CurrentBranchCode));
    return QualifyFilter(filter);
}

// Works in a fixed order: the SELECT skeleton, then the constraints, which create the reference
// steps, then the field lists, and last the prepared statements. The reference steps write into
// the skeleton while they are being constructed, so it must exist before the constraint loop, and
// the source statement can be prepared only after it.
void TImpRec::BuildStatements()
{
    fb::Transaction *sourceTransaction = Engine.GetTransaction(1);
    fb::Transaction *targetTransaction = Engine.GetTransaction(2);
    // A file import has no source query, and a detail step gets one only when the source slot has
    // a transaction. Reference steps are left out because they share the query above them.
    const bool hasSource = (StepKind == MainStepKind && !Engine.FromFile)
        || (StepKind == DetailStepKind && sourceTransaction);
    if (hasSource) {
        // The text stays open after WHERE or AND; the main condition or the master link is
        // appended further down and completes it.
        QString where = QStringLiteral("WHERE ");
        if (Engine.Direction == 1 && Engine.SynchroLocalItems) {
            if (Table->TableName == QLatin1String("ITEMPRICE"))
                where = QStringLiteral("WHERE IP_LOCAL='T' AND");
            else if (Table->TableName == QLatin1String("ITEM"))
                where = QStringLiteral("WHERE IT_LOCAL='T' AND");
        }
        SourceSql = QStringLiteral("SELECT /*S*/ FROM %1 %2 /*J*/ %3").arg(Table->TableName, Alias, where);
        SourceQuery = std::make_unique<fb::Query>(sourceTransaction);
    }
    Lookup = std::make_unique<TLookupRows>(std::make_unique<fb::Query>(targetTransaction));
    InsertQuery = std::make_unique<fb::Query>(targetTransaction);
    UpdateQuery = std::make_unique<fb::Query>(targetTransaction);
    if (StepKind == DetailStepKind || ReplacesKeyRows)
        DeleteQuery = std::make_unique<fb::Query>(targetTransaction);

    // The version has to be the first column, and it is added here without a parameter-style name.
    // The same column leads lookupColumns below, which keeps both lists in step.
    if (StepKind == MainStepKind && !Engine.FromFile)
        SelectList = Alias + u'.' + Engine.VersionField;

    for (const auto &constraint : Table->Constraints) {
        switch (constraint->Kind) {
        case DataConstraintKind::PrimaryKey:
            for (const QString &field : constraint->FieldNames)
                AppendCondition(PkCondition, QStringLiteral("%1.%2=:%2").arg(Alias, field));
            break;
        case DataConstraintKind::MatchKey:
            for (const QString &field : constraint->FieldNames)
                AppendCondition(MatchCondition, QStringLiteral("%1.%2=:%3").arg(Alias, field, MakeParamName(Alias, field)));
            break;
        default: {
            if (constraint->RefTable < 0) {
                Engine.SendMessage(QCoreApplication::translate("TImpData", "Σφάλμα στη δήλωση του Constraint:")
                        + constraint->FieldNames.value(0),
                    0, 3);
                throw EAbort();
            }
            // A reference to the selected table itself becomes the link to the master instead of a
            // step. That also ends the recursion here, since building such a step would start the
            // selected table again. The parameter carries the master's field name without an
            // alias.
            if (constraint->RefTable == Engine.TableIndex) {
                for (qsizetype i = 0; i < constraint->FieldNames.size(); ++i)
                    AppendCondition(MasterLink, QStringLiteral("%1.%2=:%3")
                                                    .arg(Alias, constraint->FieldNames.at(i),
                                                        constraint->RefFieldNames.value(i)));
                break;
            }
            auto step = std::make_unique<TImpRec>(Engine, this, ReferenceStepKind, constraint->RefTable);
            QString on;
            for (qsizetype i = 0; i < constraint->FieldNames.size(); ++i) {
                const QString &field = constraint->FieldNames.at(i);
                const QString refField = constraint->RefFieldNames.value(i);
                // Both lists grow together: entry i of LinkNames is the field in this table and
                // entry i of RefNames the field it points to in the referenced row.
                // MakeReferencePlan relies on the equal positions.
                step->LinkNames.append(MakeParamName(Alias, field));
                step->RefNames.append(MakeParamName(step->Alias, refField));
                AppendCondition(on, QStringLiteral("%1.%2=%3.%4").arg(Alias, field, step->Alias, refField));
            }
            // The outer join keeps source rows whose reference is empty or missing; the referenced
            // columns are then null, and BindLookup sees a key without values.
            Joins = QStringLiteral("LEFT OUTER JOIN %1 %2 ON %3").arg(step->Table->TableName, step->Alias, on)
                + u' ' + Joins;
            RefSteps.push_back(std::move(step));
            break;
        }
        }
    }

    QStringList lookupColumns;
    if (StepKind == MainStepKind && !Engine.FromFile)
        lookupColumns.append(Engine.VersionField);
    for (const auto &field : Table->Fields) {
        const QString param = MakeParamName(Alias, field->Name);
        lookupColumns.append(field->Name);
        if (!SelectList.isEmpty())
            SelectList += u',';
        SelectList += QStringLiteral("%1.%2 %3").arg(Alias, field->Name, param);
        InsertFields += u',' + field->Name;
        // A field with a default is inserted with that constant in place of a parameter, and it is
        // left out of SetList, so updates do not touch it. An integer default 5 puts 5 into VALUES
        // and adds nothing to InsertParams.
        const QVariant &def = field->DefaultValue;
        QString value = u':' + param;
        if (def.isValid() && !def.isNull() && IsIntegerVariant(def)) {
            value = QString::number(def.toLongLong());
        } else if (def.isValid() && !def.isNull()) {
            switch (def.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                value = QString::number(def.toDouble(), 'g', 17);
                break;
            case QMetaType::QDate:
                value = u'\'' + def.toDate().toString(QStringLiteral("dd.MM.yyyy")) + u'\'';
                break;
            default:
                // A text default goes into the statement as it is written, so it has to be a
                // complete SQL expression, with its own quotes for a string. A match key field
                // keeps its parameter instead, so that the row is stored under the key it was
                // looked up by.
                if (!(field->Flags & DataFieldFlag::MatchKey))
                    value = def.toString();
                break;
            }
        }
        InsertValues += u',' + value;
        if (value == u':' + param)
            InsertParams.append(param);
        if (!(field->Flags & DataFieldFlag::PrimaryKey) && !(def.isValid() && !def.isNull())) {
            if (!SetList.isEmpty())
                SetList += u',';
            SetList += QStringLiteral("%1=:%1").arg(field->Name);
            UpdateFields.append(field->Name);
        }
    }
    // Each entry was added with a comma in front, so the first character is dropped.
    InsertFields.remove(0, 1);
    InsertValues.remove(0, 1);
    for (const auto &constraint : Table->Constraints) {
        // The primary key fields follow the changed ones in UpdateFields, because the UPDATE uses
        // them in its WHERE clause. UpdateRow binds the whole list but does not count the key
        // fields as changes.
        if (constraint->Kind == DataConstraintKind::PrimaryKey)
            UpdateFields.append(constraint->FieldNames);
        else if (constraint->Kind == DataConstraintKind::MatchKey)
            for (const QString &field : constraint->FieldNames)
                LookupParams.append(MakeParamName(Alias, field));
    }

    if (SourceQuery || (StepKind == ReferenceStepKind && RowSourceStep().SourceQuery)) {
        QString &sql = RowSourceStep().SourceSql;
        // Each step inserts directly after the marker, and a parent does so after its references,
        // so the parent's text ends up in front. A join therefore stands before the joins that use
        // its alias, and the main step's columns, with the version, come first.
        sql.insert(sql.indexOf(JoinMarker) + JoinMarker.size(), Joins + u' ');
        const qsizetype at = sql.indexOf(SelectMarker) + SelectMarker.size();
        sql.insert(at, at < sql.size() && sql.at(at) != u' ' ? SelectList + u',' : SelectList);
    }

    const QString filter = QualifiedFilter();
    // The lookup has no joins: only a filter on the step's own table applies to it.
    const bool ownFilter = filter.startsWith(Alias + u'.');
    // A row inserted without the lookup's own filter is the row the lookup would find
    // by its key; the details of the main row read it from the insert.
    KeepsInsertedRow = StepKind == MainStepKind && !Engine.FromFile && !ReplacesKeyRows && !ownFilter
        && !LookupParams.isEmpty() && Engine.HasDetailTables();
    // The main step selects by the engine's condition, the detail step by its master. The order by
    // version lets the version at a commit stand for the rows before it.
    if (SourceQuery) {
        if (StepKind == DetailStepKind)
            SourceSql += u'\n' + MasterLink;
        else
            SourceSql += u'\n' + Alias + u'.' + Engine.Condition;
        if (!filter.isEmpty())
            SourceSql += QLatin1String("\n AND ") + filter;
        if (StepKind == MainStepKind)
            SourceSql += QStringLiteral("\n ORDER BY %1.%2").arg(Alias, Engine.VersionField);
        PrepareStatement(*SourceQuery, SourceSql, QCoreApplication::translate("TImpData", "Προετοιμασία ανάγνωσης εξωτερικών δεδομένων ("));
    }

    InsertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(Table->TableName, InsertFields, InsertValues);
    // RETURNING lists the columns in the order of the lookup's SELECT, so a column index of the
    // lookup also fits the returned row. KeepInsertedRow depends on this.
    PrepareStatement(*InsertQuery,
        KeepsInsertedRow ? InsertSql + QLatin1String(" RETURNING ") + lookupColumns.join(u',') : InsertSql,
        QCoreApplication::translate("TImpData", "Προετοιμασία εισαγωγής των δεδομένων ("));
    UpdateSql = QStringLiteral("UPDATE %1 %2 SET %3 WHERE %4").arg(Table->TableName, Alias, SetList, PkCondition);
    PrepareStatement(*UpdateQuery, UpdateSql, QCoreApplication::translate("TImpData", "Προετοιμασία μεταβολής των δεδομένων ("));
    LookupSql = QStringLiteral("SELECT %1 FROM %2 %3 WHERE %4 ").arg(SelectList, Table->TableName, Alias, MatchCondition);
    if (ownFilter)
        LookupSql += QLatin1String(" AND ") + filter;
    PrepareStatement(Lookup->query(), LookupSql, QCoreApplication::translate("TImpData", "Προετοιμασία ανάγνωσης των δεδομένων ("));
    m_lookupStatement = LookupSql;
    // The alias is reduced to a plain T, so that steps reading the same table under different
    // aliases share cache entries: "T7.A T7_A" and "T12.A T12_A" both become "T.A T_A". The
    // lookahead keeps T1 from matching the start of T12.
    m_lookupStatement.replace(QRegularExpression(QStringLiteral("\\b%1(?=[._ ]|$)").arg(Alias)), QStringLiteral("T"));
    if (DeleteQuery) {
        // Uses the conditions of the lookup, so it removes the rows the lookup would find and
        // leaves those outside the step's own filter alone.
        DeleteSql = QStringLiteral("DELETE FROM %1 %2 WHERE %3").arg(Table->TableName, Alias, MatchCondition);
        if (ownFilter)
            DeleteSql += QLatin1String(" AND ") + filter;
        PrepareStatement(*DeleteQuery, DeleteSql, QCoreApplication::translate("TImpData", "Προετοιμασία διαγραφής των δεδομένων ("));
    }
    m_lookupValues = QVariantList(LookupParams.size());
}

// Decides once where a reference field can get its target value: from the main row, through the
// column with the same field name, and from the reference steps linked by this field. It needs the
// lookups' columns and the main step in place, so it runs at the first row and not during
// construction. A field flagged NotFromMainRow skips the main row.
TImpRec::TReferencePlan TImpRec::MakeReferencePlan(const QString &param, const TFRec *field)
{
    TReferencePlan plan;
    TImpRec *main = Engine.MainStep.get();
    if (main && main->Lookup && !(field && (field->Flags & DataFieldFlag::NotFromMainRow))) {
        plan.Main = main->Lookup.get();
        plan.MainColumn = plan.Main->columnIndex(MakeParamName(main->Alias, StripAlias(param)));
    }
    for (const auto &step : RefSteps) {
        const qsizetype link = step->LinkNames.indexOf(param);
        if (link < 0)
            continue;
        const int column = step->Lookup->columnIndex(step->RefNames.value(link));
        if (column >= 0)
            plan.Steps.emplace_back(step.get(), column);
    }
    return plan;
}

// A reference step that holds a row wins over the main row. For a detail, the main row supplies
// the master's key as stored in the target; for the main step it is the value already stored. The
// 0 returned when neither has a row tells the callers to take the source's value.
QVariant TImpRec::ResolvePlanned(const TReferencePlan &plan)
{
    QVariant value = 0;
    if (plan.Main && plan.MainColumn >= 0 && plan.Main->hasRow())
        value = plan.Main->valueAt(plan.MainColumn);
    for (const auto &[step, column] : plan.Steps) {
        if (step->Lookup->isOpen() && step->Lookup->hasRow())
            return step->Lookup->valueAt(column);
    }
    return value;
}

TImpRec::TParamSource TImpRec::MakeParamSource(const QString &param)
{
    TParamSource source;
    source.Param = param;
    source.Field = FieldOfParam(param);
    source.LocalFlag = IsLocalFlagParam(param);
    source.SourceColumn = HasSourceColumn(param) ? m_sourceColumns.value(param) : -1;
    source.LookupColumn = Lookup->columnIndex(param);
    if (source.Field && (source.Field->Flags & DataFieldFlag::Reference))
        source.Reference = MakeReferencePlan(param, source.Field);
    return source;
}

void TImpRec::ResolveParamSources()
{
    if (m_sourcesResolved)
        return;
    // A statement whose parameters are the step's list, each once, takes them by position.
    const auto addSources = [this](std::vector<TParamSource> &sources, const QStringList &names,
                                fb::Query &query, bool plainNames) {
        // The sources stay parallel to the name list they are made from. A name that is not found
        // keeps position -1, and SetParams then binds it by name.
        const QStringList statementNames = query.paramNames();
        const bool byPosition = statementNames.size() == names.size();
        for (const QString &name : names) {
            sources.push_back(MakeParamSource(plainNames ? MakeParamName(Alias, name) : name));
            if (byPosition)
                sources.back().StatementParam = int(statementNames.indexOf(name.toUpper()));
        }
    };
    addSources(m_insertSources, InsertParams, *InsertQuery, false);
    addSources(m_updateSources, UpdateFields, *UpdateQuery, true);
    addSources(m_lookupSources, LookupParams, Lookup->query(), false);
    m_sourcesResolved = true;
}

void TImpRec::SetParams(fb::Query &query, const std::vector<TParamSource> &sources, const QStringList &names,
    const QVariantList &values)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int position = sources[size_t(i)].StatementParam;
        if (position >= 0)
            query.setParam(position, values.at(i));
        else
            query.setParam(names.at(i), values.at(i));
    }
}

QString TImpRec::Describe(const std::vector<TParamSource> &sources, const QVariantList &values)
{
    QString description;
    for (size_t i = 0; i < sources.size(); ++i) {
        const TFRec *field = sources[i].Field;
        if (field && (field->Flags & DataFieldFlag::Identifying))
            description += field->Caption + u'=' + TransferValueText(values.at(qsizetype(i))) + u' ';
    }
    return description;
}

QVariant TImpRec::SourceValueAt(int column)
{
    return column < 0 ? QVariant() : RowSource()->value(column);
}

// A transfer error has already sent its messages and passes through unchanged; it derives from
// std::exception, so it must be caught first. Other failures become error 20 with the part of the
// description gathered so far.
bool TImpRec::SetLookupParams(bool fromFile, bool &keysPresent, QString &description)
{
    try {
        return BindLookup(fromFile, keysPresent, description);
    } catch (const ETransferError &) {
        throw;
    } catch (const std::exception &error) {
        RaiseRowError(20, description, &error);
    }
}

// Binds the match key of the current row and reads the target again only when the key has changed,
// so source rows in sequence that share a reference cost one lookup. False means that a key field
// is not supplied at all. keysPresent becomes true as soon as one part has a value; with a key of
// nulls throughout, the lookup stays closed and no row is written for it.
bool TImpRec::BindLookup(bool fromFile, bool &keysPresent, QString &description)
{
    keysPresent = false;
    bool reread = false;
    for (qsizetype i = 0; i < LookupParams.size(); ++i) {
        const QString &param = LookupParams.at(i);
        QVariant value;
        bool found = false;
        if (fromFile) {
            value = Engine.GetLineValue(*this, param, found);
        } else {
            const int column = m_lookupSources[size_t(i)].SourceColumn;
            found = column >= 0;
            value = SourceValueAt(column);
        }
        if (!found) {
            // The parameters bound so far no longer match the rows held: whoever reads
            // the row next reads it again.
            m_holdsStoredRow = false;
            return false;
        }
        QVariant &bound = m_lookupValues[i];
        const int position = m_lookupSources[size_t(i)].StatementParam;
        const auto bind = [&](const QVariant &v) {
            if (position >= 0)
                Lookup->query().setParam(position, v);
            else
                Lookup->query().setParam(param, v);
        };
        if (value.isNull()) {
            // The null part of a key is bound as null, so that it matches no other row.
            if (!bound.isNull()) {
                bound = QVariant();
                bind(QVariant());
            }
            reread = true;
        } else {
            keysPresent = true;
            // A closed lookup is read again even for an equal value, since its rows are gone.
            if (!Lookup->isOpen() || !SameTransferValue(bound, value)) {
                bound = value;
                bind(value);
                reread = true;
            }
        }
        const TFRec *field = m_lookupSources[size_t(i)].Field;
        if (field && (field->Flags & DataFieldFlag::Identifying))
            description += field->Caption + u'=' + TransferValueText(value) + u' ';
    }
    // For a key (5, null) after (5, 8), the 5 is unchanged but the null part asks for the reread,
    // so the row found for (5, 8) is not taken for this one.
    if (reread) {
        Lookup->close();
        m_holdsStoredRow = false;
        if (keysPresent) {
            OpenLookup();
            m_holdsStoredRow = true;
        }
    }
    return true;
}

// Only reference steps use the cache, which is keyed by table, statement and bound values. Main
// and detail steps read the target directly.
void TImpRec::OpenLookup()
{
    if (StepKind != ReferenceStepKind) {
        Lookup->open();
        return;
    }
    if (const TLookupCache::Rows *rows = Engine.Lookups.Find(Table->TableName, m_lookupStatement, m_lookupValues)) {
        Lookup->setRows(*rows);
        return;
    }
    Lookup->open();
    Engine.Lookups.Keep(Table->TableName, m_lookupStatement, m_lookupValues, Lookup->rows());
}

// Brings the step back to a state without a held row, as is needed once a row's writes are undone.
// replacedKeys is the number of replaced keys before that row: keys added since are dropped,
// because their old rows are back and must be deleted again. The reference steps pass their own
// count and so lose only their held rows.
void TImpRec::ForgetRow(size_t replacedKeys)
{
    if (Lookup)
        Lookup->close();
    m_holdsStoredRow = false;
    if (m_replacedKeys.size() > replacedKeys)
        m_replacedKeys.resize(replacedKeys);
    for (const auto &step : RefSteps)
        step->ForgetRow(step->ReplacedKeyCount());
}

bool TImpRec::Process()
{
    return RunLookupAndWrite(false);
}

bool TImpRec::ImportLine()
{
    return RunLookupAndWrite(true);
}

// Rereads with the key still bound from BindLookup, so the caller sees what the target stored,
// including values the database set itself. It does nothing while the held row is still good.
void TImpRec::ReadStoredRow()
{
    if (m_holdsStoredRow)
        return;
    Lookup->close();
    Lookup->open();
    m_holdsStoredRow = true;
}

// Shared path of database rows and file lines. The references run first because their rows supply
// the keys written here. If one of them returns false, this step looks nothing up, keysPresent
// stays false and a main or reference step writes no row, unless a price match forces it.
bool TImpRec::RunLookupAndWrite(bool fromFile)
{
    ResolveParamSources();
    bool referencesOk = true;
    for (const auto &step : RefSteps) {
        try {
            if (!step->RunLookupAndWrite(fromFile))
                referencesOk = false;
        } catch (const std::exception &) {
            // The failing step has already sent its own message; each step above it adds 10, or 17
            // for a file, so a failure two levels down arrives with two such lines.
            const QString text = Engine.StepErrorText(fromFile ? 17 : 10);
            Engine.SendMessage(text, 0, 3);
            throw ETransferError(text);
        }
    }
    bool keysPresent = false;
    m_description.truncate(0);
    if (StepKind != DetailStepKind && referencesOk) {
        if (!SetLookupParams(fromFile, keysPresent, m_description))
            return false;
    }

    bool forceUpdate = false;
    bool forceInsert = false;
    if (!fromFile && Engine.Direction == 1 && Table->TableName == QLatin1String("ITEMPRICE")
        && Engine.TableKey != QLatin1String("RECEIPT,0") && keysPresent)
        MatchPriceRow(forceUpdate, forceInsert);

    if (ReplacesKeyRows && keysPresent)
        ReplaceKeyRows();
    // Detail rows are inserted without a lookup, because TDetailRec::Process has removed the old
    // ones. The other steps insert when the key has values and no row was found, or when the rows
    // under the key were just replaced.
    if (StepKind == DetailStepKind || (keysPresent && (ReplacesKeyRows || !Lookup->hasRow()))
        || forceInsert) {
        InsertRow(fromFile);
        if (StepKind == ReferenceStepKind) {
            // The step above needs the key the target gave the new row, so the lookup is opened
            // again. InsertRow has dropped the table's cached rows by then, so an earlier result
            // without the row is not reused.
            Lookup->close();
            m_holdsStoredRow = false;
            try {
                OpenLookup();
            } catch (const std::exception &error) {
                RaiseRowError(20, m_description, &error);
            }
            m_holdsStoredRow = true;
        }
        return true;
    }
    // A file import adds missing rows only; a row already in the target is left as it is.
    if (fromFile)
        return true;
    if ((keysPresent && Lookup->hasRow() && !forceInsert) || forceUpdate)
        UpdateRow();
    return true;
}

// Deletes the stored rows of a key when its first row arrives and does nothing for the later ones.
// With three lines under one order key, the first deletes the old lines and all three are
// inserted; a second delete would remove the lines just written.
void TImpRec::ReplaceKeyRows()
{
    for (const QVariantList &done : m_replacedKeys) {
        bool same = done.size() == m_lookupValues.size();
        for (qsizetype i = 0; same && i < done.size(); ++i)
            same = SameTransferValue(done.at(i), m_lookupValues.at(i));
        if (same)
            return;
    }
    try {
        for (qsizetype i = 0; i < LookupParams.size(); ++i)
            DeleteQuery->setParam(LookupParams.at(i), m_lookupValues.value(i));
        DeleteQuery->execute();
        Engine.Lookups.Forget(Table->TableName);
    } catch (const std::exception &) {
        // The group's new rows must not join its old ones: the run stops and the rows
        // since the last commit are rolled back.
        const QString text = Engine.StepErrorText(19);
        Engine.SendMessage(text, 0, 3);
        throw ETransferError(text);
    }
    // Noted only after the delete has succeeded. The lookup is then read again, since it may still
    // hold rows that were just deleted.
    m_replacedKeys.push_back(m_lookupValues);
    Lookup->close();
    m_holdsStoredRow = false;
    try {
        Lookup->open();
    } catch (const std::exception &error) {
        RaiseRowError(20, m_description, &error);
    }
    m_holdsStoredRow = true;
}

// True for a source row of ITEM or ITEMPRICE whose local flag is "F" while SynchroLocalItems is
// on; UpdateRow then leaves the stored row unchanged. Inserting is not affected.
bool TImpRec::KeepLocalRow()
{
    if (!Engine.SynchroLocalItems)
        return false;
    QString column;
    if (Table->TableName == QLatin1String("ITEM"))
        column = MakeParamName(Alias, QStringLiteral("IT_LOCAL"));
    else if (Table->TableName == QLatin1String("ITEMPRICE"))
        column = MakeParamName(Alias, QStringLiteral("IP_LOCAL"));
    else
        return false;
    return HasSourceColumn(column) && SourceValue(column).toString() == QLatin1String("F");
}

bool TImpRec::IsLocalFlagParam(const QString &param) const
{
    return Engine.SynchroLocalItems
        && (param == Alias + QLatin1String("_IT_LOCAL") || param == Alias + QLatin1String("_IP_LOCAL"));
}

void TImpRec::InsertRow(bool fromFile)
{
    QVariantList values;
    values.reserve(InsertParams.size());
    // Has to be read before the insert: KeepInsertedRow may take over the new row only if the key
    // had none before.
    const bool lookupHadRow = Lookup->hasRow();
    for (const TParamSource &source : m_insertSources) {
        const QString &param = source.Param;
        const TFRec *field = source.Field;
        const bool reference = field && (field->Flags & DataFieldFlag::Reference);
        // A reference is written with the target's key: if the referenced row has key 3 in the
        // source and 12 in the target, 12 is stored. Only an unresolved 0 falls back to the
        // source's 3, or to the file formula.
        QVariant value = reference ? ResolvePlanned(source.Reference) : QVariant();
        // A field that is no reference takes the source's value, as an unresolved reference does.
        if (!reference || IsZeroTransferValue(value)) {
            if (fromFile) {
                bool found = false;
                value = Engine.GetLineValue(*this, param, found);
                if (!found)
                    value = QVariant();
            } else {
                value = SourceValueAt(source.SourceColumn);
            }
        }
        // The flag is stored as "F" whatever the source row says.
        if (source.LocalFlag)
            value = QStringLiteral("F");
        values.append(value);
    }
    try {
        SetParams(*InsertQuery, m_insertSources, InsertParams, values);
        InsertQuery->execute();
        // A reference step elsewhere may have cached a lookup of this table from before the new
        // row.
        Engine.Lookups.Forget(Table->TableName);
    } catch (const std::exception &error) {
        RaiseRowError(fromFile ? 18 : 11, Describe(m_insertSources, values), &error);
    }
    if (KeepsInsertedRow)
        KeepInsertedRow(lookupHadRow);
    else
        m_holdsStoredRow = false;
    if (!m_announced)
        return;
    const QString description = Describe(m_insertSources, values);
    if (!description.trimmed().isEmpty())
        Engine.SendMessage(QCoreApplication::translate("TImpData", "  Εισαγωγή \"") + Table->Caption + QLatin1String("\" : ") + description,
            1, 0);
}

// Saves the details a second read of the main row by handing the returned row to the lookup. If
// the target stored another key than the one bound, or a key part is null, the row is marked as
// not held and ReadStoredRow fetches it when needed.
void TImpRec::KeepInsertedRow(bool lookupHadRow)
{
    // The lookup would find exactly the inserted row when it found none before and
    // the row was stored under the whole key it looks up by.
    bool sameKey = !lookupHadRow && InsertQuery->columnCount() == Lookup->query().columnCount();
    for (qsizetype i = 0; sameKey && i < LookupParams.size(); ++i) {
        const QVariant &bound = m_lookupValues.at(i);
        sameKey = !bound.isNull()
            && SameTransferValue(bound, InsertQuery->value(m_lookupSources[size_t(i)].LookupColumn));
    }
    if (sameKey) {
        Lookup->setRow(*InsertQuery);
        m_holdsStoredRow = true;
    } else {
        m_holdsStoredRow = false;
    }
}

// Compares the new values with the stored row and runs the UPDATE only if at least one differs
// outside the primary key. The statement then writes all fields of SetList; the list of changed
// names serves the decision and the message.
void TImpRec::UpdateRow()
{
    if (KeepLocalRow())
        return;
    QStringList changed;
    QVariantList values;
    values.reserve(UpdateFields.size());
    for (qsizetype i = 0; i < UpdateFields.size(); ++i) {
        const TParamSource &source = m_updateSources[size_t(i)];
        const TFRec *field = source.Field;
        const bool primary = field && (field->Flags & DataFieldFlag::PrimaryKey);
        const bool reference = !primary && field && (field->Flags & DataFieldFlag::Reference);
        QVariant value;
        // The primary key comes from the row found in the target, since the source may number the
        // same row differently and the WHERE clause must hit the stored one.
        if (primary)
            value = Lookup->valueAt(source.LookupColumn);
        else if (reference)
            value = ResolvePlanned(source.Reference);
        // A field that is neither takes the source's value, as a zero key or reference does.
        if ((!primary && !reference) || (value.typeId() != QMetaType::QString && IsZeroTransferValue(value)))
            value = SourceValueAt(source.SourceColumn);
        if (source.LocalFlag)
            value = QStringLiteral("F");
        if (!primary && !SameTransferValue(value, Lookup->valueAt(source.LookupColumn)))
            changed.append(UpdateFields.at(i));
        values.append(value);
    }
    if (changed.isEmpty())
        return;
    const QString description = Describe(m_updateSources, values);
    try {
        SetParams(*UpdateQuery, m_updateSources, UpdateFields, values);
        // Cleared before the statement runs, so the old row is not taken for the stored one,
        // whether the update succeeds or fails.
        m_holdsStoredRow = false;
        UpdateQuery->execute();
        Engine.Lookups.Forget(Table->TableName);
    } catch (const std::exception &error) {
        RaiseRowError(12, description, &error);
    }
    if (m_announced && !description.trimmed().isEmpty())
        Engine.SendMessage(QCoreApplication::translate("TImpData", "  Μεταβολή \"") + Table->Caption + QLatin1String("\" : ") + description
                + QLatin1String(" (") + changed.join(u',') + u')',
            1, 0);
}

// Sends the step's message, adds the database's own text when the cause was a database error, and
// always throws. The direction digit stands in front of the code: 11 is shown as 111 with
// Direction 1 and as 011 with Direction 0. The exception carries the step's text only.
void TImpRec::RaiseRowError(int code, const QString &description, const std::exception *error)
{
    const QString number = QString::number(Engine.Direction) + QString::number(code);
    const QString row = Table->Caption + QLatin1String(" : ") + description;
    QString text;
    switch (code) {
    case 11:
        text = QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:%1) κατά την εισαγωγή της εγγραφής (%2)")
                   .arg(number, row);
        break;
    case 12:
        text = QCoreApplication::translate("TImpData", "Σφάλμα (%1) κατά την μεταβολή της εγγραφής (%2)").arg(number, row);
        break;
    case 20:
        text = QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:%1) κατά το άνοιγμα της εγγραφής (%2)").arg(number, row);
        break;
    default:
        text = Engine.StepErrorText(code);
        break;
    }
    Engine.SendMessage(text, 0, 3);
    if (const auto *database = dynamic_cast<const fb::DatabaseError *>(error))
        Engine.SendMessage(DatabaseErrorText(*database, *Table), 0, 3);
    throw ETransferError(text);
}

TDetailRec::TDetailRec(TImpData &engine, int tableIndex) : TImpRec(engine, nullptr, DetailStepKind, tableIndex) {}

// The first detail row of a master deletes the details stored for it, and Deleted then lets the
// following rows add to the new set. The insert itself is the common path of TImpRec.
bool TDetailRec::Process()
{
    if (!Deleted) {
        TImpRec &main = *Engine.MainStep;
        // The main row may have been inserted or updated just before, so it is read again if the
        // held copy is out of date; its key in the target selects the details to delete.
        main.ReadStoredRow();
        for (const QString &param : DeleteQuery->paramNames()) {
            const QString column = MakeParamName(main.Alias, StripAlias(param));
            // A key field the main row also has is taken from there, as the master's key can
            // differ between the databases. Other fields, or a main lookup without a row, use the
            // value of the detail's own source row.
            DeleteQuery->setParam(param, main.Lookup->hasColumn(column) && main.Lookup->hasRow()
                    ? main.Lookup->value(column)
                    : SourceValue(param));
        }
        try {
            DeleteQuery->execute();
            Engine.Lookups.Forget(Table->TableName);
        } catch (const std::exception &) {
            // The master's new rows must not join its old ones: the run stops and the
            // rows since the last commit are rolled back.
            const QString text = Engine.StepErrorText(19);
            Engine.SendMessage(text, 0, 3);
            throw ETransferError(text);
        }
        Deleted = true;
    }
    return TImpRec::Process();
}
