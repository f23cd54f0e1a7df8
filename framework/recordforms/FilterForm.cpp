/*
 * Lets the user compose an SQL condition from rows of field, operator and value. Two item models
 * hold the state as text: m_fields what can be searched, m_criteria what is asked, each criterion
 * naming its field by row number. Clicks and typing pass through StoreCriterion into the selected
 * criteria row; FltGridClick carries a row back to the editors, with m_loading set so that this is
 * not stored again. done() hands both lists to BuildCondition. The field list must be filled
 * before SetCriterionRows, which drops rows it cannot match to it.
 */
#include "FilterForm.h"

#include <core/datacontrols/dateedit.h>
#include <core/data/dataset.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/secretcolumn.h>
#include <core/numbers/NumberText.h>
#include <core/settings/MainState.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum FieldColumn { fcCaption, fcColumn, fcType, fcVisible, FieldColumns };
// ccFieldRow and ccOperatorIndex carry the links behind the texts the user sees: a row number of
// the field list and an index into OperatorItems(). FormCreate hides both. The last enumerator is
// the column count, so a new column goes before it.
enum CriterionColumn { ccCaption, ccOperator, ccValue, ccFieldRow, ccOperatorIndex, CriterionColumns };

// Bits of a field's Tag. TagHidden beats TagSearchable: a field tagged 0x50 has both and is left
// out. TagSearchable only matters for a field that is not visible.
constexpr int TagHidden = 0x40;
constexpr int TagSearchable = 0x10;
constexpr int TagDigitInText = 0x100;

QTableView *makeGrid(QWidget *parent, QStandardItemModel *model, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

QString cellText(const QStandardItemModel *model, int row, int column)
{
    const QStandardItem *item = model->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QStandardItemModel *model, int row, int column, const QString &text)
{
    if (QStandardItem *item = model->item(row, column))
        item->setText(text);
    else
        model->setItem(row, column, new QStandardItem(text));
}

void appendEmptyRow(QStandardItemModel *model, int columns)
{
    QList<QStandardItem *> items;
    for (int column = 0; column < columns; ++column)
        items << new QStandardItem();
    model->appendRow(items);
}

} // namespace

