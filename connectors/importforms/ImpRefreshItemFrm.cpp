/*
 * Runs one refresh of items and prices from the ERP connector and then offers its results for
 * review. BtnOKCLick guards the run, times it and swallows its exceptions; run copies the options
 * into a TItemRefresh, whose progress callback updates the counters and pumps the event loop.
 * Since everything happens on the calling thread, that pumping is what lets a close request arrive
 * mid-run, and closeEvent decides on it from m_connector and m_running. The marks and error rows
 * collected at the end feed the three review buttons.
 */
#include "ImpRefreshItemFrm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/forms/RefreshItemsBase.h>
#include <connectors/imports/ItemRefresh.h>
#include <connectors/imports/RunRecord.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <framework/maintenance/PrintDestination.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <exception>

TRefreshItemForm::TRefreshItemForm(QWidget *parent)
    : T_BForm(parent)
    , MaskEdit(new QLineEdit(QStringLiteral("*"), PanMain))
    , LookupCombo(new QComboBox(PanMain))
    , FrontCombo(new QComboBox(PanMain))
    , NewItemsCheck(new QCheckBox(tr("Καταχώρηση νέων ειδών"), PanMain))
    , UpdateCheck(new QCheckBox(tr("Ανανέωση σταθερών στοιχείων - τιμών"), PanMain))
    , ShortDescCheck(new QCheckBox(tr("Ανανέωση συνοπτικής περιγραφής"), PanMain))
    , DurationLabel(new QLabel(PanMain))
    , BtnClose(new QPushButton(tr("Κλείσιμο"), PanButton))
    , BtnPriceChanges(new QPushButton(tr("Αλλαγές Τιμών"), PanButton))
    , BtnItemChanges(new QPushButton(tr("Αλλαγές Ειδών"), PanButton))
    , BtnErrors(new QPushButton(tr("Σφάλματα"), PanButton))
    , ErrorMDS(new TdxMemData(this))
{
    setObjectName(QStringLiteral("RefreshItemForm"));
    setWindowTitle(tr("Ανανέωση Ειδών Αποθήκης"));
    // The two field names are used again in run when error rows are appended. The dataset is
    // opened here and stays open, so IsEmpty can be asked even when no run took place.
    ErrorMDS->AddField(QStringLiteral("BarCode"), ftString, 25);
    ErrorMDS->AddField(QStringLiteral("Αιτιολογία"), ftString, 63);
    ErrorMDS->Open();

    // The order of the entries matters: run passes the index of LookupCombo to the refresh as the
    // search key, 0 for the tax code and 1 for the bar code.
    LookupCombo->addItems({tr("Φορολ. Κωδικού"), QStringLiteral("Bar Code")});
    FrontCombo->addItems({tr("Φορολ. Κωδικού"), QStringLiteral("Bar Code")});
    LookupCombo->setCurrentIndex(0);
    FrontCombo->setCurrentIndex(1);
    FrontCombo->setEnabled(false);
    for (QCheckBox *box : {NewItemsCheck, UpdateCheck, ShortDescCheck})
        box->setChecked(true);
    // Disabling the box leaves its tick as it was, and run still passes that tick on.
    connect(UpdateCheck, &QCheckBox::toggled, ShortDescCheck, &QWidget::setEnabled);

    auto *options = new QGroupBox(tr("Επιλογές"), PanMain);
    auto *form = new QFormLayout(options);
    form->addRow(tr("Μάσκα ειδών"), MaskEdit);
    form->addRow(tr("Αναζήτηση (Back Office)"), LookupCombo);
    form->addRow(tr("Ανανέωση (Front Office)"), FrontCombo);
    form->addRow(NewItemsCheck);
    form->addRow(UpdateCheck);
    form->addRow(ShortDescCheck);

    auto *counters = new QGroupBox(PanMain);
    auto *grid = new QGridLayout(counters);
    const QString columns[] = {tr("Καταχώρηση"), tr("Μεταβολή"), tr("Σύνολο"), QStringLiteral("%"), tr("Σφάλματα")};
    // Captions take grid row 0 and row names take grid column 0, so each counter sits one cell
    // further down and right than its array index: Counters[1][2], the price total, is at grid row
    // 2, column 3.
    for (int column = 0; column < 5; ++column) {
        auto *label = new QLabel(columns[column], counters);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, column + 1);
    }
    const QString rows[] = {tr("Είδη"), tr("Τιμές")};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(rows[row], counters), row + 1, 0);
        for (int column = 0; column < 5; ++column) {
            auto *box = new QLineEdit(counters);
            box->setReadOnly(true);
            box->setAlignment(Qt::AlignRight);
            box->setFocusPolicy(Qt::NoFocus);
            box->setMinimumWidth(80);
            Counters[row][column] = box;
            grid->addWidget(box, row + 1, column + 1);
        }
    }
    // Hidden until their value is above 0.
    Counters[0][4]->hide();
    Counters[1][3]->hide();
    Counters[1][4]->hide();

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(options);
    layout->addWidget(counters);
    layout->addWidget(DurationLabel);
    layout->addStretch(1);

    BtnCancel->hide();
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout())) {
        buttons->addWidget(BtnPriceChanges);
        buttons->addWidget(BtnItemChanges);
        buttons->addWidget(BtnErrors);
        buttons->addWidget(BtnClose);
    }
    for (QPushButton *button : {BtnPriceChanges, BtnItemChanges, BtnErrors})
        button->hide();
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKCLick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(BtnPriceChanges, &QPushButton::clicked, this, [this] { BtnPriceChangesClick(); });
    connect(BtnItemChanges, &QPushButton::clicked, this, [this] { BtnItemChangesClick(); });
    connect(BtnErrors, &QPushButton::clicked, this, [this] { BtnErrorsClick(); });
    resize(640, 440);
}

