/*
 * Lists items for a date range in a read-only grid and hands the same rows to the export routine.
 * OpenItems binds the range and opens ItemQry; the grid shows that dataset through ItemSource, and
 * ExportItems later walks the very same open dataset, so what is exported is what was last listed,
 * not what the date pickers say now. A delegate asks ZuvItemMarked about each painted row and
 * changes its colours and font only. The query runs on a transaction owned by the form, which has
 * to outlive the open dataset.
 */
#include "AristaFrm.h"

#include <partners/zuv/ZuvSettings.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace AristaFrm {

// Paints the rows the partner cannot read in red with strike-through, over the
// grid's own delegate.
class TMarkedRowDelegate final : public QStyledItemDelegate
{
public:
    // The inner delegate is borrowed: setItemDelegate neither takes ownership of a delegate nor
    // deletes the one it replaces, so the grid's former delegate stays alive to do the real
    // painting.
    TMarkedRowDelegate(QAbstractItemDelegate *inner, QObject *parent) : QStyledItemDelegate(parent), m_inner(inner) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option arrives const, so the marking is done on a copy; unmarked rows pass through
        // with the copy unchanged.
        QStyleOptionViewItem marked(option);
        if (Marked(index)) {
            marked.palette.setColor(QPalette::Text, Qt::red);
            // A selected row is drawn with HighlightedText instead of Text, so both are set to
            // keep the mark visible under the selection.
            marked.palette.setColor(QPalette::HighlightedText, Qt::red);
            marked.font.setStrikeOut(true);
        }
        m_inner->paint(painter, marked, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }

    // Columns of the grid: code, barcode, unit.
    static bool Marked(const QModelIndex &index)
    {
        // Only the fields filled here differ from a default row, so ZuvItemMarked can judge by
        // code, barcode and unit alone in the grid. The unit is parsed from the cell's text, and
        // text that is no number becomes 0.
        TZuvItemRow row;
        row.Code = index.sibling(index.row(), 0).data().toString();
        row.Barcode = index.sibling(index.row(), 1).data().toString();
        row.StockUnit = index.sibling(index.row(), 4).data().toInt();
        return ZuvItemMarked(row);
    }

private:
    QAbstractItemDelegate *m_inner;
};

TZuvItemRow RowOf(const TFIBDataSet &items)
{
    TZuvItemRow row;
    row.Code = items.FieldByName(QStringLiteral("IT_CODE")).AsString();
    row.Barcode = items.FieldByName(QStringLiteral("IT_BARCODE")).AsString();
    row.VatId = items.FieldByName(QStringLiteral("VAT_ID")).Value();
    row.Desc = items.FieldByName(QStringLiteral("IT_DESC")).AsString();
    row.StockUnit = items.FieldByName(QStringLiteral("STOCK_UNIT")).AsInteger();
    row.Price = items.FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
    return row;
}

// Gives the grid back to the dataset however the export ends.
class TDetachedGrid final
{
public:
    // Stops the grid from following the cursor while the export moves through the dataset; the
    // destructor undoes it on a return and on an exception alike.
    explicit TDetachedGrid(TFIBDataSet &items) : m_items(items) { m_items.DisableControls(); }
    ~TDetachedGrid() { m_items.EnableControls(); }

private:
    TFIBDataSet &m_items;
};

} // namespace AristaFrm