T_FilterForm::T_FilterForm(QWidget *parent)
    : T_ModalForm(parent)
    , Label1(new QLabel(tr("Πεδίο"), PanClient))
    , Label2(new QLabel(tr("Κριτήρια σε ισχύ"), PanClient))
    , AddFltBtn(new QPushButton(tr("Προσθήκη"), PanClient))
    , DelFltBtn(new QPushButton(tr("Διαγραφή"), PanClient))
    , FLabel1(new QLabel(tr("Τελεστής"), PanClient))
    , OvcEdit1(new QLineEdit(QStringLiteral("*"), PanClient))
    , FLabel2(new QLabel(tr("Τιμή"), PanClient))
    , OperListBox(new QListWidget(PanClient))
    , OvcNumberEdit1(new QLineEdit(PanClient))
    , OvcDateEdit1(new TDateEdit(PanClient))
    , OvcTimeEdit1(new QTimeEdit(PanClient))
    , FBitBtn1(new QPushButton(tr("  Καθαρισμός"), PanClient))
    , m_fields(new QStandardItemModel(0, FieldColumns, this))
    , m_criteria(new QStandardItemModel(0, CriterionColumns, this))
{
    setObjectName(QStringLiteral("T_FilterForm"));
    setWindowTitle(tr("Κριτήρια Επιλογής Εγγραφών"));
    // The grids are made here and not in the initialiser list because members are initialised in
    // declaration order: FldGrid and FltGrid come before m_fields and m_criteria, which makeGrid
    // needs.
    FldGrid = makeGrid(PanClient, m_fields, "FldGrid");
    FltGrid = makeGrid(PanClient, m_criteria, "FltGrid");
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    AddFltBtn->setObjectName(QStringLiteral("AddFltBtn"));
    DelFltBtn->setObjectName(QStringLiteral("DelFltBtn"));
    FLabel1->setObjectName(QStringLiteral("FLabel1"));
    OvcEdit1->setObjectName(QStringLiteral("OvcEdit1"));
    FLabel2->setObjectName(QStringLiteral("FLabel2"));
    OperListBox->setObjectName(QStringLiteral("OperListBox"));
    OvcNumberEdit1->setObjectName(QStringLiteral("OvcNumberEdit1"));
    OvcDateEdit1->setObjectName(QStringLiteral("OvcDateEdit1"));
    OvcTimeEdit1->setObjectName(QStringLiteral("OvcTimeEdit1"));
    FBitBtn1->setObjectName(QStringLiteral("FBitBtn1"));
    OvcDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    OvcDateEdit1->setCalendarPopup(true);
    OvcTimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    for (QWidget *editor : std::initializer_list<QWidget *>{OvcNumberEdit1, OvcDateEdit1, OvcTimeEdit1})
        editor->hide();
    OperListBox->addItems(OperatorItems());
    OperListBox->setCurrentRow(0);
    // Both lists start with one empty row. The criteria list is never left with fewer than one, so
    // there is a row for StoreCriterion to write into.
    appendEmptyRow(m_fields, FieldColumns);
    appendEmptyRow(m_criteria, CriterionColumns);

    auto *editors = new QGridLayout;
    editors->addWidget(FLabel2, 0, 0);
    // The four editors share one grid cell; ShowValueEditor leaves at most one of them visible.
    for (QWidget *editor : std::initializer_list<QWidget *>{OvcEdit1, OvcNumberEdit1, OvcDateEdit1, OvcTimeEdit1})
        editors->addWidget(editor, 1, 0);
    auto *operators = new QVBoxLayout;
    operators->addWidget(FLabel1);
    operators->addWidget(OperListBox, 1);
    operators->addLayout(editors);
    auto *fields = new QVBoxLayout;
    fields->addWidget(Label1);
    fields->addWidget(FldGrid, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(operators, 1);
    auto *criteriaButtons = new QHBoxLayout;
    criteriaButtons->addWidget(Label2, 1);
    criteriaButtons->addWidget(AddFltBtn);
    criteriaButtons->addWidget(DelFltBtn);
    criteriaButtons->addWidget(FBitBtn1);
    auto *client = new QVBoxLayout(PanClient);
    client->addLayout(top, 3);
    client->addLayout(criteriaButtons);
    client->addWidget(FltGrid, 2);
    resize(560, 420);

    // The connections come after the set-up above so that filling the widgets stores nothing. The
    // operator list is watched by clicks, which setCurrentRow does not send, but the editors'
    // change signals also fire when code sets them; m_loading exists for those.
    connect(FldGrid, &QTableView::clicked, this, &T_FilterForm::FldGridClick);
    connect(FldGrid, &QTableView::doubleClicked, this, &T_FilterForm::AddCriterionRow);
    connect(OperListBox, &QListWidget::itemClicked, this, &T_FilterForm::OperListBoxClick);
    connect(OperListBox, &QListWidget::itemDoubleClicked, this, &T_FilterForm::AddCriterionRow);
    connect(FltGrid, &QTableView::clicked, this, &T_FilterForm::FltGridClick);
    connect(AddFltBtn, &QPushButton::clicked, this, &T_FilterForm::AddCriterionRow);
    connect(DelFltBtn, &QPushButton::clicked, this, &T_FilterForm::DelFltBtnClick);
    connect(FBitBtn1, &QPushButton::clicked, this, &T_FilterForm::FBitBtn1Click);
    connect(OvcEdit1, &QLineEdit::textChanged, this, &T_FilterForm::StoreCriterion);
    connect(OvcNumberEdit1, &QLineEdit::textChanged, this, &T_FilterForm::StoreCriterion);
    connect(OvcDateEdit1, &QDateEdit::dateChanged, this, &T_FilterForm::StoreCriterion);
    connect(OvcTimeEdit1, &QTimeEdit::timeChanged, this, &T_FilterForm::StoreCriterion);
}

T_FilterForm::~T_FilterForm() = default;

// Appends to the list without clearing it, so several datasets can be added one after another.
// Fields of a kind other than data or internally calculated are left out, and an empty offered
// function refuses nothing.
void T_FilterForm::AddDataSetFields(TDataSet &dataSet, const QHash<QString, QString> &captions,
                                    const std::function<bool(const TField &)> &offered)
{
    const QList<TField *> fields = dataSet.Fields();
    for (const TField *field : fields) {
        const bool dataKind = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
        if (!dataKind || (field->Tag() & TagHidden) || (offered && !offered(*field)))
            continue;
        if (field->Visible() || (field->Tag() & TagSearchable))
            AddFldRow(*field, captions.value(field->FieldName().toUpper()));
    }
}

void T_FilterForm::AddFldRow(const TField &field, const QString &caption)
{
    if (IsSecretColumn(field.FieldName()))
        return;
    TFieldRow row;
    // A label of the field's own wins over the caption its window shows it with.
    row.Caption = field.DisplayName() == field.FieldName() && !caption.isEmpty() ? caption : field.DisplayName();
    // A field without an origin is listed under its own name. VisibleFlag keeps its default "1",
    // so a field added this way is not greyed.
    row.Column = field.Origin().isEmpty() ? field.FieldName() : field.Origin();
    row.TypeCode = TypeCodeOf(field);
    appendFieldRow(row);
}

void T_FilterForm::appendFieldRow(const TFieldRow &row)
{
    // The column can come from the field's origin, so a secret column read under another name
    // passes the callers' check by field name and is stopped here.
    if (IsSecretColumn(row.Column))
        return;
    const int last = m_fields->rowCount() - 1;
    int target = last;
    // A last row with an empty caption counts as free and is filled first. From the one empty row
    // the constructor leaves, the first field takes row 0 and the second is appended as row 1.
    if (last < 0 || !cellText(m_fields, last, fcCaption).isEmpty()) {
        appendEmptyRow(m_fields, FieldColumns);
        target = m_fields->rowCount() - 1;
    }
    setCell(m_fields, target, fcCaption, row.Caption);
    setCell(m_fields, target, fcColumn, row.Column);
    setCell(m_fields, target, fcType, QString::number(row.TypeCode));
    setCell(m_fields, target, fcVisible, row.VisibleFlag);
    if (m_ownerDraw && row.VisibleFlag == u"0")
        m_fields->item(target, fcCaption)->setForeground(QColor(0x80, 0x80, 0x80));
}

void T_FilterForm::LoadFieldList(TDataSet &fieldList)
{
    struct Entry
    {
        qint64 recId;
        TFieldRow row;
    };
    std::vector<Entry> entries;
    fieldList.First();
    while (!fieldList.Eof()) {
        TFieldRow row;
        row.Caption = fieldList.FieldByName(QStringLiteral("DISPLAYLABEL")).AsString();
        const QString fieldName = fieldList.FieldByName(QStringLiteral("FIELDNAME")).AsString();
        row.Column = fieldList.FieldByName(QStringLiteral("ORIGIN")).AsString();
        if (row.Column.isEmpty())
            row.Column = fieldName;
        if (IsSecretColumn(fieldName)) {
            // Each path through the loop has to advance the dataset, this early one too, or it
            // would never reach Eof.
            fieldList.Next();
            continue;
        }
        row.TypeCode = fieldList.FieldByName(QStringLiteral("FIELDTYPE")).AsInteger();
        if (fieldList.FieldByName(QStringLiteral("TAG")).AsInteger() & TagDigitInText)
            row.TypeCode = tcDigitInText;
        const TField &visible = fieldList.FieldByName(QStringLiteral("VISIBLE"));
        // VISIBLE may be a boolean or another type; both end as text, and only exactly "0" is
        // greyed.
        row.VisibleFlag = visible.DataType() == ftBoolean ? QString(visible.AsBoolean() ? u'1' : u'0')
                                                          : visible.AsString();
        entries.push_back({fieldList.FieldByName(QStringLiteral("RECID")).AsLargeInt(), row});
        fieldList.Next();
    }
    // Rows are gathered first because they arrive in dataset order; the stable sort then keeps
    // that order among equal RECIDs. With RECIDs 3, 1, 1 the two rows with 1 come first, in the
    // order read, and then 3.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.recId < b.recId; });
    m_fields->removeRows(0, m_fields->rowCount());
    appendEmptyRow(m_fields, FieldColumns);
    for (const Entry &entry : entries)
        appendFieldRow(entry.row);
}

void T_FilterForm::SetOwnerDraw(bool on)
{
    m_ownerDraw = on;
    for (int row = 0; row < m_fields->rowCount(); ++row) {
        const bool grey = on && cellText(m_fields, row, fcVisible) == u"0";
        if (QStandardItem *item = m_fields->item(row, fcCaption))
            item->setData(grey ? QVariant(QColor(0x80, 0x80, 0x80)) : QVariant(), Qt::ForegroundRole);
    }
}

QList<T_FilterForm::TFieldRow> T_FilterForm::FieldRows() const
{
    QList<TFieldRow> rows;
    for (int row = 0; row < m_fields->rowCount(); ++row)
        rows.append({cellText(m_fields, row, fcCaption), cellText(m_fields, row, fcColumn),
                     cellText(m_fields, row, fcType).toInt(), cellText(m_fields, row, fcVisible)});
    return rows;
}

QList<T_FilterForm::TCriterionRow> T_FilterForm::CriterionRows() const
{
    QList<TCriterionRow> rows;
    for (int row = 0; row < m_criteria->rowCount(); ++row) {
        bool ok = false;
        // An empty cell means no field. Without the ok flag toInt() would give 0, which is a real
        // row of the field list.
        const int fieldRow = cellText(m_criteria, row, ccFieldRow).toInt(&ok);
        rows.append({cellText(m_criteria, row, ccCaption), cellText(m_criteria, row, ccOperator),
                     cellText(m_criteria, row, ccValue), ok ? fieldRow : -1,
                     cellText(m_criteria, row, ccOperatorIndex).toInt()});
    }
    return rows;
}

int T_FilterForm::SelectedCriterionRow() const
{
    const int row = FltGrid->currentIndex().row();
    return row < 0 ? 0 : row;
}

int T_FilterForm::selectedFieldRow() const
{
    return FldGrid->currentIndex().row();
}

int T_FilterForm::selectedFieldType() const
{
    const int row = selectedFieldRow();
    return row < 0 ? tcString : cellText(m_fields, row, fcType).toInt();
}

void T_FilterForm::selectCriterionRow(int row)
{
    // The current index is what SelectedCriterionRow reads; selectRow adds the highlight. Neither
    // sends clicked, so a caller that wants the editors to follow calls FltGridClick itself.
    FltGrid->setCurrentIndex(m_criteria->index(row, ccCaption));
    FltGrid->selectRow(row);
}

void T_FilterForm::selectFieldRow(int row)
{
    FldGrid->setCurrentIndex(m_fields->index(row, fcCaption));
    FldGrid->selectRow(row);
}

// Only FieldRow, OperatorIndex and Value are taken from the caller. Caption and operator text are
// read afresh, so a restored row shows the field's present caption. A FieldRow of 5 in a list of 5
// rows is out of range, and the row is dropped.
void T_FilterForm::SetCriterionRows(const QList<TCriterionRow> &rows)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    m_criteria->removeRows(0, m_criteria->rowCount());
    const QStringList operators = OperatorItems();
    for (TCriterionRow row : rows) {
        if (row.FieldRow < 0 || row.FieldRow >= m_fields->rowCount() || row.OperatorIndex < 0
            || row.OperatorIndex >= OperatorCount)
            continue;
        row.Caption = cellText(m_fields, row.FieldRow, fcCaption);
        if (row.Caption.isEmpty())
            continue;
        row.OperatorText = operators.at(row.OperatorIndex);
        appendEmptyRow(m_criteria, CriterionColumns);
        setCriterion(m_criteria->rowCount() - 1, row);
    }
    if (m_criteria->rowCount() == 0)
        appendEmptyRow(m_criteria, CriterionColumns);
    selectCriterionRow(m_criteria->rowCount() - 1);
    // The editors show the selected row, so that what they store later is what it holds.
    FltGridClick();
}

