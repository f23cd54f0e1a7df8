#include "ItemImportForm.h"

#include <documents/import/ItemCreation.h>
#include <documents/import/SheetImport.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>
#include <core/ui/ModalResult.h>

#include <QAction>
#include <QColor>
#include <QScopeGuard>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { ColCode, ColBarcode, ColDesc, ColVat, ColDept, ColSupCode, ColType, ColumnCount };

fb::Transaction &MainTransaction()
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    return DataMod->IBTransaction;
}

} // namespace

TItemImportForm::TItemImportForm(QList<TNewItemRow> &rows, QWidget *parent)
    : T_ModalForm(parent)
    , Grid(new QTableWidget(PanClient))
    , ErrorBtn(new QPushButton(tr("Σφάλματα"), PanButton))
    , m_rows(rows)
{
    setObjectName(QStringLiteral("ItemImportForm"));
    setWindowTitle(tr("Εισαγωγή κινήσεων παραστατικού - Άγνωστα είδη"));
    Grid->setColumnCount(ColumnCount);
    Grid->setHorizontalHeaderLabels({tr("Κωδικός"), tr("BarCode"), tr("Περιγραφή"), tr("ΦΠΑ"), tr("Αρ."),
                                     tr("Κωδ/ση Προμ"), tr("Ειδ. Χαρ/κά")});
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(Grid);
    ErrorBtn->setVisible(false);
    connect(ErrorBtn, &QPushButton::clicked, this, [this] {
        ShowMessageKind(Errors.join(QStringLiteral("\r\n")), tr("Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών"),
                        MessageIcon::Information);
    });
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TItemImportForm::BtnOkClick);
    auto *insert = new QAction(tr("Νέα εγγραφή"), Grid);
    insert->setShortcut(Qt::Key_Insert);
    connect(insert, &QAction::triggered, this, &TItemImportForm::MenuInsertClick);
    auto *remove = new QAction(tr("Διαγραφή"), Grid);
    remove->setShortcut(Qt::Key_Delete);
    connect(remove, &QAction::triggered, this, &TItemImportForm::MenuDeleteClick);
    Grid->addActions({insert, remove});
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Grid, &QTableWidget::cellChanged, this, [this] {
        if (m_filling)
            return;
        ReadRows();
        RefreshUsedBarcodes();
    });
    ShowRows();
    RefreshUsedBarcodes();
    resize(880, 420);
}

TItemImportForm::~TItemImportForm() = default;

void TItemImportForm::ShowRows()
{
    m_filling = true;
    Grid->setRowCount(int(m_rows.size()));
    fb::Query vat(&MainTransaction(), QStringLiteral("SELECT VAT_CODE FROM VAT WHERE VAT_ID = :ID"));
    for (int row = 0; row < m_rows.size(); ++row) {
        const TNewItemRow &item = m_rows.at(row);
        vat.setParam(QStringLiteral("ID"), item.VatId);
        vat.execute();
        const QString vatCode = vat.next() ? vat.asString(0).trimmed() : QString();
        vat.close();
        const QStringList cells{item.Code,    item.Barcode, item.Description, vatCode,
                                item.DpNo ? QString::number(item.DpNo) : QString(), item.SupCode,
                                QString::number(item.ItemType)};
        for (int column = 0; column < ColumnCount; ++column)
            Grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_filling = false;
}

void TItemImportForm::ReadRows()
{
    fb::Query vat(&MainTransaction(), QStringLiteral("SELECT VAT_ID FROM VAT WHERE VAT_CODE = :C"));
    for (int row = 0; row < Grid->rowCount() && row < m_rows.size(); ++row) {
        TNewItemRow &item = m_rows[row];
        const auto text = [this, row](int column) {
            const QTableWidgetItem *cell = Grid->item(row, column);
            return cell ? cell->text().trimmed() : QString();
        };
        item.Code = text(ColCode);
        item.Barcode = text(ColBarcode);
        item.Description = text(ColDesc);
        item.VatId = 0;
        const QString vatCode = text(ColVat);
        if (vatCode.size() == 1) {
            vat.setParam(QStringLiteral("C"), vatCode);
            vat.execute();
            if (vat.next())
                item.VatId = int(vat.asInt64(0));
            vat.close();
        }
        item.DpNo = text(ColDept).toInt();
        item.SupCode = text(ColSupCode);
        item.ItemType = text(ColType).toInt();
    }
}

void TItemImportForm::RefreshUsedBarcodes()
{
    m_used = BarcodesInUse(MainTransaction(), m_rows);
    m_filling = true;
    for (int row = 0; row < Grid->rowCount(); ++row)
        if (QTableWidgetItem *cell = Grid->item(row, ColBarcode))
            cell->setForeground(m_used.contains(cell->text().trimmed()) ? QColor(Qt::red) : QColor(Qt::black));
    m_filling = false;
}

void TItemImportForm::MenuInsertClick()
{
    m_rows.append(TNewItemRow());
    ShowRows();
    Grid->setCurrentCell(Grid->rowCount() - 1, ColCode);
}

void TItemImportForm::MenuDeleteClick()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    ShowRows();
    RefreshUsedBarcodes();
}

void TItemImportForm::BtnOkClick()
{
    if (m_busy)
        return;
    m_busy = true;
    const auto end = qScopeGuard([this] {
        m_busy = false;
        ErrorBtn->setVisible(!Errors.isEmpty());
    });
    ErrorBtn->setVisible(false);
    if (AskQuestion(tr("Επιβεβαίωση εισαγωγής ειδών"), QString(), mrYes) != mrYes) {
        done(mrCancel);
        return;
    }
    ReadRows();
    const int invalid = FirstInvalidNewItem(MainTransaction(), m_rows);
    if (invalid >= 0) {
        if (AskQuestion(tr("Εντοπίστηκαν εσφαλμένες εγγραφές\r\nΑκύρωση εισαγωγής;"), QString(), mrYes) == mrYes)
            done(mrCancel);
        else
            Grid->setCurrentCell(invalid, ColCode);
        return;
    }
    const TItemCreationResult result = CreateImportedItems(*MainTransaction().connection(), m_rows);
    Errors.clear();
    for (const TItemCreationError &error : result.Errors)
        Errors.append(error.Key + u' ' + error.Comment);
    if (!result.Errors.isEmpty())
        return; // rolled back: the dialog stays open with its errors
    done(result.Committed ? mrOk : mrCancel);
}

TPrevirewForm::TPrevirewForm(const QStringList &lines, QWidget *parent)
    : T_ModalForm(parent)
    , StringGrid(new QTableWidget(PanClient))
{
    setObjectName(QStringLiteral("PrevirewForm"));
    setWindowTitle(tr("Προεπισκόπηση Αρχείου"));
    BtnCancel->setVisible(false);
    StringGrid->setColumnCount(5);
    StringGrid->setHorizontalHeaderLabels({tr("A/A"), tr("Barcode"), tr("Ποσότητα"), tr("Τιμή"), tr("Έκπτωση %")});
    const int widths[] = {40, 170, 80, 80, 80};
    for (int column = 0; column < 5; ++column)
        StringGrid->setColumnWidth(column, widths[column]);
    StringGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #0080c0; color: white; }"));
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->verticalHeader()->setDefaultSectionSize(18);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList cells = PreviewRow(row + 1, lines.at(row));
        for (int column = 0; column < 5 && column < cells.size(); ++column)
            StringGrid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(StringGrid);
    resize(480, 400);
}

TPrevirewForm::~TPrevirewForm() = default;