TAristaForm::TAristaForm(QWidget *parent)
    : T_BForm(parent)
    , DateFrom(new TDateEdit(PanMain))
    , DateTo(new TDateEdit(PanMain))
    , PreviewBtn(new QPushButton(tr("Προβολή"), PanMain))
    , DBGrid1(new TDBGrid(PanMain))
    , ItemQry(new TFIBDataSet(this))
    , ItemSource(new TDataSource(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("AristaForm"));
    setWindowTitle(tr("Εξαγωγή ειδών για ZUV"));
    // Read committed with rec_version reads the latest committed row versions, so each reopening
    // can see prices committed since the previous one. The form only selects, so ending with a
    // rollback loses nothing.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    ItemQry->setObjectName(QStringLiteral("ItemQry"));
    ItemQry->SetTransaction(m_transaction.get());
    ItemQry->SetSelectSQL(ZuvItemSelect());
    ItemSource->SetDataSet(ItemQry);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateTo->setObjectName(QStringLiteral("DateTo"));
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(ItemSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    // TMarkedRowDelegate::Marked reads cells by position: 0 is IT_CODE, 1 is IT_BARCODE and 4 is
    // STOCK_UNIT. Moving or inserting a column here means changing those indexes too.
    DBGrid1->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 100, true},
                         {QStringLiteral("IT_BARCODE"), tr("Barcode"), 110, true},
                         {QStringLiteral("VAT_ID"), tr("ΦΠΑ"), 40, true},
                         {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 240, true},
                         {QStringLiteral("STOCK_UNIT"), tr("Μ. Μέτρησης"), 105, true},
                         {QStringLiteral("IP_PRICE"), tr("Τιμή"), 70, true}});
    DBGrid1->setItemDelegate(new AristaFrm::TMarkedRowDelegate(DBGrid1->itemDelegate(), DBGrid1));
    DBGrid1->setMinimumSize(400, 160);

    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(tr("Από"), PanMain));
    dates->addWidget(DateFrom);
    dates->addWidget(new QLabel(tr("Εως"), PanMain));
    dates->addWidget(DateTo);
    dates->addWidget(PreviewBtn);
    dates->addStretch();
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(dates);
    layout->addWidget(DBGrid1, 1);
    connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    DateFrom->setDate(QDate::currentDate());
    DateTo->setDate(QDate::currentDate());
    resize(760, 440);
}

TAristaForm::~TAristaForm()
{
    // Members are destroyed before QObject deletes its children, so m_transaction goes away
    // earlier than ItemQry; the query is closed here while its transaction still exists.
    ItemQry->Close();
}

void TAristaForm::FormShow()
{
    T_BForm::FormShow();
    // Each showing starts from today again, whatever range was picked before; the list itself is
    // not reopened here.
    DateFrom->setDate(QDate::currentDate());
    DateTo->setDate(QDate::currentDate());
}

void TAristaForm::OpenItems(const QDate &from, const QDate &to)
{
    ItemQry->Close();
    // Both ends are moments, not dates: with from and to both 5 March, the range runs from 5 March
    // 00:00 to DayEnd of 5 March, so a single day is a valid range.
    ItemQry->ParamByName(QStringLiteral("IPDATE1")).SetValue(from.startOfDay());
    ItemQry->ParamByName(QStringLiteral("IPDATE2")).SetValue(DayEnd(to));
    ItemQry->Open();
    // Affects display only: RowOf reads the price with AsFloat, so the export does not get the
    // two-decimal text.
    ItemQry->FieldByName(QStringLiteral("IP_PRICE")).SetDisplayFormat(QStringLiteral("0.00"));
}

void TAristaForm::PreviewBtnClick()
{
    const TCursorGuard hourglass;
    OpenItems(DateFrom->date(), DateTo->date());
}

void TAristaForm::BtnOKClick()
{
    // Without a preview, or with an empty one, OK does nothing and the window stays open.
    if (!ItemQry->Active() || ItemQry->IsEmpty())
        return;
    if (AskQuestion(tr("Επιβεβαίωση ενημέρωσης"), QString(), mrYes) != mrYes)
        return;
    // Only WriteFailed keeps the window open for another try; any other result falls through to
    // closing it.
    if (ExportItems() == TZuvExportResult::WriteFailed) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return;
    }
    CloseWindow();
}

TZuvExportResult TAristaForm::ExportItems()
{
    if (!ItemQry->Active())
        return TZuvExportResult::Nothing;
    const TCursorGuard hourglass;
    const AristaFrm::TDetachedGrid detached(*ItemQry);
    bool started = false;
    // The global function pulls rows through the callback until it returns false. The leading ::
    // is needed because the member of the same name would hide it.
    return ::ExportItems(
        [this, &started](TZuvItemRow &row) {
            // The first call moves to the first row and later calls step on before reading, so no
            // row is skipped or repeated. With two rows: First gives row 1, Next gives row 2, and
            // the third call steps to Eof and returns false. An empty dataset ends on the first
            // call.
            if (started)
                ItemQry->Next();
            else
                ItemQry->First();
            started = true;
            if (ItemQry->Eof())
                return false;
            row = AristaFrm::RowOf(*ItemQry);
            return true;
        },
        TZuvSettings::Load().ItemPath);
}
