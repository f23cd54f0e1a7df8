/*
 * Builds the colour and size page and moves data between the barcode rows and the grid in view.
 * The barcode and price matrices work on the same rows through ItemPriceSource, so the grid being
 * left is saved before the next one is loaded. The stock grid is loaded like the others but never
 * saved. EditedMatrixOf and ColourMatrixInView decide which matrix a load or save concerns.
 */
#include "ItemForm.h"

#include <items/variants/ItemPriceMatrix.h>
#include <items/variants/TCSDataSet.h>
#include <items/variants/TCSGrid.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/DataMod.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

void TItemForm::BuildColourPage()
{
    TabColours = new QWidget(MainPgCtrl);
    TabColours->setObjectName(QStringLiteral("TabColours"));
    ColourPages = new QTabWidget(TabColours);
    auto makeMatrix = [this](bool barcodes) {
        auto *matrix = new TCSDataSet(this);
        matrix->SetDataType(barcodes ? ftString : ftFloat);
        matrix->SetDataSize(barcodes ? 15 : 0);
        // Two decimals are fixed here, so 3.5 shows as 3.50 whatever price format the settings
        // hold.
        if (!barcodes)
            matrix->SetDataDisplayFormat(QStringLiteral("###0.00"));
        matrix->SetEditmode(barcodes ? TCsEditMode::editAll : TCsEditMode::editValidCell);
        matrix->SetMaxSize(TCSDataSet::MaxColumns);
        matrix->SetUnknownSizes(TUnknownSizes::atLeft);
        matrix->SetTransaction(&DataMod->IBTransaction);
        matrix->SetItemDataSource(&MasterSource());
        matrix->SetDataSource(ItemPriceSource);
        matrix->SetDetailDataSource(ItemPriceSource);
        if (barcodes)
            InstallBarcodeMatrixHandlers(*matrix);
        else
            InstallPriceMatrixHandlers(*matrix);
        matrix->Loaded();
        return matrix;
    };
    BarCodeCDS = makeMatrix(true);
    PriceCDS = makeMatrix(false);
    auto page = [this](TCSDataSet *matrix, TCSGrid::TColouring colouring, const QString &caption) {
        auto *grid = new TCSGrid(ColourPages);
        grid->SetMatrix(matrix);
        grid->SetColouring(colouring);
        ColourPages->addTab(grid, caption);
        return grid;
    };
    BarCodeGrid = page(BarCodeCDS, TCSGrid::TColouring::Barcodes, QStringLiteral("Barcodes"));
    PriceGrid = page(PriceCDS, TCSGrid::TColouring::Prices, tr("Τιμή"));
    BuildStockMatrix();
    RemainGrid = page(RemainCDS, TCSGrid::TColouring::None, tr("Υπόλοιπα"));

    CreateBarcodesCmd = new QAction(tr("Δημιουργία Barcode"), this);
    auto *createButton = new QPushButton(CreateBarcodesCmd->text(), TabColours);
    connect(createButton, &QPushButton::clicked, CreateBarcodesCmd, &QAction::trigger);
    connect(CreateBarcodesCmd, &QAction::triggered, this, [this] { CreateBarcodesClick(); });
    PaletteCmd = new QAction(tr("Χρωματολόγιο"), this);
    auto *paletteButton = new QPushButton(PaletteCmd->text(), TabColours);
    connect(paletteButton, &QPushButton::clicked, PaletteCmd, &QAction::trigger);
    connect(PaletteCmd, &QAction::triggered, this, [this] { PaletteClick(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(createButton);
    buttons->addWidget(paletteButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(TabColours);
    layout->addWidget(ColourPages);
    layout->addLayout(buttons);
    // TabSpecial must already be among the pages: at index 2 it puts this page at 3, but if it
    // were absent, indexOf would give -1 and this page would come first.
    MainPgCtrl->insertTab(MainPgCtrl->indexOf(TabSpecial) + 1, TabColours, tr("Χρώμα/Μέγεθος"));

    // The signal reports only the new page, so the handler keeps the previous one in its own copy.
    // Going from barcodes to prices saves BarCodeCDS, then loads PriceCDS from the updated rows;
    // leaving the stock page saves nothing. Connecting after the pages are added keeps the handler
    // from running during construction.
    QWidget *lastInner = ColourPages->currentWidget();
    connect(ColourPages, &QTabWidget::currentChanged, this, [this, lastInner](int) mutable {
        if (TCSDataSet *leaving = EditedMatrixOf(lastInner))
            leaving->SaveMatrix();
        lastInner = ColourPages->currentWidget();
        LoadColourGrid();
    });
    // Another SZ_ID rebuilds the grid at once, but only while this page is in view.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (field && field->FieldName() == QStringLiteral("SZ_ID") && MainPgCtrl->currentWidget() == TabColours)
            LoadColourGrid();
    });
}

TCSDataSet *TItemForm::EditedMatrixOf(QWidget *grid) const
{
    if (grid == BarCodeGrid)
        return BarCodeCDS;
    return grid == PriceGrid ? PriceCDS : nullptr;
}

TCSDataSet *TItemForm::ColourMatrixInView() const
{
    // Without the colour feature ColourPages is null as well, so this test has to come before it
    // is used.
    if (!TabColours || MainPgCtrl->currentWidget() != TabColours)
        return nullptr;
    QWidget *grid = ColourPages->currentWidget();
    return grid == RemainGrid ? RemainCDS : EditedMatrixOf(grid);
}

void TItemForm::LoadColourGrid(bool focus)
{
    if (TCSDataSet *matrix = ColourMatrixInView()) {
        // The stock rows are read afresh before the matrix is built; the other two matrices use
        // the barcode rows already held.
        if (matrix == RemainCDS)
            ReadStockRows();
        matrix->LoadMatrix();
        if (auto *grid = qobject_cast<TCSGrid *>(ColourPages->currentWidget()); grid && focus)
            grid->setFocus();
    }
}

void TItemForm::SaveColourGrid()
{
    // With another record page in view there is no matrix, and the call does nothing.
    if (TCSDataSet *matrix = ColourMatrixInView(); matrix && matrix != RemainCDS)
        matrix->SaveMatrix();
}

void TItemForm::CreateBarcodesClick()
{
    if (!BarCodeCDS)
        return;
    ColourPages->setCurrentWidget(BarCodeGrid);
    // A result of 0 means no cell was filled, and the record is not marked as modified.
    if (FillEmptyCellsWithAutoBarcodes(*BarCodeCDS) > 0)
        SetModified(true);
}
