/*
 * Builds the two dialogs that print item labels and loyalty-card labels from drawn designs. Each
 * constructor sets up two queries, one filtered by the ranges typed in the parameter rows and one
 * that looks up codes for the list, and hands the first to the base form with SetLabelSource.
 * FormCreate attaches the look-up to the list columns, so the imports, which write a code into a
 * new list row and post it, count on it having run. The item imports differ on a refused row: file
 * imports collect it, terminal orders report it and go on, store documents and purchases stop
 * there.
 */
#include "ItemPrintLabels.h"

#include "LabelLists.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <documents/import/TerminalImport.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/MultiSelect.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

namespace {

// Shared by the ItemSource and ItemLookup selects, so a column added here reaches both. The stored
// ratio is selected under the name IT_STOREDRATIO because IT_IVRATIO is the name of the calculated
// field that AddHiddenItemFields creates; CalcItemUnitPrice reads the one to work out the other.
const QString ItemColumns = QStringLiteral(
    "IT.IT_ID, IT.IT_CODE, IT.IT_SUPCODE, IT.IT_WGTM, IT.IT_ORDERLIMIT, IT.IT_MARKUP, IT.IT_STOCKPOS, "
    "IT.IT_COMMENTS, IT.IT_COMMONPRICE, IT.IT_LOTSIZE, IT.IT_SUPPRICE, IT.IT_SUPLDATE, IT.IT_IMAGE, IT.IT_ICON, "
    "IT.IT_IVRATIO AS IT_STOREDRATIO, IT.IT_SUGGPRICE, IT.IT_STOCKVALUE2, IT.IT_STOCKVALUE3, IT.IT_STOCKVALUE4, "
    "IT.IT_LOTNO, IT.IT_ORIGIN, IT.IT_VARIETY, IT.VAT_ID, "
    "IP.IP_ID, IP.IT_BARCODE, IP.IT_DESC AS IT_DESC1, IP.IT_DESC2 AS IT_DESC21, IP.IP_DATEVALID1, "
    "IP.IP_DATEVALID2, IP.IP_PRICE, IP.VAT_CODE, IP.IP_UPDATETIME, IP.IP_POINT, IP.DP_NO, IP.IP_COLOR, "
    "IP.IP_SIZE, IP.IP_WHPRICE, IVL.IVR_ID, IVL.IVR_VOL, IVL.IVR_RATIO");

// One row of the table below. The constructor turns each row into a field of ItemSource, in table
// order.
struct TItemField
{
    // Has to match a column or alias of the ItemSource select: SU_CODE1, for example, is the alias
    // given there to SU2.SU_CODE.
    const char *Name;
    TFieldType Type;
    // Source text that Tr translates when the field is made. FieldNameByDisplayLabel finds a field
    // by its label and stops at the first match, so no two rows may share one.
    const char *Label;
    // The real column behind the field, or empty. It matters for aliases: IT_DESC21 exists only in
    // the select list, while a WHERE clause has to say IP.IT_DESC2.
    const char *Origin;
};

// The item fields a design can bind, the visible ones first.
const TItemField ItemFields[] = {
    {"IT_BARCODE", ftString, "BarCode", "IP.IT_BARCODE"},
    {"IT_DESC21", ftString, "Συν.Περιγραφή", "IP.IT_DESC2"},
    {"IT_CODE", ftString, "Κωδικός", "IT.IT_CODE"},
    {"IT_WGTM", ftInteger, "Μνήμη", "IT.IT_WGTM"},
    {"IT_SUPCODE", ftString, "Κωδ/ση Προμηθευτή", "IT.IT_SUPCODE"},
    {"PRICE2", ftFloat, "Αρχική Τιμή", ""},
    {"IP_DATEVALID1", ftDate, "Έναρξη", ""},
    {"IP_DATEVALID2", ftDate, "Λήξη", ""},
    {"IP_PRICE", ftFloat, "Τιμή Λιανικής", ""},
    {"IT_DESC1", ftString, "Περιγραφή", "IP.IT_DESC"},
    {"VAT_CODE", ftString, "Κατ.ΦΠΑ", ""},
    {"IP_UPDATETIME", ftDateTime, "Ημ/νία Αλλαγής Τιμής", ""},
    {"IP_POINT", ftInteger, "Πόντοι", ""},
    {"DP_NO", ftSmallint, "Φορολογικό Τμήμα", ""},
    {"IT_ORDERLIMIT", ftFloat, "Όριο αναπαραγγελίας", ""},
    {"IT_MARKUP", ftFloat, "Markup είδους", ""},
    {"IT_STOCKPOS", ftString, "Θέση / Ράφι", ""},
    {"IT_COMMENTS", ftMemo, "Σχόλια", ""},
    {"IT_COMMONPRICE", ftString, "Ενιαία τιμή", ""},
    {"IT_LOTSIZE", ftInteger, "Σχέση μονάδων", ""},
    {"IT_SUPPRICE", ftFloat, "Συμφωνία Τιμής προμηθευτή", ""},
    {"IT_SUPLDATE", ftDate, "Ημ/νία συμφ.τιμής προμηθευτή", ""},
    {"IT_IMAGE", ftBlob, "Εικόνα", ""},
    {"IT_ICON", ftBlob, "Εικονίδιο", ""},
    {"IP_COLOR", ftString, "Χρώμα", ""},
    {"IP_SIZE", ftString, "Μέγεθος", ""},
    {"IF1_CODE", ftString, "Κωδικός Χαρ/κού 1", ""},
    {"IF1_DESC", ftString, "Περιγραφή Χαρ/κού 1", ""},
    {"IF2_CODE", ftString, "Κωδικός Χαρ/κού 2", ""},
    {"IF2_DESC", ftString, "Περιγραφή Χαρ/κού 2", ""},
    {"IF3_CODE", ftString, "Κωδικός Χαρ/κού 3", ""},
    {"IF3_DESC", ftString, "Περιγραφή Χαρ/κού 3", ""},
    {"IF4_CODE", ftString, "Κωδικός Χαρ/κού 4", ""},
    {"IF4_DESC", ftString, "Περιγραφή Χαρ/κού 4", ""},
    {"IT_SUGGPRICE", ftFloat, "Ενδεικτική Τιμή Λιανικής", ""},
    {"IP_WHPRICE", ftFloat, "Χονδρική Τιμή", ""},
    {"SU_CODE", ftString, "Μονάδα Μέτρησης 1 (Κωδ)", ""},
    {"SU_DESC", ftString, "Μονάδα Μέτρησης 1", ""},
    {"SU_CODE1", ftString, "Μονάδα Μέτρησης 2 (Κωδ)", ""},
    {"SU_DESC1", ftString, "Μονάδα Μέτρησης 2", ""},
    {"SU_CODE2", ftString, "Μονάδα Μέτρησης 3 (Κωδ)", ""},
    {"SU_DESC2", ftString, "Μονάδα Μέτρησης 3", ""},
    {"SU_CODE3", ftString, "Μονάδα Μέτρησης 4 (Κωδ)", ""},
    {"SU_DESC3", ftString, "Μονάδα Μέτρησης 4", ""},
    {"IT_STOCKVALUE2", ftFloat, "Σχέση Μονάδα Μέτρησης 1", ""},
    {"IT_STOCKVALUE3", ftFloat, "Σχέση Μονάδα Μέτρησης 2", ""},
    {"IT_STOCKVALUE4", ftFloat, "Σχέση Μονάδα Μέτρησης 3", ""},
    {"IT_LOTNO", ftString, "Παρτίδα", ""},
    {"IT_ORIGIN", ftString, "Προέλευση", ""},
    {"IT_VARIETY", ftString, "Ποικιλία", ""},
};

// Translates in the context of TItemPrintLabels, so free functions and table texts use the same
// translations as tr() inside the class.
QString Tr(const char *text) { return QCoreApplication::translate("TItemPrintLabels", text); }

// The key and setting columns that designs are not offered.
void AddHiddenItemFields(TDataSet &items)
{
    // Hidden, yet still needed: CalcItemUnitPrice reads IVR_VOL from here, and IVR_RATIO and
    // IT_STOREDRATIO from the lines below.
    for (const char *name : {"IT_ID", "IP_ID", "VAT_ID", "IVR_ID", "IVR_VOL"})
        items.AddField(QLatin1String(name), ftInteger).SetVisible(false);
    items.AddField(QStringLiteral("IVR_RATIO"), ftFloat).SetVisible(false);
    items.AddField(QStringLiteral("IT_STOREDRATIO"), ftFloat).SetVisible(false);
    // The two calculated fields have no column behind them; the OnCalcFields handler fills them
    // for the current record. The select for ItemSource brings the table's own IVR_DESC as
    // IVR_TEXT, which keeps that name free for the calculated one.
    items.AddField(QStringLiteral("IT_IVRATIO"), ftFloat, 0, fkCalculated).SetDisplayLabel(Tr("Τιμή Μονάδος"));
    items.AddField(QStringLiteral("IVR_DESC"), ftString, 20, fkCalculated).SetDisplayLabel(Tr("Σχέση Μονάδος"));
    items.FieldByName(QStringLiteral("IT_IVRATIO")).SetVisible(false);
    items.FieldByName(QStringLiteral("IVR_DESC")).SetVisible(false);
}

} // namespace

