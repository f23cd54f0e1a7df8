/*
 * Builds a list of barcodes with quantities and prints shelf labels for it. Rows come from typing
 * or scanning, from the selection criteria, or from a file, terminal orders, store documents or
 * purchases; setting a row's barcode runs LookUpBarcode, which fills in the price data. Two flags
 * steer that look-up: m_typing allows the move to a new row after a scan, and m_silent turns an
 * unknown barcode into a quiet EAbort for bulk filling. Barcodes refused by most imports collect
 * in ErrorMDS. PrintList finally hands the price ids and quantities to PrintShelfLabels.
 * FormCreate must run first, as it opens both lists.
 */
#include "Prlabels1.h"

#include "ItemPrintLabels.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/textparsers.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <documents/import/TerminalImport.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/MultiSelect.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// An untouched field reads as ":" because the input mask keeps its separator. That, an empty text
// and an impossible time such as "25:00" all give an invalid QTime, which stands for no limit
// entered.
QTime TypedTime(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || text == QLatin1String(":"))
        return {};
    return QTime::fromString(text, QStringLiteral("hh:mm"));
}

} // namespace

TPrlabels1::TPrlabels1(QWidget *parent)
    : T_BForm(parent)
    , ListFDS(new TdxMemData(this))
    , ErrorMDS(new TdxMemData(this))
    , ListSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("Prlabels1"));
    setWindowTitle(tr("Εκτύπωση Ετικεττών"));
    ListFDS->setObjectName(QStringLiteral("ListFDS"));
    TField &number = ListFDS->AddField(QStringLiteral("AA"), ftInteger, 0, fkCalculated);
    number.SetDisplayLabel(tr("α/α"));
    number.SetReadOnly(true);
    TField &barcode = ListFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
    barcode.SetDisplayLabel(tr("BarCode"));
    barcode.SetRequired(true);
    // The look-up hangs on the field itself, so a barcode typed in the grid and one set by AddRow
    // take the same path.
    barcode.OnValidate = [this](TField &field) { LookUpBarcode(field); };
    TField &desc = ListFDS->AddField(QStringLiteral("IT_DESC2"), ftString, 39);
    desc.SetDisplayLabel(tr("Περιγραφή"));
    desc.SetReadOnly(true);
    ListFDS->AddField(QStringLiteral("QUANT"), ftInteger).SetDisplayLabel(tr("Ποσότ"));
    TField &price = ListFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat);
    price.SetDisplayLabel(tr("Τιμή"));
    price.SetDisplayFormat(QStringLiteral("0.00"));
    price.SetReadOnly(true);
    TField &changed = ListFDS->AddField(QStringLiteral("IP_UPDATETIME"), ftDateTime);
    changed.SetDisplayLabel(tr("Ημερ/νία Αλλαγής"));
    changed.SetReadOnly(true);
    // Hidden from the user but essential: Rows passes this id to the printing, and the barcode is
    // not sent along.
    ListFDS->AddField(QStringLiteral("IP_ID"), ftInteger).SetVisible(false);
    ListFDS->OnCalcFields = [](TDataSet &list) {
        // The row number is computed from the record's position and not stored, so deleting a row
        // renumbers those after it. Nothing is set while there is no current record.
        if (list.RecNo() >= 1)
            list.FieldByName(QStringLiteral("AA")).SetComputedValue(list.RecNo());
    };
    // Copies does not exist yet at this point of the constructor. The handler reads it when a row
    // is appended, which cannot happen before FormCreate opens the list.
    ListFDS->OnNewRecord = [this](TDataSet &list) {
        list.FieldByName(QStringLiteral("QUANT")).SetAsInteger(Copies->value());
    };
    ListSource->SetDataSet(ListFDS);
    // AddError cuts barcodes to this width of 15, and ErrorBtnClick repeats the widths 15 and 63
    // for its columns; change them together.
    ErrorMDS->AddField(QStringLiteral("BARCODE"), ftString, 15).SetDisplayLabel(tr("BarCode"));
    ErrorMDS->AddField(QStringLiteral("QUANT"), ftFloat).SetVisible(false);
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 63).SetDisplayLabel(tr("Αιτιολογία"));

    auto *layout = new QVBoxLayout(PanMain);
    auto *form = new QFormLayout;
    PrinterCombo = new QComboBox(PanMain);
    FormCombo = new QComboBox(PanMain);
    form->addRow(tr("Εκτυπωτής"), PrinterCombo);
    form->addRow(tr("Φόρμα"), FormCombo);
    const auto range = [this](QWidget *from, QWidget *to) {
        auto *row = new QHBoxLayout;
        row->addWidget(from, 1);
        row->addWidget(new QLabel(QStringLiteral("-"), PanMain));
        row->addWidget(to, 1);
        return row;
    };
    const auto text = [this] {
        auto *edit = new QLineEdit(PanMain);
        edit->setMaxLength(25);
        return edit;
    };
    Code1 = text();
    Code2 = text();
    Barcode1 = text();
    Barcode2 = text();
    PCode1 = text();
    PCode2 = text();
    ValidDate1 = NewOptionalDateEdit(PanMain);
    ValidDate2 = NewOptionalDateEdit(PanMain);
    Time1 = new QLineEdit(PanMain);
    Time2 = new QLineEdit(PanMain);
    // The mask leaves a bare ":" in an empty field, which TypedTime has to recognise.
    for (QLineEdit *edit : {Time1, Time2})
        edit->setInputMask(QStringLiteral("99:99;_"));
    Copies = new QSpinBox(PanMain);
    Copies->setRange(1, 9999);
    Copies->setValue(1);
    form->addRow(tr("Κωδικοί είδους"), range(Code1, Code2));
    form->addRow(tr("BarCode"), range(Barcode1, Barcode2));
    form->addRow(tr("Κωδικ/ση προμηθ."), range(PCode1, PCode2));
    form->addRow(tr("Ημερ/νία Αλλαγής"), range(ValidDate1, ValidDate2));
    form->addRow(tr("Ώρα Αλλαγής"), range(Time1, Time2));
    form->addRow(tr("Αντίτυπα"), Copies);
    CheckBox1 = new QCheckBox(tr("Nα συμπεριληφθούν οι προσφορές στη λίστα"), PanMain);
    CheckBox2 = new QCheckBox(tr("Μόνο αλλαγές τιμών λιανικής"), PanMain);
    ZeuxiCBox = new QCheckBox(tr("Αλλαγές τιμών λιανικής καταστήματος"), PanMain);
    form->addRow(QString(), CheckBox1);
    form->addRow(QString(), CheckBox2);
    form->addRow(QString(), ZeuxiCBox);
    layout->addLayout(form);
    GridList = new TDBGrid(PanMain);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->SetDataSource(ListSource);
    GridList->SetColumns({{QStringLiteral("AA"), tr("α/α"), 40, true},
                          {QStringLiteral("IT_BARCODE"), tr("BarCode"), 120, true},
                          {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 200, true},
                          {QStringLiteral("QUANT"), tr("Ποσότ"), 50, true},
                          {QStringLiteral("IP_PRICE"), tr("Τιμή"), 70, true},
                          {QStringLiteral("IP_UPDATETIME"), tr("Ημερ/νία Αλλαγής"), 130, true}});
    GridList->setMinimumHeight(160);
    layout->addWidget(GridList, 1);
    ErrorBtn = new QPushButton(tr("Σφάλματα"), PanMain);
    ErrorBtn->hide();
    layout->addWidget(ErrorBtn, 0, Qt::AlignLeft);

    auto *menu = new QMenu(this);
    menu->addAction(tr("Νέα εγγραφή"), this, [this] { ListFDS->Append(); });
    menu->addAction(tr("Διαγραφή εγγραφής"), this, [this] {
        if (!ListFDS->IsEmpty())
            ListFDS->Delete();
    });
    menu->addAction(tr("Διαγραφή Λίστας"), this, [this] { ClearLists(); });
    menu->addSeparator();
    menu->addAction(tr("Εισαγωγή ειδών από αρχείο"), this, [this] {
        // An unset ChooseFile and a cancelled dialog both end in an empty name, and then nothing
        // is imported.
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    menu->addAction(tr("Εισαγωγή από Φορ.Τερματικό"), this, [this] { ImportTerminalOrders(); });
    menu->addAction(tr("Εισαγωγή από Φορ.Τερματικό"), this, [this] { ImportStoreDocuments(); });
    menu->addAction(tr("Εισαγωγή ειδών από Αγορές"), this, [this] { ImportPurchase(); });
    GridList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridList, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &position) { menu->popup(GridList->viewport()->mapToGlobal(position)); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ErrorBtn, &QPushButton::clicked, this, [this] { ErrorBtnClick(); });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."),
                                            tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*.*)"));
    };
    // The working date of the program is used, not the computer's clock. FillFromCriteria calls
    // Today without testing it, so it must stay set.
    Today = [] { return GetWorkingDate().date(); };
    SetClientSize(QSize(700, 424));
}

