/*
 * Edits the settings record of the staging connector: a connection string plus three grids whose
 * cells sit at computed offsets in one binary record. LoadParams reads the record and fills the
 * controls from it; BuiltRecord does the reverse over a copy, and SaveParams checks, writes and
 * then adopts the result. The VAT grid stands apart, since it stores its codes itself as they are
 * typed. m_filling separates changes made by code from those of the user, so signals raised while
 * loading or correcting a cell are ignored.
 */
#include "ZeuxiPrmFrm.h"

#include "ConnectionStringDialog.h"
#include "VatRefRows.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

using namespace ConnectorSettings;

QString ZTr(const char *text)
{
    return QCoreApplication::translate("TRemoteZeuxiPrmForm", text);
}

// Holds the database id on column 0 of all three grids, not just the series one; RowId reads it
// back when the record is built.
constexpr int SeriesIdRole = Qt::UserRole;
// The text a mapping cell held before the user's edit.
constexpr int AcceptedTextRole = Qt::UserRole + 1;
// Cells 0 to 2 of a series appear in grid columns 2 to 4, hence the "2 + cell" used throughout.
constexpr int SeriesShownCells = 3;

QTableWidget *NewGrid(QWidget *parent, const QString &name, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// A cell the user cannot change.
QTableWidgetItem *Fixed(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A mapping cell: editable, cut to the cell's capacity; read-only (and empty)
// for a row that has no cell in the record.
QTableWidgetItem *Cell(const TBinaryRecord &record, int offset)
{
    if (offset < 0)
        return Fixed(QString());
    auto *item = new QTableWidgetItem(record.TextAt(offset, Layout::ZeuxiCellCapacity));
    // The loaded text is the first accepted one, so cellChanged has something to restore if the
    // user's first edit empties the cell.
    item->setData(AcceptedTextRole, item->text());
    return item;
}

// The editor of the mapping cells takes no more characters than a cell holds.
class TZeuxiCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The limit applies when the item editor is a line edit; text that arrives another way is
        // cut in cellChanged.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(Layout::ZeuxiCellCapacity);
        return editor;
    }
};

// A negative offset marks a row with no place in the record; it is skipped, as is a missing item,
// and the record stays as it was.
void StoreCell(TBinaryRecord &record, int offset, const QTableWidgetItem *item)
{
    if (offset >= 0 && item)
        record.SetText(offset, Layout::ZeuxiCellCapacity, item->text().left(Layout::ZeuxiCellCapacity));
}

// Needs the item in column 0, which fillGrids sets for each row before the grid is read.
int RowId(const QTableWidget *grid, int row)
{
    return grid->item(row, 0)->data(SeriesIdRole).toInt();
}

} // namespace