// The connector is released with the window and not at the end of the run. The holder may be
// absent, hence the test.
TRefreshItemForm::~TRefreshItemForm()
{
    if (TErpConnectorHolder *holder = ErpConnectors())
        holder->Release();
}

void TRefreshItemForm::setCounter(int row, int column, int value)
{
    // Pads to eight characters, so 42 gets six leading spaces. A box that has been shown is not
    // hidden again if a later value is 0.
    Counters[row][column]->setText(QString::asprintf("%8d", value));
    if (value > 0)
        Counters[row][column]->show();
}

void TRefreshItemForm::showCounters(const TItemRefresh &refresh)
{
    for (int row = 0; row < 2; ++row) {
        setCounter(row, 0, refresh.Count.Inserted[row]);
        setCounter(row, 1, refresh.Count.Changed[row]);
        setCounter(row, 2, refresh.Count.Records[row]);
        // The item percentage is written even at 0, while the price percentage is left blank and
        // hidden until it has a value.
        if (refresh.Count.Progress[row] > 0 || row == 0)
            setCounter(row, 3, refresh.Count.Progress[row]);
        setCounter(row, 4, refresh.Count.Errors[row]);
    }
}

void TRefreshItemForm::BtnOKCLick()
{
    // A window does one run in its lifetime. After it, a further call just closes, which matters
    // to callers in code because the button itself is hidden once pressed.
    if (m_done) {
        CloseWindow();
        return;
    }
    // The progress callback processes events during the run, so this method can be entered again
    // before the first call returns.
    if (m_running)
        return;
    m_running = true;
    BtnOK->hide();
    BtnClose->setEnabled(false);
    m_started.start();
    // An empty mask, or neither new items nor updates ticked, skips the run; the short description
    // tick alone does not start one. The window still counts as done and shows its duration.
    const bool runs = !MaskEdit->text().isEmpty() && (NewItemsCheck->isChecked() || UpdateCheck->isChecked());
    if (runs) {
        if (TRemoteDbaseDM *connector = TRefreshItemsWindow::ConnectedErp()) {
            try {
                run(*connector);
            } catch (const std::exception &) {
                // The run ends silently; what was committed stays.
            }
        }
    }
    const int elapsed = int(m_started.elapsed());
    // The elapsed milliseconds are added to midnight to get a printable time: 83456 ms gives
    // "(01:23:456)".
    DurationLabel->setText(tr("Συνολική διάρκεια :") +
                           QTime(0, 0).addMSecs(elapsed).toString(QStringLiteral("(mm:ss:zzz)")));
    // These are reached after success, failure and a skipped run alike. m_running and m_connector
    // must be reset before the CloseWindow below, because closeEvent refuses or questions a close
    // while they are set.
    m_done = true;
    m_running = false;
    m_connector = nullptr;
    BtnClose->setEnabled(true);
    // A mark that moved during the run means rows were written; equal marks leave nothing to list,
    // so the button stays hidden.
    BtnPriceChanges->setVisible(PriceMarks[1] > PriceMarks[0]);
    BtnItemChanges->setVisible(ItemMarks[1] > ItemMarks[0]);
    BtnErrors->setVisible(!ErrorMDS->IsEmpty());
    // Nobody can press a button on a hidden window, so it closes itself.
    if (!isVisible())
        CloseWindow();
}

