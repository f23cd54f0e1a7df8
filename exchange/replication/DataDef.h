#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class T_DataDef;
class TTRec;

// Type codes of a field definition (TFRec::FieldType).
namespace DataFieldType {
constexpr quint8 Text = 1;
constexpr quint8 Integer = 3;
constexpr quint8 Float = 6;
constexpr quint8 Date = 9;
constexpr quint8 Time = 10;
constexpr quint8 DateTime = 11;
constexpr quint8 Blob = 15;
}

// Bits of TFRec::Flags.
namespace DataFieldFlag {
constexpr quint16 Carried = 1;        // carried in most declarations; nothing reads it
constexpr quint16 PrimaryKey = 2;     // finds the target row of an UPDATE; taken from the target's row
constexpr quint16 Reference = 4;      // points to a row of RefTable through RefField
constexpr quint16 MatchKey = 16;      // looks a row up in the target (and deletes a detail's old rows)
constexpr quint16 Identifying = 32;   // quoted in announcements and error messages about the row
constexpr quint16 NotFromMainRow = 512; // a reference never taken from the main step's target row
}

// Bits of TFRec::Options and TTRec::Kind.
namespace DataDefOption {
constexpr quint8 OfferedToImport = 1; // offered to file-import definitions
}

// Kinds of a constraint (TCnRec::Kind).
namespace DataConstraintKind {
constexpr quint8 PrimaryKey = 0;
constexpr quint8 MatchKey = 1;
constexpr quint8 Reference = 2;
}

// Longest texts of the definitions; longer ones are cut.
namespace DataDefLimit {
constexpr qsizetype Key = 31;
constexpr qsizetype TableName = 31;
constexpr qsizetype Caption = 31;
constexpr qsizetype Filter = 100;
constexpr qsizetype MasterKey = 31;
constexpr qsizetype FieldName = 19;
constexpr qsizetype FieldCaption = 29;
constexpr qsizetype RefField = 29;
}

// A field of a table definition.
class TFRec final
{
public:
    QString Name;       // column name, upper case, at most 19 characters
    QString Caption;    // at most 29 characters, often "-" or empty
    quint8 FieldType = 0; // DataFieldType
    qint32 Size = 0;    // length of a text field, 0 for the other types
    quint8 Options = 0; // DataDefOption bits
    quint16 Flags = 0;  // DataFieldFlag bits
    // Empty (no default), an integer, a float, a date or a text; a text is
    // written literally into the INSERT statement ("GEN_ID(ITEM_SEQ,1)").
    QVariant DefaultValue;
    int TableIndex = -1; // index of the field's own table definition
    int RefTable = -1;   // index of the referenced table, -1 when the argument names no table
    QString RefField;    // referenced column: blanks removed, upper case; the field's Name when not given
};

// A constraint of a table definition: its primary key, its match key or one
// reference (a composite reference is one constraint with several fields).
class TCnRec final
{
public:
    quint8 Kind = 0;           // DataConstraintKind
    QStringList FieldNames;    // the constrained fields of the own table, in declaration order
    QStringList RefFieldNames; // a reference's referenced column of each field; empty otherwise
    int RefTable = -1;         // a reference's table index; -1 when its key names no table
};

// A table definition: its key, caption, filter, master, fields and constraints.
class TTRec final
{
public:
    explicit TTRec(T_DataDef *owner);
    ~TTRec();
    TTRec(const TTRec &) = delete;
    TTRec &operator=(const TTRec &) = delete;

    QString Key;       // TABLE or TABLE,variant: blanks removed, upper case, at most 31 characters
    QString TableName; // the part of Key before the first comma
    QString Caption;   // at most 31 characters
    // Extra SQL condition written with table names; may hold the marker
    // "/*NO*/" for the quoted branch code; at most 100 characters.
    QString Filter;
    QString MasterKey; // a detail table's master key, as declared
    quint8 Kind = 0;   // bit 1: offered to file-import definitions; 2 and 4 carried
    std::vector<std::unique_ptr<TFRec>> Fields;
    std::vector<std::unique_ptr<TCnRec>> Constraints;
    T_DataDef *Owner = nullptr;
    // The flat field list of the last GetFieldList; the entries belong to this
    // table or to the tables it reaches.
    std::vector<TFRec *> FieldList;

    TFRec *AddFieldDef();
    TCnRec *AddConstraint();
    // Kinds 0 and 1: the table's constraint of that kind; kind 2: the reference
    // whose first field name equals text exactly. Appends a new one when none.
    TCnRec *FindConstraint(quint8 kind, const QString &text);
    int IndexOfField(const QString &name) const;
    TFRec *FindField(const QString &name) const;
    // Every field reachable through references, depth first, each referenced
    // table's fields right after the field that refers to it; rebuilt on every
    // call and kept in FieldList.
    const std::vector<TFRec *> &GetFieldList();
};

// The data dictionary: every exchanged table and its fields, in memory. The
// index of a table in Tables is its identity everywhere else.
class T_DataDef
{
public:
    T_DataDef();
    virtual ~T_DataDef();
    T_DataDef(const T_DataDef &) = delete;
    T_DataDef &operator=(const T_DataDef &) = delete;

    std::vector<std::unique_ptr<TTRec>> Tables;

    void AddTable(const QString &key, const QString &caption, quint8 kind, const QString &masterKey,
        const QString &filter);
    // Appends a field to the table keyed tableKey; nothing when there is none.
    // refTable names the referenced table by key or, for a further field of a
    // composite reference, the first field's name.
    void AddField(const QString &tableKey, const QString &fieldName, const QString &caption, quint8 fieldType,
        qint32 size, quint8 options, quint16 flags, const QVariant &defaultValue, const QString &refTable,
        const QString &refField);
    // The first table whose Key equals text without blanks, in upper case; -1 when none.
    int IndexOfTable(const QString &text) const;
    // Nil outside 0 .. TableCount()-1.
    TTRec *GetTable(int index) const;
    int TableCount() const;
    // "%d=%s" (index, caption) with CR LF for each table whose Kind shares a bit with mask.
    QString GetTableList(quint8 mask) const;
};

// What the caller of the concrete dictionary passes: five texts, of which the
// dictionary reads only BranchSN (the BR_SN of the branch being exchanged, or
// "NULL").
struct TDParams
{
    QString Param1;
    QString Param2;
    QString Param3;
    QString Param4;
    QString BranchSN = QStringLiteral("NULL");
};

// One item field chosen for a branch-update run: the arguments of one AddField
// call and whether it is declared.
struct TFieldRec
{
    QString TableKey;
    QString FieldName;
    QString Caption;
    quint8 FieldType = 0;
    qint32 Size = 0;
    quint8 Options = 0;
    quint16 Flags = 0;
    QVariant DefaultValue;
    QString RefTable;
    QString RefField;
    bool Enabled = false;
};
