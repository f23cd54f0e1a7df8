/*
 * Shows one tab per job id, each with its own dataset and grid over USERRIGHTFIELDS, and lets a
 * double click flip one flag. The constructor builds the pages, FormCreate gives each dataset its
 * job id and opens it, and FormShow titles the flag columns with the names of groups 1 to 3. A
 * click passes its column through m_column to GridDblClick, which posts and commits the change at
 * once, without the form's save. Page number, tab, dataset and job id share one index.
 */
#include "UserRightFlds.h"

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TUserRightFieldsForm", text);
}

// The number is the operator group and also the grid column: 2 gives URF_ENABLED2, shown in column
// 2, since column 0 holds the field's name.
QString FlagField(int column)
{
    return u"URF_ENABLED" + QString::number(column);
}

} // namespace

TUserRightFieldsForm::TUserRightFieldsForm(QWidget *parent)
    : T_GenDbForm(parent)
    , Pages(new QTabWidget(PanData))
    , BufferFDS(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("UserRightFieldsForm"));
    setWindowTitle(Tr("Δεδομένα Συναλλασσoμένων (GDPR)"));
    SetFormMode(0);
    BufferFDS->setObjectName(QStringLiteral("BufferFDS"));
    BufferFDS->SetSelectSQL(QStringLiteral("SELECT D FROM DUAL"));
    // The base form's master source gets this small dataset, while the pages' datasets stay apart
    // from it and are written by GridDblClick.
    MasterSource().SetDataSet(BufferFDS);

    // One caption for each entry of PageJobIds, in the same order; a job id added there needs a
    // caption here, or captions.at fails.
    const QStringList captions = {Tr("Πελάτης"), Tr("Προμηθευτής"), Tr("Λογαριασμός Εξόδων"), Tr("Λογαριασμός Εσόδων")};
    for (int page = 0; page < PageJobIds().size(); ++page) {
        auto *fields = new TFIBDataSet(this);
        fields->setObjectName(u"FieldsFDS" + QString::number(page + 1));
        fields->SetTag(-1);
        fields->SetSelectSQL(QStringLiteral("SELECT * FROM USERRIGHTFIELDS WHERE JOB_ID = :JOB_ID ORDER BY URF_ID"));
        fields->SetModifySQL(QStringLiteral("UPDATE USERRIGHTFIELDS SET URF_ENABLED1 = :URF_ENABLED1, "
                                            "URF_ENABLED2 = :URF_ENABLED2, URF_ENABLED3 = :URF_ENABLED3 "
                                            "WHERE URF_ID = :OLD_URF_ID"));
        fields->AddField(QStringLiteral("URF_NAME"), ftString, 35).SetReadOnly(true);
        for (int column = 1; column <= 3; ++column) {
            // Only the shown text changes, the field keeps its letter. Anything but T, an empty
            // flag included, reads as Όχι, which agrees with ToggledFlag.
            fields->AddField(FlagField(column), ftString, 1).OnGetText = [](TField &field, QString &text, bool) {
                text = field.AsString() == u"T" ? Tr("Ναι") : Tr("Όχι");
            };
        }
        // The set of rows is fixed: an insert or a delete is aborted before it starts.
        fields->BeforeInsert = [](TDataSet &) { Abort(); };
        fields->BeforeDelete = [](TDataSet &) { Abort(); };
        auto *source = new TDataSource(this);
        source->SetDataSet(fields);
        auto *grid = new TDBGrid;
        grid->SetDataSource(source);
        grid->SetReadOnly(true);
        connect(grid, &QAbstractItemView::clicked, this,
                [this, page](const QModelIndex &index) { GridCellClick(page, index.column()); });
        // The column is remembered again before the toggle, so the flag under the double click
        // changes even if an earlier click was elsewhere.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, page](const QModelIndex &index) {
            GridCellClick(page, index.column());
            GridDblClick(page);
        });
        Pages->addTab(grid, captions.at(page));
        FieldSets.append(fields);
        m_grids.append(grid);
    }
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
}

TUserRightFieldsForm::~TUserRightFieldsForm() = default;

const QList<int> &TUserRightFieldsForm::PageJobIds()
{
    static const QList<int> ids = {20001, 30001, 80002, 80004};
    return ids;
}

QString TUserRightFieldsForm::ToggledFlag(const QString &flag)
{
    return flag == u"T" ? QStringLiteral("F") : QStringLiteral("T");
}

void TUserRightFieldsForm::FormCreate()
{
    SetFormOpenMode(1);
    T_GenDbForm::FormCreate();
    // The job id must be set before the dataset opens, since the select filters by it.
    for (int page = 0; page < FieldSets.size(); ++page) {
        FieldSets[page]->ParamByName(QStringLiteral("JOB_ID")).SetAsInteger(PageJobIds().at(page));
        FieldSets[page]->Open();
    }
}

void TUserRightFieldsForm::FormShow()
{
    T_GenDbForm::FormShow();
    QList<QString> titles;
    for (int group = 1; group <= 3; ++group) {
        QVariant desc;
        LookupValue(QStringLiteral("UG_DESC"), QStringLiteral("USERGROUP"), QStringLiteral("UG_ID"), group, desc);
        titles.append(desc.toString());
    }
    for (TDBGrid *grid : m_grids) {
        // The columns are cleared first, so that showing the window again does not add them a
        // second time.
        grid->SetColumns({});
        grid->AddColumn(QStringLiteral("URF_NAME"), Tr("Πεδίο"), 200);
        for (int column = 1; column <= 3; ++column)
            grid->AddColumn(FlagField(column), titles.at(column - 1), 100);
    }
    Pages->setCurrentIndex(0);
    Pages->setFocus();
}

// One remembered column serves all pages.
void TUserRightFieldsForm::GridCellClick(int page, int column)
{
    Q_UNUSED(page);
    m_column = column;
}

void TUserRightFieldsForm::GridDblClick(int page)
{
    // Column 0, the field's name, and the starting value of m_column both fall outside 1 to 3, so
    // a double click there changes nothing.
    if (page < 0 || page >= FieldSets.size() || m_column < 1 || m_column > 3)
        return;
    TFIBDataSet &fields = *FieldSets[page];
    if (!fields.Active() || fields.IsEmpty())
        return;
    TField &flag = fields.FieldByName(FlagField(m_column));
    fields.Edit();
    flag.SetAsString(ToggledFlag(flag.AsString()));
    fields.Post();
    // With cached updates the post reaches only the cache, so the change is sent to the database
    // before the commit.
    if (fields.CachedUpdates()) {
        fields.ApplyUpdates();
        fields.CommitUpdates();
    }
    // Commits the dataset's own transaction, or the shared one if it has none. A retaining commit
    // keeps the transaction going, so the open pages need not be reopened.
    fb::Transaction *transaction = fields.Transaction();
    (transaction ? *transaction : DataMod->IBTransaction).commitRetaining();
}
