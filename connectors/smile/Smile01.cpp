/*
 * Edits two settings kept as text in the application info: the chosen suppliers and the pairs that
 * map a series to a document type. LoadParams fills the check list from the supplier accounts and
 * the in-memory table DocSerMDS from the stored pairs; SaveParams turns both back into lines of
 * text. Changes in either control mark the form as modified, and loading has to be kept from doing
 * the same.
 */
#include "Smile01.h"
#include "SmileFormParts.h"
#include "SmileTriangleExport.h"

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/ui/CursorGuard.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

TSmileTrigPrmForm::TSmileTrigPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , DocSerMDS(new TdxMemData(this))
    , m_docSerSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("SmileTrigPrmForm"));
    setWindowTitle(tr("Παράμετροι Τριγωνικής"));
    // The settings do not come from this dataset; the query only supplies a constant column.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS TRIG FROM DUAL"));

    auto *suppliers = SmileSection(tr("Προμηθευτές"), PanData);
    ChkListSupplier = new QListWidget(suppliers);
    ChkListSupplier->setObjectName(QStringLiteral("ChkListSupplier"));
    ChkListSupplier->setMinimumSize(280, 220);
    (new QVBoxLayout(suppliers))->addWidget(ChkListSupplier);

    DocSerMDS->setObjectName(QStringLiteral("DocSerMDS"));
    DocSerMDS->AddField(QStringLiteral("DocSer1"), ftString, 3).SetDisplayLabel(QStringLiteral(" "));
    DocSerMDS->AddField(QStringLiteral("DocSer2"), ftString, 4).SetDisplayLabel(QStringLiteral(" "));
    DocSerMDS->SetSortedField(QStringLiteral("DocSer1"));
    m_docSerSource->SetDataSet(DocSerMDS);
    auto *series = SmileSection(tr("Αντιστοίχιση σειρών"), PanData);
    DocSerGrid = new TDBGrid(series);
    DocSerGrid->setObjectName(QStringLiteral("DocSerGrid"));
    DocSerGrid->SetDataSource(m_docSerSource);
    DocSerGrid->SetColumns({{QStringLiteral("DocSer1"), QStringLiteral(" "), 80, true},
                            {QStringLiteral("DocSer2"), QStringLiteral(" "), 80, true}});
    DocSerGrid->AppendRows = true;
    DocSerGrid->setMinimumSize(200, 220);
    DocSerGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    (new QVBoxLayout(series))->addWidget(DocSerGrid);

    auto *layout = new QHBoxLayout(PanData);
    layout->addWidget(suppliers, 2);
    layout->addWidget(series, 1);

    connect(ChkListSupplier, &QListWidget::itemChanged, this, [this] { ChkListSupplierClick(); });
    // This fires for changes made by code as well as by the user, which is why DocSerSrcDataChange
    // asks whether the form is loading.
    m_docSerSource->OnDataChange = [this](TField *) { DocSerSrcDataChange(); };
    connect(DocSerGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(DocSerGrid->viewport()->mapToGlobal(at)); });
    resize(640, 420);
}

TSmileTrigPrmForm::~TSmileTrigPrmForm() = default;

void TSmileTrigPrmForm::LoadParams()
{
    {
        TCursorGuard hourglass;
        // One account code per line, as SaveParams writes them; the empty piece after the last
        // line break is skipped.
        const QStringList chosen = GetAppInfoData(QStringLiteral("TRIG_SUPPLIER"), QString())
                                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Setting a check state emits itemChanged, which would mark the form as modified while it
        // is only being loaded. The signals come back at the end of this block.
        const QSignalBlocker quiet(ChkListSupplier);
        ChkListSupplier->clear();
        fb::Query accounts(&IBTransaction(),
                           QStringLiteral("SELECT ACC_CODE,ACC_NAME FROM ACCOUNT WHERE ACC_TYPE = 1 AND ACC_CODE NOT "
                                          "LIKE '0%' ORDER BY ACC_CODE"));
        accounts.execute();
        while (accounts.next()) {
            const QString code = accounts.asString(0);
            auto *item = new QListWidgetItem(code + u' ' + accounts.asString(1), ChkListSupplier);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A stored code that the query does not return gets no entry here and therefore drops
            // out of the setting at the next save.
            item->setCheckState(chosen.contains(code) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The rows below are appended without any other clearing, so a repeated load relies on this
    // close and reopen to start from an empty table.
    DocSerMDS->Close();
    DocSerMDS->Open();
    for (const TTriangleDocSeries &row :
         ParseTriangleDocSeries(GetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), QString()))) {
        DocSerMDS->Append();
        DocSerMDS->FieldByName(QStringLiteral("DocSer1")).SetAsString(row.first);
        DocSerMDS->FieldByName(QStringLiteral("DocSer2")).SetAsString(row.second);
        DocSerMDS->Post();
    }
    DocSerMDS->First();
}

void TSmileTrigPrmForm::SaveParams()
{
    // Posts a row still being edited, so that the loop below includes what was typed last.
    DocSerMDS->CheckBrowseMode();
    QString suppliers;
    // The code is cut from the entry text up to the first space: "3001 ALFA" is saved as "3001".
    // This matches the text built in LoadParams and holds as long as the codes contain no space.
    for (int i = 0; i < ChkListSupplier->count(); ++i)
        if (ChkListSupplier->item(i)->checkState() == Qt::Checked)
            suppliers += ChkListSupplier->item(i)->text().section(u' ', 0, 0) + QStringLiteral("\r\n");
    QString series;
    // Each pair becomes one line, so "A1" and "T02" give "A1,T02". A row with a blank side is left
    // out; the blank test trims, but the values are saved as entered.
    for (DocSerMDS->First(); !DocSerMDS->Eof(); DocSerMDS->Next()) {
        const QString code = DocSerMDS->FieldByName(QStringLiteral("DocSer1")).AsString();
        const QString type = DocSerMDS->FieldByName(QStringLiteral("DocSer2")).AsString();
        if (!code.trimmed().isEmpty() && !type.trimmed().isEmpty())
            series += code + u',' + type + QStringLiteral("\r\n");
    }
    SetAppInfoData(QStringLiteral("TRIG_SUPPLIER"), suppliers);
    SetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), series);
}

void TSmileTrigPrmForm::ChkListSupplierClick()
{
    SetModified(true);
}

void TSmileTrigPrmForm::DocSerSrcDataChange()
{
    if (!Loading() && DocSerMDS->Active())
        SetModified(true);
}

// The new row stays in insert state until it is posted, at the latest by SaveParams.
void TSmileTrigPrmForm::MenuNewDetailClick()
{
    T_ParamForm::MenuNewDetailClick();
    DocSerMDS->Append();
}

void TSmileTrigPrmForm::MenuDeleteDetailClick()
{
    T_ParamForm::MenuDeleteDetailClick();
    // With no rows there is nothing to delete, and the form does not become modified.
    if (!DocSerMDS->IsEmpty()) {
        DocSerMDS->Delete();
        SetModified(true);
    }
}
