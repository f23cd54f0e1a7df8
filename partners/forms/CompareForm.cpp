/*
 * Compares two lists of barcoded items and shows a verdict per item, which can then be printed.
 * The choice box of an input picks a reader, the reader delivers text lines, and LoadInput passes
 * them on to be added to Inputs. Compare makes Result from the two inputs, FillResultTable copies
 * it into ResultMD behind the grid, and FillReport copies the ticked verdicts from there into
 * ReportMD for printing. Result is the master copy: code that clears or replaces it has to call
 * FillResultTable next, or the grid goes on showing the former rows.
 */
#include "CompareForm.h"

#include "OrderingCellDelegate.h"

#include <core/workbook/PartnerWorkbook.h>

#include <documents/import/TerminalImport.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ImportText.h>
#include <framework/recordforms/RecTypeChooseForm.h>

#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/FilterForm.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/RadioSelector.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/WaitCursor.h>
#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace compareform {
namespace {

QString NumberText(double value)
{
    return FloatToStr(value);
}

// Backgrounds of the two inputs' columns and the verdict's colour (stored colour numbers).
constexpr int Input1Colour = 16572354;
constexpr int Input2Colour = 11328507;
constexpr int VerdictColour = 255;

// How a result cell is drawn: the inputs' quantities and values on their own
// backgrounds, a difference above 0 in bold, every verdict but "alike" in red.
TOrderingCellStyle ResultCellStyle(TDataSet &result, int row, const QString &field)
{
    // Fields without a branch of their own keep the white background. The verdict's colour is
    // decided by the number in TYPE, not by the text shown, so the wording can change without
    // touching this.
    TOrderingCellStyle style;
    style.Background = Qt::white;
    if (field == u"IT_QUANT1" || field == u"IT_VALUE1")
        style.Background = ColorFromNumber(Input1Colour);
    else if (field == u"IT_QUANT2" || field == u"IT_VALUE2")
        style.Background = ColorFromNumber(Input2Colour);
    else if (field == u"DIFFERENCE" || field == u"DIFFERENCE2")
        style.Bold = result.ValueAt(row, result.FieldByName(field)).toDouble() > 0;
    else if (field == u"TYPEDESC" && result.ValueAt(row, result.FieldByName(QStringLiteral("TYPE"))).toInt() != 0)
        style.Text = ColorFromNumber(VerdictColour);
    return style;
}

// The fields that the grid's table and the report's table have in common. FillReport copies
// between the two by field name, so a field it copies has to exist in both; adding it here takes
// care of that.
void AddResultFields(TdxMemData &table)
{
    table.AddField(QStringLiteral("IT_CODE"), ftString, 25);
    table.AddField(QStringLiteral("IT_BARCODE"), ftString, 15);
    table.AddField(QStringLiteral("IT_DESC"), ftString, 39);
    for (const char *name : {"IT_QUANT1", "IT_QUANT2", "DIFFERENCE", "IT_VALUE1", "IT_VALUE2", "DIFFERENCE2"})
        table.AddField(QLatin1String(name), ftFloat);
    table.AddField(QStringLiteral("TYPEDESC"), ftString, 50);
}

} // namespace
} // namespace compareform