void T_FilterForm::SelectFieldRow(int row)
{
    if (row >= 0 && row < m_fields->rowCount())
        selectFieldRow(row);
}

void T_FilterForm::AddCriterionRow()
{
    // A last row that names no field is still free, so no second one is added. The new row stays
    // empty until StoreCriterion next runs.
    const int last = m_criteria->rowCount() - 1;
    if (last >= 0 && cellText(m_criteria, last, ccCaption).isEmpty())
        return;
    appendEmptyRow(m_criteria, CriterionColumns);
    selectCriterionRow(m_criteria->rowCount() - 1);
}

QWidget *T_FilterForm::editorForType(int typeCode) const
{
    if (IsNumberType(typeCode))
        return OvcNumberEdit1;
    if (IsDateType(typeCode))
        return OvcDateEdit1;
    if (typeCode == tcTime)
        return OvcTimeEdit1;
    return OvcEdit1;
}

QString T_FilterForm::editorValue(int typeCode) const
{
    if (IsNumberType(typeCode))
        return StoredValue(typeCode, NormalizeDecimalSeparator(OvcNumberEdit1->text()));
    if (IsDateType(typeCode))
        return DateToStr(OvcDateEdit1->date());
    // Dates and times are kept as text too: 9:05 in the time editor becomes "09:05", which
    // FltGridClick reads back with "H:mm".
    if (typeCode == tcTime)
        return OvcTimeEdit1->text();
    return StoredValue(typeCode, OvcEdit1->text());
}