// Serves as the OnCalcFields handler of both item queries. A data set that uses it must have
// IT_STOREDRATIO, IP_PRICE, IVR_RATIO and IVR_VOL as well as the two calculated fields, since each
// is fetched by name.
void CalcItemUnitPrice(TDataSet &items)
{
    const double stored = items.FieldByName(QStringLiteral("IT_STOREDRATIO")).AsFloat();
    const double price = items.FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
    const double ratio = items.FieldByName(QStringLiteral("IVR_RATIO")).AsFloat();
    // The number of money decimals is read from the settings at each calculation, so it is not
    // fixed when the form is built.
    items.FieldByName(QStringLiteral("IT_IVRATIO"))
        .SetComputedValue(LabelUnitPrice(price, ratio, stored, AppSettings().MoneyDecimals));
    items.FieldByName(QStringLiteral("IVR_DESC"))
        .SetComputedValue(LabelUnitName(items.FieldByName(QStringLiteral("IVR_VOL")).AsInteger()));
}

// A QDateEdit always holds some date, so the lowest one, 1 January 1900, stands for "no date".
// OptionalDate turns it back into a null date; the two functions must agree on this.
QDateEdit *NewOptionalDateEdit(QWidget *parent)
{
    auto *edit = new TDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    edit->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows this text in place of the minimum date. It has to be a blank and not an empty
    // string, because an empty string switches the special text off and 01/01/1900 would appear.
    edit->setSpecialValueText(QStringLiteral(" "));
    // Starts the field as blank. The minimum must be set before this line, as it is read back
    // here.
    edit->setDate(edit->minimumDate());
    return edit;
}