TCompareForm::TCompareForm(QWidget *parent)
    : T_BForm(parent)
    , NewButton(new QToolButton)
    , CompareButton(new QToolButton)
    , PrintButton(new QToolButton)
    , ResultMD(new TdxMemData(this))
    , ReportMD(new TdxMemData(this))
    , ResultGrid(new TDBGrid)
{
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(tr("Έλεγχος δελτίων παραλαβής"));
    compareform::AddResultFields(*ResultMD);
    // TYPE and IT_ID exist in the result table alone and have no grid column. TYPE drives the
    // colouring and the choice of rows to print, IT_ID the opening of an item by double click.
    ResultMD->AddField(QStringLiteral("TYPE"), ftInteger);
    ResultMD->AddField(QStringLiteral("IT_ID"), ftInteger);
    compareform::AddResultFields(*ReportMD);
    // Both tables stay open for the life of the form, even with no rows, because the double click
    // and the cell drawing read them at any moment. They are closed only for the instant in which
    // they are emptied.
    ResultMD->Open();
    ReportMD->Open();
    auto *resultSource = new TDataSource(this);
    resultSource->SetDataSet(ResultMD);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultGrid->SetDataSource(resultSource);
    // The order matters beyond looks: Compare hides the value columns by their positions 6 to 8
    // (IT_VALUE1, IT_VALUE2 and DIFFERENCE2), counted from 0. A column put in before them shifts
    // those numbers.
    ResultGrid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("IT_BARCODE"), QStringLiteral("Barcode"), 100, true},
                            {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 160, true},
                            {QStringLiteral("IT_QUANT1"), tr("Ποσότητα-1"), 85, true},
                            {QStringLiteral("IT_QUANT2"), tr("Ποσότητα-2"), 85, true},
                            {QStringLiteral("DIFFERENCE"), tr("Διαφορά"), 70, true},
                            {QStringLiteral("IT_VALUE1"), tr("Αξία-1"), 70, false},
                            {QStringLiteral("IT_VALUE2"), tr("Αξία-2"), 70, false},
                            {QStringLiteral("DIFFERENCE2"), tr("Διαφορά"), 60, false},
                            {QStringLiteral("TYPEDESC"), tr("Αποτέλεσμα σύγκρισης"), 220, true}});
    new TOrderingCellDelegate(*ResultGrid, [this](int row, const QString &field) {
        return compareform::ResultCellStyle(*ResultMD, row, field);
    });
    ResultGrid->horizontalHeader()->setSectionsClickable(true);
    connect(ResultGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCompareForm::TitleClick);
    // These formats touch the display only. A quantity difference of 3 shows as 3 and one of 2.5
    // with its one decimal, while a value difference of 3 shows with two decimals.
    ResultMD->FieldByName(QStringLiteral("DIFFERENCE")).SetDisplayFormat(QStringLiteral("0.###"));
    ResultMD->FieldByName(QStringLiteral("DIFFERENCE2")).SetDisplayFormat(QStringLiteral("0.00#"));

    auto *top = new QGridLayout;
    // The texts stand in the order of TSource, because LoadInput casts the box's index straight to
    // that enum. A new source needs its text here at the same position as its enumerator, and a
    // case in ReadProgramSource.
    const QStringList sources{tr("Αρχείο"), tr("Excel"), tr("Παραστατικό"), tr("Φορητό τερματικό"),
                              tr("Φορητό τερματικό Android"), tr("Παραγγελία")};
    for (int input = 0; input < 2; ++input) {
        SourceBox[input] = new QComboBox;
        SourceBox[input]->setObjectName(QStringLiteral("SourceBox%1").arg(input + 1));
        SourceBox[input]->addItems(sources);
        // Filling an empty combo box selects its first entry, so the choice is taken back. Index
        // -1 means that no source is chosen, and LoadInput and SourceChanged both test for it.
        SourceBox[input]->setCurrentIndex(-1);
        ReloadButton[input] = new QPushButton(QStringLiteral("..."));
        ShowButton[input] = new QPushButton(tr("Προβολή"));
        top->addWidget(new QLabel(input == 0 ? tr("Είσοδος 1") : tr("Είσοδος 2")), input, 0);
        top->addWidget(SourceBox[input], input, 1);
        top->addWidget(ReloadButton[input], input, 2);
        top->addWidget(ShowButton[input], input, 3);
        // The activated signal comes from the user's choice alone, not from setCurrentIndex, so
        // NewComparison can reset the boxes without starting a load. It also comes when the same
        // entry is picked again, which then empties the input and reads the source afresh.
        connect(SourceBox[input], &QComboBox::activated, this, [this, input] { SourceChanged(input); });
        connect(ReloadButton[input], &QPushButton::clicked, this, [this, input] { LoadInput(input, true); });
        connect(ShowButton[input], &QPushButton::clicked, this, [this, input] { ShowInput(input); });
    }
    top->setColumnStretch(1, 1);
    QToolBar *tools = ToolBar;
    for (auto [button, text] : {std::pair{NewButton, tr("Νέα σύγκριση")}, std::pair{CompareButton, tr("Σύγκριση")},
                                std::pair{PrintButton, tr("Εκτύπωση αποτελεσμάτων")}}) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(button);
    }
    connect(NewButton, &QToolButton::clicked, this, &TCompareForm::NewComparison);
    connect(CompareButton, &QToolButton::clicked, this, &TCompareForm::Compare);
    connect(PrintButton, &QToolButton::clicked, this, &TCompareForm::PrintResults);
    // A widget holds one layout only, so a box layout already on the panel is reused and a new one
    // is made only when there is none.
    auto *layout = qobject_cast<QBoxLayout *>(PanMain->layout());
    if (!layout)
        layout = new QVBoxLayout(PanMain);
    // The boxes, labels and buttons above were created without a parent. They get one, and with it
    // an owner, when their layout joins the panel's layout here.
    layout->addLayout(top);
    layout->addWidget(ResultGrid, 1);
    connect(BtnOK, &QPushButton::clicked, this, &TCompareForm::PrintResults);
    // Opens the item of the current row. Rows whose IT_ID is null or 0 have no item record to
    // open, so the double click does nothing on them.
    connect(ResultGrid, &QAbstractItemView::doubleClicked, this, [this] {
        const TField &id = ResultMD->FieldByName(QStringLiteral("IT_ID"));
        if (!ResultMD->IsEmpty() && !id.IsNull() && id.AsInteger() > 0)
            OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = ") + QString::number(id.AsInteger()),
                                  10001);
    });
    // LoadInput reaches the sources through this member alone, so another function put here
    // replaces the dialogs and database reads of all of them.
    ReadSource = [this](int input, TSource source, QStringList &lines, QString &name) {
        return ReadProgramSource(input, source, lines, name);
    };
    resize(700, 435);
}