void T_FilterForm::ShowValueEditor()
{
    // Only the editors not wanted are hidden: hiding the one being typed in would take its focus.
    m_editor = OperListBox->currentRow() == opIsNull ? nullptr : editorForType(selectedFieldType());
    for (QWidget *editor : std::initializer_list<QWidget *>{OvcEdit1, OvcNumberEdit1, OvcDateEdit1, OvcTimeEdit1}) {
        if (editor != m_editor)
            editor->hide();
    }
    FLabel2->setVisible(m_editor != nullptr);
    if (m_editor)
        m_editor->show();
}

// Runs on a field or operator click and on each change in an editor, and rewrites the whole
// selected criteria row from the selected field, the operator and that field's editor. Nothing
// happens while m_loading is set or when no field is selected.
void T_FilterForm::StoreCriterion()
{
    if (m_loading)
        return;
    const int fieldRow = selectedFieldRow();
    const int row = SelectedCriterionRow();
    if (fieldRow < 0 || row >= m_criteria->rowCount())
        return;
    const int type = selectedFieldType();
    const int operatorIndex = std::max(0, OperListBox->currentRow());
    TCriterionRow criterion;
    criterion.Caption = cellText(m_fields, fieldRow, fcCaption);
    criterion.OperatorText = OperListBox->item(operatorIndex)->text();
    criterion.FieldRow = fieldRow;
    criterion.OperatorIndex = operatorIndex;
    // The "is null" operator takes no value, so the cell is emptied; going back to another
    // operator reads it again from the editor, which was only hidden.
    if (operatorIndex != opIsNull)
        criterion.Value = editorValue(type);
    setCriterion(row, criterion);
    ShowValueEditor();
}