// Answers a null QDate for a blank field, so 1 January 1900 itself can't be used as a limit; 2
// January 1900 is the earliest date that comes through.
QDate OptionalDate(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate() ? QDate() : edit->date();
}

// Prepares the queries, fields, parameter rows and import menu. The look-ups are not attached to
// the list here but in FormCreate.
TItemPrintLabels::TItemPrintLabels(QWidget *parent)
    : T_PrintDrawnLabel(1, parent)
    , ItemSource(new TFIBDataSet(this))
    , ItemLookup(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("ItemPrintLabels"));
    ItemSource->setObjectName(QStringLiteral("ItemSource"));
    ItemSource->SetSelectSQL(
        QStringLiteral("SELECT ") + ItemColumns
        + QStringLiteral(", IVL.IVR_DESC AS IVR_TEXT, SU.SU_CODE, SU.SU_DESC, SU2.SU_CODE AS SU_CODE1, "
                         "SU2.SU_DESC AS SU_DESC1, SU3.SU_CODE AS SU_CODE2, SU3.SU_DESC AS SU_DESC2, "
                         "SU4.SU_CODE AS SU_CODE3, SU4.SU_DESC AS SU_DESC3, IP1.IP_PRICE AS PRICE2, "
                         "IF1.IF_CODE IF1_CODE, IF1.IF_DESC IF1_DESC, IF2.IF_CODE IF2_CODE, IF2.IF_DESC IF2_DESC, "
                         "IF3.IF_CODE IF3_CODE, IF3.IF_DESC IF3_DESC, IF4.IF_CODE IF4_CODE, IF4.IF_DESC IF4_DESC "
                         "FROM ITEMPRICE IP "
                         "LEFT OUTER JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                         "LEFT OUTER JOIN ITEMVOLUMERATIO IVL ON IVL.IVR_ID = IT.IVR_ID "
                         "LEFT OUTER JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID "
                         "LEFT OUTER JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID "
                         "LEFT OUTER JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID "
                         "LEFT OUTER JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID "
                         "LEFT OUTER JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID "
                         "LEFT OUTER JOIN STOCKUNIT SU2 ON SU2.SU_ID = IT.SU2_ID "
                         "LEFT OUTER JOIN STOCKUNIT SU3 ON SU3.SU_ID = IT.SU3_ID "
                         "LEFT OUTER JOIN STOCKUNIT SU4 ON SU4.SU_ID = IT.SU4_ID "
                         "LEFT OUTER JOIN ITEMPRICE IP1 ON IP1.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE, 1, 0)) "
                         "WHERE /*FLT1*/ IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE, 0, 0))"));
    // Counts table rows so that only the first six, IT_BARCODE to PRICE2, start visible. Moving or
    // inserting a row near the top of ItemFields therefore changes which columns show.
    int visible = 0;
    for (const TItemField &item : ItemFields) {
        TField &field = ItemSource->AddField(QLatin1String(item.Name), item.Type);
        field.SetDisplayLabel(Tr(item.Label));
        field.SetOrigin(QLatin1String(item.Origin));
        field.SetVisible(visible++ < 6);
        if (item.Type == ftFloat)
            field.SetDisplayFormat(QStringLiteral("0.00"));
    }
    ItemSource->FieldByName(QStringLiteral("IT_BARCODE")).SetDisplayWidth(15);
    ItemSource->FieldByName(QStringLiteral("IT_COMMENTS")).SetVisible(false);
    // The unit text as stored in the table; the IVR_DESC field shown under its own label is the
    // calculated one.
    ItemSource->AddField(QStringLiteral("IVR_TEXT"), ftString).SetVisible(false);
    AddHiddenItemFields(*ItemSource);
    // The handler captures nothing and works on the data set it is given, so it does not depend on
    // the lifetime of the form.
    ItemSource->OnCalcFields = [](TDataSet &items) { CalcItemUnitPrice(items); };
    SetLabelSource(ItemSource);

    ItemLookup->setObjectName(QStringLiteral("ItemLookup"));
    ItemLookup->SetTag(-1);
    // Looks up items for the list with the shared columns, but without the features, stock units
    // and PRICE2 of ItemSource. The third GETPRICE argument is the parameter :ACC_PRICEID, where
    // ItemSource passes a fixed 0. QUANT is a constant 1, one label per item found.
    ItemLookup->SetSelectSQL(QStringLiteral("SELECT ") + ItemColumns
                             + QStringLiteral(", 1 AS QUANT FROM ITEMPRICE IP JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
                                              "LEFT OUTER JOIN ITEMVOLUMERATIO IVL ON IVL.IVR_ID = IT.IVR_ID "
                                              "WHERE /*FLT1*/ IP.IP_ID = (SELECT IP_ID FROM "
                                              "GETPRICE(IP.IT_BARCODE, 0, :ACC_PRICEID))"));
    AddHiddenItemFields(*ItemLookup);
    ItemLookup->OnCalcFields = [](TDataSet &items) { CalcItemUnitPrice(items); };

    Code1 = new QLineEdit(PanMain);
    Code2 = new QLineEdit(PanMain);
    Barcode1 = new QLineEdit(PanMain);
    Barcode2 = new QLineEdit(PanMain);
    for (QLineEdit *edit : {Code1, Code2})
        edit->setMaxLength(15);
    for (QLineEdit *edit : {Barcode1, Barcode2})
        edit->setMaxLength(25);
    ValidDate1 = NewOptionalDateEdit(PanMain);
    ValidDate2 = NewOptionalDateEdit(PanMain);
    // Lays two edits side by side as "from" and "to". The returned row has no parent yet; addRow
    // on ParamLayout takes it over.
    const auto range = [this](QWidget *from, QWidget *to) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("από"), PanMain));
        row->addWidget(from, 1);
        row->addWidget(new QLabel(tr("έως"), PanMain));
        row->addWidget(to, 1);
        return row;
    };
    ParamLayout->addRow(tr("Κωδικός είδους"), range(Code1, Code2));
    ParamLayout->addRow(tr("BarCode"), range(Barcode1, Barcode2));
    ParamLayout->addRow(tr("Ημερ/νία Αλλαγής"), range(ValidDate1, ValidDate2));

    ListMenu->addSeparator();
    ListMenu->addAction(tr("Εισαγωγή ειδών από αρχείο"), this, [this] { ImportFileClick(); });
    ListMenu->addAction(tr("Εισαγωγή από Φορ.Τερματικό"), this, [this] { ImportTerminalClick(); });
    ListMenu->addAction(tr("Εισαγωγή απο Αγορές"), this, [this] { ImportPurchaseClick(); });
    ListMenu->addAction(tr("Εισαγωγή από Φορ.Τερματικό"), this, [this] { ImportStoreDocumentClick(); });
    // Kept in a member and not called directly, so that the dialog can be swapped without touching
    // ImportFileClick.
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*.*)"));
    };
    SetClientSize(QSize(750, 480));
}

