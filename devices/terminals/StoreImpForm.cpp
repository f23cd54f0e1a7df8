/*
 * Runs the window that takes items from a store terminal into a grid and imports them. Fetch picks
 * a terminal and repeats fetchFrom until it succeeds or the user gives up; fetchFrom has the
 * driver produce a file and loads it into ItemMDS. OK reads the highest item and price versions,
 * fetches, asks for confirmation, imports through TStoreItemImporter and reads the versions again,
 * so that the two change lists can show what lies between. One transaction serves all of this for
 * as long as the window lives, and m_busy keeps the two main buttons from starting a second run
 * while events are processed.
 */
#include "StoreImpForm.h"

#include <devices/holders/T_TerminalDeviceDM.h>

#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormOptions.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <exception>

TStoreImpForm::TStoreImpForm(QWidget *parent)
    : T_BForm(parent)
    , ItemMDS(new TdxMemData(this))
    , ErrorMDS(new TdxMemData(this))
    , ItemSource(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanMain))
    , Memo(new QPlainTextEdit(PanMain))
    , countLbl(new QLabel(PanMain))
    , DescCbox(new QCheckBox(tr("Να επηρεαστεί η κύρια περιγραφή"), PanMain))
    , Desc2Cbox(new QCheckBox(tr("Να επηρεαστεί η συνοπτική περιγραφή"), PanMain))
    , BtnGET(new QPushButton(tr("Λήψη"), PanMain))
    , ErrorBtn(new QPushButton(tr("Σφάλματα"), PanMain))
    , btnItemUpdates(new QPushButton(tr("Αλλαγές Ειδών"), PanMain))
    , BtnUpdates(new QPushButton(tr("Αλλαγές Τιμών"), PanMain))
{
    setObjectName(QStringLiteral("StoreImpForm"));
    setWindowTitle(tr("Ανανέωση Ειδών από Τερματικά Αποθήκης"));
    m_transaction = NewWindowTransaction();
    // A replaceable function, so that the choice of terminal can be made without the dialog.
    ChooseTerminal = [this](const QStringList &lines) { return ChooseOneLine(this, lines); };

    ItemMDS->setObjectName(QStringLiteral("ItemMDS"));
    // The fields must be defined before the list is opened.
    DefineTerminalItemList(*ItemMDS);
    ItemMDS->Open();
    ErrorMDS->setObjectName(QStringLiteral("ErrorMDS"));
    DefineImportErrorList(*ErrorMDS);
    ErrorMDS->Open();
    ItemSource->SetDataSet(ItemMDS);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(ItemSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setProperty(ClickActionProperty, true);
    DBGrid1->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 110, true},
                         {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110, true},
                         {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 240, true},
                         {QStringLiteral("IP_PRICE"), tr("Λιαν.Τιμή"), 80, true},
                         {QStringLiteral("VR_DATA"), tr("ΦΠΑ"), 40, true}});
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    // Memo and grid take turns in the same part of the layout: the grid is in view at first, and
    // showMemo swaps them.
    Memo->hide();
    countLbl->setObjectName(QStringLiteral("countLbl"));
    countLbl->hide();
    DescCbox->setObjectName(QStringLiteral("DescCbox"));
    Desc2Cbox->setObjectName(QStringLiteral("Desc2Cbox"));
    Desc2Cbox->setChecked(true);
    BtnGET->setObjectName(QStringLiteral("BtnGET"));
    ErrorBtn->setObjectName(QStringLiteral("ErrorBtn"));
    btnItemUpdates->setObjectName(QStringLiteral("btnItemUpdates"));
    BtnUpdates->setObjectName(QStringLiteral("BtnUpdates"));
    ErrorBtn->hide();
    btnItemUpdates->hide();
    BtnUpdates->hide();

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(DescCbox);
    boxes->addWidget(Desc2Cbox);
    boxes->addStretch(1);
    boxes->addWidget(BtnGET);
    auto *results = new QHBoxLayout;
    results->addWidget(countLbl);
    results->addStretch(1);
    results->addWidget(ErrorBtn);
    results->addWidget(btnItemUpdates);
    results->addWidget(BtnUpdates);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(boxes);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Memo, 1);
    layout->addLayout(results);

    connect(BtnGET, &QPushButton::clicked, this, &TStoreImpForm::BtnGETClick);
    connect(BtnOK, &QPushButton::clicked, this, &TStoreImpForm::BtnOKClick);
    connect(ErrorBtn, &QPushButton::clicked, this, &TStoreImpForm::ErrorBtnClick);
    connect(btnItemUpdates, &QPushButton::clicked, this, &TStoreImpForm::btnItemUpdatesClick);
    connect(BtnUpdates, &QPushButton::clicked, this, &TStoreImpForm::BtnUpdatesClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TStoreImpForm::DBGrid1DblClick);
    resize(720, 520);
}