void T_FilterForm::setCriterion(int row, const TCriterionRow &criterion)
{
    setCell(m_criteria, row, ccCaption, criterion.Caption);
    setCell(m_criteria, row, ccOperator, criterion.OperatorText);
    setCell(m_criteria, row, ccValue, criterion.Value);
    setCell(m_criteria, row, ccFieldRow, criterion.FieldRow < 0 ? QString() : QString::number(criterion.FieldRow));
    setCell(m_criteria, row, ccOperatorIndex, QString::number(criterion.OperatorIndex));
}

void T_FilterForm::FldGridClick()
{
    // The editor is switched first, then the selected criterion is rewritten for the new field
    // with what that type's editor holds. Clicking another field thus changes the current
    // criterion; AddCriterionRow starts a new one.
    ShowValueEditor();
    StoreCriterion();
}

void T_FilterForm::OperListBoxClick()
{
    StoreCriterion();
}

void T_FilterForm::FltGridClick()
{
    const int row = SelectedCriterionRow();
    const QList<TCriterionRow> rows = CriterionRows();
    if (row >= rows.size())
        return;
    const TCriterionRow &criterion = rows.at(row);
    // Setting the operator and the field comes before ShowValueEditor and selectedFieldType, since
    // these read the current selection. With m_loading clear, a setText below could store a
    // half-loaded row back over the criterion.
    m_loading = true;
    OperListBox->setCurrentRow(criterion.OperatorIndex);
    if (criterion.FieldRow >= 0 && criterion.FieldRow < m_fields->rowCount())
        selectFieldRow(criterion.FieldRow);
    ShowValueEditor();
    const int type = selectedFieldType();
    if (IsNumberType(type)) {
        OvcNumberEdit1->setText(criterion.Value);
    } else if (IsDateType(type)) {
        bool ok = false;
        const QDateTime date = StrToDateTime(criterion.Value, &ok);
        if (ok)
            OvcDateEdit1->setDate(date.date());
    } else if (type == tcTime) {
        OvcTimeEdit1->setTime(QTime::fromString(criterion.Value, u"H:mm"));
    } else {
        OvcEdit1->setText(criterion.Value);
    }
    m_loading = false;
}

