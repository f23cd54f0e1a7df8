#pragma once

#include <functional>

#include <core/forms/ModlFrm.h>

#include <QHash>
#include <QList>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimeEdit;
class QWidget;
class TDataSet;
class TField;

// "Κριτήρια Επιλογής Εγγραφών": the user builds a search condition from rows of
// field, operator and value; OK leaves it in Condition() as SQL text for a
// dataset filter. A record window keeps one instance, so the criteria rows stay
// between searches. Typed values reach the text only as numbers, formatted dates
// and times, or quoted string literals.
class T_FilterForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // Type codes of the field list: the field's data type, 12 for a digit
    // searched inside a text (Tag bit 0x100).
    enum TTypeCode {
        tcString = 1, tcSmallint = 2, tcInteger = 3, tcWord = 4, tcBoolean = 5, tcFloat = 6, tcCurrency = 7,
        tcBCD = 8, tcDate = 9, tcTime = 10, tcDateTime = 11, tcDigitInText = 12, tcMemo = 16, tcLargeint = 25
    };
    // Operator indexes of OperListBox; 6 is "is null".
    enum { OperatorCount = 7, opIsNull = 6 };

    // One row of the field list (FldGrid).
    struct TFieldRow
    {
        QString Caption;
        QString Column;
        int TypeCode = tcString;
        QString VisibleFlag = QStringLiteral("1");
    };
    // One row of the criteria in force (FltGrid); FieldRow -1 names no field.
    struct TCriterionRow
    {
        QString Caption;
        QString OperatorText;
        QString Value;
        int FieldRow = -1;
        int OperatorIndex = 0;
    };

    explicit T_FilterForm(QWidget *parent = nullptr);
    ~T_FilterForm() override;

    // Types searched with the number editor (compared as numbers), and the date types.
    static bool IsNumberType(int typeCode);
    static bool IsDateType(int typeCode);
    // The operator items in list order, and the SQL operator of an item (up to the first blank).
    static QStringList OperatorItems();
    static QString SqlOperator(const QString &item);
    // The type code of a field: 12 when its Tag has bit 0x100, else by data type.
    static int TypeCodeOf(const TField &field);
    // The value a criteria row keeps for what the editor of its type holds:
    // "N"/"ν"/"Ν" become "T" and "O"/"o"/"Ο"/"ο" become "F" for strings, numbers
    // keep a signed number or become "0", other types keep the text.
    static QString StoredValue(int typeCode, const QString &editorText);
    // The SQL condition of the criteria rows that name a field, joined by " AND ";
    // UnstorableTextError naming the criterion for a value the database cannot hold
    // (OK then keeps the dialog open with the message).
    static QString BuildCondition(const QList<TFieldRow> &fields, const QList<TCriterionRow> &criteria);

    // Every data field not tagged 0x40 that is visible or tagged 0x10; a field
    // without a label of its own is listed by its caption in captions (keyed by
    // the upper-case field name) when there is one. Secret columns are never
    // listed, nor a field offered refuses (one the operator is not shown).
    void AddDataSetFields(TDataSet &dataSet, const QHash<QString, QString> &captions = {},
                          const std::function<bool(const TField &)> &offered = {});
    void AddFldRow(const TField &field, const QString &caption = QString());
    // Refills the field list from a field-list table (DISPLAYLABEL, ORIGIN,
    // FIELDNAME, FIELDTYPE, TAG, VISIBLE) in RECID order.
    void LoadFieldList(TDataSet &fieldList);
    // Appends an empty criteria row and selects it when the last row names a field.
    void AddCriterionRow();
    // Report parameter forms: grey captions for fields whose visible flag is "0".
    void SetOwnerDraw(bool on);

    // Replaces the criteria rows (a layout restoring its criteria): each row names
    // its field row and operator index; rows naming no field of the list are dropped.
    void SetCriterionRows(const QList<TCriterionRow> &rows);
    // The selected row of the field list (-1 none), and selecting one.
    int SelectedFieldRow() const { return selectedFieldRow(); }
    void SelectFieldRow(int row);

    QString Condition() const { return m_condition; }
    QList<TFieldRow> FieldRows() const;
    QList<TCriterionRow> CriterionRows() const;
    int SelectedCriterionRow() const;

    // The handlers of the dialog's controls, for the list and grid clicks.
    void FldGridClick();
    void OperListBoxClick();
    void FltGridClick();
    void DelFltBtnClick();
    void FBitBtn1Click();
    // Stores the editors' value into the selected criteria row.
    void StoreCriterion();
    // Shows the editor that fits the selected field's type.
    void ShowValueEditor();

    // Builds the condition with OK, empties it otherwise, and drops an empty last criteria row.
    void done(int result) override;

    QLabel *Label1;
    QLabel *Label2;
    QPushButton *AddFltBtn;
    QPushButton *DelFltBtn;
    QLabel *FLabel1;
    QLineEdit *OvcEdit1;
    QLabel *FLabel2;
    QTableView *FldGrid;
    QListWidget *OperListBox;
    QLineEdit *OvcNumberEdit1;
    QDateEdit *OvcDateEdit1;
    QTimeEdit *OvcTimeEdit1;
    QPushButton *FBitBtn1;
    QTableView *FltGrid;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    int selectedFieldRow() const;
    int selectedFieldType() const;
    QWidget *editorForType(int typeCode) const;
    QString editorValue(int typeCode) const;
    void appendFieldRow(const TFieldRow &row);
    void clearEditors();
    void setCriterion(int row, const TCriterionRow &criterion);
    void selectCriterionRow(int row);
    void selectFieldRow(int row);

    QStandardItemModel *m_fields;
    QStandardItemModel *m_criteria;
    QWidget *m_editor = nullptr;
    bool m_ownerDraw = false;
    bool m_loading = false;
    QString m_condition;
};
