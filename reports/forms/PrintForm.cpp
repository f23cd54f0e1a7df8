/*
 * Runs a configurable report and turns the choices behind it into layout text and back. The fields
 * of the report source give the rows of Columns, which a stored layout may replace when the window
 * is first shown. OK prepares the source, rewrites its select text from Columns into RepFDS, opens
 * the data, puts the column settings onto its fields and shows the print dialog. The report source
 * is switched only for the length of a run. FormCreate has to come before FormShow, because
 * layouts are decoded against m_fieldColumns.
 */
#include "PrintForm.h"

#include "DualListDialog.h"
#include "LayoutStore.h"
#include "ReportLayout.h"
#include "ReportQuery.h"

#include <reports/engine/PrinterDialog.h>

#include <framework/recordforms/FilterForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/settings/MainState.h>
#include <core/text/storabletext.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <core/widgets/CaptionToolButton.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString LayoutFile(QWidget *parent, bool save)
{
    QFileDialog dialog(parent);
    dialog.setDefaultSuffix(QStringLiteral("frp"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QCoreApplication::translate("T_PrintForm", "Report file (*.frp)"));
        dialog.selectFile(QStringLiteral("Report"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QCoreApplication::translate("T_PrintForm", "Report files (*.frp)"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The low three bits of this value are zero, so a group level from 1 to 4 can be added without a
// carry, as long as the tag merged into it leaves those bits clear too.
constexpr int GroupHeaderTag = 65528;

} // namespace

// What stands before each = is the key that the column rows hold in AGR, SORT, CHARTSTYLE and the
// T/F group flags, so renumbering a list changes the meaning of rows that already hold a key.
T_PrintForm::T_PrintForm(QWidget *parent)
    : TReportFormBase(parent)
    , ChooseOpenFile([](QWidget *parent) { return LayoutFile(parent, false); })
    , ChooseSaveFile([](QWidget *parent) { return LayoutFile(parent, true); })
    , RunDualList([this](TDDualListDialog &dialog) { return dialog.Execute(this); })
    , RepFDS(new TFIBDataSet(this))
    , PrinterDialog(new T_PrinterDialog(this))
    , AgreegateLDS(new TLookupDataSet({QStringLiteral("0="), tr("1=Σύνολο"), tr("2=Μέσος Όρος"), tr("3=Ελάχιστο"),
                                       tr("4=Μέγιστο"), tr("5=Αρίθμηση")},
                                      this))
    , SortModeLDS(new TLookupDataSet({tr("0=Αύξουσα"), tr("1=Φθίνουσα")}, this))
    , ChartStyleLDS(new TLookupDataSet({QStringLiteral("0="), QStringLiteral("1=Bar"), QStringLiteral("2=Pie"),
                                        QStringLiteral("3=Horizontal Bar"), QStringLiteral("4=Line"),
                                        QStringLiteral("5=Area"), QStringLiteral("6=Fast Line")},
                                       this))
    , YesNoLDS(new TLookupDataSet({tr("T=Ναι"), tr("F=Όχι")}, this))
    , ToolBar1(new QWidget(PanMain))
    , PopupMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("T_PrintForm"));
    RepFDS->SetName(QStringLiteral("RepFDS"));
    PrinterDialog->setWindowTitle(tr("Επιλογή"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Two rows: the column tools, then criteria, layouts, files and the shortcut.
    auto *rows = new QVBoxLayout(ToolBar1);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto *columnTools = new QHBoxLayout;
    auto *layoutTools = new QHBoxLayout;
    rows->addLayout(columnTools);
    rows->addLayout(layoutTools);
    // The tool lambda takes this pointer by reference, so pointing it at the other layout further
    // down sends the buttons made after that to the second row.
    QHBoxLayout *row = columnTools;
    auto tool = [this, &row](const char *name, const QString &hint, void (T_PrintForm::*handler)()) {
        auto *button = new TCaptionToolButton(ToolBar1);
        button->setObjectName(QLatin1String(name));
        button->setText(hint);
        button->setToolTip(hint);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        if (handler)
            connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    ToolColumn = tool("ToolColumn", tr("Στήλες"), &T_PrintForm::ToolColumnClick);
    ToolColProperties = tool("ToolColProperties", tr("Ιδιότητες Στηλών"), &T_PrintForm::ToolColPropertiesClick);
    ToolGroup = tool("ToolGroup", tr("Ομάδες"), &T_PrintForm::ToolGroupClick);
    ToolGrpProperties = tool("ToolGrpProperties", tr("Ιδιότητες Ομάδων"), &T_PrintForm::ToolGrpPropertiesClick);
    ToolOrder = tool("ToolOrder", tr("Ταξινόμηση"), &T_PrintForm::ToolOrderClick);
    ToolOrderProperties =
        tool("ToolOrderProperties", tr("Ιδιότητες Ταξινόμησης"), &T_PrintForm::ToolOrderPropertiesClick);
    ToolChart = tool("ToolChart", tr("Γράφημα"), &T_PrintForm::ToolChartClick);
    ToolChartProperties =
        tool("ToolChartProperties", tr("Ιδιότητες Γραφήματος"), &T_PrintForm::ToolChartPropertiesClick);
    columnTools->addStretch(1);
    row = layoutTools;
    ToolFilter = tool("ToolFilter", tr("Κριτήρια"), &T_PrintForm::ToolFilterClick);
    ToolLoad = tool("ToolLoad", tr("Φόρτωση Παραμέτρων Εκτύπωσης"), &T_PrintForm::ToolLoadClick);
    ToolSave = tool("ToolSave", tr("Αποθήκευση Παραμέτρων Εκτύπωσης"), &T_PrintForm::ToolSaveClick);
    ToolFile = tool("ToolFile", tr("Εισαγωγή/Εξαγωγή Σε Αρχείο"), nullptr);
    ToolFile->setMenu(PopupMenu);
    ToolFile->setPopupMode(QToolButton::InstantPopup);
    ToolShortcut = tool("ToolShortcut", tr("Συντόμευση"), &T_PrintForm::ToolShortcutClick);
    ToolShortcut->setToolTip(QString());
    layoutTools->addStretch(1);
    MenuItemImport = PopupMenu->addAction(tr("Εισαγωγή εκτυπώσεων από αρχείο"));
    MenuItemImport->setObjectName(QStringLiteral("MenuItemImport"));
    MenuItemExport = PopupMenu->addAction(tr("Εξαγωγή εκτυπώσεων σε αρχείο"));
    MenuItemExport->setObjectName(QStringLiteral("MenuItemExport"));
    connect(MenuItemImport, &QAction::triggered, this, &T_PrintForm::MenuItemImportClick);
    connect(MenuItemExport, &QAction::triggered, this, &T_PrintForm::MenuItemExportClick);

    MainLayout->addWidget(ToolBar1);
    MainLayout->addStretch();
    BtnCancel->hide();
    connect(BtnOK, &QPushButton::clicked, this, &T_PrintForm::BtnOKClick);
    for (TLookupDataSet *values : {AgreegateLDS, SortModeLDS, ChartStyleLDS, YesNoLDS})
        values->Open();
}

T_PrintForm::~T_PrintForm() = default;

// The base class work comes before the column table is built from the source. The source is then
// closed, since no rows are needed until a run, while the parameter row stays open for input.
void T_PrintForm::FormCreate()
{
    // Rows of the report data set may change in memory; nothing is ever written.
    ReportFDS->SetModifySQL(QStringLiteral("SELECT * FROM DUAL"));
    ReportFDS->SetInsertSQL(QStringLiteral("SELECT * FROM DUAL"));
    ReportFDS->SetDeleteSQL(QStringLiteral("SELECT * FROM DUAL"));
    // A statement the window brings along is kept. The substitute writes D back to itself, so
    // posting the parameter row changes no stored value.
    if (ReportPrmFDS->ModifySQL().isEmpty())
        ReportPrmFDS->SetModifySQL(QStringLiteral("UPDATE DUAL SET D=D WHERE D=:OLD_D"));
    TReportFormBase::FormCreate();
    SetReportDataSet(ReportSource());
    if (ReportSource())
        ReportSource()->Close();
    ReportPrmFDS->Open();
    ReportPrmFDS->Edit();
    BaseCaption = windowTitle();
    FilterRow = -1;
    LayoutId = 0;
}

void T_PrintForm::FormShow()
{
    TReportFormBase::FormShow();
    ToolFile->setVisible(true);
    // A window hidden and shown again keeps the user's present choices, which a second load would
    // overwrite.
    if (property("LayoutShown").toBool())
        return;
    setProperty("LayoutShown", true);
    std::optional<TStoredLayout> layout;
    try {
        // Without a start id (0 or less) the proposed layout of this report type is taken,
        // otherwise the one with that id.
        layout = m_startLayoutId <= 0 ? ProposedLayout(*IBTransaction1, ReportType())
                                      : LayoutById(*IBTransaction1, m_startLayoutId);
    } catch (const std::exception &) {
        // Without its layouts the window opens with the columns of its fields.
        layout.reset();
    }
    // Id and caption follow only when the text could be decoded; after a failed load LayoutId
    // keeps its 0.
    if (layout && LoadLayoutText(layout->Text)) {
        LayoutId = layout->Id;
        SetLayoutCaption(layout->Desc);
    }
}

void T_PrintForm::SetReportDataSet(TDataSet *data)
{
    ReportSrc->SetDataSet(data);
    if (!data)
        return;
    auto *fib = qobject_cast<TFIBDataSet *>(data);
    // The directives stand in the select text, so another kind of data set is described without
    // them.
    m_fieldColumns = BuildReportColumns(*data, fib ? fib->SelectSQL() : QString());
    Columns = m_fieldColumns;
}

// BuildReport copies the select text and the parameter values of the source, so SetPrmValues,
// ApplyConditions and BeforeBuildReport have to finish their changes before it. AfterReport also
// runs when there was nothing to print, but not when an exception leaves the run.
void T_PrintForm::BtnOKClick()
{
    // Groups and series of the last run would otherwise stay in the dialog, since ApplyColumnTable
    // sets just the ones now in use.
    PrinterDialog->GroupLevels = {};
    PrinterDialog->ChartSeriesSlots = {};
    ResetReportSource();
    PrmCondition.clear();
    SetPrmValues();
    ApplyConditions();
    BeforeBuildReport();
    // BuildReport and PrepareReportData may both switch the source; this pointer brings the
    // earlier data set back on either way out.
    TDataSet *const remembered = ReportSource();
    try {
        BuildReport();
        OpenAndPrint();
    } catch (...) {
        ReportSrc->SetDataSet(remembered);
        throw;
    }
    ReportSrc->SetDataSet(remembered);
    AfterReport();
}

void T_PrintForm::BuildReport()
{
    RepFDS->Close();
    auto *source = qobject_cast<TFIBDataSet *>(ReportSource());
    if (!source)
        return;
    const QString sql = RewriteReportQuery(source->SelectSQL(), Columns);
    RepFDS->SetDatabase(source->Database());
    RepFDS->SetTransaction(source->Transaction());
    RepFDS->AfterScroll = source->AfterScroll;
    RepFDS->SetSelectSQL(sql);
    RepFDS->SetInsertSQL(sql);
    RepFDS->SetModifySQL(QStringLiteral("update dual set d=d"));
    // Parameters by position, so that a hidden column holding a parameter keeps it aligned.
    TParams &from = source->Params();
    // The copy stops at the shorter list: with three parameters in the source and two in the
    // rewritten text, the first two values are taken over. It relies on the rewriting to keep the
    // parameters in order.
    TParams &to = RepFDS->Params();
    for (int i = 0; i < from.Count() && i < to.Count(); ++i)
        to.Items(i).SetValue(from.Items(i).Value());
    // Runs after the copy, so the value from MainState replaces what the source held; case does
    // not matter in the name.
    for (int i = 0; i < to.Count(); ++i)
        if (to.Items(i).Name().toUpper() == u"COM_ID")
            to.Items(i).SetValue(MainState().ComId);
    ReportSrc->SetDataSet(RepFDS);
}

// A failure to open and an empty result each end in a message and a normal return, so BtnOKClick
// goes on to restore the source and call AfterReport.
void T_PrintForm::OpenAndPrint()
{
    if (!ReportSource())
        return;
    TDataSet *data = nullptr;
    {
        TCursorGuard hourglass;
        try {
            PrepareReportData();
            // A window that builds its report in memory has made that table the report source.
            data = ReportSource();
            data->Open();
        } catch (const std::exception &) {
            hourglass.Restore();
            ShowMessageKind(tr("Η εκτύπωση δεν μπορεί να πραγματοποιηθεί"), QString(), MessageIcon::Warning);
            return;
        }
    }
    if (data->IsEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν Εγγραφές..."), QString(), MessageIcon::Information);
        return;
    }
    ApplyColumnTable();
    PrinterDialog->SetDataSet(data);
    PrinterDialog->Title = TitleEdit->text();
    PrinterDialog->HeadingText = SubTitle;
    ExecDialog(*PrinterDialog);
}

void T_PrintForm::ApplyColumnTable()
{
    TDataSet *data = ReportSource();
    // Moving a field shifts those behind it, so the fields are placed in display order, and a
    // later move does not push aside one already placed.
    for (const size_t index : ColumnsByDisplayOrder(Columns)) {
        const TReportColumn &column = Columns[index];
        TField *field = data->FindField(column.FIELDNAME);
        if (!field)
            continue;
        field->SetVisible(column.VISIBLE);
        // AA counts from 1 and field indexes from 0, so AA 3 becomes index 2.
        data->SetFieldIndex(*field, column.AA - 1);
        field->SetDisplayLabel(column.DISPLAYLABEL);
        field->SetDisplayWidth(column.DISPLAYWIDTH);
        field->SetDefaultExpression(column.DEFAULTEXPRESSION);
        // The group level travels in the tag: with TAG 0 and GRP1 2 the field gets 65528 + 2 =
        // 65530. Without the header flag the field gets the column's own tag.
        field->SetTag(column.GRPHEADER == u"T" ? (column.TAG | GroupHeaderTag) + column.GRP1 : column.TAG);
        // Other field types keep their display format. The two ranges rest on the order of the rft
        // constants, so a new constant placed inside a range is included.
        const int type = column.FIELDTYPE;
        if (type == rftInteger || type == rftLargeint || (type >= rftFloat && type <= rftBCD)
            || (type >= rftDate && type <= rftDateTime))
            field->SetDisplayFormat(column.DISPLAYFORMAT);
        if (type == rftCurrency || type == rftBCD)
            field->SetCurrency(column.CURRENCY);
    }
    for (const TReportColumn &column : Columns) {
        // Level 0 means not grouped, and levels above 4 are not passed on. Empty flags work in
        // opposite ways: GRPNEWPAGE needs a T for a new page, while GRPTOTALS drops the totals
        // only on an F.
        if (column.GRP1 >= 1 && column.GRP1 <= 4)
            PrinterDialog->SetGroupLevel(data->FindField(column.FIELDNAME), column.GRP1, column.GRPNEWPAGE == u"T",
                                         column.TOTALNAME, column.GRPTOTALS == u"F");
        if (column.CHARTSERIES >= 1 && column.CHARTSERIES <= 4) {
            // Series 1 to 4 fill slots 0 to 3, so series 2 goes to slot 1.
            ChartSeriesSlot &slot = PrinterDialog->ChartSeriesSlots[size_t(column.CHARTSERIES - 1)];
            slot.Style = column.CHARTSTYLE;
            slot.ValueField = data->FindField(column.FIELDNAME);
            slot.XField = column.CHARTXVAL.isEmpty() ? nullptr : data->FindField(column.CHARTXVAL);
        }
    }
}

QString T_PrintForm::LayoutText() const
{
    return LayoutWithCriteria(EncodeLayout(ReportType(), Columns), SaveCriteria());
}

bool T_PrintForm::LoadLayoutText(const QString &text)
{
    QString layout;
    QString criteria;
    SplitLayoutText(text, layout, criteria);
    const TLayoutError error = DecodeLayout(layout, ReportType(), m_fieldColumns, Columns);
    if (error != TLayoutError::None) {
        ShowMessageKind(LayoutErrorText(error), QString(), MessageIcon::Warning);
        return false;
    }
    // A layout without criteria leaves the present criteria in force.
    if (!criteria.isEmpty())
        RestoreCriteria(criteria);
    return true;
}

void T_PrintForm::SetLayoutCaption(const QString &name)
{
    QString caption = windowTitle();
    // A caption without a colon is kept whole: Sales with the name March gives Sales : March.
    const qsizetype colon = caption.indexOf(u':');
    if (colon >= 0)
        caption.truncate(colon);
    setWindowTitle(caption + u" : " + name);
}

void T_PrintForm::LoadFilterFieldList()
{
    TdxMemData list;
    list.AddField(QStringLiteral("DISPLAYLABEL"), ftString, 29);
    list.AddField(QStringLiteral("ORIGIN"), ftMemo);
    list.AddField(QStringLiteral("FIELDNAME"), ftString, 63);
    list.AddField(QStringLiteral("FIELDTYPE"), ftSmallint);
    list.AddField(QStringLiteral("TAG"), ftInteger);
    list.AddField(QStringLiteral("VISIBLE"), ftBoolean);
    list.Open();
    for (const TReportColumn &column : Columns) {
        list.Append();
        list.FieldByName(QStringLiteral("DISPLAYLABEL")).SetAsString(column.DISPLAYLABEL);
        list.FieldByName(QStringLiteral("ORIGIN")).SetAsString(column.ORIGIN);
        list.FieldByName(QStringLiteral("FIELDNAME")).SetAsString(column.FIELDNAME);
        list.FieldByName(QStringLiteral("FIELDTYPE")).SetAsInteger(column.FIELDTYPE);
        list.FieldByName(QStringLiteral("TAG")).SetAsInteger(column.TAG);
        list.FieldByName(QStringLiteral("VISIBLE")).SetAsBoolean(column.VISIBLE);
        list.Post();
    }
    FilterForm->LoadFieldList(list);
}

QString T_PrintForm::SaveCriteria() const
{
    QList<TLayoutCriterion> criteria;
    const QList<T_FilterForm::TCriterionRow> rows = FilterForm->CriterionRows();
    // An unfilled first row counts as no criteria at all; after a filled first row, unfilled ones
    // are left out one by one.
    if (rows.isEmpty() || rows.constFirst().FieldRow < 0 || rows.constFirst().Caption.isEmpty())
        return {};
    for (const T_FilterForm::TCriterionRow &row : rows)
        if (row.FieldRow >= 0 && !row.Caption.isEmpty())
            criteria.append({row.Value, row.FieldRow, row.OperatorIndex});
    return EncodeCriteria(criteria);
}

void T_PrintForm::RestoreCriteria(const QString &criteria)
{
    const QList<TLayoutCriterion> decoded = DecodeCriteria(criteria);
    // The criteria window needs its field list first, because a criterion refers to its field by
    // row number.
    LoadFilterFieldList();
    QList<T_FilterForm::TCriterionRow> rows;
    for (const TLayoutCriterion &criterion : decoded) {
        T_FilterForm::TCriterionRow row;
        row.Value = criterion.Value;
        row.FieldRow = criterion.FieldRow;
        row.OperatorIndex = criterion.OperatorIndex;
        rows.append(row);
    }
    FilterForm->SetCriterionRows(rows);
    const QList<T_FilterForm::TCriterionRow> restored = FilterForm->CriterionRows();
    if (!restored.isEmpty() && restored.constLast().FieldRow >= 0)
        FilterRow = restored.constLast().FieldRow;
    try {
        FilterCondition = T_FilterForm::BuildCondition(FilterForm->FieldRows(), restored);
    } catch (const UnstorableTextError &error) {
        // The old condition must not stay, or a run would filter by criteria that the window no
        // longer shows. The rows themselves remain for the user to correct.
        FilterCondition.clear();
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
    }
}
