/*
 * Shows the SYNCSETSCEDULE table as an editable grid, where a row ties a scenario or rebuild job
 * to a time and an on/off mark. The constructor declares the query and the columns, and decides
 * once from the ERP link kind whether the two ERP task columns are visible. A double click in one
 * of those reaches ErpColumnDblClick, which turns the stored task numbers into chooser positions
 * and the chosen positions back into numbers. The edit stays in DataTable with the form marked as
 * modified.
 */
#include "AutoSynchroForm.h"

#include "AutoSynchro.h"

#include <framework/recordforms/MultiSelect.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/lookupdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/sqlconditions.h>
#include <core/ModalResult.h>

#include <QStringList>

TAutoSynchroForm::TAutoSynchroForm(QWidget *parent)
    : TSideTableForm(QStringLiteral("AutoSynchroForm"), tr(" Χρονοπρογραμματισμός Αυτόματων Ενημέρωσεων"),
                     QStringLiteral("SELECT * FROM SYNCSETSCEDULE /*FLT1*/ ORDER BY /*ORD1*/ SSS_TIME, SSS_ID"),
                     QStringLiteral("SYNCSETSCEDULE"), QStringLiteral("SSS_ID"),
                     {QStringLiteral("SS_CODE"), QStringLiteral("SSS_TIME"), QStringLiteral("SSS_ENABLE"),
                      QStringLiteral("SSS_ENTERSOFT"), QStringLiteral("SSS_ENTERSOFT2")},
                     QStringLiteral("SYNCSETSCEDULE_SEQ"))
{
    Q_UNUSED(parent);
    // Every stored scenario and the two rebuild jobs.
    TDataSet *scenarios = List(
        QStringLiteral("ScenarioFDS"),
        QStringLiteral("SELECT SS_CODE, SS_DESC FROM SYNCHROSET UNION ALL SELECT CAST(%1 AS VARCHAR(15)), "
                       "CAST(%2 AS VARCHAR(63)) FROM RDB$DATABASE UNION ALL SELECT CAST(%3 AS VARCHAR(15)), "
                       "CAST(%4 AS VARCHAR(63)) FROM RDB$DATABASE")
            .arg(SqlQuoted(StockRebuildJob), SqlQuoted(tr("Επανενημέρωση Αποθήκης")), SqlQuoted(AccountRebuildJob),
                 SqlQuoted(tr("Επανενημέρωση Πελατών / Προμηθευτών"))));
    Column(QStringLiteral("SS_CODE"), ftString, 15, tr("Κωδικός"), true);
    Lookup(QStringLiteral("SS_DESCR"), 40, QStringLiteral("SS_CODE"), scenarios, QStringLiteral("SS_CODE"),
           QStringLiteral("SS_DESC"), tr("Περιγραφή"));
    Column(QStringLiteral("SSS_TIME"), ftTime, 0, tr("Ωρα"), true).SetDisplayFormat(QStringLiteral("hh:mm"));
    Hidden(QStringLiteral("SSS_ENABLE"), ftString, 1);
    Lookup(QStringLiteral("SSS_ENABLE_TEXT"), 4, QStringLiteral("SSS_ENABLE"), DataMod ? DataMod->YesNoLDS : nullptr,
           QStringLiteral("Key"), QStringLiteral("Value"), tr("Ενεργό"));
    // The first test asks whether the hook is filled, the second pair of parentheses calls it. An
    // unfilled hook therefore counts as no ERP link.
    const bool erp = SiteErpLinkKind() && SiteErpLinkKind()() == 3;
    if (erp) {
        Column(QStringLiteral("SSS_ENTERSOFT"), ftString, 63, tr("Ενημέρωση Entersoft στη Λήξη"));
        Column(QStringLiteral("SSS_ENTERSOFT2"), ftString, 63, tr("Ενημέρωση Entersoft στην Εναρξη"));
    } else {
        // The fields stay in the data set although nobody sees them here.
        Hidden(QStringLiteral("SSS_ENTERSOFT"), ftString, 63);
        Hidden(QStringLiteral("SSS_ENTERSOFT2"), ftString, 63);
    }
    // The scheduler reads only rows with SSS_ENABLE = 'T', so a new row takes part unless the user
    // turns it off.
    OnNewRow([](TDataSet &row) { row.FieldByName(QStringLiteral("SSS_ENABLE")).SetAsString(QStringLiteral("T")); });
    Finish();
    RunSelector = [](TMultiSelector &selector) { return selector.exec() == mrOk; };
    if (erp) {
        // The view's column number is an index into Columns(), and the field name found there
        // decides what happens, so the handler does not depend on column order.
        connect(MasterGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            const QList<TDBGrid::TColumn> columns = MasterGrid->Columns();
            if (index.column() >= 0 && index.column() < columns.size())
                ErpColumnDblClick(columns[index.column()].FieldName);
        });
    }
    resize(std::max(width(), erp ? 900 : 520), std::max(height(), 360));
}

