/*
 * Lets the user change the column table through list and grid windows, and moves it to and from
 * stored layouts, files and shortcuts. Columns, groups, orders and chart series each have a
 * dual-list window that chooses and numbers the columns, and a grid that edits details of the
 * chosen ones; one TTool value picks the variant in both. They work directly on Columns, which the
 * next run and LayoutText read. The grid finds its columns again by AA, so those numbers have to
 * be distinct.
 */
#include "PrintForm.h"

#include "DualListDialog.h"
#include "ReportLayout.h"
#include "ReportLayoutForms.h"

#include <framework/recordforms/FilterForm.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/ShortCutForm.h>
#include <framework/recordforms/ShortcutParam.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/codepages.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The values index the caption, name and title arrays below, so the order here and the order there
// have to change together.
enum TTool { ToolColumns, ToolGroups, ToolOrders, ToolCharts };

// The member of a column row that a tool orders and chooses by.
int &ToolKey(TReportColumn &column, int tool)
{
    // For groups, orders and charts 0 means not chosen, and 1 upward is the place. AA is a place
    // for hidden columns too, which is why Chosen asks VISIBLE for the column tool.
    switch (tool) {
    case ToolGroups: return column.GRP1;
    case ToolOrders: return column.ORD1;
    case ToolCharts: return column.CHARTSERIES;
    default: return column.AA;
    }
}

bool Chosen(TReportColumn &column, int tool)
{
    return tool == ToolColumns ? column.VISIBLE : ToolKey(column, tool) >= 1;
}

// The dialog lists carry labels only, so this is the way back to the column row. The comparison is
// exact and the first match in table order is taken; null when no column has the label.
TReportColumn *FirstWithLabel(TReportColumns &columns, const QString &label)
{
    for (TReportColumn &column : columns)
        if (column.DISPLAYLABEL == label)
            return &column;
    return nullptr;
}

// A property table field shown in the grid through a value list.
void AddChoice(TdxMemData &table, const QString &name, const QString &keyField, TDataSet *values)
{
    table.AddLookupField(name, ftString, 63, keyField, values, QStringLiteral("Key"), QStringLiteral("Value"));
}

} // namespace

void T_PrintForm::ShowDualListTool(int tool)
{
    struct TCaptions
    {
        const char *Title;
        const char *Left;
    };
    static const TCaptions captions[] = {{QT_TR_NOOP("Επιλογή στηλών"), QT_TR_NOOP("Διαθέσιμες")},
                                         {QT_TR_NOOP("Ομαδοποίηση"), QT_TR_NOOP("Διαθέσιμες")},
                                         {QT_TR_NOOP("Ταξινόμηση"), QT_TR_NOOP("Διαθέσιμες")},
                                         {QT_TR_NOOP("Πεδία Γραφήματος"), QT_TR_NOOP("Διαθέσιμα")}};
    std::vector<TReportColumn *> chosen;
    std::vector<TReportColumn *> available;
    // Splitting in display order gives the available list its order. The chosen ones are then
    // sorted by their key, and the stable sort leaves equal keys in display order.
    for (const size_t index : ColumnsByDisplayOrder(Columns))
        (Chosen(Columns[index], tool) ? chosen : available).push_back(&Columns[index]);
    std::stable_sort(chosen.begin(), chosen.end(),
                     [tool](TReportColumn *a, TReportColumn *b) { return ToolKey(*a, tool) < ToolKey(*b, tool); });
    TDDualListDialog dialog;
    dialog.Title = tr(captions[tool].Title);
    dialog.Label1Caption = tr(captions[tool].Left);
    dialog.Label2Caption = tr("Επιλογή");
    dialog.OkBtnCaption = tr("Αποδοχή");
    dialog.CancelBtnCaption = tr("Ακύρωση");
    dialog.ShowHelp = false;
    for (const TReportColumn *column : available)
        dialog.List1.append(column->DISPLAYLABEL);
    for (const TReportColumn *column : chosen)
        dialog.List2.append(column->DISPLAYLABEL);
    if (!RunDualList(dialog))
        return;
    // Numbers restart at 1 and follow List2: B, A gives B 1 and A 2. The column tool carries the
    // count on through List1, so a hidden C gets 3 and AA has no gaps; the other tools set 0 there
    // instead.
    int number = 0;
    for (const QString &label : std::as_const(dialog.List2)) {
        if (TReportColumn *column = FirstWithLabel(Columns, label)) {
            ToolKey(*column, tool) = ++number;
            if (tool == ToolColumns)
                column->VISIBLE = true;
        }
    }
    for (const QString &label : std::as_const(dialog.List1)) {
        if (TReportColumn *column = FirstWithLabel(Columns, label)) {
            if (tool == ToolColumns) {
                column->AA = ++number;
                column->VISIBLE = false;
            } else {
                ToolKey(*column, tool) = 0;
            }
        }
    }
}