TItemPrintLabels::~TItemPrintLabels() = default;

// Attaches one look-up query to six list columns, so a row can be started from any of them.
// AddListRow relies on the one for IT_BARCODE. Being virtual, this must run after construction: a
// call from the base constructor would not reach it.
void TItemPrintLabels::FormCreate()
{
    T_PrintDrawnLabel::FormCreate();
    for (const char *name : {"IT_BARCODE", "IT_CODE", "IT_DESC1", "IT_DESC21", "IT_WGTM", "IT_SUPCODE"})
        SetListLookup(QLatin1String(name), ItemLookup);
}

// Switches to the list first and only then previews, so the preview works on the list whatever
// mode the user had chosen.
void TItemPrintLabels::OkButtonClick()
{
    SetListMode(true);
    PreviewButtonClick();
}

// Turns the parameter rows into the condition for ItemSource. Blank dates go in as null dates
// through OptionalDate, not as 01/01/1900.
void TItemPrintLabels::SetPrmValues()
{
    ItemSource->SetFilter(ItemLabelCondition(Code1->text(), Code2->text(), Barcode1->text(), Barcode2->text(),
                                             OptionalDate(ValidDate1), OptionalDate(ValidDate2)));
}

// The single way into the list for the item imports. The code is written to IT_BARCODE, so it is
// taken as a barcode and not as an item code. On false the list is left without the refused row,
// and the caller decides whether to go on.
bool TItemPrintLabels::AddListRow(const QString &code, int quantity, const double *price)
{
    SetListMode(true);
    // A row the user left half typed is dropped, not posted, before the new one is appended.
    if (List->State() == dsInsert || List->State() == dsEdit)
        List->Cancel();
    List->Append();
    try {
        // The barcode goes in first and the quantity after it, so the caller's quantity is the
        // last one written, whatever the look-up, whose select answers a QUANT of 1, has put in
        // the row.
        List->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(code);
        List->FieldByName(QStringLiteral("QUANT")).SetAsInteger(quantity);
        // Without a price PRICE2 is not touched. A price of 0 is still written, since the test is
        // on the pointer and not on the value.
        if (price)
            List->FieldByName(QStringLiteral("PRICE2")).SetAsFloat(*price);
        List->Post();
    } catch (const EAbort &) {
        // Takes the unfinished row out again, so the next import line starts from a clean list.
        // Only these two exception types mean "refused"; others pass on to the caller with the row
        // still open.
        List->Cancel();
        return false;
    } catch (const DataSetError &) {
        List->Cancel();
        return false;
    }
    return true;
}

