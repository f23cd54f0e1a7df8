/*
 * Creates missing barcodes in bulk for a range of items, using the colours of a chosen palette.
 * RunCreation reloads the item list, then for each item has Matrix take in the palette's colours,
 * fill the empty cells and save through PriceFDS. All of it runs in one transaction owned by the
 * window, which FormCreate must start before anything is queried. The OK button follows m_state:
 * the first press runs the creation, a later one asks and commits. Whatever is not committed is
 * rolled back on closing.
 */
#include "AutoBarcodeForm.h"

#include "ColorForm.h"

#include <items/variants/ItemPriceMatrix.h>
#include <items/variants/TCSDataSet.h>

#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormOptions.h>
#include <core/ui/CursorGuard.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/Dlgs.h>
#include <core/data/EAbort.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// SIZECOUNT feeds the calculated BARCODES column and VT_CODE is copied into the price rows by
// WriteBarcodeRow. CREATED is a constant zero that merely gives the run a column to write its
// count into.
const QString ItemSelect = QStringLiteral(
    "SELECT IT.IT_ID, IT.IT_CODE, IT.IT_DESC, IT.SZ_ID, "
    "(SELECT V.VAT_CODE FROM VAT V WHERE V.VAT_ID = IT.VAT_ID) AS VT_CODE, "
    "(SELECT COUNT(*) FROM SIZEDETAIL SD WHERE SD.SZ_ID = IT.SZ_ID) AS SIZECOUNT, "
    "CAST(0 AS INTEGER) AS CREATED FROM ITEM IT /*FLT1*/ ORDER BY IT.IT_CODE");

// The base price rows of the item as GETPRICE lists them for their barcode.
const QString PriceSelect = QStringLiteral(
    "SELECT IP.* FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID "
    "AND IP.IP_ID IN (SELECT GP.IP_ID FROM GETPRICE(IP.IT_BARCODE, -1, 0) GP) "
    "ORDER BY IP.IP_COLOR, IP.IP_SIZE, IP.IT_BARCODE");

// Call it only from inside a catch block: the bare throw raises the current exception again so
// that it can be sorted by type here, and with no exception in flight it would end the program.
// EAbort is a silent cancel and shows nothing. The general std::exception handler has to stay
// last, or it would take the more specific errors derived from it.
void ShowRunError()
{
    try {
        throw;
    } catch (const EAbort &) {
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
    } catch (const DataSetError &error) {
        ShowMessageKind(error.message(), QString(), MessageIcon::Error);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
    }
}

} // namespace