void T_PrintForm::ToolColumnClick()
{
    ShowDualListTool(ToolColumns);
}

void T_PrintForm::ToolGroupClick()
{
    ShowDualListTool(ToolGroups);
}

void T_PrintForm::ToolOrderClick()
{
    ShowDualListTool(ToolOrders);
}

void T_PrintForm::ToolChartClick()
{
    ShowDualListTool(ToolCharts);
}

// The chosen columns are copied into a memory table, edited in a grid and copied back after the
// window closes. The table belongs to the window object on the stack, so its rows can still be
// read once ExecDialog has returned.
void T_PrintForm::ShowPropertyTool(int tool)
{
    static const char *const names[] = {"Column2MDS", "GroupMDS", "OrderMDS", "ChartMDS"};
    static const char *const titles[] = {QT_TR_NOOP("Ιδιότητες στηλών"), QT_TR_NOOP("Ιδιότητες ομάδων"),
                                         QT_TR_NOOP("Ιδιότητες ταξινομήσεων"), QT_TR_NOOP("Ιδιότητες γραφημάτων")};
    T_ModalForm window(this);
    window.setWindowTitle(tr(titles[tool]));
    auto *table = new TdxMemData(&window);
    table->SetName(QLatin1String(names[tool]));
    // Declared outside the switch because the chart grid looks up its X field names here while the
    // window is open.
    TLookupDataSet fieldNames;
    QList<TDBGrid::TColumn> columns;
    // AA is filled for each tool, also where the grid does not show it, as it leads an edited row
    // back to its column.
    table->AddField(QStringLiteral("AA"), ftInteger).SetReadOnly(tool == ToolColumns);
    switch (tool) {
    case ToolColumns:
        table->AddField(QStringLiteral("DISPLAYLABEL"), ftString, 29);
        table->AddField(QStringLiteral("DISPLAYWIDTH"), ftInteger);
        table->AddField(QStringLiteral("AGR"), ftString, 2);
        AddChoice(*table, QStringLiteral("AGREEGATE"), QStringLiteral("AGR"), AgreegateLDS);
        columns = {{QStringLiteral("AA"), tr("αα"), 4, true},
                   {QStringLiteral("DISPLAYLABEL"), tr("Τίτλος"), 29, true},
                   {QStringLiteral("DISPLAYWIDTH"), tr("Πλάτος"), 8, true},
                   {QStringLiteral("AGREEGATE"), tr("Συνθήκη"), 14, true}};
        break;
    case ToolGroups:
        table->AddField(QStringLiteral("GRP1"), ftInteger).SetReadOnly(true);
        table->AddField(QStringLiteral("DISPLAYLABEL"), ftString, 29).SetReadOnly(true);
        table->AddField(QStringLiteral("TOTALNAME"), ftString, 29);
        for (const char *flag : {"GRPTOTALS", "GRPHEADER", "GRPNEWPAGE", "GRPCOUNT"})
            table->AddField(QLatin1String(flag), ftString, 1);
        AddChoice(*table, QStringLiteral("GRPTOT"), QStringLiteral("GRPTOTALS"), YesNoLDS);
        AddChoice(*table, QStringLiteral("GRPHEAD"), QStringLiteral("GRPHEADER"), YesNoLDS);
        AddChoice(*table, QStringLiteral("GRPNEWP"), QStringLiteral("GRPNEWPAGE"), YesNoLDS);
        AddChoice(*table, QStringLiteral("GRPCNT"), QStringLiteral("GRPCOUNT"), YesNoLDS);
        table->SetSortedField(QStringLiteral("GRP1"));
        columns = {{QStringLiteral("GRP1"), tr("α/α"), 4, true},
                   {QStringLiteral("DISPLAYLABEL"), tr("Τίτλος"), 25, true},
                   {QStringLiteral("TOTALNAME"), tr("Περιγραφή Συνόλου"), 25, true},
                   {QStringLiteral("GRPTOT"), tr("Σύνολα"), 8, true},
                   {QStringLiteral("GRPHEAD"), tr("Επικεφαλίδα"), 10, true},
                   {QStringLiteral("GRPNEWP"), tr("Νέα Σελίδα"), 10, true},
                   {QStringLiteral("GRPCNT"), tr("Αρίθμηση"), 8, false}};
        break;
    case ToolOrders:
        table->AddField(QStringLiteral("ORD1"), ftInteger).SetReadOnly(true);
        table->AddField(QStringLiteral("DISPLAYLABEL"), ftString, 29);
        table->AddField(QStringLiteral("SORT"), ftString, 2);
        AddChoice(*table, QStringLiteral("SORTMODE"), QStringLiteral("SORT"), SortModeLDS);
        table->SetSortedField(QStringLiteral("ORD1"));
        columns = {{QStringLiteral("ORD1"), tr("αα"), 4, true},
                   {QStringLiteral("DISPLAYLABEL"), tr("Τίτλος"), 29, true},
                   {QStringLiteral("SORTMODE"), tr("Αύξ/Φθίνουσα"), 14, true}};
        break;
    default: {
        QStringList lines;
        // Each line makes the field name the key and the title the text, so QTY=Quantity shows
        // Quantity and stores QTY. Every column is offered for the X values, chosen as a series or
        // not.
        for (const TReportColumn &column : Columns)
            lines.append(column.FIELDNAME + u'=' + column.DISPLAYLABEL);
        fieldNames.SetData(lines);
        fieldNames.Open();
        table->AddField(QStringLiteral("CHARTSERIES"), ftInteger).SetReadOnly(true);
        table->AddField(QStringLiteral("DISPLAYLABEL"), ftString, 29).SetReadOnly(true);
        table->AddField(QStringLiteral("CHARTSTYLE"), ftString, 2);
        table->AddField(QStringLiteral("CHARTXVAL"), ftString, 63);
        AddChoice(*table, QStringLiteral("CHARTST"), QStringLiteral("CHARTSTYLE"), ChartStyleLDS);
        AddChoice(*table, QStringLiteral("CHARTXV"), QStringLiteral("CHARTXVAL"), &fieldNames);
        table->SetSortedField(QStringLiteral("CHARTSERIES"));
        columns = {{QStringLiteral("CHARTSERIES"), tr("αα"), 4, true},
                   {QStringLiteral("DISPLAYLABEL"), tr("Τίτλος"), 25, true},
                   {QStringLiteral("CHARTST"), tr("Τύπος"), 16, true},
                   {QStringLiteral("CHARTXV"), tr("Πεδίο Τιμών (Χ)"), 25, true}};
        break;
    }
    }
    table->Open();
    for (TReportColumn &column : Columns) {
        if (!Chosen(column, tool))
            continue;
        // The BeforeInsert guard is set only after this loop, because it would stop these appends
        // as well.
        table->Append();
        auto set = [table](const char *name, const QVariant &value) {
            table->FieldByName(QLatin1String(name)).SetComputedValue(value);
        };
        set("AA", column.AA);
        set("DISPLAYLABEL", column.DISPLAYLABEL);
        switch (tool) {
        case ToolColumns:
            set("DISPLAYWIDTH", column.DISPLAYWIDTH);
            set("AGR", QString::number(column.AGR));
            break;
        case ToolGroups:
            set("GRP1", column.GRP1);
            set("TOTALNAME", column.TOTALNAME);
            set("GRPTOTALS", column.GRPTOTALS);
            set("GRPHEADER", column.GRPHEADER);
            set("GRPNEWPAGE", column.GRPNEWPAGE);
            set("GRPCOUNT", column.GRPCOUNT);
            break;
        case ToolOrders:
            set("ORD1", column.ORD1);
            set("SORT", QString::number(column.SORT));
            break;
        default:
            set("CHARTSERIES", column.CHARTSERIES);
            set("CHARTSTYLE", QString::number(column.CHARTSTYLE));
            set("CHARTXVAL", column.CHARTXVAL);
            break;
        }
        table->Post();
    }
    // The rows are the chosen columns: no new one may be added in the grid.
    table->BeforeInsert = [](TDataSet &) { Abort(); };
    table->First();

    auto *source = new TDataSource(&window);
    source->SetDataSet(table);
    auto *grid = new TDBGrid(window.PanClient);
    grid->setObjectName(QStringLiteral("PropertyGrid"));
    grid->SetDataSource(source);
    grid->SetColumns(columns);
    SetGridTitleColors(*grid);
    auto *layout = new QVBoxLayout(window.PanClient);
    layout->addWidget(grid);
    window.resize(tool == ToolGroups || tool == ToolCharts ? 600 : 480, 300);
    ExecDialog(window);

    // Both buttons keep what was edited in the grid.
    table->CheckBrowseMode();
    for (table->First(); !table->Eof(); table->Next()) {
        const int aa = table->FieldByName(QStringLiteral("AA")).AsInteger();
        // Matched by AA and not by position, because the table holds just the chosen columns and
        // may be sorted: a row with AA 5 goes to the column with AA 5 even when it is the third
        // row.
        const auto row = std::find_if(Columns.begin(), Columns.end(), [aa](const TReportColumn &c) { return c.AA == aa; });
        if (row == Columns.end())
            continue;
        auto text = [table](const char *name) { return table->FieldByName(QLatin1String(name)).AsString(); };
        switch (tool) {
        case ToolColumns:
            row->DISPLAYLABEL = text("DISPLAYLABEL");
            row->DISPLAYWIDTH = table->FieldByName(QStringLiteral("DISPLAYWIDTH")).AsInteger();
            // An empty text reads as 0, and numbers out of range are pulled to its ends: 9 becomes
            // 5, while -1 is kept.
            row->AGR = std::clamp(text("AGR").toInt(), -1, 5);
            break;
        case ToolGroups:
            row->TOTALNAME = text("TOTALNAME");
            row->GRPTOTALS = text("GRPTOTALS");
            row->GRPHEADER = text("GRPHEADER");
            row->GRPNEWPAGE = text("GRPNEWPAGE");
            break;
        case ToolOrders:
            // Only 1 means descending; an empty or other text falls back to 0, ascending.
            row->SORT = text("SORT").toInt() == 1 ? 1 : 0;
            break;
        default:
            // The same clamping for the keys 0 to 6 of ChartStyleLDS: 8 becomes 6 and an empty
            // text 0.
            row->CHARTSTYLE = std::clamp(text("CHARTSTYLE").toInt(), 0, 6);
            row->CHARTXVAL = text("CHARTXVAL");
            break;
        }
    }
    table->Close();
}

