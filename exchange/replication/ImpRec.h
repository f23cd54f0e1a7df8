#pragma once

#include "LookupRows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <memory>
#include <vector>

class TFRec;
class TImpData;
class TTRec;

namespace fb {
class Query;
} // namespace fb

// One table taking part in a transfer run: the main table (kind 0), a detail table
// of it (kind 1) or a table referenced by another step (kind 2). It builds its
// statements from the dictionary at construction and writes one source row (or
// file line) into the target per Process (ImportLine).
class TImpRec
{
public:
    enum Kind { MainStepKind = 0, DetailStepKind = 1, ReferenceStepKind = 2 };

    TImpRec(TImpData &engine, TImpRec *parent, int stepKind, int tableIndex);
    virtual ~TImpRec();
    TImpRec(const TImpRec &) = delete;
    TImpRec &operator=(const TImpRec &) = delete;

    // Writes the current source row; false when the row has no key to look up by.
    virtual bool Process();
    // Writes the current file line (inserts only).
    bool ImportLine();
    // Replaces this step's table name by its alias, then each reference step's.
    QString QualifyFilter(const QString &text) const;

    // After the target's writes of a row were undone: this step's and its reference
    // steps' lookups are read again, and the match keys replaced since the count of
    // ReplacedKeyCount count as not replaced.
    void ForgetRow(size_t replacedKeys);
    size_t ReplacedKeyCount() const { return m_replacedKeys.size(); }
    // The row description of the current row (the fields with flag 32).
    QString Description() const { return m_description; }

    static QString MakeParamName(const QString &alias, const QString &name);
    // The name without a leading alias and "_".
    static QString StripAlias(const QString &name);

    TImpData &Engine;
    TImpRec *Parent = nullptr;
    int TableIndex = -1;
    int StepKind = MainStepKind;
    TTRec *Table = nullptr;
    QString Alias;
    std::vector<std::unique_ptr<TImpRec>> RefSteps;
    // A reference step's parent parameter names and its own column names, pairwise.
    QStringList LinkNames;
    QStringList RefNames;
    // The statement texts, as prepared.
    QString SourceSql;
    QString LookupSql;
    QString InsertSql;
    QString UpdateSql;
    QString DeleteSql;
    std::unique_ptr<fb::Query> SourceQuery;
    std::unique_ptr<TLookupRows> Lookup;
    std::unique_ptr<fb::Query> InsertQuery;
    std::unique_ptr<fb::Query> UpdateQuery;
    std::unique_ptr<fb::Query> DeleteQuery;
    QString SelectList;
    QString Joins;
    QString MasterLink;
    QString InsertFields;
    QString InsertValues;
    QString SetList;
    QString PkCondition;
    QString MatchCondition;
    // The parameter names of the statements: the INSERT's and the lookup's (alias
    // and field), the UPDATE's (plain field names, SET fields then primary key).
    QStringList InsertParams;
    QStringList LookupParams;
    QStringList UpdateFields;
    // The store price match's mode of the current row: 0 base, 1 price list, 2 dated.
    int PriceMode = 0;
    // The main table's rows share their match key as a group (the lines of one
    // order): the target's rows of a key are deleted the first time the run meets
    // it, and every source row is inserted, so the target ends with exactly the
    // group the source sent.
    bool ReplacesKeyRows = false;
    // The main step of a database run whose table has detail tables: its INSERT
    // returns the row as the target stored it (its lookup's columns), and the lookup
    // holds that row, so the details read the master's key and references without
    // reading the row back.
    bool KeepsInsertedRow = false;

    // Reads the target's row of the current key again, unless the lookup holds it.
    void ReadStoredRow();
    // Reads the target's rows of the bound key: a reference step takes them from the
    // engine's rows kept for the statement and key when it has them, else reads and
    // keeps them.
    void OpenLookup();

