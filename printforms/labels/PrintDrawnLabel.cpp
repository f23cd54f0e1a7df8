/*
 * Runs the window that prints a stored label design over a data source. The user picks a design
 * and a number of blank labels, and prints either the source's records or an editable list copied
 * from them, where each row has a quantity. PreviewButtonClick brings it together: it refreshes
 * the data, reloads the design, checks the bindings, builds a TLabelRun and hands it to the
 * preview shower. The source has to be set before FormCreate, which reads its SQL and builds the
 * list's fields from it. Two flags, m_filling and m_searching, keep programmatic changes to the
 * list from starting lookups.
 */
#include "PrintDrawnLabel.h"

#include "LabelDesign.h"
#include "LabelSheet.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/ListForm.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows the run in a modal preview. The lambda holds run by reference, which works because exec
// returns before the caller's run goes away.
void ShowPreviewDialog(QWidget *parent, const TLabelRun &run)
{
    QPrinter printer(QPrinter::HighResolution);
    SetLabelPageLayout(printer, run.Design.Page);
    printer.setDocName(QCoreApplication::translate("T_PrintDrawnLabel", "Ετικέτα Kestrano"));
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(printer.docName());
    // The preview asks for painting again whenever its settings change, so the whole run is
    // redrawn each time. The page layout is set again first, before the painter begins on the
    // printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&run](QPrinter *target) {
        SetLabelPageLayout(*target, run.Design.Page);
        QPainter painter(target);
        PaintLabels(painter, *target, run);
    });
    dialog.resize(900, 700);
    dialog.exec();
}

// The field types BuildList copies into the list; fields of other types are left out of it.
bool IsListedType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBlob:
        return true;
    default:
        return false;
    }
}

// The sort dialog: display labels moved from the available fields to the order.
bool RunSortDialog(QWidget *parent, const QStringList &available, QStringList &chosen)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("T_PrintDrawnLabel", "Ταξινόμηση"));
    auto *layout = new QGridLayout(&dialog);
    auto *left = new QListWidget(&dialog);
    auto *right = new QListWidget(&dialog);
    // A label already in the order is not offered on the left, so it stands in one of the two
    // lists.
    for (const QString &label : available) {
        if (!chosen.contains(label))
            left->addItem(label);
    }
    right->addItems(chosen);
    layout->addWidget(new QLabel(QCoreApplication::translate("T_PrintDrawnLabel", "Διαθέσιμα πεδία"), &dialog), 0, 0);
    layout->addWidget(new QLabel(QCoreApplication::translate("T_PrintDrawnLabel", "Ταξινόμηση"), &dialog), 0, 2);
    layout->addWidget(left, 1, 0);
    layout->addWidget(right, 1, 2);
    auto *buttons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral(">"), &dialog);
    auto *remove = new QPushButton(QStringLiteral("<"), &dialog);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons, 1, 1);
    QObject::connect(add, &QPushButton::clicked, &dialog, [left, right] {
        // takeItem returns null when no row is current, and otherwise passes ownership of the
        // item, which addItem then hands to the other list.
        if (QListWidgetItem *item = left->takeItem(left->currentRow()))
            right->addItem(item);
    });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [left, right] {
        if (QListWidgetItem *item = right->takeItem(right->currentRow()))
            left->addItem(item);
    });
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box, 2, 0, 1, 3);
    // Cancelling returns before chosen is touched, so the previous order stays.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen.clear();
    // The order from top to bottom becomes the order of the sort keys.
    for (int i = 0; i < right->count(); ++i)
        chosen.append(right->item(i)->text());
    return true;
}

} // namespace

// Returns a reference to the one stored function, so assigning to it replaces the preview for
// every window of this kind.
TLabelPreviewShower &LabelPreviewShower()
{
    static TLabelPreviewShower shower = ShowPreviewDialog;
    return shower;
}