void T_PrintForm::ToolColPropertiesClick()
{
    ShowPropertyTool(ToolColumns);
}

void T_PrintForm::ToolGrpPropertiesClick()
{
    ShowPropertyTool(ToolGroups);
}

void T_PrintForm::ToolOrderPropertiesClick()
{
    ShowPropertyTool(ToolOrders);
}

void T_PrintForm::ToolChartPropertiesClick()
{
    ShowPropertyTool(ToolCharts);
}

void T_PrintForm::ToolFilterClick()
{
    FilterForm->SetOwnerDraw(true);
    // Loaded anew at each opening, because titles and visibility may have changed since the last
    // one.
    LoadFilterFieldList();
    if (FilterRow >= 0)
        FilterForm->SelectFieldRow(FilterRow);
    // A cancelled window leaves FilterCondition as it was, while the selected field row is
    // remembered further down either way.
    if (ExecDialog(*FilterForm) == mrOk)
        FilterCondition = FilterForm->Condition();
    FilterForm->SetOwnerDraw(false);
    FilterRow = FilterForm->SelectedFieldRow();
}

void T_PrintForm::ToolLoadClick()
{
    TReportLoadFrm load(this);
    // The load window gets the report type and the field rows to match a layout against; nothing
    // in this window changes until it is accepted.
    load.ReportType = ReportType();
    load.WindowColumns = m_fieldColumns;
    if (ExecDialog(load) != mrOk)
        return;
    Columns = load.Columns;
    LayoutId = load.LayoutIdResult;
    // As in LoadLayoutText, a layout without criteria leaves the present ones alone. Columns has
    // to be replaced before this call, since RestoreCriteria builds its field list from it.
    if (!load.CriteriaText.isEmpty())
        RestoreCriteria(load.CriteriaText);
    SetLayoutCaption(load.LayoutName);
}