void T_FilterForm::DelFltBtnClick()
{
    const int row = SelectedCriterionRow();
    // The last remaining row is emptied and not removed. Otherwise the row below moves up into the
    // selection, or the new last one is taken: deleting row 2 of rows 0 to 2 gives min(2, 1) = 1.
    if (m_criteria->rowCount() <= 1) {
        setCriterion(0, {});
        selectCriterionRow(0);
    } else {
        m_criteria->removeRow(row);
        selectCriterionRow(std::min(row, m_criteria->rowCount() - 1));
    }
    // The editors show the row now selected, or nothing when it names no field.
    clearEditors();
    FltGridClick();
}

void T_FilterForm::clearEditors()
{
    // clear() sends textChanged, which would otherwise store an empty value into the row now
    // selected. The date and time editors are left as they are.
    const QScopedValueRollback<bool> loading(m_loading, true);
    OvcEdit1->clear();
    OvcNumberEdit1->clear();
}

void T_FilterForm::FBitBtn1Click()
{
    // The model is emptied and given one blank row at once, as StoreCriterion ignores input when
    // the row it would write does not exist.
    m_criteria->removeRows(0, m_criteria->rowCount());
    appendEmptyRow(m_criteria, CriterionColumns);
    selectCriterionRow(0);
}

void T_FilterForm::FormCreate()
{
    T_ModalForm::FormCreate();
    FldGrid->setColumnHidden(fcColumn, true);
    FldGrid->setColumnHidden(fcType, true);
    FldGrid->setColumnHidden(fcVisible, true);
    FldGrid->horizontalHeader()->setSectionResizeMode(fcCaption, QHeaderView::Stretch);
    FltGrid->setColumnHidden(ccFieldRow, true);
    FltGrid->setColumnHidden(ccOperatorIndex, true);
    FltGrid->horizontalHeader()->setSectionResizeMode(ccValue, QHeaderView::Stretch);
    QDate today = QDate::currentDate();
    try {
        today = GetWorkingDate().date();
    } catch (const std::exception &) {
        // Without a database the computer's date stands in for the working date.
    }
    {
        // Setting up the editor is no typing: it must not change a criteria row already there.
        const QScopedValueRollback<bool> loading(m_loading, true);
        OvcDateEdit1->setDate(today);
    }
    // Rows restored with SetCriterionRows before this already have a selection, which is kept.
    if (FltGrid->currentIndex().row() < 0)
        selectCriterionRow(0);
    if (FldGrid->currentIndex().row() < 0)
        selectFieldRow(0);
}

void T_FilterForm::FormShow()
{
    T_ModalForm::FormShow();
    // The criteria columns line up under the field list and the operator list, so they take their
    // widths when the form is shown; ccValue stretches over the rest.
    FltGrid->setColumnWidth(ccCaption, FldGrid->width());
    FltGrid->setColumnWidth(ccOperator, OperListBox->width());
    ShowValueEditor();
    if (m_editor)
        m_editor->setFocus();
}

void T_FilterForm::done(int result)
{
    // Emptied first, so that neither a cancelled dialog nor a failed build leaves the previous
    // condition behind.
    m_condition.clear();
    if (result == mrOk) {
        try {
            m_condition = BuildCondition(FieldRows(), CriterionRows());
        } catch (const UnstorableTextError &error) {
            // The dialog stays open for the value to be corrected.
            ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
            return;
        }
    }
    // An unfilled last row is dropped whether the result is OK or not, but row 0 stays. If three
    // rows end with an empty one that is selected, row 2 goes and the selection is held to row 1
    // at most.
    const int last = m_criteria->rowCount() - 1;
    if (last > 0 && cellText(m_criteria, last, ccCaption).isEmpty()) {
        m_criteria->removeRow(last);
        selectCriterionRow(std::min(SelectedCriterionRow(), m_criteria->rowCount() - 1));
    }
    T_ModalForm::done(result);
}