TStoreImpForm::~TStoreImpForm()
{
    // Import commits with commitRetaining, which leaves the transaction active, so it is ended
    // here.
    if (m_transaction->isActive())
        m_transaction->commit();
}

void TStoreImpForm::FormCreate()
{
    T_BForm::FormCreate();
    // Without a connection the window still opens, just with no transaction started.
    if (m_transaction->connection())
        m_transaction->start();
}

void TStoreImpForm::showMemo(bool on)
{
    Memo->setVisible(on);
    DBGrid1->setVisible(!on);
}

void TStoreImpForm::BtnGETClick()
{
    // The guard sits here and in BtnOKClick rather than in Fetch, because the OK run calls Fetch
    // while the flag is already set.
    if (m_busy)
        return;
    Fetch();
}

bool TStoreImpForm::Fetch()
{
    // A fetch inside a run leaves the run's flag as it was.
    const QScopedValueRollback<bool> busy(m_busy, true);
    const std::vector<TTransferTerminal> terminals = ReadTransferTerminals(*m_transaction, 2);
    // The answer is a position in terminals, so the lines must keep that order. A missing chooser
    // counts as no choice.
    const int chosen = ChooseTerminal ? ChooseTerminal(TransferTerminalLines(terminals)) : -1;
    showMemo(true);
    if (chosen < 0 || chosen >= static_cast<int>(terminals.size()))
        return false;
    const TTransferTerminal &terminal = terminals[static_cast<size_t>(chosen)];
    // Repeats with the same terminal; the loop ends with a successful fetch or when the user
    // declines another try.
    for (;;) {
        if (fetchFrom(terminal)) {
            showMemo(false);
            return true;
        }
        if (AskQuestion(tr("Επανάληψη διαδικασίας ενημέρωσης από το ίδιο τερματικό"), QString(), mrYes) != mrYes)
            return false;
    }
}