TAutoCreateItemBarcode::TAutoCreateItemBarcode(QWidget *parent)
    : T_BForm(parent)
    , EdCodeFrom(new QLineEdit(PanMain))
    , EdCodeTo(new QLineEdit(PanMain))
    , BtnShow(new QPushButton(tr("Εμφάνιση"), PanMain))
    , CbPalette(new QComboBox(PanMain))
    , BtnColors(new QPushButton(tr("Χρώματα"), PanMain))
    , ItemGrid(new TDBGrid(PanMain))
    , PanProgress(new QWidget(PanMain))
    , Gauge(new QProgressBar(PanProgress))
    , LblCreated(new QLabel(QStringLiteral("0"), PanProgress))
    , ItemFDS(new TFIBDataSet(this))
    , ItemSource(new TDataSource(this))
    , PriceFDS(new TFIBDataSet(this))
    , PriceSource(new TDataSource(this))
    , Matrix(new TCSDataSet(this))
{
    setObjectName(QStringLiteral("AutoCreateItemBarcode"));
    setWindowTitle(tr("Αυτόματη Δημιουργία BarCode Χ/Μ"));
    // The transaction object exists in both cases, so the setters below and the destructor need no
    // null check. Without DataMod it is given no database, which FormCreate detects through
    // connection().
    if (DataMod) {
        m_transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        m_transaction->setParams(DataMod->IBTransaction.params());
    } else {
        m_transaction = std::make_unique<fb::Transaction>();
    }
    // Barcodes the user did not confirm never reach the database.
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);

    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    ItemFDS->SetTransaction(m_transaction.get());
    ItemFDS->SetSelectSQL(ItemSelect);
    // CREATED belongs to the run; the item rows themselves are never written.
    ItemFDS->SetModifySQL(QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    ItemFDS->SetFiltersOn(true);
    ItemFDS->AddField(QStringLiteral("BARCODES"), ftInteger, 0, fkCalculated);
    // Sizes times palette colours: 5 sizes and 8 colours show 40. Barcodes the item already has
    // are not subtracted, so CREATED can end up lower.
    ItemFDS->OnCalcFields = [this](TDataSet &items) {
        items.FieldByName(QStringLiteral("BARCODES"))
            .SetAsInteger(items.FieldByName(QStringLiteral("SIZECOUNT")).AsInteger() * m_colourCount);
    };
    ItemSource->SetDataSet(ItemFDS);

    PriceFDS->setObjectName(QStringLiteral("PriceFDS"));
    PriceFDS->SetTransaction(m_transaction.get());
    PriceFDS->SetSelectSQL(PriceSelect);
    PriceFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_COLOR, IP_SIZE, VAT_CODE, ACC_PRICEID, "
        "IP_UPDATETYPE, IP_DATEVALID1, IP_UPDATETIME) VALUES (:IP_ID, :IT_ID, :IT_BARCODE, :IP_COLOR, "
        ":IP_SIZE, :VAT_CODE, :ACC_PRICEID, :IP_UPDATETYPE, :IP_DATEVALID1, :IP_UPDATETIME)"));
    // IT_ID and IP_DATEVALID1 are absent here on purpose of the split in WriteBarcodeRow, which
    // sets them on inserted rows alone; an existing row keeps its item and its start date.
    PriceFDS->SetModifySQL(QStringLiteral(
        "UPDATE ITEMPRICE SET IT_BARCODE = :IT_BARCODE, IP_COLOR = :IP_COLOR, IP_SIZE = :IP_SIZE, "
        "VAT_CODE = :VAT_CODE, ACC_PRICEID = :ACC_PRICEID, IP_UPDATETYPE = :IP_UPDATETYPE, "
        "IP_UPDATETIME = :IP_UPDATETIME WHERE IP_ID = :OLD_IP_ID"));
    PriceFDS->SetDeleteSQL(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = :OLD_IP_ID"));
    PriceFDS->SetSequence(QStringLiteral("ITEMPRICE_SEQ"));
    PriceFDS->SetSequenceField(QStringLiteral("IP_ID"));
    // Supplies the :IT_ID parameter of the price query from the current item, so the price rows
    // follow the cursor of ItemFDS.
    PriceFDS->SetDataSource(ItemSource);
    PriceSource->SetDataSet(PriceFDS);

    Matrix->setObjectName(QStringLiteral("Matrix"));
    Matrix->SetDataType(ftString);
    Matrix->SetDataSize(15);
    Matrix->SetDisplaymode(TCsDisplayMode::All);
    Matrix->SetEditmode(TCsEditMode::editAll);
    Matrix->SetMaxSize(48);
    Matrix->SetUnknownSizes(TUnknownSizes::atLeft);
    Matrix->SetTransaction(m_transaction.get());
    Matrix->SetItemDataSource(ItemSource);
    Matrix->SetDataSource(PriceSource);
    Matrix->SetDetailDataSource(PriceSource);
    InstallBarcodeMatrixHandlers(*Matrix);
    // Takes the handler just installed, so that the replacement below can call it first and then
    // add the item's own columns. The copy must come after the install and before the assignment;
    // otherwise the standard cell handling would be lost.
    const TCSDataSet::TSetColorDataEvent cell = Matrix->OnSetData;
    Matrix->OnSetData = [this, cell](TDataSet &row, const QString &color, const QString &size,
                                     const QVariant &value, double price, int detailId) {
        cell(row, color, size, value, price, detailId);
        WriteBarcodeRow(row);
    };

    ItemGrid->setObjectName(QStringLiteral("ItemGrid"));
    ItemGrid->SetDataSource(ItemSource);
    ItemGrid->SetReadOnly(true);
    ItemGrid->SetRowSelect(true);
    ItemGrid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 110, true},
                          {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 260, true},
                          {QStringLiteral("SIZECOUNT"), tr("Μεγέθη"), 60, true},
                          {QStringLiteral("BARCODES"), tr("Πλήθος Barcode"), 90, true},
                          {QStringLiteral("CREATED"), tr("Δημιουργήθηκαν"), 90, true}});
    ItemGrid->setProperty(ClickActionProperty, true);

    auto *choice = new QGridLayout;
    choice->addWidget(new QLabel(tr("Κωδικός Απο"), PanMain), 0, 0);
    choice->addWidget(EdCodeFrom, 0, 1);
    choice->addWidget(new QLabel(tr("Εως"), PanMain), 0, 2);
    choice->addWidget(EdCodeTo, 0, 3);
    choice->addWidget(BtnShow, 0, 4);
    choice->addWidget(new QLabel(tr("Επιλογή Χρωματολογίου"), PanMain), 1, 0);
    choice->addWidget(CbPalette, 1, 1, 1, 3);
    choice->addWidget(BtnColors, 1, 4);
    auto *progress = new QHBoxLayout(PanProgress);
    progress->addWidget(Gauge, 1);
    progress->addWidget(new QLabel(tr("Δημιουργημένα BarCode"), PanProgress));
    progress->addWidget(LblCreated);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(choice);
    layout->addWidget(ItemGrid, 1);
    layout->addWidget(PanProgress);
    PanProgress->hide();

    connect(BtnShow, &QPushButton::clicked, this, &TAutoCreateItemBarcode::BtnShowClick);
    connect(BtnColors, &QPushButton::clicked, this, &TAutoCreateItemBarcode::BtnColorsClick);
    connect(BtnOK, &QPushButton::clicked, this, &TAutoCreateItemBarcode::BtnOKClick);
    connect(CbPalette, &QComboBox::currentIndexChanged, this, &TAutoCreateItemBarcode::PaletteChanged);
    connect(ItemGrid, &QAbstractItemView::doubleClicked, this, &TAutoCreateItemBarcode::ItemGridDblClick);
    resize(640, 480);
}