TRemoteZeuxiPrmForm::TRemoteZeuxiPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , PathEdit(new QPlainTextEdit(PanData))
    , ConnectionBtn(new QPushButton(QStringLiteral("..."), PanData))
    , TestBtn(new QPushButton(ZTr("Δοκιμή Σύνδεσης"), PanData))
    , Pages(new QTabWidget(PanData))
    , m_record(DefaultRecord(Zeuxi))
{
    setObjectName(QStringLiteral("RemoteZeuxiPrmForm"));
    setWindowTitle(ZTr("Παράμετροι BackOffice"));
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(7 AS INTEGER) AS RM_ID FROM DUAL"));
    PathEdit->setObjectName(QStringLiteral("PATH"));
    PathEdit->setTabChangesFocus(true);
    PathEdit->setMinimumHeight(60);
    PathEdit->setMaximumHeight(100);

    SeriesGrid = NewGrid(Pages, QStringLiteral("SeriesGrid"),
                         {ZTr("Σειρά"), ZTr("Περιγραφή"), QStringLiteral("Trade"), QStringLiteral("Stock"),
                          QStringLiteral("Adjustment")});
    PayModeGrid = NewGrid(Pages, QStringLiteral("PayModeGrid"),
                          {ZTr("Κωδ."), ZTr("Περιγραφή"), ZTr("ΚΚ"), QStringLiteral("BackOffice")});
    IdleGrid = NewGrid(Pages, QStringLiteral("IdleGrid"), {ZTr("Κωδ. Καταστήματος"), ZTr("Σειρά")});
    VatGrid = new TVatRefGrid(Zeuxi, QStringLiteral("BackOffice"), Pages);
    VatGrid->Changed = [this] { SetModified(true); };
    Pages->addTab(SeriesGrid, ZTr("Πίνακας DocumentTrade"));
    Pages->addTab(PayModeGrid, ZTr("Αντιστοίχιση Πληρωμών"));
    Pages->addTab(IdleGrid, ZTr("Εκκρεμή Παρ/κό"));
    Pages->addTab(VatGrid, ZTr("Αντιστοίχιση ΦΠΑ"));

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(new QLabel(QStringLiteral("Connection String"), PanData));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(PathEdit, 1);
    auto *pathButtons = new QVBoxLayout;
    pathButtons->addWidget(ConnectionBtn);
    pathButtons->addWidget(TestBtn);
    pathButtons->addStretch();
    pathRow->addLayout(pathButtons);
    layout->addLayout(pathRow);
    layout->addWidget(Pages, 1);

    connect(ConnectionBtn, &QPushButton::clicked, this, [this] { ConnectionBtnClick(); });
    connect(TestBtn, &QPushButton::clicked, this, [this] { TestBtnClick(); });
    // Covers typing as well as text set by SetConnectionString; LoadParams raises m_filling to
    // keep its own setPlainText from marking the window modified.
    connect(PathEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            SetModified(true);
    });
    // The VAT grid is left out of this loop: it has its own itemChanged handler and stores to
    // VATREF, not to the record.
    for (QTableWidget *grid : {SeriesGrid, PayModeGrid, IdleGrid}) {
        grid->setItemDelegate(new TZeuxiCellDelegate(grid));
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem *item) {
            if (!m_filling)
                cellChanged(grid, item);
        });
    }
    // Answers the modified query with m_shown, so the reply does not depend on which control was
    // touched.
    FormAction().Modified = [this](bool &result) { result = m_shown; };
    resize(720, 560);
}

TRemoteZeuxiPrmForm::~TRemoteZeuxiPrmForm() = default;

void TRemoteZeuxiPrmForm::showEvent(QShowEvent *event)
{
    T_ParamForm::showEvent(event);
    m_shown = true;
}

// Tells the cells that must not be blank: columns 2 and up of the series grid and column 1 of the
// branch grid. Payment mode cells are not among them and may be emptied.
bool TRemoteZeuxiPrmForm::isSeriesCell(const QTableWidget *grid, const QTableWidgetItem *item) const
{
    return (grid == SeriesGrid && item->column() >= 2) || (grid == IdleGrid && item->column() == 1);
}

QString TRemoteZeuxiPrmForm::emptySeriesMessage(const QTableWidget *grid, int row, int column) const
{
    if (grid == IdleGrid)
        return ZTr("Η σειρά του καταστήματος %1 δεν μπορεί να μείνει κενή").arg(IdleGrid->item(row, 0)->text());
    return ZTr("Η στήλη %1 της σειράς %2 δεν μπορεί να μείνει κενή")
        .arg(SeriesGrid->horizontalHeaderItem(column)->text(), SeriesGrid->item(row, 0)->text());
}

void TRemoteZeuxiPrmForm::cellChanged(QTableWidget *grid, QTableWidgetItem *item)
{
    if (!(item->flags() & Qt::ItemIsEditable))
        return;
    // setText and setData below raise itemChanged again, which would re-enter this method. The
    // guard puts the old value back on each way out, including the early return.
    const QScopedValueRollback<bool> filling(m_filling, true);
    if (isSeriesCell(grid, item) && item->text().isEmpty()) {
        // Restored before the message is shown, so the grid already holds the old text while the
        // box is open. With "ABC" accepted and then deleted, the cell reads "ABC" again and the
        // window is not marked modified.
        item->setText(item->data(AcceptedTextRole).toString());
        ShowMessageKind(emptySeriesMessage(grid, item->row(), item->column()), QString(), MessageIcon::Warning);
        return;
    }
    if (item->text().size() > Layout::ZeuxiCellCapacity)
        item->setText(item->text().left(Layout::ZeuxiCellCapacity));
    // The cut text becomes the accepted one, so a later refusal returns to this edit and not to
    // the loaded value.
    item->setData(AcceptedTextRole, item->text());
    SetModified(true);
}