// Adds one list row per non-blank line and goes on after a refused one. The result holds the
// refused lines, trimmed but otherwise as read, so they can be shown to the user. It is also empty
// when ReadImportLines answers false.
QStringList TItemPrintLabels::ImportFile(const QString &fileName)
{
    QStringList lines;
    QStringList missed;
    if (!ReadImportLines(fileName, lines))
        return missed;
    // as_const keeps the loop from detaching, and so copying, the shared list.
    for (const QString &line : std::as_const(lines)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const TLabelFileLine read = ReadLabelFileLine(trimmed);
        // The price is passed by the address of a local record, which is enough because AddListRow
        // reads it before it returns.
        if (!AddListRow(read.Code, read.Quantity, &read.Price))
            missed.append(trimmed);
    }
    return missed;
}

void TItemPrintLabels::ImportFileClick()
{
    // Calling an empty std::function throws, so an unset ChooseFile is treated like a cancelled
    // dialog.
    const QString fileName = ChooseFile ? ChooseFile() : QString();
    if (fileName.isEmpty())
        return;
    const QStringList missed = ImportFile(fileName);
    if (!missed.isEmpty())
        ShowMessageKind(tr("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\n") + missed.join(QStringLiteral("\r\n")),
                        QString(), MessageIcon::Warning);
}