TPrlabels1::~TPrlabels1() = default;

void TPrlabels1::FormCreate()
{
    T_BForm::FormCreate();
    // The first column becomes the item's data and the second its text; PrintList later reads the
    // ids back with currentData. Each statement must therefore select the id first. Qt makes the
    // first item added the current one, so the ORDER BY also decides the initial choice.
    const auto fill = [](QComboBox *combo, const QString &sql) {
        combo->clear();
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        while (query.next())
            combo->addItem(query.asString(1), int(query.asInt64(0)));
    };
    fill(PrinterCombo, QStringLiteral("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_ID"));
    fill(FormCombo, QStringLiteral("SELECT VF_ID, VF_DESC FROM VFORM WHERE DK_ID=2 ORDER BY VF_NO"));
    ListFDS->Open();
    ErrorMDS->Open();
    // Set last, so that the automatic step to a new row cannot start before the lists are open.
    m_typing = true;
}

// Finds the price record of the barcode just entered and copies its id, description, price and
// change time into the current row. An exception refuses the value: AddRow catches it and cancels
// the row.
void TPrlabels1::LookUpBarcode(TField &field)
{
    const QString barcode = field.Value().toString();
    if (barcode.isEmpty())
        return;
    // One barcode can have several price records; the subselect keeps the one that GETPRICE names.
    fb::Query item(&DataMod->IBTransaction,
                   QStringLiteral("SELECT IP.IP_ID, IP.IT_DESC2, IP.IP_PRICE, IP.IP_UPDATETIME FROM ITEMPRICE IP "
                                  "WHERE IP.IT_BARCODE = :BARCODE AND IP.IP_ID = (SELECT IP_ID FROM "
                                  "GETPRICE(IP.IT_BARCODE, 0, NULL))"));
    item.setParam(QStringLiteral("BARCODE"), barcode);
    item.execute();
    if (!item.next()) {
        // Bulk filling must not stop for a message at every unknown barcode, so it gets a bare
        // EAbort, while a typed barcode is answered with a message.
        if (m_silent)
            throw EAbort();
        ShowErrorAbort(tr("Δεν βρέθηκαν εγγραφές"));
    }
    ListFDS->FieldByName(QStringLiteral("IP_ID")).SetComputedValue(item.value(0));
    ListFDS->FieldByName(QStringLiteral("IT_DESC2")).SetComputedValue(item.value(1));
    ListFDS->FieldByName(QStringLiteral("IP_PRICE")).SetComputedValue(item.value(2));
    ListFDS->FieldByName(QStringLiteral("IP_UPDATETIME")).SetComputedValue(item.value(3));
    // The posting is queued because the field is still being validated here; it runs once control
    // is back in the event loop. By then the row may already be stored or cancelled, hence the
    // state test. After the last row a new one is appended, but correcting a barcode in the middle
    // just moves on to the next row.
    if (m_typing && !m_silent) {
        // Scanning goes on in a new row once this one is stored.
        QMetaObject::invokeMethod(this, [this] {
            if (ListFDS->State() == dsInsert || ListFDS->State() == dsEdit)
                ListFDS->Post();
            ListFDS->Next();
            if (ListFDS->Eof())
                ListFDS->Append();
        }, Qt::QueuedConnection);
    }
}

