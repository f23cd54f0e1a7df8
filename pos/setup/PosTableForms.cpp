/*
 * Edits a two-level code table whose groups and entries are both rows of POSTABLE. The link
 * between them is a number: the master computes PL_GROUPNO from the group's code, and the detail
 * query selects the entries whose PL_TBNO equals it. PosTableGroupNumber is the single conversion
 * behind validating, computing and posting, so these steps agree on what a group code is. The
 * constructor sets up both datasets for one table type, and the two final classes supply just the
 * type, object name and caption.
 */
#include "PosTableForms.h"

#include <framework/recordforms/TableStatements.h>

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QHeaderView>
#include <QToolButton>

namespace {

QString TableName(const char *text)
{
    return QLatin1String(text);
}

// The columns of a POSTABLE row and its select list (the group number is computed).
const QStringList &Columns()
{
    // PL_ID is not in the list because SetTableStatements receives it separately as the key
    // column.
    static const QStringList columns = {TableName("PL_TBNO"), TableName("PL_TYPE"), TableName("PL_CODE"), TableName("PL_DESC")};
    return columns;
}

void AddRowFields(TFIBDataSet &dataSet)
{
    dataSet.AddField(QStringLiteral("PL_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("PL_TBNO"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("PL_TYPE"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("PL_CODE"), ftString, 5);
    dataSet.AddField(QStringLiteral("PL_DESC"), ftString, 19);
}

} // namespace

// For example " 12 " gives 12 and "007" gives 7, while "", "1A" and "-3" give false. Use number
// only after a true result: an empty or non-digit code leaves it as it was, and one too large for
// an int sets it to 0.
bool PosTableGroupNumber(const QString &code, int &number)
{
    const QString digits = code.trimmed();
    if (digits.isEmpty())
        return false;
    // toInt alone would also accept a sign, as in "+5" or "-5", so the characters are checked
    // first.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    number = digits.toInt(&ok);
    return ok;
}

TPosTableForm::TPosTableForm(int type, const QString &objectName, const QString &caption, QWidget *parent)
    : TDetailGridForm(parent)
    , m_type(type)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    Master->SetSelectSQL(QStringLiteral("SELECT PL_ID, PL_TBNO, PL_TYPE, PL_CODE, PL_DESC FROM POSTABLE "
                                        "WHERE /*FLT1*/ PL_TBNO = 0 AND PL_TYPE = %1 ORDER BY /*ORD1*/ PL_CODE")
                            .arg(type));
    SetTableStatements(*Master, QStringLiteral("POSTABLE"), QStringLiteral("PL_ID"), Columns(),
                       QStringLiteral("POSTABLE_SEQ"));
    Master->SetNullFilter(QStringLiteral("PL_ID = -1"));
    AddRowFields(*Master);
    TField &code = Master->FieldByName(QStringLiteral("PL_CODE"));
    code.SetRequired(true);
    code.SetDisplayLabel(tr("Κωδ"));
    code.OnValidate = [](TField &field) {
        int number = 0;
        // An empty code passes this check, because the required flag set above is what covers a
        // missing code.
        if (!field.AsString().trimmed().isEmpty() && !PosTableGroupNumber(field.AsString(), number))
            throw DataSetError(GroupCodeMessage());
    };
    // The entries follow the group by its number (PL_GROUPNO) and type.
    Master->AddField(QStringLiteral("PL_GROUPNO"), ftInteger, 0, fkCalculated).SetVisible(false);
    Master->OnCalcFields = [](TDataSet &row) {
        int number = 0;
        // An unreadable code gets -1, which no digits-only code can produce. Were it left at 0,
        // the PL_TBNO of the group rows, the detail query would list the groups themselves as
        // entries.
        if (!PosTableGroupNumber(row.FieldByName(QStringLiteral("PL_CODE")).AsString(), number))
            number = -1;
        row.FieldByName(QStringLiteral("PL_GROUPNO")).SetAsInteger(number);
    };
    Master->Loaded();

    // The parameters bear the names of master fields. A group of type 1 with code "12" thus
    // selects the rows with PL_TBNO = 12 and PL_TYPE = 1.
    Detail->SetSelectSQL(QStringLiteral("SELECT PL_ID, PL_TBNO, PL_TYPE, PL_CODE, PL_DESC FROM POSTABLE "
                                        "WHERE PL_TBNO = :PL_GROUPNO AND PL_TYPE = :PL_TYPE ORDER BY PL_CODE"));
    SetTableStatements(*Detail, QStringLiteral("POSTABLE"), QStringLiteral("PL_ID"), Columns(),
                       QStringLiteral("POSTABLE_SEQ"));
    AddRowFields(*Detail);
    Detail->FieldByName(QStringLiteral("PL_CODE")).SetRequired(true);
    Detail->FieldByName(QStringLiteral("PL_CODE")).SetDisplayLabel(tr("Κωδικός"));
    Detail->Loaded();
    // An entry belongs to the group current when it is posted.
    Detail->BeforePost = [this](TDataSet &row) {
        int number = 0;
        // The number given by DefaultValues may be out of date by now, as the group's code can be
        // edited in between, so it is read again. The exception stops the post when there is no
        // usable number.
        if (!GroupNumber(number))
            throw DataSetError(GroupCodeMessage());
        row.FieldByName(QStringLiteral("PL_TBNO")).SetAsInteger(number);
    };

    MasterGrid->SetColumns({{QStringLiteral("PL_CODE"), tr("Κωδ"), 40, true},
                            {QStringLiteral("PL_DESC"), tr("Περιγραφή"), 160, true}});
    AddMasterEdit(QStringLiteral("PL_CODE"), tr("Κωδ"), 5)->setMaximumWidth(80);
    AddMasterEdit(QStringLiteral("PL_DESC"), tr("Περιγραφή"), 19);
    DetailGrid->SetColumns({{QStringLiteral("PL_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("PL_DESC"), tr("Περιγραφή"), 180, true}});
    DetailGrid->horizontalHeader()->setStyleSheet(QStringLiteral("color: white"));

    // Groups are added but neither deleted nor searched here.
    for (QAction *item : {RecDel, MenuDelete})
        item->setVisible(false);
    for (QToolButton *button : {ToolEdit, ToolFind, ToolList, ToolDelete})
        button->hide();
    // Hiding the controls removes just the visible ways to delete; a false result also refuses a
    // deletion that reaches the form action otherwise.
    FormAction().BeforeDelete = [](bool &result) { result = false; };
    resize(560, 420);
}

TPosTableForm::~TPosTableForm() = default;

void TPosTableForm::FormCreate()
{
    TDetailGridForm::FormCreate();
    // The same buttons are hidden once more so that they end up hidden whatever the base
    // FormCreate does to them.
    for (QToolButton *button : {ToolEdit, ToolFind, ToolList, ToolDelete})
        button->hide();
}

QString TPosTableForm::GroupCodeMessage()
{
    return tr("Ο κωδικός της ομάδας πρέπει να είναι ακέραιος αριθμός");
}

bool TPosTableForm::GroupNumber(int &number) const
{
    // The order of the tests matters: the code is read only when the dataset is open and has a
    // current row. A group being inserted counts as one even if the table has no stored rows yet.
    return Master->Active() && (Master->State() == dsInsert || !Master->IsEmpty())
        && PosTableGroupNumber(Master->FieldByName(QStringLiteral("PL_CODE")).AsString(), number);
}

void TPosTableForm::MenuNewDetailClick()
{
    int number = 0;
    // With no group at all this check is skipped and the base class decides what happens.
    if (Master->Active() && !Master->IsEmpty() && !GroupNumber(number)) {
        ShowMessageKind(GroupCodeMessage(), QString(), MessageIcon::Warning);
        return;
    }
    TDetailGridForm::MenuNewDetailClick();
}

void TPosTableForm::DefaultValues(TDataSet &dataSet)
{
    // PL_TBNO 0 is what marks a row as a group; without it the master query would not find the row
    // again.
    if (&dataSet == Master) {
        dataSet.FieldByName(QStringLiteral("PL_TYPE")).SetAsInteger(m_type);
        dataSet.FieldByName(QStringLiteral("PL_TBNO")).SetAsInteger(0);
    } else if (&dataSet == Detail) {
        int number = 0;
        // The result is ignored on purpose of a mere default: an unreadable code leaves 0 here,
        // and BeforePost later puts in the real number or refuses the entry.
        GroupNumber(number);
        dataSet.FieldByName(QStringLiteral("PL_TBNO")).SetAsInteger(number);
        dataSet.FieldByName(QStringLiteral("PL_CODE")).SetAsString(QString());
        dataSet.FieldByName(QStringLiteral("PL_TYPE")).SetAsInteger(m_type);
    }
}

TPosTable1Form::TPosTable1Form(QWidget *parent)
    : TPosTableForm(1, QStringLiteral("PosTable1Form"), tr("Φορείς Πληρωμής"), parent)
{
}

TPosTable2Form::TPosTable2Form(QWidget *parent)
    : TPosTableForm(2, QStringLiteral("PosTable2Form"), tr("Εκπτώσεις Συνόλων"), parent)
{
}