// The datasets are children of the window, and the base class would delete them only after the
// member m_transaction is gone, so they are deleted by hand. Matrix goes first because it is wired
// to the sources of the other two.
TAutoCreateItemBarcode::~TAutoCreateItemBarcode()
{
    // The datasets go before the transaction they run on.
    delete Matrix;
    delete PriceFDS;
    delete ItemFDS;
    // Covers a window destroyed without a close event; after a commit or a normal close the
    // transaction is already inactive.
    if (m_transaction->isActive())
        m_transaction->rollback();
}

// Without a connection it stops after the base class has done its part, leaving the palette list
// empty. Otherwise the transaction starts first, because the palette query and the datasets run on
// it.
void TAutoCreateItemBarcode::FormCreate()
{
    T_BForm::FormCreate();
    if (!m_transaction->connection())
        return;
    m_transaction->start();
    PriceFDS->Loaded();
    Matrix->Loaded();
    fb::Query palettes(m_transaction.get(), QStringLiteral("SELECT * FROM COLORPAL ORDER BY CP_CODE"));
    palettes.execute();
    // Adding the first entry to an empty combo box selects it, which would set off PaletteChanged
    // and its count query. The blocker lasts to the end of the method, so it also covers the reset
    // to -1 that leaves the choice to the user.
    const QSignalBlocker quiet(CbPalette);
    while (palettes.next())
        CbPalette->addItem(palettes.value(QStringLiteral("CP_DESC")).toString(),
                           palettes.value(QStringLiteral("CP_ID")).toInt());
    CbPalette->setCurrentIndex(-1);
}

// A close request can arrive in the middle of a run, since RunCreation processes events between
// items; it is refused then, as the loop still uses the datasets and the transaction. In the other
// states an open transaction is rolled back, which discards barcodes that were not confirmed.
void TAutoCreateItemBarcode::closeEvent(QCloseEvent *event)
{
    if (m_state == TRunState::Running) {
        event->ignore();
        return;
    }
    if (m_transaction->isActive()) {
        const TCursorGuard hourglass;
        m_transaction->rollback();
    }
    T_BForm::closeEvent(event);
}