void T_PrintForm::ToolSaveClick()
{
    TReportSaveFrm save(this);
    save.ReportType = ReportType();
    save.LayoutText = LayoutText();
    if (QScreen *screen = this->screen())
        save.CenterOnRect(screen->availableGeometry());
    ExecDialog(save);
}

void T_PrintForm::MenuItemExportClick()
{
    const QString file = ChooseSaveFile ? ChooseSaveFile(this) : QString();
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed export
    // leaves an existing file untouched.
    QSaveFile out(file);
    // Each step runs only when the one before it succeeded, and a failure of any of them ends in
    // the same message with the file's error text.
    if (!out.open(QIODevice::WriteOnly) || out.write(ConvertCodePage(LayoutText(), CodePageWindowsGreek) + "\r\n") < 0
        || !out.commit())
        ShowMessageKind(out.errorString(), QString(), MessageIcon::Error);
}

void T_PrintForm::MenuItemImportClick()
{
    const QString file = ChooseOpenFile ? ChooseOpenFile(this) : QString();
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowMessageKind(in.errorString(), QString(), MessageIcon::Error);
        return;
    }
    // This has to be the code page that the export writes, or Greek titles come out wrong.
    QString text = ConvertCodePage(in.readAll(), CodePageWindowsGreek);
    // Joins the text into one line, which also takes off the line end that the export adds.
    text.remove(u'\r');
    text.remove(u'\n');
    // A failed load has shown its warning already and leaves the caption alone; otherwise the file
    // name with its suffix stands as the layout name.
    if (LoadLayoutText(text))
        SetLayoutCaption(QFileInfo(file).fileName());
}

void T_PrintForm::ToolShortcutClick()
{
    // Without an adder there is nowhere to send the shortcut, so the user is told before any input
    // is asked for.
    if (!ShortcutAdder()) {
        ShowMessageKind(tr("Οι συντομεύσεις δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"), QString(),
                        MessageIcon::Information);
        return;
    }
    TShortCutForm dialog(this);
    dialog.SetFormListEnabled(true);
    dialog.SetImageList(ShortcutList());
    // metaObject is virtual, so this is the class name of the actual report window and not of this
    // base, provided that class declares Q_OBJECT.
    const int classId = GetFormClassId(QLatin1String(metaObject()->className()));
    if (classId > 0) {
        dialog.SetFormId(classId);
        dialog.SetImageIndex(GetFormClassImageIndex(classId));
    }
    dialog.SetShortcutName(windowTitle());
    if (ExecDialog(dialog) != mrOk)
        return;
    // The layout id travels as text. It is 0 when no stored layout was loaded, and a window
    // started with 0 takes the proposed layout of its report type in FormShow.
    ShortcutAdder()({dialog.ShortcutName(), classId, dialog.ImageIndex(), QString::number(LayoutId), ReportType()});
}