TCompareForm::~TCompareForm() = default;

// Back to the state of a newly opened form: both inputs, the result and the choices are emptied,
// and the focus goes to the first box for the next choice.
void TCompareForm::NewComparison()
{
    Inputs[0].clear();
    Inputs[1].clear();
    Result.clear();
    FillResultTable();
    for (QComboBox *box : SourceBox)
        box->setCurrentIndex(-1);
    SourceBox[0]->setFocus();
}

// Values are compared only when both sides are documents, since the text, Excel, terminal and
// order readers write 0 as the value of each line. It looks at the boxes and not at the rows,
// which works because SourceChanged empties an input whenever its source is chosen anew.
bool TCompareForm::BothDocuments() const
{
    return SourceBox[0]->currentIndex() == srcDocument && SourceBox[1]->currentIndex() == srcDocument;
}

void TCompareForm::SourceChanged(int input)
{
    // The old result goes first, as it no longer belongs to the new choice. The input is emptied
    // before loading, so nothing of the former source is mixed in and LoadInput need not ask. If
    // the reading is given up, the input stays empty, and Compare says so once both boxes have a
    // choice.
    Result.clear();
    FillResultTable();
    Inputs[input].clear();
    LoadInput(input, false);
    if (SourceBox[0]->currentIndex() >= 0 && SourceBox[1]->currentIndex() >= 0)
        Compare();
}

bool TCompareForm::AskAdd(int input)
{
    if (Inputs[input].isEmpty())
        return true;
    const int answer = AskQuestion(tr("Προσθήκη στην υπάρχουσα λίστα;"), QString(), mrNo);
    if (answer == mrCancel)
        return false;
    if (answer == mrNo)
        Inputs[input].clear();
    return true;
}

// Adds the lines of the chosen source to one input. The result on screen is not touched:
// SourceChanged compares by itself afterwards, while after the reload button the user presses the
// compare button.
void TCompareForm::LoadInput(int input, bool reload)
{
    const int source = SourceBox[input]->currentIndex();
    if (source < 0)
        return;
    QStringList lines;
    QString name;
    if (!ReadSource(input, TSource(source), lines, name))
        return;
    // The question comes after the reading, so a file or document choice that is given up leaves
    // the former rows as they were. Asked earlier, a No would already have emptied them. Lines
    // from the Android source are added to the existing ones without asking.
    if (reload && source != srcAndroid && !AskAdd(input))
        return;
    AddInputLines(input, lines, name);
}