// Appends one complete row or none at all, and returns whether it was stored. Callers set m_silent
// beforehand, otherwise each unknown barcode would raise a message. Equal barcodes are not merged:
// adding one twice asks for two rows.
bool TPrlabels1::AddRow(const QString &barcode, int quantity)
{
    // A row the user has begun but not stored is discarded here, so that it cannot mix with the
    // new one.
    if (ListFDS->State() == dsInsert || ListFDS->State() == dsEdit)
        ListFDS->Cancel();
    ListFDS->Append();
    try {
        ListFDS->FieldByName(QStringLiteral("QUANT")).SetAsInteger(quantity);
        // This assignment triggers LookUpBarcode, whose EAbort for an unknown barcode lands in the
        // first handler below.
        ListFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
        ListFDS->Post();
    } catch (const EAbort &) {
        ListFDS->Cancel();
        return false;
    } catch (const DataSetError &) {
        ListFDS->Cancel();
        return false;
    }
    return true;
}

void TPrlabels1::AddError(const QString &barcode, const QString &comment)
{
    ErrorMDS->Append();
    // The list takes barcodes of up to 25 characters but the error list 15, so a longer one is
    // shown shortened.
    ErrorMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(barcode.left(15));
    ErrorMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(comment);
    ErrorMDS->Post();
}