// Zero stands for no selection; callers test for a value above zero before using it.
int TAutoCreateItemBarcode::PaletteId() const
{
    return CbPalette->currentIndex() < 0 ? 0 : CbPalette->currentData().toInt();
}

// An unknown id makes findData return -1, which clears the selection.
void TAutoCreateItemBarcode::SetPaletteId(int paletteId)
{
    CbPalette->setCurrentIndex(CbPalette->findData(paletteId));
}

// The label itself holds the running total, so its text must stay a plain number; text that does
// not parse counts as 0.
int TAutoCreateItemBarcode::CreatedCount() const
{
    return LblCreated->text().toInt();
}

// The count drops to zero first, so clearing the palette also clears the BARCODES figures. The
// list is reopened to recalculate that column, and the bookmark brings the user back to the same
// row where it is still valid. This happens in the Idle state alone, because reopening would reset
// the CREATED figures of a run to zero.
void TAutoCreateItemBarcode::PaletteChanged()
{
    m_colourCount = 0;
    if (const int palette = PaletteId(); palette > 0)
        m_colourCount = fb::SelectValue(*m_transaction, QStringLiteral("SELECT COUNT(*) FROM COLOR WHERE CP_ID = :CP_ID"),
                                        {{QStringLiteral("CP_ID"), palette}})
                            .toInt();
    if (ItemFDS->Active() && m_state == TRunState::Idle) {
        const TBookmark current = ItemFDS->Bookmark();
        ItemFDS->Close();
        ItemFDS->Open();
        if (ItemFDS->BookmarkValid(current))
            ItemFDS->GotoBookmark(current);
    }
}

// Serves the button and also the start of RunCreation, so a run works on the codes typed at that
// moment and not on the range last shown. The record count becomes the maximum of the progress
// bar.
void TAutoCreateItemBarcode::BtnShowClick()
{
    QString condition;
    AddRangeCondition(condition, EdCodeFrom->text().trimmed(), EdCodeTo->text().trimmed(), QStringLiteral("IT.IT_CODE"));
    ItemFDS->SetFilter(condition);
    if (!ItemFDS->Active())
        ItemFDS->Open();
    m_itemCount = ItemFDS->RecordCount();
}

void TAutoCreateItemBarcode::BtnColorsClick()
{
    const int palette = PaletteId();
    if (palette <= 0) {
        ShowMessageKind(tr("Δεν επιλέχθηκε χρωματολόγιο"), QString(), MessageIcon::Warning);
        return;
    }
    auto *colours = new TColorForm;
    colours->SetPalette(palette);
    colours->ShowModalDialog();
}