// Brings the items of one terminal into ItemMDS. Returns true only when the driver has fetched and
// the file has been read; a file without usable records is still a success, with an empty grid.
bool TStoreImpForm::fetchFrom(const TTransferTerminal &terminal)
{
    T_TerminalDeviceDM *holder = FindTerminalHolder(terminal.RowId);
    // A holder that has no driver, yet is not marked as unable to have one, needs a restart of the
    // application. This case returns at once, without the general communication message at the
    // end.
    if (holder && !holder->Driver && !holder->DriverNotAvailable) {
        ShowMessageKind(tr("Έχουν μεταβληθεί οι παράμετροι των φορητών τερματικών\r\n\r\nΠρέπει να γίνει "
                           "επανεκκίνηση της εφαρμογής"),
                        QString(), MessageIcon::Warning);
        return false;
    }
    Memo->appendPlainText(tr("ΕΝΗΜΕΡΩΣΗ ΑΠΟ ΤΕΡΜΑΤΙΚΟ - ") + terminal.Description);
    TCursorGuard cursor;
    bool failed = false;
    if (!holder || !holder->Driver) {
        // A terminal without a working driver never counts as fetched.
        const QString text = NoDriverText(holder, terminal.Description);
        Memo->appendPlainText(text);
        // The normal cursor comes back before the message box opens, and so in each failing
        // branch.
        cursor.Restore();
        ShowMessageKind(text, QString(), MessageIcon::Error);
        failed = true;
    } else {
        T_DeviceDM &driver = *holder->Driver;
        const TDriverErrorTakeover takeover(driver, Memo);
        if (driver.Fetch(Memo)) {
            // The file name carries the device number padded to three digits: device 7 gives
            // $items$.007 in the program folder.
            const QString path = QDir(ProgramFolder())
                                     .filePath(QStringLiteral("$items$.%1")
                                                   .arg(driver.DeviceNumber, 3, 10, QLatin1Char('0')));
            std::vector<std::optional<TTerminalItemRecord>> records;
            QString error;
            // The reader is an empty function until one is set. The error text is then filled in
            // here, and the test below takes the failure branch without calling it.
            const TTerminalItemsFileReader &reader = ReadTerminalItemsFile();
            if (!reader)
                error = tr("Η ανάγνωση του αρχείου ειδών του τερματικού δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
            if (reader && reader(path, records, error)) {
                // Reopening empties the list of failures. It happens only once new items are in
                // hand, so a failed fetch leaves the earlier failures as they were.
                ErrorMDS->Close();
                ErrorMDS->Open();
                const int count = FillTerminalItemList(records, *ItemMDS);
                countLbl->setVisible(count > 0);
                countLbl->setText(tr("Σύνολο εγγραφών: ") + QString::number(count));
            } else {
                Memo->appendPlainText(error);
                cursor.Restore();
                ShowMessageKind(error, QString(), MessageIcon::Error);
                failed = true;
            }
        } else {
            failed = true;
        }
    }
    // Follows any more exact message given above, so a missing driver or an unreadable file is
    // told twice: first the cause, then the general failure.
    if (failed) {
        cursor.Restore();
        ShowMessageKind(tr("Πρόβλημα στην επικοινωνία με τo τερματικό"), QString(), MessageIcon::Warning);
    }
    return !failed;
}

void TStoreImpForm::BtnOKClick()
{
    if (m_busy)
        return;
    const QScopedValueRollback<bool> busy(m_busy, true);
    BtnUpdates->hide();
    btnItemUpdates->hide();
    ErrorBtn->hide();
    // The choices are fixed at the start, so ticking a box during the run does not affect the
    // import.
    m_mainDescription = DescCbox->isChecked();
    m_shortDescription = Desc2Cbox->isChecked();
    // Must be read before anything is written: the change lists start just above these versions.
    m_before = ReadItemVersions(*m_transaction);
    if (Fetch()) {
        // Lets the filled grid be painted before the question covers it. Clicks handled here find
        // m_busy set.
        QCoreApplication::processEvents();
        if (AskQuestion(tr("Επιβεβαίωση ενημέρωσης"), QString(), mrYes) == mrYes) {
            showMemo(true);
            Memo->appendPlainText(tr("Εισαγωγή εγγραφών :"));
            Import();
        }
    }
    m_after = ReadItemVersions(*m_transaction);
    // A button appears only when the highest version has risen: 1200 before and 1215 after shows
    // it, 1200 and 1200 does not. This is also worked out when the fetch failed or the import was
    // declined.
    BtnUpdates->setVisible(m_after.PriceVersion > m_before.PriceVersion);
    btnItemUpdates->setVisible(m_after.ItemVersion > m_before.ItemVersion);
    ErrorBtn->setVisible(!ErrorMDS->IsEmpty());
}

void TStoreImpForm::showProgress(int value)
{
    QTextBlock last = Memo->document()->lastBlock();
    // Keeps the first 25 characters of the line and puts the number after them, so each call
    // replaces the last percentage instead of adding to it. At 42 the caption, padded to 25, is
    // followed by three blanks and 42%.
    const QString line = QStringLiteral("%1%2%").arg(last.text().left(25), -25).arg(value, 5);
    QTextCursor cursor(last);
    cursor.select(QTextCursor::BlockUnderCursor);
    // In Qt the selection of a block that is not the first includes the break before it, so the
    // break has to be written again or the line would join the one above.
    if (last.blockNumber() > 0)
        cursor.insertText(QStringLiteral("\n") + line);
    else
        cursor.insertText(line);
    QCoreApplication::processEvents();
}

void TStoreImpForm::Import()
{
    // The connector kind selects the VAT mapping; it is 4 when no function has been set.
    TStoreItemImporter importer(*m_transaction, TerminalConnectorKind() ? TerminalConnectorKind()() : 4,
                                m_mainDescription, m_shortDescription);
    const int rows = ItemMDS->RecordCount();
    int step = 0;
    int shown = 1;
    // Keeps the grid from following the list while the importer walks through it.
    ItemMDS->DisableControls();
    try {
        importer.ImportList(*ItemMDS, [&](int row) {
            // Below 100 rows each row moves the display by 100 / rows: 30 rows show 3, 6 and so on
            // up to 90. From 100 rows on, each rows / 100 rows add one: 250 rows show 1 at row 2
            // and reach 100 at row 200, where the display stops. An empty list never gets here, so
            // there is no division by zero.
            if (rows < 100) {
                step = 100 / rows;
                showProgress(step * shown);
                ++shown;
            } else if (shown <= 100) {
                step = rows / 100;
                if (row % step == 0) {
                    showProgress(shown);
                    ++shown;
                }
            }
        });
    } catch (...) {
        // The rows imported before the exception are kept: their failures are listed and the work
        // is committed before the exception goes on.
        ItemMDS->EnableControls();
        importer.FillErrorList(*ErrorMDS);
        m_transaction->commitRetaining();
        throw;
    }
    // Whole-number steps can end short of 100: 30 rows stop at 90, while 50 rows reach 100 by
    // themselves. Longer lists always reach it above.
    if (rows > 0 && rows < 100 && (shown - 1) * step < 100)
        showProgress(100);
    ItemMDS->First();
    ItemMDS->EnableControls();
    importer.FillErrorList(*ErrorMDS);
    // Commits but keeps the transaction open, as the versions and the change lists are read
    // through it afterwards.
    m_transaction->commitRetaining();
}

void TStoreImpForm::ErrorBtnClick()
{
    ErrorMDS->First();
    ShowPrintDestination(*ErrorMDS, tr("Ανανέωση τιμών - Κατάσταση λαθών"), this);
}

// Shows the rows whose version lies from from to to, both included, so callers pass the old
// version plus one: 500 before and 512 after list 501 to 512. The SQL must supply GEN_COUNTER and
// take V1 and V2.
void TStoreImpForm::showChanges(const QString &sql, qint64 from, qint64 to, const QString &title,
                                const QStringList &columns)
{
    TFIBDataSet changes;
    changes.SetTransaction(m_transaction.get());
    changes.SetSelectSQL(sql);
    changes.ParamByName(QStringLiteral("V1")).SetValue(from);
    changes.ParamByName(QStringLiteral("V2")).SetValue(to);
    changes.Open();
    // The queries select whole rows, so the columns not asked for are hidden here.
    for (int i = 0; i < changes.FieldCount(); ++i)
        changes.Field(i)->SetVisible(columns.contains(changes.Field(i)->FieldName()));
    changes.FieldByName(QStringLiteral("GEN_COUNTER")).SetDisplayLabel(tr("α/α"));
    ShowPrintDestination(changes, title, this);
    changes.Close();
}

void TStoreImpForm::btnItemUpdatesClick()
{
    showChanges(QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY REC_VERSION) AS GEN_COUNTER, ITEM.* FROM ITEM "
                               "WHERE REC_VERSION BETWEEN :V1 AND :V2 ORDER BY REC_VERSION"),
                m_before.ItemVersion + 1, m_after.ItemVersion, tr("Αλλαγές στοιχείων ειδών"),
                {QStringLiteral("GEN_COUNTER"), QStringLiteral("IT_CODE"), QStringLiteral("IT_DESC")});
}