void TCompareForm::AddInputLines(int input, const QStringList &lines, const QString &sourceName)
{
    const TWaitCursor wait;
    AddCompareInputLines(DataMod->IBTransaction, Inputs[input], lines, sourceName);
}

// Returns false when there is nothing to load, either because the user gave up or because the
// reading failed; LoadInput then drops whatever was put into lines. The reader concerned shows any
// message itself, so the caller adds none.
bool TCompareForm::ReadProgramSource(int input, TSource source, QStringList &lines, QString &name)
{
    switch (source) {
    case srcFile:
        return ReadTextSource(lines, name);
    case srcExcel:
        return ReadExcelSource(lines, name);
    case srcDocument:
        return ReadDocumentSource(input, false, lines, name);
    case srcOrder:
        return ReadDocumentSource(input, true, lines, name);
    case srcTerminal:
        return ReadTerminalSource(lines, name);
    // This source sets no name, so its lines are added with an empty one. The error text is also
    // empty in some refusals, and then no message is shown.
    case srcAndroid: {
        QString text;
        QString error;
        if (!SelectStoreDocumentLines()({1}, u' ', text, error)) {
            if (!error.isEmpty())
                ShowMessageKind(error, QString(), MessageIcon::Information);
            return false;
        }
        lines = SplitImportLines(text);
        return !lines.isEmpty();
    }
    }
    return false;
}

bool TCompareForm::ReadTextSource(QStringList &lines, QString &name)
{
    const QChar separator = CompareTextSeparator();
    const QString fileName = QFileDialog::getOpenFileName(
        this, QString(), QString(), tr("Αρχεία ASCII, Text (*.asc *.txt *.prt);;Όλα τα αρχεία (*)"));
    if (fileName.isEmpty())
        return false;
    QStringList raw;
    if (!ReadImportLines(fileName, raw))
        return false;
    for (const QString &line : std::as_const(raw)) {
        // Only the first two fields are used. With a semicolon as separator, "520123; 4;x" becomes
        // "520123 4 0", where the last 0 is the value. A field that is missing counts as empty
        // text, because value() does not fail beyond the end of the list.
        const QStringList fields = line.trimmed().split(separator);
        lines.append(fields.value(0).trimmed() + u' ' + fields.value(1).trimmed() + QStringLiteral(" 0"));
    }
    name = QFileInfo(fileName).fileName();
    return true;
}