// Adds the lines of all the orders picked. A refused barcode is shown in its own message and the
// loop goes on, so one unknown item does not cost the rest of the order.
void TItemPrintLabels::ImportTerminalClick()
{
    // Done before anything is received, so list mode stays on even if the user then cancels.
    SetListMode(true);
    const QList<TTerminalOrder> orders = PickTerminalLabelOrders(this);
    if (orders.isEmpty())
        return;
    // Created after the pick, so the wait cursor covers the filling of the list and not the
    // selection dialog. It lasts until the function returns.
    const TCursorGuard wait;
    for (const TTerminalOrder &order : orders) {
        for (const TTerminalOrderLine &line : order.Lines) {
            if (line.Barcode.trimmed().isEmpty())
                continue;
            if (!AddListRow(line.Barcode.trimmed(), HandheldLabelQuantity(line.Thousandths)))
                ShowMessageKind(line.Barcode.trimmed(), QString(), MessageIcon::Warning);
        }
    }
}

// An empty optional means that nothing was picked, either because the user cancelled or because
// there was no document to pick. A purchase without lines gives an empty list instead, so callers
// can tell the two apart.
std::optional<QList<std::pair<QString, double>>> PickPurchaseLabelLines(QWidget *parent, bool inForceOnly)
{
    TFIBDataSet documents(parent);
    documents.SetTag(-1);
    // Lists documents of kind type 1 dated from the first day of the working fiscal year on,
    // newest first. RC_ID and RC_POS are selected only to find the lines afterwards and get no
    // labelled column.
    documents.SetSelectSQL(
        QStringLiteral("SELECT RC.RC_ID, RC.RC_POS, RC.RC_DATE, RC.RC_TIME, RC.RC_VALUE, ACC.ACC_NAME, "
                       "(DS.DS_CODE||RC.RC_NO) AS DOC "
                       "FROM RECEIPT RC JOIN DOCSERIES DS ON RC.DS_ID=DS.DS_ID JOIN DOCKIND DK ON DS.DK_ID=DK.DK_ID "
                       "JOIN ACCOUNT ACC ON RC.ACC_ID=ACC.ACC_ID WHERE DK.DK_TYPE=1 AND RC_DATE >= "
                       "(SELECT FY_DATE1 FROM FISCALYEAR WHERE FY_ID = :FYID)")
        + (inForceOnly ? QStringLiteral(" AND RC.RC_STATE=0") : QString())
        + QStringLiteral(" ORDER BY RC.RC_DATE DESC, RC.RC_TIME DESC"));
    documents.AddField(QStringLiteral("DOC"), ftString).SetDisplayLabel(QObject::tr("Παραστατικό"));
    documents.AddField(QStringLiteral("RC_DATE"), ftDate).SetDisplayLabel(QObject::tr("Ημ/νία"));
    documents.AddField(QStringLiteral("RC_TIME"), ftTime).SetDisplayLabel(QObject::tr("Ώρα"));
    documents.AddField(QStringLiteral("ACC_NAME"), ftString).SetDisplayLabel(QObject::tr("Προμηθευτής"));
    documents.AddField(QStringLiteral("RC_VALUE"), ftFloat).SetDisplayLabel(QObject::tr("Πληρωτέο"));
    documents.ParamByName(QStringLiteral("FYID")).SetValue(MainState().FiscalYearId);
    documents.Open();
    // Declared after the data set it shows, so it is destroyed first and its grid never points at
    // a data set that is gone.
    T_ListForm pick(parent);
    pick.setWindowTitle(QObject::tr("Λίστα Αγορών"));
    pick.SrcList->SetDataSet(&documents);
    // After OK the data set still stands on the row chosen in the list; the values bound below are
    // read from that row.
    if (pick.exec() != mrOk || documents.IsEmpty())
        return std::nullopt;
    fb::Query lines(&DataMod->IBTransaction,
                    QStringLiteral("SELECT IT_BARCODE, IS_QUANT FROM ITEMSALE WHERE RC_ID=:RC_ID AND IS_POS=:RC_POS"));
    // The lines are matched on RC_ID and RC_POS together, as the query needs both to name one
    // document.
    lines.setParam(QStringLiteral("RC_ID"), documents.FieldByName(QStringLiteral("RC_ID")).Value());
    lines.setParam(QStringLiteral("RC_POS"), documents.FieldByName(QStringLiteral("RC_POS")).Value());
    lines.execute();
    QList<std::pair<QString, double>> items;
    while (lines.next())
        items.append({lines.asString(0), lines.asDouble(1)});
    return items;
}