// Gathers the typed limits as they are. The check boxes are not part of it: FillFromCriteria uses
// them to choose the statements.
TShelfLabelCriteria TPrlabels1::Criteria() const
{
    TShelfLabelCriteria criteria;
    criteria.Code1 = Code1->text();
    criteria.Code2 = Code2->text();
    criteria.Barcode1 = Barcode1->text();
    criteria.Barcode2 = Barcode2->text();
    criteria.SupplierCode1 = PCode1->text();
    criteria.SupplierCode2 = PCode2->text();
    criteria.Date1 = OptionalDate(ValidDate1);
    criteria.Date2 = OptionalDate(ValidDate2);
    criteria.Time1 = TypedTime(Time1);
    criteria.Time2 = TypedTime(Time2);
    return criteria;
}

// Adds a row for each barcode in the statement's first column, so that column must be IT_BARCODE;
// other selected columns are not read. Each row gets the number in Copies. A barcode that AddRow
// refuses is skipped without an entry in the error list.
void TPrlabels1::FillFromStatement(const QString &sql, const QVariantMap &params)
{
    const std::unique_ptr<fb::Query> statement = fb::SelectRows(DataMod->IBTransaction, sql, params);
    fb::Query &query = *statement;
    // The result is read to its end first, because every AddRow below runs a query of its own on
    // the same transaction.
    QStringList barcodes;
    while (query.next())
        barcodes.append(query.asString(0));
    for (const QString &barcode : std::as_const(barcodes))
        AddRow(barcode, Copies->value());
}