// Reads barcodes and quantities by a layout stored in DOCEXCEL, which gives the file, sheet, first
// row and columns. A single layout is used without asking; with several the user picks one, and
// the position picked leads to its DE_ID through ids, which runs parallel to texts.
bool TCompareForm::ReadExcelSource(QStringList &lines, QString &name)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    std::unique_ptr<fb::Query> layouts = fb::SelectRows(
        transaction, QStringLiteral("SELECT DE_ID, DE_DESC FROM DOCEXCEL WHERE DE_TYPE = 1 ORDER BY DE_CODE"));
    QList<int> ids;
    QStringList texts;
    while (layouts->next()) {
        ids.append(int(layouts->asInt64(0)));
        texts.append(layouts->asString(1));
    }
    if (ids.isEmpty()) {
        ShowMessageKind(tr("Δεν έχουν ορισθεί παραμετροποιήσεις"), QString(), MessageIcon::Information);
        return false;
    }
    int chosen = 0;
    if (ids.size() > 1) {
        chosen = ChooseRadioOption(texts, this);
        if (chosen < 0)
            return false;
    }
    std::unique_ptr<fb::Query> layout = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT DE_FILENAME, DE_SHEET, DE_STARTROW, DE_BARCODE, DE_QUANTITY FROM DOCEXCEL WHERE DE_ID = :ID"),
        {{QStringLiteral("ID"), ids.at(chosen)}});
    if (!layout->next())
        return false;
    QString fileName = layout->asString(0).trimmed();
    const int sheet = int(layout->asInt64(1));
    // Sheets and rows are counted from 1 here. A stored start row of 0 or less is raised to 1,
    // while a sheet number outside the workbook ends the load further down without a message.
    const int startRow = std::max(1, int(layout->asInt64(2)));
    const int barcodeColumn = int(layout->asInt64(3));
    const int quantityColumn = int(layout->asInt64(4));
    // A layout that names its file is read without a dialog. Otherwise the user picks the file,
    // and its folder is remembered as the starting point for the next time; a file fixed in the
    // layout leaves that folder unchanged.
    if (fileName.isEmpty()) {
        fileName = QFileDialog::getOpenFileName(this, QString(),
                                                GetAppInfoValue(QStringLiteral("LAST_PATH"), ProgramFolder()),
                                                tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*)"));
        if (fileName.isEmpty())
            return false;
        SetAppInfoValue(QStringLiteral("LAST_PATH"), QFileInfo(fileName).absolutePath());
    }
    try {
        TWorkbookFile book(fileName);
        if (sheet < 1 || sheet > book.SheetCount())
            return false;
        book.SelectSheet(sheet);
        const int rows = book.UsedRowCount();
        for (int row = startRow; row <= rows; ++row) {
            // The first row without a barcode ends the list. With start row 2 and barcodes in rows
            // 2, 3 and 5, the fifth row is not read.
            const QString barcode = book.Text(row, barcodeColumn).trimmed();
            if (barcode.isEmpty())
                break;
            // An empty quantity cell counts as 1, so barcode 520123 alone gives "520123 1 0" and
            // with quantity 4 gives "520123 4 0". A value of any type but Double, such as a text,
            // is refused even if it looks like a number.
            const QVariant quantity = book.Value(row, quantityColumn);
            if (quantity.isValid() && quantity.typeId() != QMetaType::Double) {
                // A quantity that is no number ends the load: nothing is added.
                throw EWorkbookError(fileName, tr("Η ποσότητα δεν είναι αριθμός"));
            }
            lines.append(barcode + u' ' + (quantity.isValid() ? FloatToStr(quantity.toDouble()) : QStringLiteral("1")) +
                         QStringLiteral(" 0"));
        }
    } catch (const EWorkbookError &error) {
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
        return false;
    }
    name = QFileInfo(fileName).fileName();
    return true;
}