void TStoreImpForm::BtnUpdatesClick()
{
    showChanges(QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY IP_VERSION) AS GEN_COUNTER, ITEMPRICE.* FROM "
                               "ITEMPRICE WHERE IP_VERSION BETWEEN :V1 AND :V2 ORDER BY IP_VERSION"),
                m_before.PriceVersion + 1, m_after.PriceVersion, tr("Ανανέωση τιμών - Τελευταίες αλλαγές"),
                {QStringLiteral("GEN_COUNTER"), QStringLiteral("IT_BARCODE"), QStringLiteral("IT_DESC"),
                 QStringLiteral("VAT_CODE"), QStringLiteral("IP_PRICE"), QStringLiteral("IP_WHPRICE"),
                 QStringLiteral("ACC_PRICEID"), QStringLiteral("IP_DATEVALID1")});
}

void TStoreImpForm::DBGrid1DblClick()
{
    if (!ItemMDS->Active() || ItemMDS->IsEmpty())
        return;
    const QString barcode = ItemMDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString();
    if (barcode.isEmpty())
        return;
    const QString itemForm = QStringLiteral("TItemForm");
    // The condition is passed on as text, so the barcode is quoted for SQL first.
    if (!OpenRecordWindowModal(itemForm, QStringLiteral("IP.IT_BARCODE = ") + SqlQuoted(barcode),
                               GetFormClassRightId(GetFormClassId(itemForm))))
        ShowMessageKind(tr("Η καρτέλα είδους δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                        MessageIcon::Warning);
}