    // The step whose source query this step reads (its own, or its root's).
    TImpRec &RowSourceStep();
    fb::Query *RowSource();
    bool HasSourceColumn(const QString &name);
    QVariant SourceValue(const QString &name);

protected:
    // The common course of Process and ImportLine.
    bool RunLookupAndWrite(bool fromFile);

private:
    void BuildStatements();
    void PrepareStatement(fb::Query &query, const QString &sql, const QString &stage);
    // The declared filter with the branch code in place of "/*NO*/", qualified.
    QString QualifiedFilter() const;
    // Sets the lookup parameters from the row; false when a key column is missing.
    bool SetLookupParams(bool fromFile, bool &keysPresent, QString &description);
    bool BindLookup(bool fromFile, bool &keysPresent, QString &description);
    void MatchPriceRow(bool &forceUpdate, bool &forceInsert);
    void InsertRow(bool fromFile);
    void UpdateRow();
    // After an insert that returned the row: the lookup holds it when it is the row
    // the lookup would read back.
    void KeepInsertedRow(bool lookupHadRow);
    // The target's rows of the current match key deleted, once per key and run.
    void ReplaceKeyRows();
    bool KeepLocalRow();
    // The message of a failed insert, update or lookup, with the second message
    // that names the field of a database error.
    [[noreturn]] void RaiseRowError(int code, const QString &description, const std::exception *error);
    // The IT_LOCAL / IP_LOCAL parameter that SYNCHRO_LOCAL_ITEMS sets to "F".
    bool IsLocalFlagParam(const QString &param) const;
    const TFRec *FieldOfParam(const QString &paramName) const;

    // Where a reference field finds the target's identifier: the main step's lookup
    // column of the same field, then the first of the reference steps linked to it.
    struct TReferencePlan
    {
        TLookupRows *Main = nullptr;
        int MainColumn = -1;
        std::vector<std::pair<TImpRec *, int>> Steps;
    };
    // What one parameter of the step's statements reads, worked out once per run.
    struct TParamSource
    {
        QString Param; // alias, "_", field
        const TFRec *Field = nullptr;
        bool LocalFlag = false; // IT_LOCAL / IP_LOCAL set to "F" (IsLocalFlagParam)
        int SourceColumn = -1; // in RowSource; -1 when it has none
        int LookupColumn = -1; // in Lookup; -1 when it has none
        int StatementParam = -1; // its position among the statement's parameters; -1: set by name
        TReferencePlan Reference;
    };
    // Fills the parameter sources at the first row, when every statement is prepared.
    void ResolveParamSources();
    TParamSource MakeParamSource(const QString &param);
    TReferencePlan MakeReferencePlan(const QString &param, const TFRec *field);
    static QVariant ResolvePlanned(const TReferencePlan &plan);
    QVariant SourceValueAt(int column);
    // The row description (fields with flag 32) of the values written, in the order of the sources.
    static QString Describe(const std::vector<TParamSource> &sources, const QVariantList &values);
    static void SetParams(fb::Query &query, const std::vector<TParamSource> &sources,
        const QStringList &names, const QVariantList &values);

    std::vector<TParamSource> m_insertSources;
    std::vector<TParamSource> m_updateSources;
    std::vector<TParamSource> m_lookupSources;
    bool m_sourcesResolved = false;
    // Rows of the table are announced (ITEM, ITEMPRICE, RECEIPT, ACCOUNT, CARD, WHOUSE).
    bool m_announced = false;
    // True while the lookup holds the target's row of the current key as this run
    // last read or inserted it, with no UPDATE of it since.
    bool m_holdsStoredRow = false;
    QHash<QString, int> m_sourceColumns;
    const fb::Query *m_sourceColumnsOf = nullptr;
    QString m_description;
    // The values bound to the lookup parameters, parallel to LookupParams.
    QVariantList m_lookupValues;
    // The lookup's text without the step's alias: the same for every step that reads
    // the table by the same key and columns, whatever its place in the run.
    QString m_lookupStatement;
    // The match keys whose target rows this run replaced.
    std::vector<QVariantList> m_replacedKeys;
};

// A detail table of the main table: its old rows of the current master are deleted
// in the target once, then every source row is inserted.
class TDetailRec final : public TImpRec
{
public:
    TDetailRec(TImpData &engine, int tableIndex);
    bool Process() override;

    // True once the target's old rows of the current master row were deleted.
    bool Deleted = false;
};