// Adds to the list without clearing it; BtnOKClick calls it just when the list is empty. The two
// price change boxes each run their own statement, and the general selection runs when neither is
// ticked. With both ticked, a barcode found by both gets two rows.
void TPrlabels1::FillFromCriteria()
{
    const TCursorGuard wait;
    m_typing = false;
    m_silent = true;
    // The price change statements always bind both dates, so an empty field is replaced by
    // LabelDayZero.
    const QDate date1 = OptionalDate(ValidDate1).isValid() ? OptionalDate(ValidDate1) : LabelDayZero();
    const QDate date2 = OptionalDate(ValidDate2).isValid() ? OptionalDate(ValidDate2) : LabelDayZero();
    try {
        if (CheckBox2->isChecked())
            FillFromStatement(QStringLiteral("SELECT IP.IT_BARCODE, IP_DATEVALID1, IP_DATEVALID2 FROM ITEMPRICE IP "
                                             "WHERE IP_PRICEDATE >=:IP_DATEVALID1 AND IP_PRICEDATE<=:IP_DATEVALID2"),
                              {{QStringLiteral("IP_DATEVALID1"), date1}, {QStringLiteral("IP_DATEVALID2"), date2}});
        // Items whose two quantities add up to 0 are left out, for example 5 and -5. Items without
        // an ITEMFIN row drop out as well, since a comparison with NULL is not true.
        if (ZeuxiCBox->isChecked())
            FillFromStatement(
                QStringLiteral("SELECT DISTINCT IP.IT_BARCODE, IP_DATEVALID1, IP_DATEVALID2, "
                               "(F.IT_INQUANT + F.IT_QUANT0) AS QUANT "
                               "FROM ITEMPRICE IP LEFT OUTER JOIN ITEMFIN (IP.IT_ID,:FY,-1) F ON F.IT_ID=IP.IT_ID "
                               "WHERE IP_PRICEDATE >=:IP_DATEVALID1 AND IP_PRICEDATE<=:IP_DATEVALID2 "
                               "AND (F.IT_INQUANT + F.IT_QUANT0)<>0"),
                {{QStringLiteral("FY"), MainState().FiscalYearId},
                 {QStringLiteral("IP_DATEVALID1"), date1},
                 {QStringLiteral("IP_DATEVALID2"), date2}});
        if (!CheckBox2->isChecked() && !ZeuxiCBox->isChecked()) {
            QString sql = QStringLiteral(
                "SELECT IP.IT_BARCODE FROM ITEMPRICE IP JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
                "WHERE IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) AND IT.IT_CODE IS NOT NULL");
            const QString condition = ShelfLabelCondition(Criteria(), Today());
            // The brackets keep an OR inside the condition from bypassing the clauses before it.
            // With a blank condition nothing is added, and every item with a code and a current
            // price is listed.
            if (!condition.trimmed().isEmpty())
                sql += QStringLiteral(" AND (") + condition + QLatin1Char(')');
            FillFromStatement(sql, {});
            // Offers come on top of the general selection, so this box has no effect while one of
            // the price change boxes is ticked. The dates go in as entered, possibly invalid, and
            // EndingOfferDates derives the range.
            if (CheckBox1->isChecked()) {
                const auto [from, to] = EndingOfferDates(OptionalDate(ValidDate1), OptionalDate(ValidDate2));
                FillFromStatement(QStringLiteral("SELECT IP.IT_BARCODE, IP_DATEVALID1, IP_DATEVALID2 FROM ITEMPRICE IP "
                                                 "WHERE IP_DATEVALID1 IS NOT NULL AND IP_DATEVALID2>=:IP_DATEVALID1 "
                                                 "AND IP_DATEVALID2<=:IP_DATEVALID2"),
                                  {{QStringLiteral("IP_DATEVALID1"), from}, {QStringLiteral("IP_DATEVALID2"), to}});
            }
        }
    } catch (...) {
        // Both flags must be restored before the error travels on; otherwise later typing would
        // fail silently on unknown barcodes and stop moving to a new row.
        m_typing = true;
        m_silent = false;
        throw;
    }
    m_typing = true;
    m_silent = false;
    ListFDS->First();
}

// Takes price id and quantity of each row in list order. An empty value becomes 0 through toInt.
QList<TShelfLabelRow> TPrlabels1::Rows() const
{
    QList<TShelfLabelRow> rows;
    for (int row = 0; row < ListFDS->RecordCount(); ++row)
        rows.append({ListFDS->ValueAt(row, ListFDS->FieldByName(QStringLiteral("IP_ID"))).toInt(),
                     ListFDS->ValueAt(row, ListFDS->FieldByName(QStringLiteral("QUANT"))).toInt()});
    return rows;
}

