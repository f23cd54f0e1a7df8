#pragma once

#include <core/forms/ModlFrm.h>

#include <QList>
#include <QString>

class TDataSource;
class TdxMemData;
class TDBGrid;
class TField;
struct TReportParamValue;

// A typed parameter value as stored: 1 integer ("%d"), 2 number with a point and
// two decimals, 3 date "dd/mm/yyyy", 4 time "hh:nn:ss", any other type as typed.
// ok is false when the text cannot be read as its type.
QString NormalizeParamValue(int type, const QString &text, bool *ok);

// "Ορισμός Παραμέτρων": the values of a user SQL report's parameters, typed into
// a grid over the caller's parameter table (AA, DESC, VALUE, TYPE, PARAM) and
// normalised by type as they are stored.
class TReportParamsFrm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TReportParamsFrm(QWidget *parent = nullptr);

    // A parameter table with the fields the window edits.
    static TdxMemData *CreateParamTable(QObject *owner);
    // Points the grid at the caller's table and installs the window's handlers on it
    // for as long as the window lives.
    void SetParamTable(TdxMemData *table);
    // The report list's parameter editor: the values into a table, the window, the
    // typed values back; false when cancelled.
    static bool EditReportParams(QList<TReportParamValue> &values, QWidget *parent);

    void BtnOkEnter();
    void ParamAfterInsert();
    // The set-text handler of VALUE: stores the normalised text; an unreadable one throws.
    static void ValueSetText(TField &field, const QString &text);

    TDataSource *DataSource1;
    TDBGrid *DBGrid1;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdxMemData *m_table = nullptr;
};