// Lets the user filter and pick one purchase document or supplier order, then turns its lines into
// input lines. The two kinds differ in their queries and in the name; the filter, the list and the
// final loop are shared.
bool TCompareForm::ReadDocumentSource(int input, bool order, QStringList &lines, QString &name)
{
    Q_UNUSED(input);
    // Declared before the two forms that work on it, so it is destroyed after them.
    TFIBDataSet list;
    list.SetTransaction(&DataMod->IBTransaction);
    if (order) {
        list.SetSelectSQL(QStringLiteral(
            "SELECT O.ORD_ID, O.ORD_SERIAL, O.ORD_DATE, O.ORD_TIME, O.ORD_NO, O.ORD_VALUE, O.ORD_STATUS, O.ORD_COMMENT, "
            "ACC.ACC_CODE, ACC.ACC_NAME, ACC.ACC_AFM FROM ORDERS O LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = O.ACC_ID "
            "WHERE /*FLT1*/ O.ORD_ID IS NOT NULL ORDER BY O.ORD_DATE, O.ORD_NO"));
    } else {
        list.SetSelectSQL(QStringLiteral(
            "SELECT R.RC_ID, R.RC_POS, R.RC_DATE, R.RC_TIME, DS.DS_CODE, R.RC_NO, R.RC_VALUE, CA.CA_NO, CA.CA_DESC, "
            "ACC.ACC_CODE, ACC.ACC_NAME, ACC.ACC_AFM FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
            "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
            "LEFT JOIN CASHDESK CA ON CA.CA_POS = R.RC_POS WHERE /*FLT1*/ DK.DK_TYPE = 1 ORDER BY R.RC_DATE, R.RC_NO"));
    }
    list.Open();
    T_FilterForm filter(this);
    filter.AddDataSetFields(list);
    // An empty condition ends the load just like Cancel, so the whole table is never offered for
    // picking.
    if (filter.exec() != mrOk || filter.Condition().isEmpty())
        return false;
    list.SetFilter(filter.Condition());
    if (!list.Active())
        list.Open();
    if (list.IsEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν σχετικές εγγραφές"), QString(), MessageIcon::Information);
        return false;
    }
    T_ListForm pick(this);
    pick.setWindowTitle(order ? tr("Επιλογή παραγγελίας") : tr("Επιλογή παραστατικού"));
    // The list form works on this same dataset, so after OK its current record is the one picked,
    // and the fields read below belong to it.
    pick.SrcList->SetDataSet(&list);
    if (pick.exec() != mrOk)
        return false;
    std::unique_ptr<fb::Query> rows;
    // Lines are found by two keys together, the id and the serial or position, because the queries
    // treat neither alone as enough. The order query selects a constant 0 as its third column, so
    // that the loop below can read barcode, quantity and value from either query.
    if (order) {
        name = list.FieldByName(QStringLiteral("ORD_NO")).AsString();
        rows = fb::SelectRows(DataMod->IBTransaction,
                              QStringLiteral("SELECT IT_BARCODE, ORL_QUANT, 0 FROM ORDERLINE WHERE ORD_ID = :ID "
                                             "AND ORL_SERIAL = :SERIAL ORDER BY ORL_ID"),
                              {{QStringLiteral("ID"), list.FieldByName(QStringLiteral("ORD_ID")).Value()},
                               {QStringLiteral("SERIAL"), list.FieldByName(QStringLiteral("ORD_SERIAL")).Value()}});
    } else {
        name = list.FieldByName(QStringLiteral("DS_CODE")).AsString() + list.FieldByName(QStringLiteral("RC_NO")).AsString();
        rows = fb::SelectRows(DataMod->IBTransaction,
                              QStringLiteral("SELECT IP.IT_BARCODE, I.IS_QUANT, I.IS_NETVALUE FROM ITEMSALE I "
                                             "JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID WHERE I.RC_ID = :ID "
                                             "AND I.IS_POS = :POS ORDER BY I.IS_ID"),
                              {{QStringLiteral("ID"), list.FieldByName(QStringLiteral("RC_ID")).Value()},
                               {QStringLiteral("POS"), list.FieldByName(QStringLiteral("RC_POS")).Value()}});
    }
    while (rows->next())
        lines.append(rows->asString(0) + u' ' + compareform::NumberText(rows->asDouble(1)) + u' ' +
                     compareform::NumberText(rows->asDouble(2)));
    return true;
}

// Receives the orders held by the portable terminal, offers those of the chosen kind and loads the
// one picked. The kind is asked first, so giving up there starts no transfer.
bool TCompareForm::ReadTerminalSource(QStringList &lines, QString &name)
{
    TRecTypeChooseForm kinds(this);
    if (kinds.exec() != mrOk || kinds.Result() == 0)
        return false;
    QList<TTerminalOrder> orders;
    QString error;
    {
        const TWaitCursor wait;
        if (!ReceiveTerminalOrders()(orders, error)) {
            if (!error.isEmpty())
                ShowMessageKind(error, QString(), MessageIcon::Error);
            return false;
        }
    }
    QStringList texts;
    // Maps an entry of the choice to its place in orders, since orders of other kinds are left
    // out. If the first and third of three orders match, positions holds 0 and 2, and picking the
    // second entry (index 1) reads orders.at(2).
    QList<int> positions;
    for (int i = 0; i < orders.size(); ++i) {
        if (orders.at(i).Kind != kinds.Result())
            continue;
        texts.append(orders.at(i).Text.left(26).leftJustified(26));
        positions.append(i);
    }
    if (texts.isEmpty())
        return false;
    const int chosen = ChooseRadioOption(texts, this);
    if (chosen < 0)
        return false;
    // The texts were cut or padded to 26 characters for the choice; trimming takes the padding off
    // again before the text serves as the name.
    name = texts.at(chosen).trimmed();
    for (const TTerminalOrderLine &line : orders.at(positions.at(chosen)).Lines)
        if (!line.Barcode.trimmed().isEmpty())
            lines.append(line.Barcode.trimmed() + u' ' + FloatToStr(TerminalQuantity(line.Thousandths)) +
                         QStringLiteral(" 0"));
    return true;
}