void TRemoteZeuxiPrmForm::LoadParams()
{
    // Must come before fillGrids, which takes the text of its cells from m_record.
    m_record = ReadRecord(IBTransaction(), Zeuxi);
    m_filling = true;
    PathEdit->setPlainText(m_record.TextAt(Layout::ZeuxiPath, Layout::ZeuxiPathCapacity));
    PrmFDS->FieldByName(QStringLiteral("RM_ID")).SetValue(int(Zeuxi));
    fillGrids();
    m_filling = false;
}

void TRemoteZeuxiPrmForm::fillGrids()
{
    auto &transaction = IBTransaction();
    // Rebuilds a grid from a query. The row callback gets just the row number and reads the
    // current record through its captured query, so it must run between two calls of next().
    const auto fill = [](QTableWidget *grid, fb::Query &query, const std::function<void(int)> &row) {
        grid->setRowCount(0);
        while (query.next()) {
            const int at = grid->rowCount();
            grid->insertRow(at);
            row(at);
        }
        grid->resizeColumnsToContents();
    };
    auto series = fb::SelectRows(transaction,
                                 QStringLiteral("SELECT DS_ID, DS_CODE, DS_DESC FROM DOCSERIES ORDER BY DS_ID"));
    fill(SeriesGrid, *series, [&](int row) {
        const int id = int(series->asInt64(0));
        auto *code = Fixed(series->asString(1));
        code->setData(SeriesIdRole, id);
        SeriesGrid->setItem(row, 0, code);
        SeriesGrid->setItem(row, 1, Fixed(series->asString(2)));
        // The offset depends on the DS_ID and the cell number. When it is negative, Cell gives an
        // empty read-only item, so the series is still listed but cannot be mapped.
        for (int cell = 0; cell < SeriesShownCells; ++cell)
            SeriesGrid->setItem(row, 2 + cell, Cell(m_record, ZeuxiSeriesCell(id, cell)));
    });
    auto payModes = fb::SelectRows(
        transaction, QStringLiteral("SELECT PM_ID, PM_CODE, PM_DESC, PK_ID FROM PAYMODE ORDER BY PM_CODE"));
    fill(PayModeGrid, *payModes, [&](int row) {
        const int id = int(payModes->asInt64(0));
        auto *code = Fixed(payModes->asString(1));
        code->setData(SeriesIdRole, id);
        PayModeGrid->setItem(row, 0, code);
        PayModeGrid->setItem(row, 1, Fixed(payModes->asString(2)));
        PayModeGrid->setItem(row, 2, Fixed(payModes->asString(3)));
        PayModeGrid->setItem(row, 3, Cell(m_record, ZeuxiPayModeCell(id)));
    });
    auto branches = fb::SelectRows(transaction, QStringLiteral("SELECT BR_ID, BR_CODE FROM BRANCH ORDER BY BR_CODE"));
    fill(IdleGrid, *branches, [&](int row) {
        const int id = int(branches->asInt64(0));
        auto *code = Fixed(branches->asString(1));
        code->setData(SeriesIdRole, id);
        IdleGrid->setItem(row, 0, code);
        IdleGrid->setItem(row, 1, Cell(m_record, ZeuxiIdleSeriesCell(id)));
    });
    // Run while m_filling is set here, though the grid relies on a flag of its own for its items.
    VatGrid->Fill(transaction);
}