TAutoSynchroForm::~TAutoSynchroForm() = default;

// The numbers are what the table stores, while the chooser works with positions in this list.
// Texts may be reordered freely, but a changed number alters what already stored rows mean.
QList<QPair<int, QString>> TAutoSynchroForm::ErpTasks(bool before)
{
    if (before)
        return {{100, tr("Εισαγωγή Αποθήκης")},
                {101, tr("Εισαγωγή Προμηθευτών")},
                {102, tr("Εισαγωγή Πελατών")},
                {103, tr("Εισαγωγή Δελτιών Αποδτολής")}};
    return {{0, tr("Εξαγωγή Πελατών")},
            {1, tr("Εξαγωγή Λιανικών Πωλήσεων")},
            {2, tr("Εξαγωγή Ζ")},
            {3, tr("Εξαγωγή Εισπράξεων")},
            {4, tr("Εξαγωγή Εμπορικών Παραστατικών")},
            {5, tr("Εξαγωγή Πληρωμών")},
            {6, tr("Εξαγωγή Παραλαβών / Διακινήσεων")},
            {7, tr("Εξαγωγή Adjustment")},
            {8, tr("Εξαγωγή Στατιστικών Λιανικής")}};
}

void TAutoSynchroForm::ErpColumnDblClick(const QString &fieldName)
{
    const bool before = fieldName == u"SSS_ENTERSOFT2";
    if (!before && fieldName != u"SSS_ENTERSOFT")
        return;
    if (!DataTable->Active() || DataTable->IsEmpty())
        return;
    const QList<QPair<int, QString>> tasks = ErpTasks(before);
    TMultiSelector selector(this);
    QStringList current;
    const QStringList stored = DataTable->FieldByName(fieldName).AsString().split(u',', Qt::SkipEmptyParts);
    // Chooser positions count from 1. With the import list, a stored "100,102" matches entries 0
    // and 2 and is ticked as "1,3".
    for (int i = 0; i < tasks.size(); ++i) {
        selector.Items.append(tasks[i].second);
        if (stored.contains(QString::number(tasks[i].first)))
            current.append(QString::number(i + 1));
    }
    selector.Selection = current.join(u',');
    if (!RunSelector(selector))
        return;
    QStringList chosen;
    // The way back: "1,3" gives indexes 0 and 2 and is stored as "100,102". Text that is not a
    // number converts to 0, becomes index -1 and is dropped by the range check.
    for (const QString &position : selector.Selection.split(u',', Qt::SkipEmptyParts)) {
        const int index = position.trimmed().toInt() - 1;
        if (index >= 0 && index < tasks.size())
            chosen.append(QString::number(tasks[index].first));
    }
    // A row being browsed must enter edit state before a field is set; a row already in edit or
    // insert keeps its state.
    if (DataTable->State() == dsBrowse)
        DataTable->Edit();
    DataTable->FieldByName(fieldName).SetAsString(chosen.join(u','));
    SetModified(true);
}