void TCompareForm::ShowInput(int input)
{
    if (Inputs[input].isEmpty())
        return;
    // A throwaway copy of the input for viewing, so nothing done in the list form gets back into
    // Inputs. It is declared before the form and therefore outlives it.
    TdxMemData table;
    table.AddField(QStringLiteral("IT_CODE"), ftString, 25).SetDisplayLabel(tr("Κωδικός"));
    table.AddField(QStringLiteral("IT_BARCODE"), ftString, 15).SetDisplayLabel(QStringLiteral("Barcode"));
    table.AddField(QStringLiteral("IT_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    table.AddField(QStringLiteral("IT_QUANT"), ftFloat).SetDisplayLabel(tr("Ποσότητα"));
    table.AddField(QStringLiteral("IT_VALUE"), ftFloat).SetDisplayLabel(tr("Αξία"));
    table.AddField(QStringLiteral("INPUT"), ftString, 250).SetDisplayLabel(tr("Είσοδος"));
    table.Open();
    for (const TCompareInputRow &row : std::as_const(Inputs[input])) {
        table.Append();
        table.FieldByName(QStringLiteral("IT_CODE")).SetAsString(row.Code);
        table.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(row.Barcode);
        table.FieldByName(QStringLiteral("IT_DESC")).SetAsString(row.Description);
        table.FieldByName(QStringLiteral("IT_QUANT")).SetAsFloat(row.Quantity);
        table.FieldByName(QStringLiteral("IT_VALUE")).SetAsFloat(row.Value);
        table.FieldByName(QStringLiteral("INPUT")).SetAsString(row.Input);
        table.Post();
    }
    table.First();
    T_ListForm list(this);
    list.setWindowTitle((input == 0 ? tr("Είσοδος - 1 (") : tr("Είσοδος - 2 (")) + SourceBox[input]->currentText() +
                        u')');
    list.SrcList->SetDataSet(&table);
    list.exec();
}

void TCompareForm::Compare()
{
    const bool values = BothDocuments();
    // Set before the checks for empty inputs, so the columns fit the chosen sources even when no
    // comparison follows.
    for (int column = 6; column <= 8; ++column)
        ResultGrid->setColumnHidden(column, !values);
    if (Inputs[0].isEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν δεδομένα στη είσοδο 1"), QString(), MessageIcon::Information);
        return;
    }
    if (Inputs[1].isEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν δεδομένα στη είσοδο 2"), QString(), MessageIcon::Information);
        return;
    }
    const TWaitCursor wait;
    Result = CompareInputs(Inputs[0], Inputs[1], values);
    FillResultTable();
}

// Rebuilds the grid's table from Result; with an empty Result it just empties the table. The
// controls are disabled for the whole rebuild, so the grid does not follow every appended row, and
// each path through here has to reach EnableControls.
void TCompareForm::FillResultTable()
{
    const bool values = BothDocuments();
    ResultMD->DisableControls();
    ResultMD->SetSortedField(QString());
    // Closing and reopening is what empties the table; no other step here removes the former rows.
    ResultMD->Close();
    ResultMD->Open();
    // A side without a number leaves its field null, so the grid can tell an item missing from one
    // input apart from one listed there with quantity 0.
    const auto setOptional = [this](const char *name, const std::optional<double> &value) {
        if (value)
            ResultMD->FieldByName(QLatin1String(name)).SetAsFloat(*value);
    };
    for (const TCompareResultRow &row : std::as_const(Result)) {
        ResultMD->Append();
        ResultMD->FieldByName(QStringLiteral("IT_CODE")).SetAsString(row.Code);
        ResultMD->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(row.Barcode);
        ResultMD->FieldByName(QStringLiteral("IT_DESC")).SetAsString(row.Description);
        setOptional("IT_QUANT1", row.Quantity1);
        setOptional("IT_QUANT2", row.Quantity2);
        ResultMD->FieldByName(QStringLiteral("DIFFERENCE")).SetAsFloat(row.Difference());
        setOptional("IT_VALUE1", row.Value1);
        setOptional("IT_VALUE2", row.Value2);
        if (values)
            ResultMD->FieldByName(QStringLiteral("DIFFERENCE2")).SetAsFloat(row.ValueDifference());
        ResultMD->FieldByName(QStringLiteral("TYPE")).SetAsInteger(row.Type);
        ResultMD->FieldByName(QStringLiteral("IT_ID")).SetAsInteger(row.ItemId);
        ResultMD->FieldByName(QStringLiteral("TYPEDESC")).SetAsString(CompareVerdictText(row.Type));
        ResultMD->Post();
    }
    // The result comes sorted by barcode; a click on a column title sorts it again.
    ResultMD->SetSortOptions({});
    ResultMD->SetSortedField(QStringLiteral("IT_BARCODE"));
    ResultMD->First();
    ResultMD->EnableControls();
}

void TCompareForm::TitleClick(int column)
{
    const QList<TDBGrid::TColumn> columns = ResultGrid->Columns();
    if (column < 0 || column >= columns.size())
        return;
    const QString field = columns.at(column).FieldName;
    // Flips the one bit for descending order and leaves the field as it is. As a new result is
    // sorted by IT_BARCODE ascending, the very first click on that title already turns it to
    // descending; a click on another title starts ascending.
    if (ResultMD->SortedField() == field) {
        ResultMD->SetSortOptions(ResultMD->SortOptions() ^ TdxMemData::soDesc);
    } else {
        ResultMD->SetSortOptions({});
        ResultMD->SetSortedField(field);
    }
    ResultMD->First();
}

int TCompareForm::FillReport(const QList<int> &types)
{
    // Emptied by closing and reopening, as in FillResultTable, so a second printing does not
    // repeat the rows of the first.
    ReportMD->Close();
    ReportMD->Open();
    const bool values = BothDocuments();
    TdxMemData &result = *ResultMD;
    const TField &type = result.FieldByName(QStringLiteral("TYPE"));
    // In the order the grid shows.
    for (int row = 0; row < result.RecordCount(); ++row) {
        if (!types.contains(result.ValueAt(row, type).toInt()))
            continue;
        ReportMD->Append();
        for (const char *name : {"IT_CODE", "IT_BARCODE", "IT_DESC", "IT_QUANT1", "IT_QUANT2", "DIFFERENCE", "TYPEDESC"})
            ReportMD->FieldByName(QLatin1String(name)).SetValue(result.ValueAt(row, result.FieldByName(QLatin1String(name))));
        if (values) {
            for (const char *name : {"IT_VALUE1", "IT_VALUE2", "DIFFERENCE2"})
                ReportMD->FieldByName(QLatin1String(name))
                    .SetAsFloat(result.ValueAt(row, result.FieldByName(QLatin1String(name))).toDouble());
        }
        ReportMD->Post();
    }
    ReportMD->First();
    return ReportMD->RecordCount();
}

void TCompareForm::PrintResults()
{
    // Nothing is offered for printing before a comparison has given rows.
    if (Result.isEmpty())
        return;
    TMultiSelector selector(this);
    for (int type = 0; type <= 4; ++type)
        selector.Items.append(QString::number(type) + u'-' + CompareVerdictText(type));
    selector.resize(310, selector.height());
    if (selector.exec() != mrOk)
        return;
    QList<int> types;
    // The selection comes back as numbers counted from 1, parted by commas, while verdicts count
    // from 0. "1,3" therefore gives the types 0 and 2. Empty parts are skipped, so an empty
    // selection gives no types and ends the printing.
    for (const QString &key : selector.Selection.split(u',', Qt::SkipEmptyParts))
        types.append(key.toInt() - 1);
    if (types.isEmpty())
        return;
    if (FillReport(types) > 0)
        ShowPrintDestination(*ReportMD, windowTitle(), this);
}

void TCompareForm::closeEvent(QCloseEvent *event)
{
    // Closing takes two steps while a result is shown: the first one only clears the result and
    // keeps the window, the next one closes it. The inputs and the chosen sources survive the
    // first step, so the comparison can be run again at once.
    if (!Result.isEmpty()) {
        Result.clear();
        FillResultTable();
        event->ignore();
        return;
    }
    T_BForm::closeEvent(event);
}