// Receives, offers and answers orders without touching the list itself. Each way out before the
// selection gives an empty list, so the caller needs only one test.
QList<TTerminalOrder> PickTerminalLabelOrders(QWidget *parent)
{
    QList<TTerminalOrder> orders;
    QString error;
    // ReceiveTerminalOrders() answers a callable that may be unset, so it is tested before it is
    // called. A failure with no error text ends silently.
    if (!ReceiveTerminalOrders() || !ReceiveTerminalOrders()(orders, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return {};
    }
    // Offers only what TerminalDocumentChoice picks for labels. Positions runs parallel to Texts
    // and holds the place of each text in orders, counted from 1.
    const TTerminalChoice choice = TerminalDocumentChoice(orders, TerminalRecordKind::Labels);
    if (choice.Texts.isEmpty())
        return {};
    TMultiSelector selector(parent);
    selector.Items = choice.Texts;
    if (selector.exec() != mrOk)
        return {};
    QList<TTerminalOrder> picked;
    // Selection is a comma-separated list of 1-based places in Texts. With Positions 2, 4, 5 a
    // selection of "3,1" picks orders[4] and then orders[1], so the order of the selection is
    // kept.
    for (const QString &key : selector.Selection.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int index = key.toInt() - 1;
        // A key that is not a number becomes 0 and so index -1, which is skipped here.
        if (index >= 0 && index < choice.Positions.size())
            picked.append(orders[choice.Positions[index] - 1]);
    }
    return picked;
}

// Reads one "code quantity" pair per line of the text received. Rows added before a refused one
// stay in the list.
void TItemPrintLabels::ImportStoreDocumentClick()
{
    QString text;
    QString error;
    // The blank passed here is the separator asked for between fields; it has to match the one
    // used to split the lines below.
    if (!SelectStoreDocumentLines() || !SelectStoreDocumentLines()({5}, QLatin1Char(' '), text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return;
    }
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming also drops a carriage return at the line end, and skipping empty parts lets
        // several blanks count as one separator.
        const QStringList fields = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        // The first refused row ends the import.
        if (!AddListRow(fields[0], StoreDocumentQuantity(fields.value(1))))
            return;
    }
}

// Replaces the list with one row per line of a purchase. The purchased quantities are ignored:
// each row asks for 1 label. The first refused barcode ends the import.
void TItemPrintLabels::ImportPurchaseClick()
{
    if (AskQuestion(tr("Θα δημιουργηθεί νέα λίστα με τα είδη του παραστατικού\r\nΕπιβεβαίωση;"), QString(), mrYes)
        != mrYes)
        return;
    QStringList barcodes;
    // value_or returns its list by value, so the loop owns it and does not depend on the temporary
    // optional.
    for (const auto &line : PickPurchaseLabelLines(this, false).value_or(QList<std::pair<QString, double>>()))
        barcodes.append(line.first);
    if (barcodes.isEmpty())
        return;
    SetListMode(true);
    // Reached only with at least one barcode in hand, so a cancelled pick or a purchase without
    // lines leaves the present list alone.
    List->Close();
    List->Open();
    for (const QString &barcode : std::as_const(barcodes)) {
        if (!AddListRow(barcode.trimmed(), 1))
            return;
    }
}

// The card counterpart of TItemPrintLabels, with its own queries and a file import only.
// OkButtonClick is not overridden, so the mode chosen in the form is respected as the base class
// handles it.
TCardPrintLabels::TCardPrintLabels(QWidget *parent)
    : T_PrintDrawnLabel(2, parent)
    , CardSource(new TFIBDataSet(this))
    , CardLookup(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("CardPrintLabels"));
    setWindowTitle(tr("Εκτύπωση Καρτών (Loyalty Cards)"));
    CardSource->setObjectName(QStringLiteral("CardSource"));
    CardSource->SetSelectSQL(QStringLiteral("SELECT CD_CODE, CD_NAME FROM CARD /*FLT1*/"));
    TField &code = CardSource->AddField(QStringLiteral("CD_CODE"), ftString, 15);
    code.SetDisplayLabel(tr("Κωδικός"));
    TField &name = CardSource->AddField(QStringLiteral("CD_NAME"), ftString, 39);
    name.SetDisplayLabel(tr("Ονοματεπώνυμο"));
    SetLabelSource(CardSource);
    CardLookup->setObjectName(QStringLiteral("CardLookup"));
    CardLookup->SetTag(-1);
    // The constant QUANT of 1 gives a looked-up card one label.
    CardLookup->SetSelectSQL(QStringLiteral("SELECT C.CD_CODE, C.CD_NAME, 1 AS QUANT FROM CARD C /*FLT1*/"));

    Code1 = new QLineEdit(PanMain);
    Code2 = new QLineEdit(PanMain);
    for (QLineEdit *edit : {Code1, Code2})
        edit->setMaxLength(15);
    ValidDate1 = NewOptionalDateEdit(PanMain);
    ValidDate2 = NewOptionalDateEdit(PanMain);
    auto *codes = new QHBoxLayout;
    codes->addWidget(new QLabel(tr("από"), PanMain));
    codes->addWidget(Code1, 1);
    codes->addWidget(new QLabel(tr("έως"), PanMain));
    codes->addWidget(Code2, 1);
    ParamLayout->addRow(tr("Κωδικός"), codes);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(tr("από"), PanMain));
    dates->addWidget(ValidDate1, 1);
    dates->addWidget(new QLabel(tr("έως"), PanMain));
    dates->addWidget(ValidDate2, 1);
    ParamLayout->addRow(tr("Ημερ/νία"), dates);

    ListMenu->addSeparator();
    ListMenu->addAction(tr("Εισαγωγή καρτών από αρχείο"), this, [this] { ImportFileClick(); });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*.*)"));
    };
}