// Starts from a copy of the loaded record, so parts of it that no control shows keep their
// content, as do cells of series, payment modes or branches absent from the grids. It changes no
// member and can be called without saving.
TBinaryRecord TRemoteZeuxiPrmForm::BuiltRecord() const
{
    TBinaryRecord record = m_record;
    record.SetText(Layout::ZeuxiPath, Layout::ZeuxiPathCapacity,
                   PathEdit->toPlainText().left(Layout::ZeuxiPathCapacity));
    for (int row = 0; row < SeriesGrid->rowCount(); ++row)
        for (int cell = 0; cell < SeriesShownCells; ++cell)
            StoreCell(record, ZeuxiSeriesCell(RowId(SeriesGrid, row), cell), SeriesGrid->item(row, 2 + cell));
    for (int row = 0; row < PayModeGrid->rowCount(); ++row)
        StoreCell(record, ZeuxiPayModeCell(RowId(PayModeGrid, row)), PayModeGrid->item(row, 3));
    for (int row = 0; row < IdleGrid->rowCount(); ++row)
        StoreCell(record, ZeuxiIdleSeriesCell(RowId(IdleGrid, row)), IdleGrid->item(row, 1));
    return record;
}

// The checks repeat the rule of cellChanged because a cell may have been empty since loading,
// without an edit to trigger that handler. They all run before the record is built, so a refusal
// writes nothing. Rows without a place in the record are passed over: their cells are empty by
// design.
void TRemoteZeuxiPrmForm::SaveParams()
{
    // A series cell (document series or a branch's pending-delivery series) cannot be left empty.
    for (int row = 0; row < SeriesGrid->rowCount(); ++row)
        for (int cell = 0; cell < SeriesShownCells; ++cell)
            if (ZeuxiSeriesCell(RowId(SeriesGrid, row), cell) >= 0 &&
                SeriesGrid->item(row, 2 + cell)->text().isEmpty())
                throw DataSetError(emptySeriesMessage(SeriesGrid, row, 2 + cell));
    for (int row = 0; row < IdleGrid->rowCount(); ++row)
        if (ZeuxiIdleSeriesCell(RowId(IdleGrid, row)) >= 0 && IdleGrid->item(row, 1)->text().isEmpty())
            throw DataSetError(emptySeriesMessage(IdleGrid, row, 1));
    const TBinaryRecord record = BuiltRecord();
    try {
        WriteRemoteData(IBTransaction(), Zeuxi, record.Bytes());
    } catch (const std::exception &error) {
        throw DataSetError(QString::fromUtf8(error.what()));
    }
    // Adopted after the write has succeeded; when it throws, m_record still holds the record as
    // loaded or last saved.
    m_record = record;
}

bool TRemoteZeuxiPrmForm::SetConnectionString(const QString &text)
{
    // The length is counted in characters, and a text of exactly the capacity is accepted. A
    // refused text leaves the edit field untouched.
    if (text.size() > Layout::ZeuxiPathCapacity) {
        ShowMessageKind(QStringLiteral("Connection String"), QString(), MessageIcon::Error);
        return false;
    }
    PathEdit->setPlainText(text);
    SetModified(true);
    return true;
}

void TRemoteZeuxiPrmForm::ConnectionBtnClick()
{
    TConnectionStringBuilder builder;
    builder.ConnectionString = PathEdit->toPlainText();
    // A dialog that returns false changes nothing. The length check and its message are left to
    // SetConnectionString, whose result is not needed here.
    if (builder.Execute(this))
        SetConnectionString(builder.ConnectionString);
}

void TRemoteZeuxiPrmForm::TestBtnClick()
{
    // Declared outside the inner block because the block must end first: that destroys the cursor
    // guard, so the message box does not open under the wait cursor.
    QString text;
    {
        TCursorGuard hourglass;
        try {
            odbc::Connection connection;
            // Tests the text in the field, saved or not. Nothing is written to the record, and the
            // connection lives just for this test.
            connection.Open(PathEdit->toPlainText());
            connection.Close();
            text = ZTr("Επιτυχής σύνδεση.");
        } catch (const odbc::Error &error) {
            // The ODBC error is caught ahead of the general one so that its own Text() is shown.
            text = error.Text();
        } catch (const std::exception &error) {
            text = QString::fromUtf8(error.what());
        }
    }
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}