// The condition uses the alias IT, so the query behind the item window has to know the table by
// that name. A false result leads to the warning.
void TAutoCreateItemBarcode::ItemGridDblClick()
{
    if (!ItemFDS->Active() || ItemFDS->IsEmpty())
        return;
    const int itemId = ItemFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger();
    const QString itemForm = QStringLiteral("TItemForm");
    if (!OpenRecordWindowModal(itemForm, QStringLiteral("IT.IT_ID = ") + QString::number(itemId),
                               GetFormClassRightId(GetFormClassId(itemForm))))
        ShowMessageKind(tr("Η καρτέλα είδους δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
}

// A press in the Running state matches neither branch and does nothing.
void TAutoCreateItemBarcode::BtnOKClick()
{
    if (m_state == TRunState::Idle)
        RunCreation();
    else if (m_state == TRunState::Done)
        ConfirmAndClose();
}

// The two directions differ on purpose: the range fields, the palette and the show button are
// locked at the start and stay locked afterwards, so the finished list keeps matching the barcodes
// it counts. OK, Cancel, the colours button and the grid come back.
void TAutoCreateItemBarcode::LockControls(bool running)
{
    for (QWidget *control : std::initializer_list<QWidget *>{BtnOK, BtnCancel, BtnColors, ItemGrid})
        control->setEnabled(!running);
    if (running) {
        BtnShow->setEnabled(false);
        EdCodeFrom->setReadOnly(true);
        EdCodeTo->setReadOnly(true);
        CbPalette->setEnabled(false);
    }
}

// Called for a price row right after the standard cell handler. Item and start date are set on new
// rows alone, the remaining columns on changed rows too. The working date is read once, so both
// date columns of a new row agree. ItemFDS must stand on the item being processed, as its id and
// VAT code are taken from there.
void TAutoCreateItemBarcode::WriteBarcodeRow(TDataSet &row)
{
    const QDateTime workingDate = GetWorkingDate();
    if (row.State() == dsInsert) {
        row.FieldByName(QStringLiteral("IT_ID")).SetValue(ItemFDS->FieldByName(QStringLiteral("IT_ID")).Value());
        row.FieldByName(QStringLiteral("IP_DATEVALID1")).SetValue(workingDate.date());
    }
    row.FieldByName(QStringLiteral("VAT_CODE")).SetValue(ItemFDS->FieldByName(QStringLiteral("VT_CODE")).Value());
    row.FieldByName(QStringLiteral("ACC_PRICEID")).SetAsInteger(0);
    row.FieldByName(QStringLiteral("IP_UPDATETYPE")).SetAsInteger(5);
    row.FieldByName(QStringLiteral("IP_UPDATETIME")).SetValue(workingDate);
}

// A missing palette leaves the state at Idle, so the user can choose one and press OK again. Once
// started, the run ends in Done even if an error broke off the loop, and the next press of OK
// leads to ConfirmAndClose.
void TAutoCreateItemBarcode::RunCreation()
{
    const int palette = PaletteId();
    if (palette <= 0) {
        ShowMessageKind(tr("Η εργασία δεν μπορεί να εκτελεστεί χωρίς την επιλογή χρωματολογίου"), QString(), MessageIcon::Error);
        return;
    }
    // Set before the controls and data are touched, because closeEvent, BtnOKClick and
    // PaletteChanged all consult it while the loop lets events through.
    m_state = TRunState::Running;
    TCursorGuard hourglass;
    PanProgress->show();
    LockControls(true);
    try {
        BtnShowClick();
        Gauge->setRange(0, m_itemCount);
        Gauge->setValue(0);
        int position = 0;
        for (ItemFDS->First(); !ItemFDS->Eof(); ItemFDS->Next()) {
            Matrix->LoadMatrix();
            // The palette's colours must be in the matrix before the fill, or their cells would
            // get no barcode. The fill returns how many cells it filled, and that number goes to
            // the item row and the total.
            AddPaletteColours(*Matrix, *m_transaction, palette);
            const int filled = FillEmptyCellsWithAutoBarcodes(*Matrix);
            ItemFDS->Edit();
            ItemFDS->FieldByName(QStringLiteral("CREATED")).SetAsInteger(filled);
            bool readable = false;
            // Adds to the total kept in the label: 12 for the first item and 8 for the second show
            // 20.
            int counter = LblCreated->text().toInt(&readable);
            if (!readable)
                counter = 0;
            LblCreated->setText(QString::number(counter + filled));
            ItemFDS->Post();
            Matrix->SaveMatrix();
            // Sends the cached price rows to the database before the cursor moves to the next
            // item, then marks the cache as done. The transaction itself stays open until
            // ConfirmAndClose commits it.
            PriceFDS->ApplyUpdates();
            PriceFDS->CommitUpdates();
            Gauge->setValue(++position);
            // Lets the bar and the counter repaint, but also delivers clicks and close requests,
            // which is why the controls are locked and the state is Running.
            QCoreApplication::processEvents();
        }
    } catch (...) {
        ShowRunError();
    }
    hourglass.Restore();
    LockControls(false);
    // The grid was disabled during the run and a disabled widget cannot take the focus, so this
    // follows the unlocking.
    ItemGrid->setFocus();
    m_state = TRunState::Done;
}

// With nothing created it closes without asking. Any answer but yes closes as well and leaves the
// barcodes to the rollback on closing. If the commit fails, the error is shown and the window
// stays open in the Done state, so OK can be pressed again.
void TAutoCreateItemBarcode::ConfirmAndClose()
{
    const int counter = CreatedCount();
    if (counter >= 1
        && AskQuestion(tr("Να καταχωρηθούν %1 Barcode;").arg(counter), QString(), mrYes) == mrYes) {
        try {
            m_transaction->commit();
        } catch (...) {
            ShowRunError();
            return;
        }
    }
    CloseWindow();
}