T_PrintDrawnLabel::T_PrintDrawnLabel(int labelKind, QWidget *parent)
    : T_BForm(parent)
    , List(new TdxMemData(this))
    , ListSource(new TDataSource(this))
    , m_labelKind(labelKind)
{
    setObjectName(QStringLiteral("PrintDrawnLabel"));
    setWindowTitle(tr("Εκτύπωση ετικεττών"));
    List->setObjectName(QStringLiteral("List"));
    ListSource->SetDataSet(List);

    auto *layout = new QVBoxLayout(PanMain);
    ParamLayout = new QFormLayout;
    DesignCombo = new QComboBox(PanMain);
    DesignCombo->setObjectName(QStringLiteral("DesignCombo"));
    DesignCombo->setMinimumWidth(260);
    ParamLayout->addRow(tr("Κωδ.Φόρμας"), DesignCombo);
    PerPageLabel = new QLabel(QStringLiteral("0"), PanMain);
    ParamLayout->addRow(tr("Ετικέτες / Σελίδα"), PerPageLabel);
    BlankEdit = new QSpinBox(PanMain);
    BlankEdit->setObjectName(QStringLiteral("BlankEdit"));
    // No blanks can be entered until ChooseDesign knows how many labels a page holds.
    BlankEdit->setRange(0, 0);
    ParamLayout->addRow(tr("Κενές ετικέτες \r\n(στην πρώτη σελίδα)").replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                        BlankEdit);
    layout->addLayout(ParamLayout);

    auto *tools = new QHBoxLayout;
    ListButton = new QToolButton(PanMain);
    ListButton->setText(tr("Λίστα"));
    ListButton->setCheckable(true);
    SortButton = new QToolButton(PanMain);
    SortButton->setText(tr("Ταξινόμηση"));
    // Hidden until FormCreate finds a source whose SQL can be sorted.
    SortButton->hide();
    tools->addWidget(ListButton);
    tools->addWidget(SortButton);
    tools->addStretch();
    layout->addLayout(tools);

    ListGrid = new TDBGrid(PanMain);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->SetDataSource(ListSource);
    ListGrid->setMinimumHeight(160);
    ListGrid->hide();
    layout->addWidget(ListGrid, 1);
    ListMenu = new QMenu(this);
    ListMenu->addAction(tr("Νέα εγγραφή"), this, [this] {
        if (List->Active())
            List->Append();
    });
    ListMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] {
        // Both menu actions test that the list is open, and deleting also needs a row to delete.
        if (List->Active() && !List->IsEmpty())
            List->Delete();
    });
    ListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { ListMenu->popup(ListGrid->viewport()->mapToGlobal(position)); });

    connect(ListButton, &QToolButton::clicked, this, [this] { ListButtonClick(); });
    connect(SortButton, &QToolButton::clicked, this, [this] { SortButtonClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    // Selecting a design in the box is what loads it, for the user and for code alike.
    connect(DesignCombo, &QComboBox::currentIndexChanged, this,
            [this](int) { ChooseDesign(DesignCombo->currentData().toInt()); });
    SetClientSize(QSize(640, 460));
}

T_PrintDrawnLabel::~T_PrintDrawnLabel() = default;

// Keeps the pointer without taking ownership; the source has to outlive its use by this window.
void T_PrintDrawnLabel::SetLabelSource(TDataSet *source)
{
    m_source = source;
}

void T_PrintDrawnLabel::FormCreate()
{
    T_BForm::FormCreate();
    // Signals stay blocked while the box is filled, as the first item added would otherwise become
    // current and call ChooseDesign.
    DesignCombo->blockSignals(true);
    DesignCombo->clear();
    // The empty first entry carries id 0, which stands for no design chosen.
    DesignCombo->addItem(QString(), 0);
    fb::Query designs(&DataMod->IBTransaction,
                      QStringLiteral("SELECT LB_ID, LB_CODE, LB_DESC FROM LABEL WHERE LB_KIND = :LBKIND ORDER BY LB_CODE"));
    designs.setParam(QStringLiteral("LBKIND"), m_labelKind);
    designs.execute();
    while (designs.next())
        DesignCombo->addItem(designs.asString(1).trimmed() + QStringLiteral(" - ") + designs.asString(2),
                             int(designs.asInt64(0)));
    DesignCombo->blockSignals(false);

    if (auto *fib = qobject_cast<TFIBDataSet *>(m_source)) {
        // The SQL is kept as it was, because ReopenSource writes a changed text into the data set
        // each time.
        m_sourceSql = fib->SelectSQL();
        SortButton->show();
    }
    // A closed source is opened before BuildList reads its fields.
    if (m_source && !m_source->Active())
        ReopenSource();
    BuildList();
}

void T_PrintDrawnLabel::BuildList()
{
    // QUANT is added last and marks the list as built, so a second call does nothing.
    if (!m_source || List->FindField(QStringLiteral("QUANT")))
        return;
    for (const TField *field : m_source->Fields()) {
        // A list in memory as the source brings the list's own record number.
        if (!IsListedType(field->DataType()) || List->FindField(field->FieldName()))
            continue;
        // A field that is not plain data becomes an internal calculated one here, since the list
        // holds a copied value for it.
        TField &copy = List->AddField(field->FieldName(), field->DataType(), field->Size(),
                                      field->FieldKind() == fkData ? fkData : fkInternalCalc);
        copy.SetOrigin(field->Origin());
        copy.SetReadOnly(field->ReadOnly());
        copy.SetDisplayWidth(field->DisplayWidth());
        copy.SetDisplayLabel(field->DisplayLabel());
        copy.SetVisible(field->Visible());
        copy.SetDisplayFormat(field->DisplayFormat());
        copy.SetCurrency(field->Currency());
        copy.SetLookupDataSet(field->LookupDataSet());
    }
    TField &quantity = List->AddField(QStringLiteral("QUANT"), ftInteger);
    quantity.SetDisplayLabel(tr("Ποσ"));
    quantity.SetDisplayWidth(3);
}

// Needs the list's fields, so it has an effect only after BuildList. The lookup is held by pointer
// in the validation handler and must live as long as the field uses it.
void T_PrintDrawnLabel::SetListLookup(const QString &fieldName, TFIBDataSet *lookup)
{
    TField *field = List->FindField(fieldName);
    if (!field || !lookup)
        return;
    field->SetLookupDataSet(lookup);
    field->OnValidate = [this, lookup](TField &changed) { LookUpListValue(changed, *lookup); };
}

// Completes a list row from one typed value: it searches the lookup for that value, lets the user
// pick when several records match, and copies the fields that both sides have.
void T_PrintDrawnLabel::LookUpListValue(TField &field, TFIBDataSet &lookup)
{
    // Values written while filling the list or by the copying below are not typed by the user and
    // start no search.
    if (m_filling || m_searching)
        return;
    const QVariant value = field.Value();
    // Clearing a field is allowed and searches for nothing.
    if (value.isNull() || (field.DataType() == ftString && value.toString().isEmpty()))
        return;
    QString condition;
    // The origin names the column behind the field; without one the field's own name is used.
    const QString column = field.Origin().isEmpty() ? field.FieldName() : field.Origin();
    switch (field.DataType()) {
    case ftString:
        BuildLikeCondition(condition, column, QStringLiteral("="), value.toString());
        break;
    case ftDate:
    case ftDateTime:
        AddCondition(condition, column + QStringLiteral("=") + SqlQuoted(value.toDate().toString(QStringLiteral("dd.MM.yyyy"))));
        break;
    default:
        // Up to 15 significant digits with a point and no grouping, so 1250.5 goes into the SQL as
        // 1250.5.
        AddEqualsCondition(condition, QString::number(value.toDouble(), 'g', 15), column);
        break;
    }
    lookup.Close();
    lookup.SetFilter(condition);
    lookup.SetFiltersOn(true);
    // The parameter is filled only where the lookup's SQL has it.
    if (lookup.Params().FindParam(QStringLiteral("COM_ID")))
        lookup.ParamByName(QStringLiteral("COM_ID")).SetValue(MainState().ComId);
    {
        const TCursorGuard wait;
        lookup.Open();
    }
    if (lookup.IsEmpty()) {
        lookup.Close();
        ShowErrorAbort(tr("Δεν βρέθηκαν εγγραφές"));
    }
    // Two records are enough to tell a single match from several, so the rest need not be fetched
    // for this test.
    lookup.FetchTo(2);
    if (lookup.FetchedCount() > 1) {
        // The pick form works on the lookup itself, so the record current there afterwards is the
        // one copied below.
        T_ListForm pick(this);
        pick.SrcList->SetDataSet(&lookup);
        if (pick.exec() != mrOk) {
            lookup.Close();
            // Cancelling closes the lookup and abandons the operation with EAbort, before any
            // other field of the row is changed.
            throw EAbort();
        }
    }
    m_searching = true;
    try {
        for (const TField *found : lookup.Fields()) {
            TField *target = List->FindField(found->FieldName());
            // Skips fields the list lacks, the field being validated and values that are already
            // equal.
            if (!target || target == &field || target->Value() == found->Value())
                continue;
            target->SetComputedValue(found->Value());
        }
        // Called while the lookup is still open on the found record, so its fields can be read
        // there.
        ListRowLookedUp(lookup);
    } catch (...) {
        // The flag must fall on failure too, or later edits would no longer search.
        m_searching = false;
        lookup.Close();
        throw;
    }
    m_searching = false;
    lookup.Close();
}

void T_PrintDrawnLabel::SetListMode(bool on)
{
    if (on == m_listMode)
        return;
    // This emits toggled but not clicked, so it does not come back through ListButtonClick.
    ListButton->setChecked(on);
    if (on) {
        if (!List->Active())
            List->Open();
        ListGrid->show();
    } else {
        List->Close();
        ListGrid->hide();
    }
    m_listMode = on;
}

void T_PrintDrawnLabel::OkButtonClick()
{
    PreviewButtonClick();
}

void T_PrintDrawnLabel::ListButtonClick()
{
    SetListMode(!m_listMode);
}

int T_PrintDrawnLabel::DesignId() const
{
    return DesignCombo->currentData().toInt();
}

void T_PrintDrawnLabel::ChooseDesign(int labelId)
{
    const int index = DesignCombo->findData(labelId);
    // Changing the index comes back here through currentIndexChanged, and that call loads the
    // design; returning now avoids loading it twice. An id already selected falls through and is
    // loaded again.
    if (index >= 0 && index != DesignCombo->currentIndex()) {
        DesignCombo->setCurrentIndex(index);
        return;
    }
    // Cleared first, so choosing no design leaves an empty text and 0 labels per page.
    m_labelsPerPage = 0;
    m_designText.clear();
    if (labelId > 0) {
        QStringList lines;
        LoadLabelData(lines, labelId);
        // The joined text is kept as the input for ReadLabelDesign and LabelPrintColumns when
        // printing.
        m_designText = lines.join(QStringLiteral("\r\n"));
        const auto value = [&lines](const char *key) { return LabelTextValue(lines, QLatin1String(key)); };
        m_labelsPerPage = LabelsPerPage(LabelWholeValue(value("colspinedit")), LabelDecimalValue(value("plength")),
                                        LabelDecimalValue(value("tmargin")), LabelDecimalValue(value("bmargin")),
                                        LabelDecimalValue(value("labelheightspinedit")),
                                        LabelDecimalValue(value("interleave")));
    }
    PerPageLabel->setText(QString::number(m_labelsPerPage));
    // With 24 labels to a page the blanks range from 0 to 23, so the first page holds at least one
    // label. The spin box lowers a value above the new maximum by itself.
    BlankEdit->setMaximum(qMax(0, m_labelsPerPage - 1));
}

// The spin box cuts the count to its range, so a design has to be chosen first; before that the
// range is 0 to 0.
void T_PrintDrawnLabel::SetBlankLabels(int count)
{
    BlankEdit->setValue(count);
}

void T_PrintDrawnLabel::SetSortLabels(const QStringList &labels)
{
    m_sortLabels = labels;
}

void T_PrintDrawnLabel::SortButtonClick()
{
    if (!m_source)
        return;
    QStringList available;
    for (const TField *field : m_source->Fields()) {
        // Hidden fields, blobs and memos are not offered as sort keys.
        if (field->Visible() && field->DataType() != ftBlob && field->DataType() != ftMemo)
            available.append(field->DisplayLabel());
    }
    // The chosen labels take effect the next time ReopenSource builds the SQL.
    RunSortDialog(this, available, m_sortLabels);
}

// Does nothing here. ReopenSource calls it after setting the SQL and before opening, the point
// where parameters can be given their values.
void T_PrintDrawnLabel::SetPrmValues() {}

void T_PrintDrawnLabel::ReopenSource()
{
    if (!m_source)
        return;
    auto *fib = qobject_cast<TFIBDataSet *>(m_source);
    // A source without SQL of its own cannot be sorted here; it is opened if needed and set to its
    // first record.
    if (!fib) {
        if (!m_source->Active())
            m_source->Open();
        m_source->First();
        return;
    }
    fib->SetFiltersOn(false);
    fib->Close();
    // Each time the text starts from the stored SQL, so sort orders chosen earlier do not pile up.
    QString sql = m_sourceSql;
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = orderBy.match(sql);
    if (match.hasMatch())
        sql.truncate(match.capturedStart());
    QStringList names;
    for (const QString &label : std::as_const(m_sortLabels)) {
        const QString name = FieldNameByDisplayLabel(label, *m_source);
        // A label that matches no field is dropped from the order.
        if (!name.isEmpty())
            names.append(name);
    }
    // Two chosen fields CODE and NAME add " ORDER BY CODE,NAME".
    if (!names.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + names.join(QLatin1Char(','));
    fib->SetSelectSQL(sql);
    fib->SetBaseSQL(sql);
    SetPrmValues();
    // Filters are off while the SQL is replaced and on again before the data set opens.
    fib->SetFiltersOn(true);
    {
        const TCursorGuard wait;
        fib->Open();
    }
    fib->First();
}

void T_PrintDrawnLabel::FillListFromSource()
{
    const TCursorGuard wait;
    List->DisableControls();
    // Raised so that the lookup handlers set by SetListLookup do not search for each copied value.
    m_filling = true;
    try {
        ReopenSource();
        for (m_source->First(); !m_source->Eof(); m_source->Next()) {
            List->Append();
            for (const TField *field : m_source->Fields()) {
                // Fields are matched by name. QUANT stays empty when the source has no such field,
                // and an empty quantity later counts as one label.
                if (TField *target = List->FindField(field->FieldName()))
                    target->SetComputedValue(field->Value());
            }
            List->Post();
        }
    } catch (...) {
        // Flag and controls are put back before the error goes on, so the list stays usable after
        // a failed query.
        m_filling = false;
        List->EnableControls();
        throw;
    }
    m_filling = false;
    List->First();
    List->EnableControls();
}

void T_PrintDrawnLabel::PreviewButtonClick()
{
    if (DesignId() <= 0) {
        ShowMessageKind(tr("Δεν έχει επιλεχθεί φόρμα"), QString(), MessageIcon::Information);
        return;
    }
    TDataSet *data = m_source;
    if (m_listMode) {
        if (List->IsEmpty()) {
            if (AskQuestion(tr("Να δημιουργηθεί λίστα ετικεττών"), QString(), mrYes) == mrYes)
                FillListFromSource();
            // Filling the list ends the click, so the user can edit rows and quantities before
            // printing with a second one.
            return;
        }
        data = List;
    } else if (m_labelKind != 10) {
        // The source is queried again, which applies the current sort labels and brings in changed
        // data.
        ReopenSource();
    } else if (m_source) {
        // For this label kind the source is not queried again but just set to its first record.
        m_source->First();
    }
    // Loads the design once more, so changes saved since it was selected are printed. This can
    // also lower the number of blanks, which is read further down.
    ChooseDesign(DesignId());
    const TLabelDesign design = ReadLabelDesign(m_designText);
    if (!data || data->IsEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν σχετικές εγγραφές"), QString(), MessageIcon::Warning);
        return;
    }
    // Checked before the list is expanded, so a design that does not fit leaves the quantities as
    // typed.
    const QString bindingError = CheckLabelBindings(design, *data);
    if (!bindingError.isEmpty()) {
        ShowMessageKind(bindingError, QString(), MessageIcon::Error);
        return;
    }
    if (m_listMode) {
        const TCursorGuard wait;
        // Works on the list itself: after the preview the grid shows one row per label, each with
        // quantity 1 where it was expanded.
        ExpandLabelQuantities(*List);
    }
    TLabelRun run;
    run.Design = design;
    run.Columns = LabelPrintColumns(m_designText);
    run.Blanks = BlankEdit->value();
    run.Records = LabelRecords(design, *data);
    // The form keeps its own copy, so the run passed to the shower stays valid after this method
    // returns.
    m_lastRun = run;
    // With an empty shower the run is prepared and kept but nothing is shown.
    if (LabelPreviewShower())
        LabelPreviewShower()(this, m_lastRun);
}
