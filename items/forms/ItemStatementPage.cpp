/*
 * Shows an item's statement between two dates and lets a double click open what lies behind a row.
 * Showing the page while the query is closed picks the dates and runs the query; a date changed by
 * hand runs it again with the dates as they stand. Another item closes the query, which is what
 * makes the next showing choose dates afresh. The row delegate reads the same query while
 * painting, so grid row numbers and dataset row numbers have to match.
 */
#include "ItemStatementPage.h"

#include "FinItemPreview.h"
#include <items/master/ItemStatementSql.h>

#include <core/datacontrols/dateedit.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Paints each row of the card in its own text colour and leaves the rest to the
// grid's delegate; the selected row keeps the selection's text colour.
class TStatementRowDelegate final : public QStyledItemDelegate
{
public:
    // The inner delegate is borrowed, not owned; the page is the parent of this wrapper only.
    TStatementRowDelegate(QAbstractItemDelegate *inner, TItemStatementPage &page)
        : QStyledItemDelegate(&page)
        , m_inner(inner)
        , m_page(page)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem coloured(option);
        TFIBDataSet &rows = *m_page.StatementQry;
        // A row beyond those fetched has no values to read yet, so it is painted in the option's
        // own colours.
        if (rows.Active() && index.row() < rows.FetchedCount()) {
            const QColor colour = TItemStatementPage::RowColour(
                rows.ValueAt(index.row(), rows.FieldByName(QStringLiteral("IS_KIND"))),
                rows.ValueAt(index.row(), rows.FieldByName(QStringLiteral("RC_ID"))));
            coloured.palette.setColor(QPalette::Text, colour);
        }
        m_inner->paint(painter, coloured, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate *m_inner;
    TItemStatementPage &m_page;
};

} // namespace

TItemStatementPage::TItemStatementPage(const TItemSideContext &context, QWidget *parent)
    : TItemSidePage(context, parent)
{
    setObjectName(QStringLiteral("StatementPage"));
    StatementQry = new TFIBDataSet(this);
    StatementQry->setObjectName(QStringLiteral("ItemStatementQry"));
    StatementQry->SetSelectSQL(ItemStatementSql::Statement());
    auto *layout = new QVBoxLayout(this);
    auto *dates = new QHBoxLayout;
    FromDate = new TDateEdit(this);
    ToDate = new TDateEdit(this);
    for (QDateEdit *edit : {FromDate, ToDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The lowest date stands for no date and shows empty.
        edit->setSpecialValueText(QStringLiteral(" "));
        // Set before the connection below, so building the page runs no query.
        edit->setDate(edit->minimumDate());
        connect(edit, &QDateEdit::dateChanged, this, [this] { RunStatement(); });
    }
    FromDate->setObjectName(QStringLiteral("FromDate"));
    ToDate->setObjectName(QStringLiteral("ToDate"));
    dates->addWidget(new QLabel(tr("Από"), this));
    dates->addWidget(FromDate);
    dates->addWidget(new QLabel(tr("Έως"), this));
    dates->addWidget(ToDate);
    dates->addStretch();
    layout->addLayout(dates);

    StatementGrid = new TDBGrid(this);
    StatementGrid->setObjectName(QStringLiteral("ItemStatementGrid"));
    PrepareItemStatementGrid(*StatementQry, *StatementGrid, QStringLiteral("ISDESC"));
    // The delegate in place is handed to the wrapper before being replaced; setItemDelegate does
    // not delete the old one, so the wrapper can go on calling it.
    StatementGrid->setItemDelegate(new TStatementRowDelegate(StatementGrid->itemDelegate(), *this));
    layout->addWidget(StatementGrid, 1);
    connect(StatementGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenCurrentRow(); });
}

TItemStatementPage::~TItemStatementPage() = default;

QColor TItemStatementPage::RowColour(const QVariant &lineKind, const QVariant &documentId)
{
    // The kind is tested first, so kind 211 without a document is teal, not green; kind 5 with
    // document 12 is black.
    if (!lineKind.isNull() && lineKind.toInt() == 211)
        return QColor(0x00, 0x80, 0x80);
    if (documentId.isNull())
        return QColor(0x00, 0x80, 0x00);
    return QColor(Qt::black);
}

void TItemStatementPage::ItemChanged()
{
    StatementQry->Close();
    // A page already in view reloads at once instead of waiting to be shown again.
    if (isVisible())
        PageShown();
}

void TItemStatementPage::PageShown()
{
    // An open query already belongs to the current item, so coming back to the page keeps the
    // dates the user set.
    if (StatementQry->Active())
        return;
    const QVariant itemId = ItemId();
    TDayRange days = ItemStatementSql::FiscalYearDays(DataMod->IBTransaction, FiscalYearId());
    if (!itemId.isNull()) {
        // In a year of 1 January to 31 December with lines from 3 February to 20 November, the
        // boxes get 3 February and 20 November.
        const TDayRange lines = ItemStatementSql::ItemLineDates(DataMod->IBTransaction, itemId.toInt(), days);
        // Without lines in the year the card covers the whole year: its opening row.
        if (lines.First.isValid())
            days = lines;
    }
    SetDates(days.First, days.Last);
    RunStatement();
}

void TItemStatementPage::SetDates(const QDate &first, const QDate &last)
{
    // Without the blockers each changed date would run the query, the first time with one new and
    // one old date.
    const QSignalBlocker fromBlocker(FromDate);
    const QSignalBlocker toBlocker(ToDate);
    FromDate->setDate(first.isValid() ? first : FromDate->minimumDate());
    ToDate->setDate(last.isValid() ? last : ToDate->minimumDate());
}

void TItemStatementPage::RunStatement()
{
    const auto shown = [](const QDateEdit *edit) {
        // A box left at its minimum date looks blank and is passed on as a null parameter.
        return edit->date() == edit->minimumDate() ? QVariant() : QVariant(edit->date());
    };
    const QVariant itemId = ItemId();
    StatementQry->Close();
    // Without an item the query still opens, with -1 as the id.
    StatementQry->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId.isNull() ? QVariant(-1) : itemId);
    StatementQry->ParamByName(QStringLiteral("FDATE")).SetValue(shown(FromDate));
    StatementQry->ParamByName(QStringLiteral("LDATE")).SetValue(shown(ToDate));
    StatementQry->Open();
}

void TItemStatementPage::OpenCurrentRow()
{
    const QVariant itemId = ItemId();
    if (itemId.isNull())
        return;
    const TItemStatementTarget target = ItemStatementSql::RowTarget(*StatementQry, itemId.toInt(), true);
    // An empty class name means the row has nothing to open.
    if (target.ClassName.isEmpty())
        return;
    OpenRecordModal(target.ClassName, target.Condition, target.RightId);
    // The card is read again whether or not a window opened, since its document may have changed
    // there; the dates shown are kept.
    RunStatement();
}