TCardPrintLabels::~TCardPrintLabels() = default;

// One look-up serves both columns, so a card can be entered by code or by name.
void TCardPrintLabels::FormCreate()
{
    T_PrintDrawnLabel::FormCreate();
    SetListLookup(QStringLiteral("CD_CODE"), CardLookup);
    SetListLookup(QStringLiteral("CD_NAME"), CardLookup);
}

// The date row limits the cards too; blank dates go in as null dates through OptionalDate.
void TCardPrintLabels::SetPrmValues()
{
    CardSource->SetFilter(
        CardLabelCondition(Code1->text(), Code2->text(), OptionalDate(ValidDate1), OptionalDate(ValidDate2)));
}

// Works like the item import but fills CD_CODE and leaves aside any price read from the line. A
// line that fails is returned to the caller and the loop goes on.
QStringList TCardPrintLabels::ImportFile(const QString &fileName)
{
    QStringList lines;
    QStringList missed;
    if (!ReadImportLines(fileName, lines))
        return missed;
    // Switched only once the file has been read, so a failed read leaves the form in its present
    // mode.
    SetListMode(true);
    for (const QString &line : std::as_const(lines)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const TLabelFileLine read = ReadLabelFileLine(trimmed);
        // An open row has to be closed before Append; it is dropped, not posted.
        if (List->State() == dsInsert || List->State() == dsEdit)
            List->Cancel();
        List->Append();
        try {
            List->FieldByName(QStringLiteral("CD_CODE")).SetAsString(read.Code);
            List->FieldByName(QStringLiteral("QUANT")).SetAsInteger(read.Quantity);
            List->Post();
        } catch (const std::exception &) {
            // Removes the unfinished row before the line is noted as missed.
            List->Cancel();
            missed.append(trimmed);
        }
    }
    return missed;
}

void TCardPrintLabels::ImportFileClick()
{
    const QString fileName = ChooseFile ? ChooseFile() : QString();
    if (fileName.isEmpty())
        return;
    const QStringList missed = ImportFile(fileName);
    if (!missed.isEmpty())
        ShowMessageKind(tr("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\n") + missed.join(QStringLiteral("\r\n")),
                        QString(), MessageIcon::Warning);
}