void TRefreshItemForm::run(TRemoteDbaseDM &connector)
{
    TItemRefresh refresh(DataMod->IBase, connector.BackOfficeKind());
    refresh.Option.NewItems = NewItemsCheck->isChecked();
    refresh.Option.UpdatePrices = UpdateCheck->isChecked();
    refresh.Option.UpdateShortDesc = ShortDescCheck->isChecked();
    // The callback holds a reference to the local refresh, so it is valid for the duration of this
    // method. Processing events here repaints the counters and lets the user ask to close.
    refresh.Progress = [this, &refresh] {
        showCounters(refresh);
        QCoreApplication::processEvents();
    };
    // From here closeEvent can see whether the connector is running and can stop it; BtnOKCLick
    // clears the pointer when run has ended.
    m_connector = &connector;
    // Copies results out of the local refresh, which is gone when run returns. It is shared by the
    // success and failure paths, so a run that broke off can still be reviewed.
    const auto finish = [this, &refresh] {
        showCounters(refresh);
        PriceMarks[0] = refresh.PriceMarkBefore;
        PriceMarks[1] = refresh.PriceMarkAfter;
        ItemMarks[0] = refresh.ItemMarkBefore;
        ItemMarks[1] = refresh.ItemMarkAfter;
        for (const TItemRefresh::ErrorLine &line : std::as_const(refresh.Errors)) {
            ErrorMDS->Append();
            ErrorMDS->FieldByName(QStringLiteral("BarCode")).SetValue(line.Barcode);
            ErrorMDS->FieldByName(QStringLiteral("Αιτιολογία")).SetValue(line.Comment);
            ErrorMDS->Post();
        }
    };
    try {
        refresh.Run(connector, MaskEdit->text(), LookupCombo->currentIndex());
    } catch (...) {
        // The counters, marks and errors are saved before the exception goes on to BtnOKCLick. The
        // run record below is skipped in this case, so it describes completed runs.
        finish();
        throw;
    }
    WriteRunRecord(QStringLiteral("PRICES"),
                   {{QStringLiteral("SERVER_UPDATE"), GetWorkingDate().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))},
                    {QStringLiteral("NEW_ITEMS"), refresh.Count.Inserted[TItemRefresh::Items]},
                    {QStringLiteral("UPDATE_ITEMS"), refresh.Count.Changed[TItemRefresh::Items]},
                    {QStringLiteral("NEW_PRICES"), refresh.Count.Inserted[TItemRefresh::Prices]},
                    {QStringLiteral("UPDATE_PRICES"), refresh.Count.Changed[TItemRefresh::Prices]},
                    {QStringLiteral("DOUBLE_BARCODES"), refresh.Count.Errors[TItemRefresh::Prices]}});
    finish();
}

void TRefreshItemForm::BtnPriceChangesClick()
{
    TFIBDataSet changes(this);
    changes.SetSelectSQL(TItemRefresh::PriceChangesSql());
    // The lower bound is one past the mark taken before the run. With marks 100 and 104 the query
    // gets 101 and 104, which leaves out the version that already existed.
    changes.ParamByName(QStringLiteral("FROM_VERSION")).SetValue(PriceMarks[0] + 1);
    changes.ParamByName(QStringLiteral("TO_VERSION")).SetValue(PriceMarks[1]);
    changes.Open();
    const char *titles[][2] = {{"IT_BARCODE", QT_TR_NOOP("BarCode")},   {"IT_DESC", QT_TR_NOOP("Περιγραφή")},
                               {"VAT_CODE", QT_TR_NOOP("ΦΠΑ")},         {"IP_PRICE", QT_TR_NOOP("Τιμή")},
                               {"IP_WHPRICE", QT_TR_NOOP("Τιμή")},      {"ACC_PRICEID", QT_TR_NOOP("Τ")},
                               {"IP_DATEVALID1", QT_TR_NOOP("Ημ. Ισχύος")}};
    // Every column is hidden first and the listed ones are shown again, so a field added to the
    // query does not appear in the printout until it gets a title here.
    for (TField *column : changes.Fields())
        column->SetVisible(false);
    for (const auto &[field, title] : titles) {
        TField &column = changes.FieldByName(QString::fromLatin1(field));
        // The titles are stored untranslated in the table, where QT_TR_NOOP marks them for the
        // translation tools, and are translated here on use.
        column.SetDisplayLabel(tr(title));
        column.SetVisible(true);
    }
    ShowPrintDestination(changes, tr("Ανανέωση τιμών - Τελευταίες αλλαγές"), this);
}

void TRefreshItemForm::BtnItemChangesClick()
{
    TFIBDataSet changes(this);
    changes.SetSelectSQL(TItemRefresh::ItemChangesSql());
    // Same bounds as for the prices, taken from the item marks. Here just two captions are changed
    // and no column is hidden.
    changes.ParamByName(QStringLiteral("FROM_VERSION")).SetValue(ItemMarks[0] + 1);
    changes.ParamByName(QStringLiteral("TO_VERSION")).SetValue(ItemMarks[1]);
    changes.Open();
    changes.FieldByName(QStringLiteral("IT_CODE")).SetDisplayLabel(tr("Κωδικός"));
    changes.FieldByName(QStringLiteral("IT_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    ShowPrintDestination(changes, tr("Αλλαγές στοιχείων ειδών"), this);
}

void TRefreshItemForm::BtnErrorsClick()
{
    ShowPrintDestination(*ErrorMDS, tr("Ανανέωση τιμών - Κατάσταση λαθών"), this);
}

void TRefreshItemForm::closeEvent(QCloseEvent *event)
{
    // While the connector runs the user decides: anything but yes keeps the window open, and yes
    // clears Running as the signal to stop and lets the close proceed. If a run is under way but
    // the connector is not marked as running, the close is refused without a question, since
    // BtnOKCLick is still using the window.
    if (m_connector && m_connector->Running) {
        if (AskQuestion(tr("Να διακοπεί η ενημέρωση"), QString(), mrNo) != mrYes) {
            event->ignore();
            return;
        }
        m_connector->Running = false;
    } else if (m_running) {
        event->ignore();
        return;
    }
    T_BForm::closeEvent(event);
}