void TPrlabels1::BtnOKClick()
{
    // After a scan the cursor waits in a new, blank row. It is dropped first, so that it neither
    // makes an empty list look filled nor reaches the printer.
    if (ListFDS->State() == dsInsert && ListFDS->FieldByName(QStringLiteral("IT_BARCODE")).IsNull())
        ListFDS->Cancel();
    if (ListFDS->IsEmpty()) {
        // Yes fills the list and returns without printing, so the user can look it over and press
        // OK again. Any other answer goes on to PrintList, which reports the empty list.
        if (AskQuestion(tr("Να δημιουργηθεί λίστα από τις συνθήκες επιλογής"), QString(), mrYes) == mrYes) {
            FillFromCriteria();
            return;
        }
    }
    PrintList();
}

void TPrlabels1::PrintList()
{
    if (ListFDS->IsEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν εγγραφές."), QString(), MessageIcon::Information);
        return;
    }
    if (AskQuestion(tr("Επιβεβαίωση Εκτύπωσης"), QString(), mrCancel) != mrYes)
        return;
    // The callback below processes events while printing, so an enabled button could start a
    // second run inside the first.
    BtnOK->setEnabled(false);
    ListFDS->First();
    // The rows are copied before the run, so changes made to the list while events are processed
    // do not affect what is printed.
    const QList<TShelfLabelRow> rows = Rows();
    QProgressDialog progress(tr("Εκτύπωση Ετικεττών"), tr("Ακύρωση"), 0, int(rows.size()), this);
    progress.setMinimumDuration(0);
    m_printing = true;
    m_cancel = false;
    try {
        PrintShelfLabels(
            &DataMod->IBTransaction, PrinterCombo->currentData().toInt(), FormCombo->currentData().toInt(), rows,
            [this, &progress] {
                // Handling events here is what lets the dialog's cancel button and closeEvent take
                // effect during the run; without it neither request would be noticed.
                QApplication::processEvents();
                return m_cancel || progress.wasCanceled();
            },
            [&progress](int done) { progress.setValue(done); });
    } catch (const std::exception &error) {
        // An EAbort ends the run without a message. Either way execution continues below, which
        // frees the window for closing and enables the button again.
        if (!dynamic_cast<const EAbort *>(&error))
            ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    m_printing = false;
    BtnOK->setEnabled(true);
}

void TPrlabels1::closeEvent(QCloseEvent *event)
{
    // PrintList is still on the call stack and uses this window, so closing is refused and turned
    // into a request to cancel. The user has to close again once printing has ended.
    if (m_printing) {
        m_cancel = true;
        event->ignore();
        return;
    }
    T_BForm::closeEvent(event);
}

void TPrlabels1::ImportFile(const QString &fileName)
{
    QStringList lines;
    if (!ReadImportLines(fileName, lines))
        return;
    m_typing = false;
    m_silent = true;
    for (const QString &line : std::as_const(lines)) {
        qsizetype pos = 0;
        QString barcode;
        QString quantity;
        NextCsvToken(pos, line, barcode, QLatin1Char(' '));
        // A line with a barcode alone counts as one label: "5201 3" gives quantity text "3", while
        // "5201" gives "1".
        if (!NextCsvToken(pos, line, quantity, QLatin1Char(' ')))
            quantity = QStringLiteral("1");
        if (barcode.isEmpty())
            continue;
        if (!AddRow(barcode, ShelfFileQuantity(quantity)))
            AddError(barcode, tr("Αγνωστο Είδος"));
    }
    // Earlier errors are not cleared by this import, so the button also appears when just those
    // are left.
    ErrorBtn->setVisible(!ErrorMDS->IsEmpty());
    m_typing = true;
    m_silent = false;
}

void TPrlabels1::ImportTerminalOrders()
{
    for (const TTerminalOrder &order : PickTerminalLabelOrders(this)) {
        m_silent = true;
        for (const TTerminalOrderLine &line : order.Lines) {
            const QString barcode = line.Barcode.trimmed();
            // Lines without a barcode are passed over and not reported as errors. The quantity
            // arrives in thousandths, so 2000 stands for 2 units, and HandheldLabelQuantity turns
            // it into a number of labels.
            if (!barcode.isEmpty() && !AddRow(barcode, HandheldLabelQuantity(line.Thousandths)))
                AddError(barcode, tr("Αγνωστο Είδος"));
        }
        m_silent = false;
        ErrorBtn->setVisible(!ErrorMDS->IsEmpty());
    }
}

void TPrlabels1::ImportStoreDocuments()
{
    QString text;
    QString error;
    // An unset selector, or a refusal without an error text, ends the import quietly.
    if (!SelectStoreDocumentLines() || !SelectStoreDocumentLines()({5}, QLatin1Char(' '), text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return;
    }
    if (text.isEmpty())
        return;
    // Unlike the file and terminal imports, this one starts with an empty error list.
    while (!ErrorMDS->IsEmpty())
        ErrorMDS->Delete();
    m_silent = true;
    QList<QStringList> errors;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming also removes the CR of a CR LF line: "123 4\r" gives "123" and "4". Below,
        // fields.value(1) yields an empty text when there is no quantity, where an index would be
        // out of range.
        const QStringList fields = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        if (!AddRow(fields[0], StoreDocumentQuantity(fields.value(1)))) {
            AddError(fields[0], tr("Αγνωστο Είδος"));
            errors.append({fields[0], tr("Αγνωστο Είδος")});
        }
    }
    m_silent = false;
    if (!errors.isEmpty())
        OfferImportErrors({tr("BarCode"), tr("Αιτιολογία")}, errors,
                          tr("Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών"), this);
}

void TPrlabels1::ImportPurchase()
{
    const std::optional<QList<std::pair<QString, double>>> items = PickPurchaseLabelLines(this, true);
    if (!items)
        return;
    if (ListFDS->State() == dsInsert || ListFDS->State() == dsEdit)
        ListFDS->Cancel();
    const bool quantities =
        AskQuestion(tr("Να συμπεριληφθούν οι ποσότητες των αγορών στα αντίτυπα;"), QString(), mrNo) == mrYes;
    for (const auto &[barcode, quantity] : *items) {
        ListFDS->Append();
        try {
            // The conversion cuts off decimals, so a purchase of 2.7 gives 2 labels. Without
            // purchase quantities each line gets the number in Copies.
            ListFDS->FieldByName(QStringLiteral("QUANT")).SetAsInteger(quantities ? int(quantity) : Copies->value());
            ListFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode.trimmed());
            ListFDS->Post();
        } catch (const EAbort &) {
            // Because m_silent is off here, an unknown barcode takes the message path of
            // LookUpBarcode and then ends the import. Rows stored before it remain in the list.
            ListFDS->Cancel();
            return;
        }
    }
}

void TPrlabels1::ClearLists()
{
    // Closing a memory dataset discards its records, so reopening gives an empty list with the
    // same fields, ready for new rows.
    ListFDS->Close();
    ListFDS->Open();
    ErrorMDS->Close();
    ErrorMDS->Open();
    ErrorBtn->hide();
}

void TPrlabels1::ErrorBtnClick()
{
    if (ErrorMDS->IsEmpty())
        return;
    QList<QStringList> rows;
    // The values are added in the order of the column definitions below, barcode before comment;
    // the two must stay in step.
    for (int row = 0; row < ErrorMDS->RecordCount(); ++row)
        rows.append({ErrorMDS->ValueAt(row, ErrorMDS->FieldByName(QStringLiteral("BARCODE"))).toString(),
                     ErrorMDS->ValueAt(row, ErrorMDS->FieldByName(QStringLiteral("COMMENT"))).toString()});
    ShowImportErrors(QStringLiteral("ErrorMDS"),
                     {{QStringLiteral("BARCODE"), tr("BarCode"), 15}, {QStringLiteral("COMMENT"), tr("Αιτιολογία"), 63}},
                     rows, windowTitle() + tr(" - Κατάσταση λαθών"), this);
}
