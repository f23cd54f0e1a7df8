/*
 * Runs the entry window of a document: one header record, its item lines, its payment rows and the
 * totals that tie them together. The constructor builds the data sets, the footer and the default
 * dialogs, and FormCreate then wraps the record cycle's hooks around the handlers already there. A
 * typed value arrives as a field change, in HeaderDataChange or LineDataChange, and is worked out
 * by m_lines or m_payments. The settings of the chosen series, reread in DocumentChanged, decide
 * the columns shown, the fields locked and the source of prices. A save settles the open line
 * first and then has to pass ConfirmSave.
 */
#include "DocumentForm.h"

#include "DocCPay.h"
#include "DocumentConversion.h"
#include "DocumentFiles.h"
#include "DocumentLineImport.h"
#include "DocumentDialogs.h"
#include "DocumentFormParts.h"

#include <documents/model/DocumentTotals.h>
#include <documents/model/EInvoiceChecks.h>
#include <documents/model/PartyDiscount.h>
#include <documents/model/PlatformLines.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <items/variants/TCSDocDataSet.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/displayformat.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using docform::Differs;
using docform::KindFrom;
using docform::KindOf;
using docform::Money;
using docform::MoneyDecimals;
using docform::ReadSlotTotals;
using docform::SetIfDiffers;
using docform::Sql;
using docform::TGuard;
using docform::TRowPass;
using docform::WriteComputed;

// Builds the parts in dependency order and then fills m_dialogs with the default dialogs. The
// dialogs are callables, so another one can be put in their place; the code that runs them tests
// for an empty one first.
TDocumentForm::TDocumentForm(int docType, QWidget *parent)
    : TDocForm(docType, parent)
{
    setObjectName(QStringLiteral("DocumentForm"));
    SkipPaymentDialog = false;
    NoBalanceNotice = false;
    // Look-ups come first: DeclareLines points the item columns at ItemFDS and DeclarePayments
    // points PM_CODE at PayModeCodeFDS, so both data sets must exist by then.
    DeclareLookups();
    DeclareLines();
    DeclarePayments();
    BuildFooter();
    BuildRepresentative();
    BuildCascadeButton();
    m_dialogs.RunDiscountDialog = [](TDocumentForm &form) { return RunCascadeDiscount(form); };
    m_dialogs.RunVatDialog = [](TDocumentForm &form) { return RunVatAnalysis(form); };
    // The answer is true however the dialog was closed; ShowLineDetails does not look at it.
    m_dialogs.RunLineDialog = [](TDocumentForm &form) {
        TDocumentLineForm dialog(form);
        dialog.exec();
        return true;
    };
    m_dialogs.RunPaymentDialog = [](TDocumentForm &form) {
        TDocPaymentForm dialog(form, &form);
        return dialog.exec() == QDialog::Accepted;
    };
    m_dialogs.RunCardDialog = [](TDocumentForm &form) {
        TPaymentCardForm dialog(*form.PaymentFDS, form.IBTransaction(), GetWorkingDate().date(), &form);
        return dialog.exec() == QDialog::Accepted;
    };
    // Copies the header fields the checks need into a plain structure, so the checks do not depend
    // on the form. ConfirmSave would stop the save on false, but this default returns true after
    // showing its warnings.
    m_dialogs.CheckEInvoice = [](TDocumentForm &form) {
        TDataSet &header = *form.DocumentFDS;
        const auto value = [&header](const char *name) { return header.FieldByName(QLatin1String(name)).Value(); };
        TEInvoiceHeader document;
        document.AccId = header.FieldByName(QStringLiteral("ACC_ID")).AsInteger();
        document.TrId = value("TR_ID");
        document.Aaht = value("RC_AAHT");
        document.Adam = value("RC_ADAM");
        document.BudgetType = value("RC_BUDGET_TYPE");
        document.BudgetId = value("RC_BUDGET_ID");
        const TEInvoiceSeries series
            = ReadEInvoiceSeries(form.IBTransaction(), header.FieldByName(QStringLiteral("DS_ID")).AsInteger());
        // The save goes on whatever the warnings say.
        const int dsId = header.FieldByName(QStringLiteral("DS_ID")).AsInteger();
        // The warnings on the header, on the amounts and on the platform lines are joined into one
        // list before the loop starts, so all three checks have run by the time the first message
        // appears.
        for (const QString &warning :
             CheckEInvoiceDocument(form.IBTransaction(), series, document) + CheckEInvoiceAmounts(series, form.Totals())
                 + CheckEInvoicePlatformLines(form.IBTransaction(), dsId, form.Totals(),
                                              PlatformInputsOf(form.IBTransaction(), form.LinesDataSet())))
            form.Warn(warning);
        return true;
    };
    connect(DetailGrid, &QAbstractItemView::doubleClicked, this, &TDocumentForm::ShowLineDetails);
    // Leaving the line grid for another control of this window settles the line.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // The editor of a cell is a child of the grid, so focus in a cell being typed counts as
        // focus in the grid too.
        const auto inGrid = [this](QWidget *widget) {
            return widget && (widget == DetailGrid || DetailGrid->isAncestorOf(widget));
        };
        // The new focus widget is null when the application itself loses focus, and belongs to
        // another window when a dialog opens. In both cases the line stays open, so a half-typed
        // line survives a look at another program or a message.
        if (inGrid(old) && now && !inGrid(now) && now->window() == window())
            DetailGridExit();
    });
    // A payable discount typed empty is 0.
    DocumentFDS->FieldByName(QStringLiteral("RC_DISC")).OnSetText = [](TField &discount, const QString &text) {
        discount.SetAsString(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
    };
    // The date comes from the database server, not from this computer, because ConfirmSave
    // compares the working date with it. An empty callable switches that comparison off.
    m_dialogs.ServerDate = [this] {
        return fb::SelectValue(IBTransaction(), Sql("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    };
}

TDocumentForm::~TDocumentForm() = default;

// Declares the lists the form reads from. Some are plain lists opened once in FormCreate; the
// parameterised ones, such as PriceQry and FinanceQry, are filled in and opened at the moment a
// line needs them.
void TDocumentForm::DeclareLookups()
{
    const auto dataSet = [this](const char *name, const QString &sql) { return FormDataSet(name, sql); };
    // One row per barcode: the price row GETPRICE picks at the party's price list.
    ItemFDS = dataSet("ItemFDS",
                      Sql("SELECT IP.IP_ID, IP.IT_BARCODE, IT.IT_DESC, IT.IT_DESC2, IP.IP_PRICE AS PRICE, "
                          "IP.IP_WHPRICE AS WHPRICE, IP.IP_COLOR, IP.IP_SIZE, IP.IP_POINT, IT.IT_ID, IT.IT_CODE, "
                          "IT.IT_SUPCODE, IT.IT_FACTORYCODE, IT.SZ_ID, IT.IT_SUGGPRICE, IT.IT_SUGGCOST AS SUGGCOST, "
                          "V.VAT_CODE, V.VAT_DATA, V.VAT_DATA2, IT.IT_STOCKVALUE2, IT.IT_STOCKVALUE3, IT.IT_STOCKVALUE4 "
                          "FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID "
                          "WHERE /*FLT1*/ (IT.IT_ACTIVE = 'A' OR IT.IT_ACTIVE IS NULL) "
                          "AND IP.IP_ID = (SELECT G.IP_ID FROM GETPRICE(IP.IT_BARCODE, 0, :ACC_PRICEID) G) "
                          "ORDER BY IP.IT_BARCODE"));
    // Price list 0 applies until HeaderDataChange sees the ACC_PRICEID of a sales party; the other
    // document types keep 0.
    ItemFDS->Params().ParamByName(QStringLiteral("ACC_PRICEID")).SetValue(0);
    // The payment modes of the form's kind, where a mode code typed on a payment row is looked up.
    PayModeCodeFDS = dataSet("PayModeCodeFDS",
        Sql("SELECT PM.PM_ID, PM.PM_CODE, PM.PM_DESC, PM.PK_ID, PM.PM_FLAG, PK.PK_DESC, CUR.CUR_BALANCE "
            "FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
            "LEFT JOIN CURRENCY CUR ON CUR.CUR_ID = PM.CUR_ID WHERE /*FLT1*/ PK.PK_TYPE = ")
            + QString::number(PayKindType()) + Sql(" ORDER BY PM.PM_CODE"));
    for (const char *name : { "PM_ID", "PM_CODE", "PK_ID", "PM_FLAG" })
        PayModeCodeFDS->AddField(QLatin1String(name), ftInteger);
    PayModeCodeFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29);
    PayModeCodeFDS->AddField(QStringLiteral("PK_DESC"), ftString, 29);
    PayModeCodeFDS->AddField(QStringLiteral("CUR_BALANCE"), ftFloat);
    Item2FDS = dataSet("Item2FDS", Sql("SELECT IT.*, V.VAT_CODE, V.VAT_DATA, V.VAT_DATA2, CAST(0 AS NUMERIC(9,3)) AS IS_QUANT "
                                       "FROM ITEM IT LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID /*FLT1*/ ORDER BY IT.IT_CODE"));
    // Opened by ItemChosen when the series prices its lines by last cost; the row it gives is read
    // for IT_COST.
    PriceQry = dataSet("PriceQry", Sql("SELECT * FROM ITEMCOST(:IT_ID, :FY_ID, NULL, NULL, 1, 2)"));
    // CheckLineStock replaces this statement before it opens the query, choosing between stock per
    // item and stock per barcode. A change made here alone does not reach that check.
    FinanceQry = dataSet("FinanceQry", Sql("SELECT F.IT_REMAIN, IT.IT_ORDERLIMIT FROM ITEMFIN(:IT_ID, :FY_ID, :WH_ID) F "
                                           "LEFT JOIN ITEM IT ON IT.IT_ID = F.IT_ID"));
    ItemPriceQry = dataSet("ItemPriceQry", Sql("SELECT IP.* FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID AND IP.IP_ID = "
                                               "(SELECT G.IP_ID FROM GETPRICE(IP.IT_BARCODE, 1, 0) G) "
                                               "ORDER BY IP.IP_DATEVALID1 DESC"));
    WhouseFDS = dataSet("WhouseFDS", Sql("SELECT * FROM WHOUSE ORDER BY WH_CODE"));
    // PAYMODE is joined twice because a payment type names two modes: PM_CODE is the first and
    // PM_CODE1 the second. HeaderDataChange takes the first for purchases and the second for the
    // other document types.
    PaytypeFDS = dataSet("PaytypeFDS", Sql("SELECT PA.*, PM1.PM_CODE AS PM_CODE, PM2.PM_CODE AS PM_CODE1 FROM PAYTYPE PA "
                                           "LEFT JOIN PAYMODE PM1 ON PM1.PM_ID = PA.PM1_ID "
                                           "LEFT JOIN PAYMODE PM2 ON PM2.PM_ID = PA.PM2_ID ORDER BY PA.PA_CODE"));
    SendTypeFDS = dataSet("SendTypeFDS", Sql("SELECT * FROM SENDTYPE ORDER BY SD_CODE"));
}

// Shared by the lines and the payments. The first key column of the table serves both as the
// condition of the refresh and as the field the sequence fills, so DocumentKey must list the row's
// own key first. A table other than ItemSale gets the payment sequence.
void TDocumentForm::SetDetailStatements(TFIBDataSet &dataSet, TDocumentTable table, TDocumentWriters writers)
{
    SetDocumentStatements(dataSet, table, writers);
    const QString key = DocumentKey(table).constFirst();
    // Both arguments go into one arg() call, which replaces each %2 with the key: a key K gives
    // "WHERE K = :K".
    dataSet.SetRefreshSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(DocumentTableName(table), key));
    dataSet.SetSequence(table == TDocumentTable::ItemSale ? QStringLiteral("ITEMSALE_SEQ") : QStringLiteral("PAYMENT_SEQ"));
    dataSet.SetSequenceField(key);
    dataSet.SetSequenceMode(TFIBDataSet::OnPost);
}

// Sets up the lines from the statement outwards: the fields, the texts of the computed columns,
// the steps around a post and finally the grid. ItemFDS must exist already, because the look-up
// columns are declared in it as well.
void TDocumentForm::DeclareLines()
{
    StrnFDS = new TFIBDataSet(this);
    StrnFDS->setObjectName(QStringLiteral("StrnFDS"));
    // VAT_DATA is the rate the VAT table holds for the line's code; the rate stored with the line
    // stands in when that table gives none. PRICE and WHPRICE start at zero because they belong to
    // the item look-up, and ItemChosen reads them once a row of ItemFDS has been copied in.
    StrnFDS->SetSelectSQL(
        Sql("SELECT I.IS_ID, I.RC_ID, I.IS_POS, I.IS_KIND, I.IP_ID, I.IT_BARCODE, I.IS_QUANT, I.IS_QUANT2, I.IS_QUANT3, "
            "I.IS_QUANT4, I.IS_QUANT5, I.IS_PRICE, I.IS_DISCP, I.IS_DISC, I.IS_TEMPDISCP1, I.IS_TEMPDISCP2, "
            "I.IS_TEMPDISCP3, I.IS_TEMPVALUE, I.IS_NETVALUE, I.IS_VALUE, I.VAT_CODE, "
            "COALESCE(V.VAT_DATA, I.VAT_DATA) AS VAT_DATA, V.VAT_DATA2, I.IS_DATE, I.IS_TIME, I.ACC_ID, I.SL_ID, "
            "I.IS_COMMENT, I.IS_REFDOC, I.IS_PFLAG, IT.IT_ID, IT.IT_CODE, IT.IT_DESC, IT.IT_DESC2, IT.IT_SUPCODE, "
            "IT.IT_FACTORYCODE, IT.SZ_ID, IT.IT_SUGGPRICE, IT.IT_SUGGCOST AS SUGGCOST, IT.IT_STOCKVALUE2, "
            "IT.IT_STOCKVALUE3, IT.IT_STOCKVALUE4, IP.IP_COLOR, IP.IP_SIZE, IP.IP_POINT, SL.SL_DESC AS SL_NAME, "
            "DK.DK_TYPE AS LK_TYPE, DK.DK_ST_IQF AS LK_ST_IQF, DK.DK_ST_OQF AS LK_ST_OQF, "
            "CAST(0 AS NUMERIC(18,4)) AS PRICE, CAST(0 AS NUMERIC(18,4)) AS WHPRICE, "
            "CAST(0 AS NUMERIC(18,3)) AS LINEVAL "
            "FROM ITEMSALE I LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
            "LEFT JOIN VAT V ON V.VAT_CODE = I.VAT_CODE LEFT JOIN DOCKIND DK ON DK.DK_ID = I.IS_KIND "
            "LEFT JOIN SELLER SL ON SL.SL_ID = I.SL_ID "
            "WHERE I.RC_ID = :RC_ID AND I.IS_POS = :RC_POS AND I.IS_KIND <> 6 ORDER BY I.IS_ID"));
    SetDetailStatements(*StrnFDS, TDocumentTable::ItemSale, dwWindow);
    StrnFDS->SetNullFilter(QStringLiteral("I.IS_POS = -1"));

    const auto field = [this](const char *name, TFieldType type, int size = 0, TFieldKind kind = fkData) -> TField & {
        return StrnFDS->AddField(QLatin1String(name), type, size, kind);
    };
    // Keys and kind flags stay hidden from the user, but the code needs them in the row: IT_ID
    // decides whether a line counts as empty, and IP_ID picks the stock per barcode.
    for (const char *name : {"IS_ID", "RC_ID", "IS_POS", "IS_KIND", "IP_ID", "ACC_ID", "SL_ID", "IS_PFLAG", "IT_ID",
                             "SZ_ID", "IP_POINT", "LK_TYPE", "LK_ST_IQF", "LK_ST_OQF"})
        field(name, ftInteger).SetVisible(false);
    // The item's look-up columns: typed text is resolved in ItemFDS by the record cycle.
    const auto lookup = [this, &field](const char *name, int size, const char *origin) {
        // CanEnterDetailColumn and CanWalkToDetailColumn recognise an item column by its look-up
        // data set being ItemFDS. A new item column must therefore be declared through this helper
        // to be typable on a line that has no item yet.
        TField &column = field(name, ftString, size, fkInternalCalc);
        column.SetOrigin(QLatin1String(origin));
        column.SetLookupDataSet(ItemFDS);
        ItemFDS->AddField(QLatin1String(name), ftString, size);
    };
    lookup("IT_BARCODE", 25, "IP.IT_BARCODE");
    lookup("IT_CODE", 15, "IT.IT_CODE");
    lookup("IT_DESC", 50, "IT.IT_DESC");
    lookup("IT_DESC2", 50, "IT.IT_DESC2");
    lookup("IT_SUPCODE", 25, "IT.IT_SUPCODE");
    lookup("IT_FACTORYCODE", 25, "IT.IT_FACTORYCODE");
    for (const char *name : {"IS_QUANT", "IS_QUANT2", "IS_QUANT3", "IS_QUANT4", "IS_QUANT5", "IS_PRICE", "IS_DISCP",
                             "IS_DISC", "IS_TEMPDISCP1", "IS_TEMPDISCP2", "IS_TEMPDISCP3", "IS_TEMPVALUE", "IS_NETVALUE",
                             "IS_VALUE", "VAT_DATA", "VAT_DATA2", "IT_SUGGPRICE", "SUGGCOST", "IT_STOCKVALUE2",
                             "IT_STOCKVALUE3", "IT_STOCKVALUE4", "PRICE", "WHPRICE", "LINEVAL"})
        field(name, ftFloat);
    field("VAT_CODE", ftString, 1);
    field("IS_DATE", ftDate);
    field("IS_TIME", ftTime);
    field("IS_COMMENT", ftString, 39);
    field("IS_REFDOC", ftString, 150);
    field("IP_COLOR", ftString, 7);
    field("IP_SIZE", ftString, 5);
    field("SL_NAME", ftString, 30);
    for (const char *name : {"AA", "LV1", "NV1", "NPRICE", "NV2", "DISC1", "TOTVAL", "DISC2", "DISC2P", "NDISC2", "FV",
                             "VATDATA"})
        field(name, ftFloat, 0, fkCalculated).SetReadOnly(true);
    StrnFDS->FieldByName(QStringLiteral("AA")).SetDisplayFormat(QStringLiteral("0"));
    // The line value is typed, never kept: it shows what price, quantity and discount give.
    TField &lineValue = StrnFDS->FieldByName(QStringLiteral("LINEVAL"));
    // Works the value out afresh from the line's present fields each time the text is asked for,
    // so there is no stored copy that could go stale. The line itself is not written here.
    lineValue.OnGetText = [this](TField &, QString &text, bool display) {
        TDocLine values = m_lines.LineOf(*StrnFDS);
        CalcLine(values, m_lines.LineContext(), false);
        // Written as the program writes money, the decimal separator of its settings.
        const int decimals = MoneyDecimals();
        // The shown text goes through FormatDecimals, while the text handed to the cell editor
        // uses a plain pattern: two money decimals give "0.00", none gives "0".
        text = display ? FormatDecimals(values.LineVal, decimals)
                       : FormatFloat(decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"),
                                     values.LineVal);
    };
    lineValue.OnSetText = [this](TField &, const QString &text) {
        // The typed amount is not stored. It is turned into another field of the line, the
        // quantity or the discount as the series says, and LINEVAL then shows what follows from
        // that field. Text that is not a number raises an error before anything has changed.
        bool ok = false;
        const double plain = StrToFloat(text, &ok);
        if (!ok)
            throw DataSetError(tr("Μη αποδεκτή τιμή"));
        // A discount worked out from the value is not one the user typed, so the mark is taken off
        // before the conversion; the IS_DISCP handler below puts it on.
        m_lines.SetDiscountTyped(false);
        if (Series().QuantityFromValue)
            m_lines.LineValueToQuantity(plain);
        else
            m_lines.LineValueToDiscount(plain);
    };
    // The mark goes on before the value is stored, because storing it sets off the line
    // calculation. Empty text becomes 0, not null: LineDataChange returns on a null field, and the
    // line would keep the amounts of its old discount.
    StrnFDS->FieldByName(QStringLiteral("IS_DISCP")).OnSetText = [this](TField &discount, const QString &text) {
        m_lines.SetDiscountTyped(true);
        discount.SetAsString(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
    };
    StrnFDS->Loaded();

    StrnFDS->BeforePost = [this](TDataSet &line) { LineBeforePost(line); };
    // Brings the document's totals in line with the posted row. It steps aside during a pass over
    // the lines, which would otherwise start a full recount for every row it posts.
    StrnFDS->AfterPost = [this](TDataSet &line) {
        if (m_guards.LineAfterPost || m_lines.PassUnderWay())
            return;
        // The recount may write to the lines and post them; the guard keeps such a post from
        // starting another recount inside this one.
        const TGuard guard(m_guards.LineAfterPost);
        // The line counts in the document's gross with what it was posted with: its next post
        // replaces that, not what it had when the cursor came to it.
        m_lines.KeepCurrentLineGross(line);
        Recalculate();
    };
    // The deleted row can no longer be subtracted by itself, so the whole document is counted
    // again.
    StrnFDS->AfterDelete = [this](TDataSet &) { Recalculate(); };
    // A line put back or dropped no longer counts.
    StrnFDS->AfterCancel = [this](TDataSet &) { m_lines.ShowLinesTotal(); };
    SetDetail(StrnFDS, false);
    connect(DetailSource, &TDataSource::recordChanged, this, &TDocumentForm::StrnSrcDataChange);
    // Two tests differ on purpose: CanEnterDetailColumn says whether a cell may be typed in at
    // all, and this one whether the keyboard walk stops there.
    DetailGrid->WalkTest = [this](int column) { return CanWalkToDetailColumn(column); };
    // A line is its item: one without it (its defaults aside, a code the look-up refused) holds
    // nothing and goes wherever it is left.
    DetailGrid->RowEmptyTest = [this] { return StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull(); };
    // The delete command leaves the cursor in its column: the next key goes into the cell it was in.
    DetailGrid->KeepColumnOnDelete = true;
    // The flag at the end is the starting visibility; FormShow, DocumentChanged and SetLineView
    // switch columns later by field name. Mind the quantities: the second, third and fourth units
    // live in IS_QUANT2, IS_QUANT4 and IS_QUANT5, so the captions Ποσ.3 and Ποσ.4 belong to
    // IS_QUANT4 and IS_QUANT5.
    DetailGrid->SetColumns({{QStringLiteral("AA"), tr("Α/Α"), 30, true},
                            {QStringLiteral("IT_BARCODE"), tr("Barcode"), 110, true},
                            {QStringLiteral("IT_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 220, true},
                            {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 220, false},
                            {QStringLiteral("IT_SUPCODE"), tr("Κωδ.Προμηθευτή"), 90, false},
                            {QStringLiteral("IT_FACTORYCODE"), tr("Κωδ.Εργοστασίου"), 90, false},
                            {QStringLiteral("IP_COLOR"), tr("Χρώμα"), 50, false},
                            {QStringLiteral("IP_SIZE"), tr("Μέγεθος"), 50, false},
                            {QStringLiteral("IS_QUANT2"), tr("Ποσ.2"), 60, false},
                            {QStringLiteral("IS_QUANT4"), tr("Ποσ.3"), 60, false},
                            {QStringLiteral("IS_QUANT5"), tr("Ποσ.4"), 60, false},
                            {QStringLiteral("IS_QUANT"), tr("Ποσότητα"), 70, true},
                            {QStringLiteral("IS_PRICE"), tr("Τιμή"), 80, true},
                            {QStringLiteral("IS_DISCP"), tr("Έκπτ.%"), 60, true},
                            {QStringLiteral("LINEVAL"), tr("Αξία"), 90, true},
                            {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 40, true},
                            {QStringLiteral("IS_VALUE"), tr("Τελ.Αξία"), 90, true},
                            {QStringLiteral("SL_NAME"), tr("Πωλητής"), 90, false},
                            {QStringLiteral("IP_POINT"), tr("Πόντοι"), 50, false},
                            {QStringLiteral("IS_COMMENT"), tr("Σχόλια"), 150, false},
                            {QStringLiteral("IS_REFDOC"), tr("Σχετ.Παραστατικό"), 120, false}});
    // These show results or joined names: the line number, the value with VAT and the seller's
    // name. Typing into them would change nothing the line is worked out from.
    for (const char *name : {"AA", "IS_VALUE", "SL_NAME"})
        StrnFDS->FieldByName(QLatin1String(name)).SetReadOnly(true);
    // The matrix view: one row per item over the lines.
    DocCDS = new TCSDocDataSet(this);
}

// Sets up the payment rows in the same way as the lines, but leaves every step of a row's life to
// m_payments. The form's part is the declaration and the wiring; PayModeCodeFDS has to be there
// first.
void TDocumentForm::DeclarePayments()
{
    PaymentFDS = new TFIBDataSet(this);
    PaymentFDS->setObjectName(QStringLiteral("PaymentFDS"));
    PaymentFDS->SetSelectSQL(Sql("SELECT P.PT_ID, P.RC_ID, P.PT_POS, P.PM_ID, P.PT_VALUE, P.PT_CURRVALUE, P.PT_CARDNO, "
                                 "P.PT_CARDNAME, P.PK_ID, P.BK_ID, P.PT_CHECKDATE, P.PT_DATE, P.PT_TIME, P.ACC_ID, "
                                 "P.PT_INSTALMENT, P.CC_ID, PM.PM_CODE, PM.PM_DESC, PM.PM_FLAG, PK.PK_DESC, BK.BK_CODE, "
                                 "BK.BK_DESC, CUR.CUR_BALANCE "
                                 "FROM PAYMENT P LEFT JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID "
                                 "LEFT JOIN BANK BK ON BK.BK_ID = P.BK_ID LEFT JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID "
                                 "LEFT JOIN CURRENCY CUR ON CUR.CUR_ID = PM.CUR_ID "
                                 "LEFT JOIN CREDITCARD CC ON CC.CC_ID = P.CC_ID "
                                 "WHERE P.RC_ID = :RC_ID AND P.PT_POS = :RC_POS ORDER BY P.PT_ID"));
    SetDetailStatements(*PaymentFDS, TDocumentTable::Payment, dwWindow);
    PaymentFDS->SetNullFilter(QStringLiteral("P.PT_POS = -1"));
    for (const char *name : { "PT_ID", "RC_ID", "PT_POS", "PM_ID", "PK_ID", "BK_ID", "ACC_ID",
             "PT_INSTALMENT", "CC_ID", "PM_FLAG" })
        PaymentFDS->AddField(QLatin1String(name), ftInteger);
    // A typed mode code is resolved by the record cycle and brings the mode's kind, description and rate.
    TField &modeCode = PaymentFDS->AddField(QStringLiteral("PM_CODE"), ftInteger, 0, fkInternalCalc);
    modeCode.SetOrigin(QStringLiteral("PM.PM_CODE"));
    modeCode.SetLookupDataSet(PayModeCodeFDS);
    for (const char *name : {"PT_VALUE", "PT_CURRVALUE", "CUR_BALANCE"})
        PaymentFDS->AddField(QLatin1String(name), ftFloat);
    PaymentFDS->AddField(QStringLiteral("PT_CARDNO"), ftString, 19);
    PaymentFDS->AddField(QStringLiteral("PT_CARDNAME"), ftString, 19);
    PaymentFDS->AddField(QStringLiteral("PT_CHECKDATE"), ftDate);
    PaymentFDS->AddField(QStringLiteral("PT_DATE"), ftDate);
    PaymentFDS->AddField(QStringLiteral("PT_TIME"), ftTime);
    PaymentFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29);
    PaymentFDS->AddField(QStringLiteral("PK_DESC"), ftString, 29);
    // AA and PT_EXPDATE have no column in the statement above. They are calculated fields, worked
    // out per row in the OnCalcFields step.
    PaymentFDS->AddField(QStringLiteral("AA"), ftInteger, 0, fkCalculated);
    PaymentFDS->AddField(QStringLiteral("PT_EXPDATE"), ftDate, 0, fkCalculated);
    // The captions the payment analysis shows its columns with; the amount's is the
    // document side's ("Είσπραξη" unless a purchase pays, set when the form shows).
    for (const auto &[name, caption] :
         {std::pair{"AA", QT_TR_NOOP("α/α")}, std::pair{"PT_CURRVALUE", QT_TR_NOOP("Είσπραξη")},
          std::pair{"PM_CODE", QT_TR_NOOP("Κωδ")}, std::pair{"PM_DESC", QT_TR_NOOP("Τρόπος Πληρωμής")},
          std::pair{"PT_VALUE", QT_TR_NOOP("Αξία")}, std::pair{"PK_DESC", QT_TR_NOOP("Κίνηση Πληρωμής")},
          std::pair{"PT_CHECKDATE", QT_TR_NOOP("Ημ/νία Λήξης")}, std::pair{"PT_CARDNO", QT_TR_NOOP("Αρ.Κάρτας")},
          std::pair{"PT_CARDNAME", QT_TR_NOOP("Κάτοχος")}, std::pair{"PT_INSTALMENT", QT_TR_NOOP("Δόσεις")}})
        PaymentFDS->FieldByName(QLatin1String(name)).SetDisplayLabel(tr(caption));
    PaymentFDS->Loaded();
    // Rows that were posted or deleted change what has been paid, so both steps end in m_payments,
    // which keeps the sum that ConfirmSave later compares with the payable.
    PaymentFDS->BeforePost = [this](TDataSet &payment) { m_payments.PaymentBeforePost(payment); };
    PaymentFDS->AfterPost = [this](TDataSet &) { m_payments.PaymentAfterPost(); };
    PaymentFDS->AfterDelete = [this](TDataSet &) { m_payments.RefreshPaymentTotals(); };
    // A row put back or dropped no longer counts.
    PaymentFDS->AfterCancel = [this](TDataSet &) { m_payments.RecalcPayments(0, false); };
    // Runs on top of the defaults: PaymentDefaults, reached through OnDefaultValues in FormCreate,
    // fills the plain fields of a new row, and this step proposes the payment itself.
    PaymentFDS->AfterInsert = [this](TDataSet &payment) { m_payments.ProposePayment(payment); };
    PaymentFDS->OnCalcFields = [this](TDataSet &payment) { m_payments.CalcPaymentFields(payment, 0); };
    PaymentSrc = new TDataSource(this);
    PaymentSrc->setObjectName(QStringLiteral("PaymentSrc"));
    PaymentSrc->SetDataSet(PaymentFDS);
    connect(PaymentSrc, &TDataSource::recordChanged, this, [this](TField *field) { m_payments.PaymentDataChange(field); });
    SetPayments(PaymentFDS);
}

// Builds the strip under the lines. The labels are filled by ShowFooterTotals, and DiscPEdt is a
// plain edit without a field behind it: DiscPEdtExit carries its text to RC_DISCP, and the form
// writes the percent back into it.
void TDocumentForm::BuildFooter()
{
    auto *footer = PanFooter = new QWidget(PanData);
    footer->setObjectName(QStringLiteral("PanFooter"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    LblQuantity = new QLabel(footer);
    LblQuantity->setObjectName(QStringLiteral("LblQuantity"));
    LblNet = new QLabel(footer);
    LblNet->setObjectName(QStringLiteral("LblNet"));
    LblVat = new QLabel(footer);
    LblVat->setObjectName(QStringLiteral("LblVat"));
    DiscPEdt = new QLineEdit(footer);
    DiscPEdt->setObjectName(QStringLiteral("DiscPEdt"));
    DiscPEdt->setMaximumWidth(70);
    // The form's eventFilter sees the box's events first; it takes the percent when the focus
    // leaves and screens the keys typed.
    DiscPEdt->installEventFilter(this);
    // textEdited is emitted for typing and not for setText, so a percent the form itself writes
    // into the box does not count as a change by the user.
    connect(DiscPEdt, &QLineEdit::textEdited, this, [this] { m_footerChanged = true; });
    PayBtn = new QPushButton(tr("Ανάλυση Πληρωμής"), footer);
    PayBtn->setObjectName(QStringLiteral("PayBtn"));
    connect(PayBtn, &QPushButton::clicked, this, &TDocumentForm::PayBtnClick);
    VatBtn = new QPushButton(tr("Ανάλυση ΦΠΑ"), footer);
    VatBtn->setObjectName(QStringLiteral("VatBtn"));
    connect(VatBtn, &QPushButton::clicked, this, &TDocumentForm::VatBtnClick);
    row->addWidget(LblQuantity);
    row->addWidget(LblNet);
    row->addWidget(LblVat);
    row->addStretch(1);
    row->addWidget(new QLabel(tr("Έκπτωση %"), footer));
    row->addWidget(DiscPEdt);
    row->addWidget(VatBtn);
    row->addWidget(PayBtn);
    if (auto *layout = qobject_cast<QVBoxLayout *>(PanData->layout()))
        layout->addWidget(footer);
}

// Hooks the form into the record cycle. The handlers found in the action are copied into the new
// ones and called from there, so replacing a hook without its copy would drop the base's step.
void TDocumentForm::FormCreate()
{
    SkipPaymentDialog = false;
    NoBalanceNotice = false;
    TFormAction &action = FormAction();
    // The base's defaults of the header, then those of a line or a payment row.
    const auto headerDefaults = action.OnDefaultValues;
    // One handler serves the header, the lines and the payments, and tells them apart by the
    // address of the data set. The base's defaults run first, so those added here have the last
    // word.
    action.OnDefaultValues = [this, headerDefaults](TDataSet &row) {
        if (headerDefaults)
            headerDefaults(row);
        if (&row == DocumentFDS) {
            // The points start at 0 instead of null. FindField is used because a header without
            // these columns is accepted.
            for (const char *name : {"RC_PTDEB", "RC_PTDEB2", "RC_PTCRED", "RC_PTCRED2"})
                if (TField *points = row.FindField(QLatin1String(name)))
                    points->SetValue(0);
            row.FieldByName(QStringLiteral("RC_TRANSD")).SetAsString(QStringLiteral("F"));
        } else if (&row == StrnFDS) {
            LineDefaults(row);
        } else if (&row == PaymentFDS) {
            m_payments.PaymentDefaults(row);
        }
    };
    // Code that drives the form saves without the record cycle's question, and so without
    // its confirmation step: the same confirmations run before the post instead.
    const auto basePost = action.BeforePost;
    // Settles the document before a save in a fixed order: the cell being typed, then the open
    // line, then the base's step, then the confirmations. Setting result to false stops the save,
    // and the later steps are skipped.
    action.BeforePost = [this, basePost](bool &result) {
        // Every save settles the line being typed as leaving the lines does (Insert saves
        // with the focus still in them): a line without item goes, never stored empty. A
        // value the lines refused, shown already or now, keeps the document open on it.
        if (!DetailGrid->TakeEdit()) {
            result = false;
            return;
        }
        // Posting the open line recounts the totals through its AfterPost step, so the base's step
        // and ConfirmSave see amounts that include it.
        DetailGridExit();
        if (basePost)
            basePost(result);
        // When the record cycle asks its own question, BeforeConfirm has gone through ConfirmSave
        // already; without this condition the user would answer the same questions twice.
        if (result && SaveWithoutQuestion() && !ConfirmSave())
            result = false;
    };
    const auto baseConfirm = action.BeforeConfirm;
    // The path of a save that asks first. It settles the cell and the line as BeforePost does,
    // because the question and the checks should concern the document as typed.
    action.BeforeConfirm = [this, baseConfirm] {
        // Closing over a value the lines refused (shown already), No discards it with the
        // other changes and Yes keeps the window open on it: neither saves, so nothing is
        // checked or asked before the question.
        if (ClosingOverRefusal())
            return true;
        // A value the grid cannot take returns false here, before the line is touched and before
        // anything is asked.
        if (!DetailGrid->TakeEdit())
            return false;
        DetailGridExit();
        if (baseConfirm && !baseConfirm())
            return false;
        return ConfirmSave();
    };
    const auto baseAfterCacheUpd = action.AfterCacheUpd;
    // The payment totals are refreshed before the base's step runs, and DocumentSaved comes last,
    // when the base has finished with the save.
    action.AfterCacheUpd = [this, baseAfterCacheUpd](TApplyMode mode) {
        m_payments.RefreshPaymentTotals();
        if (baseAfterCacheUpd)
            baseAfterCacheUpd(mode);
        DocumentSaved(mode);
    };
    const auto baseCancel = action.OnCancel;
    // Puts back what belongs to the entry just dropped. Without it the next document would count
    // as having its payments analysed and could save without the analysis.
    action.OnCancel = [this, baseCancel](bool &result) {
        if (baseCancel)
            baseCancel(result);
        m_payments.SetPaymentsAnalysed(false);
        m_lineNumber = 0;
    };
    // Look-ups on the header or on payment rows pass through here as well; the item steps concern
    // the lines alone. CopyLookupValues can call the same step, and m_itemPending makes the second
    // call do nothing.
    action.AfterLookup = [this](TField &field) {
        if (field.DataSet() == StrnFDS)
            ItemLookedUp();
    };
    connect(&MasterSource(), &TDataSource::recordChanged, this, &TDocumentForm::HeaderDataChange);

    // These lists stay open for the life of the form: Locate searches them for the warehouse and
    // the payment type while lines are posted and header fields change.
    for (TFIBDataSet *list : {WhouseFDS, PaytypeFDS, SendTypeFDS})
        list->Open();
    // Tells whether a party's discount goes into the header's percent for this document type.
    // HeaderDataChange copies ACC_DISCP to RC_DISCP when it is set, and ItemLineDiscount passes it
    // on when it works out a new line's own discount.
    m_accountDiscInTotal = PartyDiscountInHeader(DocType());
    m_colorEnabled = GetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("F")) == u"T";
    m_mailPreview = GetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), QStringLiteral("F")) == u"T";
    if (DocType() == static_cast<int>(TDocType::Sales)) {
        m_salesNewLine = GetAppInfoValue(QStringLiteral("SALES_NEWLINE"), QStringLiteral("F")) == u"T";
        // The setting is a set of bits and the lowest one is meant here: 1 and 3 switch it on, 0
        // and 2 leave it off.
        m_salesQuantityFromValue = GetAppInfoInt(QStringLiteral("SALES_LINEFLAGS"), 0) & 1;
    }
    // The base's creation runs after the hooks and settings are in place, so whatever it triggers
    // already meets them. The attached jobs come after it, on a form that is complete.
    TDocForm::FormCreate();
    AttachLineImport(*this);
    AttachConversion(*this);
    AttachDocumentFiles(*this);
}

// Applies what depends on the document type and the program's settings at the time of showing:
// titles, extra columns and number formats. A type that is neither purchase nor sale keeps its
// title and columns.
void TDocumentForm::FormShow()
{
    const bool purchase = DocType() == static_cast<int>(TDocType::Purchases);
    const bool sales = DocType() == static_cast<int>(TDocType::Sales);
    PaymentFDS->FieldByName(QStringLiteral("PT_CURRVALUE")).SetDisplayLabel(purchase ? tr("Πληρωμή") : tr("Είσπραξη"));
    if (purchase) {
        setWindowTitle(tr("Παραστατικά Αγοράς"));
        ShowLineColumns({QStringLiteral("IT_SUPCODE"), QStringLiteral("IT_FACTORYCODE")}, true);
    } else if (sales) {
        setWindowTitle(tr("Παραστατικά Πώλησης"));
        ShowLineColumns({QStringLiteral("SL_NAME"), QStringLiteral("IP_POINT")}, true);
    }
    const TAppSettings &settings = AppSettings();
    for (const char *name : {"PRICE", "IS_PRICE", "IT_SUGGPRICE", "WHPRICE"})
        StrnFDS->FieldByName(QLatin1String(name)).SetDisplayFormat(settings.PriceFormat);
    // NPRICE gets two more optional digits than a price: a price format of "0.00" becomes
    // "0.00##", so 1.2345 is shown in full while 1.20 gains no zeros.
    StrnFDS->FieldByName(QStringLiteral("NPRICE")).SetDisplayFormat(settings.PriceFormat + QStringLiteral("##"));
    for (const char *name : {"IS_QUANT", "IS_QUANT2", "IS_QUANT4", "IS_QUANT5"})
        StrnFDS->FieldByName(QLatin1String(name)).SetDisplayFormat(settings.QuantFormat);
    StrnFDS->FieldByName(QStringLiteral("IS_DISCP")).SetDisplayFormat(settings.DiscFormat + QStringLiteral("% "));
    // The line's value with VAT with the decimals of money, as the line value beside it.
    const int money = MoneyDecimals();
    // Two money decimals give the format "0.00"; none gives "0", without a separator left
    // standing.
    StrnFDS->FieldByName(QStringLiteral("IS_VALUE"))
        .SetDisplayFormat(money > 0 ? QStringLiteral("0.") + QString(money, u'0') : QStringLiteral("0"));
    TDocForm::FormShow();
    SetClientSize(QSize(900, 560));
}

// Changes a copy of the column list and hands it back only if some column really switched.
// DocumentChanged calls this many times in a row, and most of those calls may change nothing;
// names that are not in the grid are passed over.
void TDocumentForm::ShowLineColumns(const QStringList &names, bool visible)
{
    QList<TDBGrid::TColumn> columns = DetailGrid->Columns();
    bool changed = false;
    for (TDBGrid::TColumn &column : columns) {
        if (names.contains(column.FieldName) && column.Visible != visible) {
            column.Visible = visible;
            changed = true;
        }
    }
    if (changed)
        DetailGrid->SetColumns(columns);
}

bool TDocumentForm::HasHeader() const
{
    return docform::HasRecord(*DocumentFDS);
}

// Looks at the state of the record cycle, while HeaderEditing looks at the header data set.
bool TDocumentForm::Editing() const
{
    return GetState() == T_GenBase::fsInsert || GetState() == T_GenBase::fsEdit;
}

bool TDocumentForm::HeaderEditing() const
{
    return docform::InEdit(*DocumentFDS);
}

// Unattended, the answer is yes whatever defaultYes says; that argument only picks the button
// preselected for the user. A question whose yes must not be given by a program has to test
// Unattended itself, as the strict payment check in ConfirmSave does.
bool TDocumentForm::AskYes(const QString &text, bool defaultYes)
{
    if (Unattended())
        return true;
    return AskQuestion(text, QString(), defaultYes ? mrYes : mrNo) == mrYes;
}

// Runs the e-invoice checks on the item of the current line with the barcode given. The leading ::
// in the call below is needed: without it the name would mean this method again.
void TDocumentForm::CheckEInvoiceLine(const TField &barcode)
{
    const TEInvoiceSeries series
        = ReadEInvoiceSeries(IBTransaction(), DocumentFDS->FieldByName(QStringLiteral("DS_ID")).AsInteger());
    // The line is kept whatever the warnings say.
    for (const QString &warning : ::CheckEInvoiceLine(IBTransaction(), series,
                                                      StrnFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger(),
                                                      barcode.AsString()))
        Warn(warning);
}

// Unattended, the text is dropped and not kept anywhere. What a driving program has to learn about
// goes through Refuse instead.
void TDocumentForm::Warn(const QString &text)
{
    if (!Unattended())
        ShowMessageKind(text, QString(), MessageIcon::Warning);
}

// Turns the series row of the current header into m_series, which the rest of the form reads
// instead of the row itself.
void TDocumentForm::ReadSeriesSettings()
{
    // Starting from empty settings means that a missing header, an empty series or one not found
    // in the list leaves the defaults, not the rules of the document shown before.
    m_series = TDocSeriesSettings();
    if (!HasHeader())
        return;
    const QVariant series = DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value();
    // Locate does more than test: it moves DocSeriesFDS to the row that the helpers below read.
    if (series.isNull() || !DocSeriesFDS->Locate(QStringLiteral("DS_ID"), series))
        return;
    const TDataSet &row = *DocSeriesFDS;
    // A flag is on when its column holds "T"; a missing column, or another text, counts as off.
    const auto flag = [&row](const char *name) {
        const TField *field = row.FindField(QLatin1String(name));
        return field && field->AsString() == u"T";
    };
    // A missing column reads as 0, so flag sets are empty and ids mean none.
    const auto number = [&row](const char *name) {
        const TField *field = row.FindField(QLatin1String(name));
        return field ? field->AsInteger() : 0;
    };
    TDocSeriesSettings &s = m_series;
    s.Kind = KindOf(row);
    s.SeriesFlags = number("DS_FLAG");
    s.Restrictions = number("RS_FLAG");
    s.Recalc = flag("DS_RECALC");
    s.CascadeDiscount = flag("DS_CALCDISCP");
    s.SupplierDiscount = flag("DS_SUPPDISCP");
    s.UniqueDocument = flag("DS_DOCUNIQUE");
    s.PublicSector = flag("DS_B2G");
    s.Representative = flag("DS_SHOWACC2");
    s.CodeToTaxNo = flag("DS_CODETOAFM");
    s.PayModeId = number("PM_ID");
    s.PayModeCode = number("PM_CODE");
    const int bits = s.SeriesFlags;
    const bool salesSetting = DocType() == static_cast<int>(TDocType::Sales);
    // Two sources can switch this on: the program's setting, which counts for sales alone, and the
    // bit of the series, which counts for every document type. The quantity setting below works
    // the same way.
    s.NewLineAfterItem = (salesSetting && m_salesNewLine) || (bits & SeriesFlag::AutoNewLine);
    s.QuantityFromValue = (salesSetting && m_salesQuantityFromValue) || (bits & SeriesFlag::QuantityFromValue);
    s.StrictPayment = bits & SeriesFlag::StrictPayment;
    s.DateCheck = bits & SeriesFlag::WrongDateMessage;
    s.PartyComment = bits & SeriesFlag::PartyComment;
    // The price source has to be settled before IncludesVat, which is derived from it and from the
    // type of the kind.
    s.PriceSource = PriceSourceOf(bits, s.Kind);
    s.IncludesVat = VatInclusiveFlag(s.PriceSource, s.Kind.Type);
}

// Brings the window into line with the document now current. The settings are read right after the
// base's step, because the columns, the view and the locks below are all taken from them.
void TDocumentForm::DocumentChanged()
{
    TDocForm::DocumentChanged();
    ReadSeriesSettings();
    const int bits = m_series.SeriesFlags;
    ShowLineColumns({QStringLiteral("IS_QUANT2")}, bits & SeriesFlag::SecondUnit);
    ShowLineColumns({QStringLiteral("IS_QUANT4")}, bits & SeriesFlag::ThirdUnit);
    ShowLineColumns({QStringLiteral("IS_QUANT5")}, bits & SeriesFlag::FourthUnit);
    // The two descriptions exclude each other: the series shows either IT_DESC2 or IT_DESC, so the
    // line has one description column.
    const bool shortDescription = bits & SeriesFlag::ShortDescription;
    ShowLineColumns({QStringLiteral("IT_DESC2")}, shortDescription);
    ShowLineColumns({QStringLiteral("IT_DESC")}, !shortDescription);
    ShowLineColumns({QStringLiteral("IS_COMMENT")}, bits & SeriesFlag::LineComment);
    ShowLineColumns({QStringLiteral("IS_REFDOC")}, bits & SeriesFlag::LineRefDoc);
    int view = 0;
    // Colour and size need both the program's setting and the series' bit. Quantity from value is
    // then switched off for this document, after ReadSeriesSettings set it; the next read puts the
    // series' own choice back.
    if (m_colorEnabled && (bits & SeriesFlag::ColourSize)) {
        m_series.QuantityFromValue = false;
        // The matrix is taken when the series groups its lines, and kept when it is already on the
        // screen, so moving between such documents does not throw the user back to the plain
        // lines.
        view = (bits & SeriesFlag::GroupedView) || m_lineView == 2 ? 2 : 1;
    }
    SetLineView(view);
    ApplySeriesRestrictions();
    UpdateRepresentativeFields();
    PlaceCascadeButton();
}

// Writes the lock of each field both ways, on and off. Setting only the locks that apply would
// leave a field closed after a change to a series that allows it.
void TDocumentForm::ApplySeriesRestrictions()
{
    const int r = m_series.Restrictions;
    // A field the data set does not have is skipped, so one list of restrictions serves headers
    // with different columns.
    const auto restrict = [](TDataSet &dataSet, const char *name, bool on) {
        if (TField *field = dataSet.FindField(QLatin1String(name)))
            field->SetReadOnly(on);
    };
    restrict(*StrnFDS, "IS_PRICE", r & TSeriesRestriction::Price);
    restrict(*StrnFDS, "IS_DISCP", r & TSeriesRestriction::LineDiscount);
    restrict(*StrnFDS, "LINEVAL", r & TSeriesRestriction::LineValue);
    restrict(*StrnFDS, "IS_QUANT", r & TSeriesRestriction::Quantity);
    restrict(*DocumentFDS, "RC_DISCP", r & TSeriesRestriction::HeaderPercent);
    restrict(*DocumentFDS, "RC_DISC", r & TSeriesRestriction::HeaderDiscount);
    restrict(*DocumentFDS, "RC_VALUE", r & TSeriesRestriction::Payable);
    restrict(*DocumentFDS, "RC_DATE", r & TSeriesRestriction::Date);
    restrict(*DocumentFDS, "CA_POS", r & TSeriesRestriction::Till);
    restrict(*DocumentFDS, "RC_OPERATOR", r & TSeriesRestriction::Operator);
    // The footer's box has no field behind it, so the lock on RC_DISCP does not reach it; the same
    // bit closes it here.
    DiscPEdt->setReadOnly(r & TSeriesRestriction::HeaderPercent);
}

// View 0 is the plain lines, 1 the lines with their colour, size and points, 2 the matrix with one
// row per item. The data is moved only on entering or leaving the matrix; going between 0 and 1
// just switches columns.
void TDocumentForm::SetLineView(int view)
{
    // Kept before m_lineView is overwritten: the branches below compare where the view comes from
    // with where it goes.
    const int previous = m_lineView;
    m_lineView = view;
    const QStringList variant{QStringLiteral("IP_COLOR"), QStringLiteral("IP_SIZE"), QStringLiteral("IP_POINT")};
    ShowLineColumns(variant, view == 1);
    if (view == 2 && previous != 2 && StrnFDS->Active()) {
        // The matrix is tied to the lines at its first use; after that LoadLines alone fills it
        // again. Its source is likewise made once and kept.
        if (!DocCDS->DataSet()) {
            DocCDS->SetDataSet(StrnFDS);
            DocCDS->OnValidRecord = [](TDataSet &) { return true; };
            DocCDS->Loaded();
        }
        DocCDS->LoadLines();
        if (!m_matrixSource) {
            m_matrixSource = new TDataSource(this);
            m_matrixSource->SetDataSet(&DocCDS->Groups());
        }
        DetailGrid->SetDataSource(m_matrixSource);
        RecalcTotals(0, true);
    } else if (view != 2 && previous == 2) {
        // The matrix gives its content back to the lines before the grid returns to them and
        // before the recount, which works on the lines.
        DocCDS->SaveLines();
        DetailGrid->SetDataSource(DetailSource);
        Recalculate();
    }
}

void TDocumentForm::CalcLineFields(int mode)
{
    m_lines.CalcLineFields(mode);
}

// The recount asked for by events. RecalcSuspended silences it while a group of values is being
// set; code that calls RecalcTotals directly is not held back by that flag.
void TDocumentForm::Recalculate()
{
    if (!RecalcSuspended)
        RecalcTotals(1, true);
}

void TDocumentForm::RecalcTotals(int mode, bool full)
{
    m_lines.RecalcTotals(mode, full);
}

void TDocumentForm::ShowFooterTotals()
{
    const TDocTotals &totals = m_lines.Totals();
    // The quantity the document moves in stock; a kind that moves none (an invoice
    // without its delivery, an order) shows the pieces of its lines.
    const bool movesStock = m_series.Kind.QuantIn != 0 || m_series.Kind.QuantOut != 0;
    // A kind with QuantIn 0 and QuantOut 1 shows Quantity; one with both at 0 shows Pieces.
    LblQuantity->setText(tr("Ποσότητα: %1")
                             .arg(FormatDecimals(movesStock ? totals.Quantity : totals.Pieces,
                                                 AppSettings().QuantDecimals)));
    LblNet->setText(tr("Καθαρή: %1").arg(FormatDecimals(totals.Net, MoneyDecimals())));
    LblVat->setText(tr("ΦΠΑ: %1").arg(FormatDecimals(totals.Vat, MoneyDecimals())));
}

// Prepares a new document: what m_lines and m_payments kept of the previous one goes first, and
// the payment totals are refreshed once at the end.
void TDocumentForm::SetDocumentDefaults()
{
    m_lines.Clear();
    m_payments.Clear();
    m_lineNumber = 0;
    {
        // Setting the defaults fires HeaderDataChange for field after field, and some of its
        // branches recount. The flag holds those recounts back and returns to its earlier value at
        // the end of the block, also when an exception leaves it.
        const QScopedValueRollback<bool> suspended(RecalcSuspended, true);
        TDocForm::SetDocumentDefaults();
        // The footer's totals start at zero with the record, not at the first recount.
        for (const char *name : {"RC_QUANT", "RC_NETVAL", "RC_FPA"})
            if (TField *total = DocumentFDS->FindField(QLatin1String(name)))
                total->SetAsFloat(0);
        // The base may have chosen a series already. Its send type is read straight from
        // DOCSERIES, after the list of send types has been reopened to pick up rows added since; a
        // series without one leaves SD_ID as it is.
        const QVariant series = DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value();
        if (!series.isNull()) {
            SendTypeFDS->Close();
            SendTypeFDS->Open();
            const QVariant sendType = fb::SelectValue(IBTransaction(), Sql("SELECT SD_ID FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                                      {{QStringLiteral("DS_ID"), series}});
            if (!sendType.isNull())
                DocumentFDS->FieldByName(QStringLiteral("SD_ID")).SetValue(sendType);
        }
    }
    m_payments.RefreshPaymentTotals();
    // Setting the default DS_ID marked the series as just changed, through HeaderDataChange. On a
    // new document that was no change by the user, so the mark is removed.
    m_lines.SetSeriesJustChanged(false);
}

// Gives a new line its key and a copy of the header values it carries. Later changes of the date
// or the party reach existing lines through SpreadHeaderValue; without a header there is nothing
// to copy and the line stays bare.
void TDocumentForm::LineDefaults(TDataSet &line)
{
    if (!HasHeader())
        return;
    const auto header = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
    // The key is drawn from the generator when the line is started, so the line can be identified
    // before its first post. A line that is then cancelled leaves a gap in the numbers, because
    // generators are not rolled back.
    line.FieldByName(QStringLiteral("IS_ID")).SetAsLargeInt(fb::GeneratorValue(IBTransaction(), QStringLiteral("ITEMSALE_SEQ")));
    line.FieldByName(QStringLiteral("RC_ID")).SetValue(header("RC_ID"));
    line.FieldByName(QStringLiteral("IS_POS")).SetValue(header("RC_POS"));
    line.FieldByName(QStringLiteral("IS_KIND")).SetValue(header("RC_KIND"));
    line.FieldByName(QStringLiteral("IS_DATE")).SetValue(header("RC_DATE"));
    line.FieldByName(QStringLiteral("IS_TIME")).SetValue(header("RC_TIME"));
    line.FieldByName(QStringLiteral("ACC_ID")).SetValue(header("ACC_ID"));
    line.FieldByName(QStringLiteral("SL_ID")).SetValue(header("SL_ID"));
    // A line starts at one piece, and its other units at 0 instead of null, so the calculations
    // have numbers to work with.
    WriteComputed(line.FieldByName(QStringLiteral("IS_QUANT")), 1);
    for (const char *name : {"IS_QUANT2", "IS_QUANT4", "IS_QUANT5", "IS_PFLAG"})
        line.FieldByName(QLatin1String(name)).SetAsFloat(0);
}

// Carries a changed header field on to whatever depends on it. Branches that write other header
// fields come back through here for those fields, so PA_ID set by the party's branch runs the
// PA_ID branch too.
void TDocumentForm::HeaderDataChange(TField *field)
{
    // A notice without a field concerns the record as a whole, and one outside an edit comes from
    // merely reading a document; neither may change anything.
    if (!field || !Controller() || !HeaderEditing())
        return;
    TDataSet &header = *DocumentFDS;
    const QString name = field->FieldName();
    if (name == u"ACC_DISCP") {
        if (m_accountDiscInTotal) {
            TField &percent = header.FieldByName(QStringLiteral("RC_DISCP"));
            // Written only when it differs: an equal write would still run the RC_DISCP branch and
            // work the payable out again.
            if (Differs(percent.AsFloat(), field->AsFloat()))
                WriteComputed(percent, field->AsFloat());
        }
        return;
    }
    if (name == u"ACC_PRICEID" && DocType() == static_cast<int>(TDocType::Sales)) {
        // Handled before the null test below, because null has a meaning here: a party without a
        // price list is priced at list 0.
        ItemFDS->Params().ParamByName(QStringLiteral("ACC_PRICEID")).SetValue(field->IsNull() ? QVariant(0) : field->Value());
        return;
    }
    if (field->IsNull())
        return;
    if (name == u"DS_ID") {
        // The row found here is the one the series() helper reads, so a series missing from the
        // list ends the branch.
        if (!DocSeriesFDS->Locate(QStringLiteral("DS_ID"), field->Value()))
            return;
        const auto series = [this](const char *column) { return DocSeriesFDS->FieldByName(QLatin1String(column)).Value(); };
        // The warehouses and TR_ID follow the series even when it leaves them empty, while the
        // send type is replaced only if the series names one.
        header.FieldByName(QStringLiteral("WH_ID")).SetValue(series("WH_ID"));
        header.FieldByName(QStringLiteral("WH_ID2")).SetValue(series("WH2_ID"));
        header.FieldByName(QStringLiteral("TR_ID")).SetValue(series("TR_ID"));
        if (!series("SD_ID").isNull())
            header.FieldByName(QStringLiteral("SD_ID")).SetValue(series("SD_ID"));
        // The discount amount starts again from 0 under the new series, and payments analysed
        // under the old one have to be analysed again.
        WriteComputed(header.FieldByName(QStringLiteral("RC_DISC")), 0);
        m_payments.SetPaymentsAnalysed(false);
        m_lines.SetSeriesJustChanged(true);
        m_payments.RefreshPaymentTotals();
    } else if (name == u"RC_DATE") {
        if (header.State() == dsEdit)
            SpreadHeaderValue("RC_DATE", "IS_DATE", "PT_DATE");
    } else if (name == u"ACC_ID") {
        // The party's branch shows the balance, recounts, copies the party to lines and payments
        // and refreshes the payment totals. Its payment type comes last, since setting PA_ID runs
        // the branch below and changes the default payment mode.
        ShowAccountBalance();
        Recalculate();
        // The party may be typed after the lines and payments: they are the document's as well.
        if (header.State() == dsInsert || header.State() == dsEdit)
            SpreadHeaderValue("ACC_ID", "ACC_ID", "ACC_ID");
        m_payments.RefreshPaymentTotals();
        const QVariant payType = fb::SelectValue(IBTransaction(), Sql("SELECT PA_ID FROM ACCOUNT WHERE ACC_ID = :ACC_ID"),
                                                 {{QStringLiteral("ACC_ID"), field->Value()}});
        if (!payType.isNull() && payType.toInt() > 0)
            header.FieldByName(QStringLiteral("PA_ID")).SetValue(payType);
        // The party's comment is queued, not shown here: a message box inside a field change would
        // interrupt the entry while the other values are still being set.
        if (m_series.PartyComment && !Unattended()) {
            const QString comment = header.FieldByName(QStringLiteral("ACC_COMMENTS")).AsString().trimmed();
            if (!comment.isEmpty())
                QueuePartyNotice(comment);
        }
    } else if (name == u"PA_ID") {
        m_payments.SetPaymentsAnalysed(false);
        // Purchases take the first mode of the payment type, the other document types the second.
        // A type missing from the list leaves the earlier default.
        if (PaytypeFDS->Locate(QStringLiteral("PA_ID"), field->Value()))
            m_defaultPayMode = PaytypeFDS
                                 ->FieldByName(DocType() == static_cast<int>(TDocType::Purchases) ? QStringLiteral("PM_CODE")
                                                                                               : QStringLiteral("PM_CODE1"))
                                 .AsInteger();
    } else if (name == u"RC_ID") {
        // The barcode is derived from the record's id and the site number, so it is rewritten
        // whenever the id is set.
        if (TField *barcode = header.FindField(QStringLiteral("RC_BARCODE")))
            barcode->SetAsString(DocumentBarcode(field->AsLargeInt(), MainState().SiteNumber));
    } else if (name == u"RC_KIND") {
        Recalculate();
        m_payments.RefreshPaymentTotals();
    } else if (name == u"RC_VALUE") {
        // The payable, the discount amount and the percent depend on one another. Whichever was
        // typed is the source, and m_lines works out from it; the branch taken here is what
        // records which one that was.
        m_lines.DiscountFromPayable();
    } else if (name == u"RC_DISC") {
        m_lines.PercentFromDiscount();
    } else if (name == u"RC_DISCP") {
        m_lines.PayableFromPercent();
        // The box shows the percent rounded to money decimals. Clearing the flag keeps that text
        // from being written back when the focus leaves: with two decimals, 33.3333 shown as 33.33
        // would otherwise replace the exact percent.
        DiscPEdt->setText(FloatToStr(Money(field->AsFloat())));
        m_footerChanged = false;
    }
}

// Copies one header value to the lines and the payments, where the column has another name in
// each: RC_DATE goes to IS_DATE and PT_DATE. A data set that is not open is skipped.
void TDocumentForm::SpreadHeaderValue(const char *headerName, const char *lineName, const char *paymentName)
{
    // Editing and posting rows can set off further header changes; the guard makes such a call
    // return at once instead of starting a second pass over rows already being walked.
    if (m_guards.HeaderSpread)
        return;
    const TGuard guard(m_guards.HeaderSpread);
    const QVariant value = DocumentFDS->FieldByName(QLatin1String(headerName)).Value();
    for (auto [dataSet, name] : {std::pair{StrnFDS, lineName}, std::pair{PaymentFDS, paymentName}}) {
        if (!dataSet->Active())
            continue;
        TField &current = dataSet->FieldByName(QLatin1String(name));
        if (dataSet->State() == dsInsert || dataSet->State() == dsEdit) {
            // A row still being typed takes the value where it stands; a pass would post it unfinished.
            current.SetValue(value);
            continue;
        }
        // The form's own handlers, switched as the lines' pass switches them.
        const TRowPass pass(*dataSet, static_cast<TDocumentLinesFace &>(*this), true);
        dataSet->First();
        while (!dataSet->Eof()) {
            // Rows that hold the value already are not opened, so they are not posted as changed
            // for nothing.
            if (dataSet->FieldByName(QLatin1String(name)).Value() != value) {
                dataSet->Edit();
                dataSet->FieldByName(QLatin1String(name)).SetValue(value);
                dataSet->Post();
            }
            dataSet->Next();
        }
    }
}

// Reads the party's balance for the current fiscal year into m_accountBalance and, on a new
// document, tells the user about it. With NoBalanceNotice set it returns before reading anything.
void TDocumentForm::ShowAccountBalance()
{
    if (NoBalanceNotice)
        return;
    const QVariant account = DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).Value();
    m_accountBalance = 0;
    if (account.isNull())
        return;
    // Debit less credit: 120 against 20 gives 100. Null sums count as 0, so a party without
    // movements has no balance.
    m_accountBalance = fb::SelectValue(IBTransaction(),
                                       Sql("SELECT COALESCE(ACC_DEBREMAIN, 0) - COALESCE(ACC_CREDREMAIN, 0) "
                                           "FROM ACCOUNTFIN(:ACC_ID, :FY_ID)"),
                                       {{QStringLiteral("ACC_ID"), account},
                                        {QStringLiteral("FY_ID"), MainState().FiscalYearId}})
                           .toDouble();
    // A balance within the rounding tolerance counts as none. The amount has been stored by now,
    // so an unattended entry has it too and misses only the message.
    if (SignWithTolerance(m_accountBalance) == 0 || DocumentFDS->State() != dsInsert || Unattended())
        return;
    const QString amount = QString::number(m_accountBalance);
    // The sign reads the opposite way on the two sides: a positive balance is an advance held by a
    // supplier but a debt of a customer.
    const bool positive = m_accountBalance > 0;
    QString text;
    if (DocType() == static_cast<int>(TDocType::Purchases))
        text = positive ? tr("Ο προμηθευτής έχει προκαταβολή (") : tr("Ο προμηθευτής έχει υπόλοιπο (");
    else
        text = positive ? tr("Ο πελάτης έχει υπόλοιπο (") : tr("Ο πελάτης έχει προκαταβολή (");
    QueuePartyNotice(text + amount + u')');
}

// Only the first notice schedules the showing; those that follow in the same step join the list. A
// balance and a party comment are thus shown one after the other from a single queued call.
void TDocumentForm::QueuePartyNotice(const QString &text)
{
    m_partyNotices.append(text);
    if (m_partyNotices.size() == 1)
        QMetaObject::invokeMethod(this, &TDocumentForm::ShowPartyNotices, Qt::QueuedConnection);
}

void TDocumentForm::ShowPartyNotices()
{
    // The list is emptied before the first message opens. A message box runs its own event loop,
    // and a notice added meanwhile must find the list empty, since only a list of one schedules
    // another showing.
    const QStringList notices = std::exchange(m_partyNotices, {});
    // The window may have closed between queueing and this call; the notices are then dropped.
    if (!isVisible())
        return;
    // Guarded pointer, because the focused control can be destroyed while a message is open. A
    // cell editor, for example, goes away when its edit ends.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    for (const QString &notice : notices)
        ShowMessageKind(notice, QString(), MessageIcon::Information);
    // The focus is put back only if it really moved, and only to a control of this window that can
    // still take it.
    if (focus && focus != QApplication::focusWidget() && focus->window() == window() && focus->isVisible()
        && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

void TDocumentForm::StrnSrcDataChange(TField *field)
{
    LineDataChange(field);
}

// Starts the line's calculation after a field was changed by hand or by a look-up. It leaves at
// once while a calculation or a pass is running, because those write the same fields and would
// otherwise call themselves.
void TDocumentForm::LineDataChange(TField *field)
{
    if (!field || m_lines.CalculatingLine() || m_lines.PassUnderWay() || !StrnFDS->Active() || (StrnFDS->State() != dsInsert && StrnFDS->State() != dsEdit))
        return;
    const QString name = field->FieldName();
    if (field->IsNull())
        return;
    static const QStringList itemColumns{QStringLiteral("IT_BARCODE"), QStringLiteral("IT_DESC"),
                                         QStringLiteral("IT_SUPCODE"), QStringLiteral("IT_CODE")};
    if (itemColumns.contains(name)) {
        // The record cycle copies the looked-up row; the item steps run after it
        // (the after-lookup step, or the line's post at the latest). A refused
        // look-up putting the previous item back chose nothing: the line keeps
        // its price, discount and quantity.
        if (!Controller() || !Controller()->RestoringLookup())
            m_itemPending = true;
        return;
    }
    if (name == u"IS_QUANT" || name == u"IS_QUANT2" || name == u"IS_QUANT4" || name == u"IS_QUANT5") {
        // Records which quantity was typed, so the calculation knows which unit to start from. The
        // numbers do not match the names: IS_QUANT4 is the third unit and IS_QUANT5 the fourth.
        m_lines.SetTypedUnit(name == u"IS_QUANT"    ? TQuantUnit::Base
                             : name == u"IS_QUANT2" ? TQuantUnit::Second
                             : name == u"IS_QUANT4" ? TQuantUnit::Third
                                                    : TQuantUnit::Fourth);
        CalcLineFields(1);
    } else if (name == u"IS_PRICE" || name == u"VAT_CODE" || name == u"VAT_DATA") {
        CalcLineFields(1);
    } else if (name == u"IS_DISCP") {
        // In a series with cascading discounts the typed percent becomes the first step of the
        // cascade. It is written with the recalculation held back, so the line is worked out once,
        // by the call below.
        if (m_series.CascadeDiscount)
            m_lines.WithoutRecalc(
                [&] { WriteComputed(StrnFDS->FieldByName(QStringLiteral("IS_TEMPDISCP1")), field->AsFloat()); });
        CalcLineFields(1);
    }
}

// The base copies the looked-up row into the line first; the item steps read IT_ID and the prices
// from that copy.
void TDocumentForm::CopyLookupValues(TField &field)
{
    TDocForm::CopyLookupValues(field);
    if (field.DataSet() == StrnFDS)
        ItemLookedUp();
}

// Runs the item steps once per chosen item. Both the after-lookup hook and CopyLookupValues lead
// here, and ItemChosen clears m_itemPending, so the later of the two finds nothing to do.
void TDocumentForm::ItemLookedUp()
{
    if (!m_itemPending || !StrnFDS->Active() || StrnFDS->State() == dsBrowse
        || StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
        return;
    ItemChosen();
    if (m_series.NewLineAfterItem && !m_importingLines) {
        StrnFDS->Post();
        if (StrnFDS->RecNo() < StrnFDS->RecordCount())
            StrnFDS->Next();
        else
            StrnFDS->Append();
        // The entry goes on in the first column of the new row.
        DetailGrid->setCurrentIndex(DetailGrid->model()->index(DetailGrid->currentIndex().row(), 0));
    }
}

double TDocumentForm::LastPurchasePrice(const QString &barcode)
{
    return ReadLastPurchasePrice(IBTransaction(), barcode);
}

double TDocumentForm::PriceListDiscount(const QString &barcode, int accountId)
{
    return ReadPriceListDiscount(IBTransaction(), barcode, accountId);
}

// Gathers what the discount of a new line depends on. The price-list discount is passed as a
// function, so its query runs only if NewLineDiscount calls for it. The supplier's discount counts
// for purchases alone, and only when the series allows it.
double TDocumentForm::ItemLineDiscount()
{
    const int accountId = DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger();
    const TField *party = DocumentFDS->FindField(QStringLiteral("ACC_DISCP"));
    return NewLineDiscount(DocType() == static_cast<int>(TDocType::Purchases) && m_series.SupplierDiscount,
                           m_accountDiscInTotal, party ? party->AsFloat() : 0, [&] {
                               return PriceListDiscount(StrnFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                                                        accountId);
                           });
}

// Gives the line the price, discount and quantity of a newly chosen item, replacing what stood
// there. It runs after the look-up or, at the latest, from the checks before the post.
void TDocumentForm::ItemChosen()
{
    // Cleared first, so a post or a second look-up notice during the steps below does not start
    // them again.
    m_itemPending = false;
    TDataSet &line = *StrnFDS;
    const TCalcDecimals decimals = ProgramCalcDecimals();
    const TPriceSource source = m_series.PriceSource;
    TPriceCandidates candidates;
    candidates.Price = line.FieldByName(QStringLiteral("PRICE")).AsFloat();
    candidates.WhPrice = line.FieldByName(QStringLiteral("WHPRICE")).AsFloat();
    candidates.SuggCost = line.FieldByName(QStringLiteral("SUGGCOST")).AsFloat();
    candidates.VatData = line.FieldByName(QStringLiteral("VAT_DATA")).AsFloat();
    candidates.SuggPrice = line.FieldByName(QStringLiteral("IT_SUGGPRICE")).AsFloat();
    // The candidates above come with the look-up and cost nothing; the last cost and the last
    // purchase price need a query and are read only for the source that uses them.
    if (source == TPriceSource::LastCost) {
        const QVariant item = line.FieldByName(QStringLiteral("IT_ID")).Value();
        // Choosing the same item again uses the row already read; the query runs anew only for
        // another item.
        if (!PriceQry->Active() || PriceQry->Params().ParamByName(QStringLiteral("IT_ID")).Value() != item) {
            PriceQry->Close();
            PriceQry->Params().ParamByName(QStringLiteral("IT_ID")).SetValue(item);
            PriceQry->Params().ParamByName(QStringLiteral("FY_ID")).SetValue(MainState().FiscalYearId);
            PriceQry->Open();
        }
        candidates.LastCost = PriceQry->IsEmpty() ? 0 : PriceQry->FieldByName(QStringLiteral("IT_COST")).AsFloat();
    } else if (source == TPriceSource::LastPurchaseGross) {
        candidates.LastPurchasePrice = LastPurchasePrice(line.FieldByName(QStringLiteral("IT_BARCODE")).AsString());
    }
    // The three values are written as one group with the recalculation held back. Otherwise the
    // line would be worked out after each of them, first with the new price and the old item's
    // discount.
    m_lines.WithoutRecalc([&] {
        WriteComputed(line.FieldByName(QStringLiteral("IS_PRICE")), AutomaticLinePrice(source, candidates, decimals));
        WriteComputed(line.FieldByName(QStringLiteral("IS_DISCP")), ItemLineDiscount());
        WriteComputed(line.FieldByName(QStringLiteral("IS_QUANT")), 1);
    });
    // The quantity just written is in the base unit, so the calculation has to start from that
    // unit, whatever was typed on the line before.
    m_lines.SetTypedUnit(TQuantUnit::Base);
    CalcLineFields(1);
}

double TDocumentForm::LineStockQuantity(TDataSet &line) const
{
    return ::LineStockQuantity(m_lines.LineOf(line), m_lines.LineContext().HeaderKind);
}

// Says whether a cell may be typed in. The base's answer comes first and can only be narrowed
// here.
bool TDocumentForm::CanEnterDetailColumn(int column)
{
    if (!TDocForm::CanEnterDetailColumn(column))
        return false;
    // Columns the look-up fills are shown, never typed.
    static const QStringList shownOnly{QStringLiteral("VAT_CODE"), QStringLiteral("IP_POINT"), QStringLiteral("IP_COLOR"),
                                       QStringLiteral("IP_SIZE")};
    if (const TField *shown = DetailGrid->Model().FieldAt(column); shown && shownOnly.contains(shown->FieldName()))
        return false;
    // Once the line has its item, the columns left by the tests above are open; before that, a
    // price or quantity would belong to nothing.
    if (!StrnFDS->Active() || !StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
        return true;
    // A line without item takes only the item's look-up columns.
    const TField *field = DetailGrid->Model().FieldAt(column);
    return field && field->LookupDataSet() == ItemFDS;
}

// Says whether the keyboard walk stops at a column. With barcode, code and description shown, a
// line that has its item is entered at the barcode and the walk goes on to the quantity; the code
// and the description can still be entered directly.
bool TDocumentForm::CanWalkToDetailColumn(int column)
{
    if (!CanEnterDetailColumn(column))
        return false;
    const TField *field = DetailGrid->Model().FieldAt(column);
    if (!field || field->LookupDataSet() != ItemFDS || !StrnFDS->Active()
        || StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
        return true;
    // Once the line has its item, the item's look-up columns are one stop: the first shown.
    for (int first = 0; first < column; ++first) {
        // Hidden columns do not count as the first stop, or the walk would pass over the item
        // altogether when the barcode column is switched off.
        const TField *before = DetailGrid->Model().FieldAt(first);
        if (before && before->LookupDataSet() == ItemFDS && !DetailGrid->isColumnHidden(first))
            return false;
    }
    return true;
}

void TDocumentForm::DetailAfterScroll(TDataSet &detail)
{
    TDocForm::DetailAfterScroll(detail);
    if (&detail != StrnFDS || !StrnFDS->Active() || StrnFDS->IsEmpty())
        return;
    // Remembers the gross value the line has on arrival. The negative total check in
    // LineBeforePostChecks needs it to swap the line's old value for the new one without adding up
    // all the lines again.
    m_lines.KeepCurrentLineGross(*StrnFDS);
}

void TDocumentForm::LineBeforePost(TDataSet &line)
{
    LineBeforePostChecks(line);
}

// Last checks and values before a line is stored; Abort stops the post. Their order matters: the
// line must have an item, the item's price and discount must be in place, and only then is the
// line calculated and tested.
void TDocumentForm::LineBeforePostChecks(TDataSet &line)
{
    if (line.FieldByName(QStringLiteral("IT_ID")).AsInteger() < 1)
        Abort();
    // The post may come before the after-lookup step, for example when the line is left at once;
    // the price and discount are then still to be filled in.
    if (m_itemPending)
        ItemChosen();
    TDocLine values = m_lines.LineOf(line);
    CalcLine(values, m_lines.LineContext(), false);
    // Stores the rate the calculation really applied, which depends on the document as well as on
    // the item.
    line.FieldByName(QStringLiteral("VAT_DATA")).SetAsFloat(values.AppliedRate);
    if (DocType() != static_cast<int>(TDocType::Sales))
        return;
    // The total is tested only for kinds that move the party's account to one side. The line's new
    // value takes the place of its old one: a document of 100 with this line at 30, now typed to
    // 50, is tested as 120.
    if (m_series.Kind.AccountDebit != m_series.Kind.AccountCredit) {
        if (SignWithTolerance(m_lines.GrossWithLine(line, values.TotVal)) < 0) {
            Refuse(tr("Αρνητικό σύνολο αξίας παραστατικού"));
            Abort();
        }
    }
    // The stock question is for lines being entered; recounts post lines too and must not ask it
    // again.
    if (!RecalcSuspended && !m_lines.TotalsUnderWay())
        CheckLineStock(line);
}

// Compares the stock of the line's item with zero and with its safety limit, as the warehouse
// demands: mode 1 refuses the line, 2 warns and keeps it, 3 asks. Without a warehouse, or with a
// mode of 0 or less, nothing is checked.
void TDocumentForm::CheckLineStock(TDataSet &line)
{
    const QVariant warehouse = DocumentFDS->FieldByName(QStringLiteral("WH_ID")).Value();
    if (warehouse.isNull() || !WhouseFDS->Active() || !WhouseFDS->Locate(QStringLiteral("WH_ID"), warehouse))
        return;
    const int limitMode = WhouseFDS->FieldByName(QStringLiteral("WH_ORDERLIMIT")).AsInteger();
    if (limitMode <= 0)
        return;
    // Signed movement of stock: 3 pieces of a kind with QuantIn 0 and QuantOut 1 give -3.
    const double change = line.FieldByName(QStringLiteral("IS_QUANT")).AsFloat()
                          * (m_series.Kind.QuantIn - m_series.Kind.QuantOut);
    const int itemId = line.FieldByName(QStringLiteral("IT_ID")).AsInteger();
    const int yearId = MainState().FiscalYearId;
    // The warehouse can ask for the item's totals to be rebuilt before each check, so the
    // comparison does not rest on stored sums.
    if (WhouseFDS->FieldByName(QStringLiteral("WH_ORDERREUPDATE")).AsInteger() == 1) {
        // The rebuild commits its own rows only: a transaction of its own, never the form's.
        fb::Transaction rebuild(&DataMod->IBase);
        rebuild.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        rebuild.setDefaultAction(fb::Transaction::EndAction::Rollback);
        try {
            rebuild.start();
            RebuildItemStockTotals(rebuild, itemId, yearId, LocalWarehouse());
            rebuild.commit();
        } catch (...) {
            // A failed rebuild is undone and the error goes on to the caller, so the line is not
            // judged on totals that were half rebuilt.
            if (rebuild.isActive())
                rebuild.rollback();
            throw;
        }
    }
    const bool perBarcode = WhouseFDS->FieldByName(QStringLiteral("WH_ORDERTYPE")).AsInteger() == 1;
    FinanceQry->Close();
    // Both statements name their parameters alike, but :IT_ID receives the price row's id when
    // stock is kept per barcode and the item's id otherwise. The safety limit belongs to the item
    // in both cases, hence the separate :ITEM.
    FinanceQry->SetSelectSQL(perBarcode ? Sql("SELECT F.IT_REMAIN, IT.IT_ORDERLIMIT FROM ITEMPFIN(:IT_ID, :FY_ID, :WH_ID) F "
                                              "LEFT JOIN ITEM IT ON IT.IT_ID = :ITEM")
                                        : Sql("SELECT F.IT_REMAIN, IT.IT_ORDERLIMIT FROM ITEMFIN(:IT_ID, :FY_ID, :WH_ID) F "
                                              "LEFT JOIN ITEM IT ON IT.IT_ID = :ITEM"));
    FinanceQry->Params().ParamByName(QStringLiteral("IT_ID"))
        .SetValue(perBarcode ? line.FieldByName(QStringLiteral("IP_ID")).Value() : QVariant(itemId));
    FinanceQry->Params().ParamByName(QStringLiteral("ITEM")).SetValue(itemId);
    FinanceQry->Params().ParamByName(QStringLiteral("FY_ID")).SetValue(yearId);
    FinanceQry->Params().ParamByName(QStringLiteral("WH_ID")).SetValue(warehouse);
    FinanceQry->Open();
    // An item without a stock row counts as having none, with a limit of 0.
    const double remain = FinanceQry->IsEmpty() ? 0 : FinanceQry->FieldByName(QStringLiteral("IT_REMAIN")).AsFloat();
    const double limit = FinanceQry->IsEmpty() ? 0 : FinanceQry->FieldByName(QStringLiteral("IT_ORDERLIMIT")).AsFloat();
    FinanceQry->Close();
    QString text;
    // A stock of 2 with a movement of -3 gives -1: negative stock. A stock of 5 with the same
    // movement leaves 2, which passes this test, but with a limit of 4 the next one gives 5 - 3 -
    // 4 = -2 and reports the safety limit.
    if (SignWithTolerance(remain + change) < 0) {
        text = tr("Προσοχή. Αρνητικό υπόλοιπο αποθήκης (Υπ.: ") + QString::number(remain) + u')';
    } else if (SignWithTolerance(remain - std::fabs(change) - limit) < 0) {
        const QString prefix = limitMode == 3 ? tr("Προσοχή. Υπέρβαση ορίου ασφαλείας (Υπ.:  ")
                                              : tr("Προσοχή. Υπέρβαση ορίου ασφαλείας (Υπ.: ");
        text = prefix + QString::number(remain) + tr(", Ο.Α.: ") + QString::number(limit) + u')';
    } else {
        return;
    }
    switch (limitMode) {
    case 1:
        Refuse(text);
        Abort();
    case 2:
        Warn(text);
        return;
    case 3:
        // Unattended, AskYes answers yes, so mode 3 lets the line through there; mode 1 refuses it
        // either way.
        if (!AskYes(text + QStringLiteral("\r\n") + tr("Να επιτραπεί η πώληση;"), true))
            Abort();
        return;
    default:
        return;
    }
}

// Writes the percent the totals amount to into the footer's box. The flag is cleared because this
// text comes from the form, and leaving the box must not store the rounded figure.
void TDocumentForm::UpdateHeaderDisplayTotals()
{
    double percent = 0;
    if (!m_lines.HeaderDisplayPercent(percent))
        return;
    DiscPEdt->setText(FloatToStr(Money(percent)));
    m_footerChanged = false;
}

// Takes the percent typed in the footer into the header. Nothing happens if the user has not
// typed, if the header is not being edited or if there are no lines; empty text means 0, and text
// that is not a number is left in the box without effect.
void TDocumentForm::DiscPEdtExit()
{
    if (!m_footerChanged)
        return;
    // Cleared before the percent is stored, so a second notice of leaving the box, through Escape
    // and then the loss of focus, does not store it twice.
    m_footerChanged = false;
    if (!HeaderEditing() || !StrnFDS->Active() || StrnFDS->IsEmpty())
        return;
    const QString text = DiscPEdt->text().trimmed();
    double percent = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        percent = StrToFloat(text, &ok);
        if (!ok)
            return;
    }
    // The write does the rest: HeaderDataChange sees RC_DISCP change, works out the payable and
    // puts the rounded percent back into the box.
    DocumentFDS->FieldByName(QStringLiteral("RC_DISCP")).SetAsFloat(percent);
}

void TDocumentForm::TotalsFromVatSlots()
{
    m_lines.TotalsFromVatSlots();
}

void TDocumentForm::RefreshPayments(int mode)
{
    m_payments.RefreshPayments(mode);
}

// Goes through the conditions of a save one by one; the first that fails returns false and keeps
// the document open. It runs once per save, from BeforeConfirm or, without the question, from
// BeforePost.
bool TDocumentForm::ConfirmSave()
{
    // The payments come first, because the comparisons below need the final payable and the final
    // sum paid. When the analysis reports false, the totals are recounted here.
    if (!m_payments.AnalysePayments(false))
        RecalcTotals(1, true);
    // Asked only in series that want unique documents, with No preselected. Unattended the answer
    // is yes and the duplicate is saved.
    if (IsDuplicateDocument() && m_series.UniqueDocument
        && !AskYes(tr("Υπάρχει παραστατικό με κοινά στοιχεία") + QStringLiteral("\r\n")
                       + tr("  ( Συναλλασόμενος / Σειρά / Αρίθμηση )") + QStringLiteral("\r\n") + tr("Να γίνει αποθήκευση;"),
                   false))
        return false;
    // Compares the working date of the program with the server's date, not the date typed on the
    // document, and accepts any day once the user says it is right.
    if (m_series.DateCheck && m_dialogs.ServerDate && GetWorkingDate().date() != m_dialogs.ServerDate()
        && !AskYes(tr("Ελεγχος Ημερομηνίας!") + QStringLiteral("\r\n") + tr("Σωστή Ημερομηνία;"), true))
        return false;
    if (m_dialogs.CheckEInvoice && !m_dialogs.CheckEInvoice(*this))
        return false;
    // A stored document changed since it was paid: its payment rows still add up to what it
    // was. The clerk hears it before the save, and may go back to the analysis.
    if (!m_series.StrictPayment && !Unattended() && DocumentFDS->State() == dsEdit && PaymentFDS->Active()
        && !PaymentFDS->IsEmpty()
        && SignWithTolerance(DocumentFDS->FieldByName(QStringLiteral("RC_VALUE")).AsFloat() - m_payments.Paid()) != 0
        && !AskYes(tr("Το σύνολο πληρωμής δεν συμφωνεί με το πληρωτέο ") + QStringLiteral("\r\n")
                       + tr("Να γίνει αποθήκευση;"),
               false))
        return false;
    if (m_series.StrictPayment
        && SignWithTolerance(DocumentFDS->FieldByName(QStringLiteral("RC_VALUE")).AsFloat() - m_payments.Paid()) != 0) {
        // The user chooses between dropping the document and going back to it. The cancel is
        // queued, because this method runs inside the save and the record cycle must leave it
        // before the window's state may change.
        const QString question = tr("Το σύνολο πληρωμής δεν συμφωνεί με το πληρωτέο ") + QStringLiteral("\r\n")
                                 + tr("Ακύρωση συναλλαγής;");
        // The save never goes on: unattended, the mismatch is kept as the refusal.
        if (Unattended())
            Refuse(question);
        else if (AskQuestion(question, QString(), mrNo) == mrYes)
            QMetaObject::invokeMethod(this, &T_GenForm::GoCancel, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void TDocumentForm::DocumentSaved(TApplyMode mode)
{
    Q_UNUSED(mode);
}

TDataSource *TDocumentForm::HeaderSource() const
{
    // MasterSource has no const version, so the const is cast away for the call; the source itself
    // is not changed here.
    return &const_cast<TDocumentForm *>(this)->MasterSource();
}

TDataSet &TDocumentForm::Header() const
{
    return *DocumentFDS;
}

void TDocumentForm::OpenPaymentDialog()
{
    if (m_dialogs.RunPaymentDialog)
        m_dialogs.RunPaymentDialog(*this);
}

void TDocumentForm::OpenCardDialog()
{
    if (m_dialogs.RunCardDialog)
        m_dialogs.RunCardDialog(*this);
}

// Runs the step from the event loop, after the handler that asked for it has returned. It suits
// work that may not happen inside a field change or a post.
void TDocumentForm::QueueStep(std::function<void()> step)
{
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

QWidget *TDocumentForm::LineGrid() const
{
    return DetailGrid;
}

QWidget &TDocumentForm::ButtonPanel() const
{
    return *PanButton;
}

QWidget &TDocumentForm::JobsBar() const
{
    return *ToolBar1;
}

TDocumentLineImport *TDocumentForm::LineImport() const
{
    // Searches the form's children, so the result is null as long as no line import is attached.
    return findChild<TDocumentLineImport *>();
}

void TDocumentForm::SetImportClaim(const TDocumentClaim &claim)
{
    ImportClaim = claim;
}

void TDocumentForm::SetSource(const TConversionSource &source)
{
    // A single source, replaced by each call; AddSource below appends to a list instead.
    Source = source;
}

void TDocumentForm::AddSource(const TConversionSource &source)
{
    AddedSources.append(source);
}

// The payment and VAT buttons belong to the record page alone. A document that is only being
// viewed has its totals worked out here on arrival; during an edit the field handlers keep them up
// to date.
void TDocumentForm::ShowView(int page)
{
    TDocForm::ShowView(page);
    const bool record = page == T_GenBase::pgRecord;
    PayBtn->setVisible(record);
    VatBtn->setVisible(record);
    if (record && GetState() == T_GenBase::fsBrowse) {
        m_payments.RefreshPaymentTotals();
        RecalcTotals(0, true);
        UpdateHeaderDisplayTotals();
    }
}

// Escape walks the entry forward: from the lines to the discount box, from there to the OK button,
// and on that button to the base's own step. Each press does one thing and returns.
void TDocumentForm::DoEscape()
{
    QWidget *focused = QApplication::focusWidget();
    // Focus in a cell editor counts as focus in the grid.
    if (focused && (focused == DetailGrid || DetailGrid->isAncestorOf(focused))) {
        if (!StrnFDS->Active())
            return;
        // In a document without lines and without changes there is nothing to walk through, so the
        // window closes.
        if (StrnFDS->IsEmpty() && StrnFDS->State() == dsBrowse && !IsModified()) {
            close();
            return;
        }
        // The cell being typed is put back first: nothing Escape leaves behind is taken.
        const bool typed = focused != DetailGrid && DetailGrid->CancelEdit();
        // Read after the edit was put back, since the text dropped there might have been a code
        // for another item.
        const bool hasItem = !StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull();
        if (hasItem && StrnFDS->State() == dsEdit) {
            StrnFDS->Post();
        } else if (hasItem && StrnFDS->State() == dsInsert) {
            // A finished new line is stored and the next one started, so repeated Escape from a
            // line with an item leads to an empty line, and from the empty one out of the grid.
            StrnFDS->Post();
            StrnFDS->Append();
        } else if (hasItem && StrnFDS->RecNo() < StrnFDS->RecordCount()) {
            // From a line further up the cursor goes to the last one first, where new lines are
            // added.
            StrnFDS->Last();
        } else if (typed) {
            // A code typed and not yet taken was put back, and the line it would have started
            // goes with it; the cursor stays in the grid.
            DetailGrid->DropEmptyRow();
        } else {
            DiscPEdt->setFocus();
        }
        return;
    }
    if (focused == DiscPEdt) {
        // Escape only walks on to the OK button: the payment analysis opens when the document is saved.
        DiscPEdtExit();
        BtnOK->setFocus();
        return;
    }
    // On the OK button Escape would save, and the save opens the payment analysis: a
    // document whose payments are still to be analysed waits there for OK itself.
    if (focused == BtnOK && TakesPayments() && !m_payments.PaymentsAnalysed() && HeaderEditing() && IsModified())
        return;
    TDocForm::DoEscape();
}

bool TDocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    // Any repaint of the lines may mean that they scrolled or changed width, and the cascade
    // button sits over them. Its move is queued instead of being made inside the paint.
    if (watched == DetailGrid->viewport() && event->type() == QEvent::Paint)
        QueueCascadeButtonPlace();
    if (event->type() == QEvent::MouseButtonDblClick && (watched == AccCode2Edt || watched == AccDescEdt)) {
        DelivCodeDblClick();
        return true;
    }
    if (watched == DiscPEdt) {
        if (event->type() == QEvent::FocusOut) {
            DiscPEdtExit();
        } else if (event->type() == QEvent::KeyPress) {
            // Screens one printable character at a time. Digits and keys without a printable text,
            // such as Backspace or the arrows, go on to the box.
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (text.size() == 1 && !text.at(0).isDigit() && text.at(0).isPrint()) {
                // One decimal separator, ',' or '.' alike; everything else but digits is refused.
                const QString separator = ProgramFormatSettings().decimalSeparator;
                // With ',' as the program's separator, typing '.' inserts ',' as well, and a
                // second separator is swallowed because the text already contains one.
                if ((text == u"," || text == u".") && !DiscPEdt->text().contains(separator)) {
                    DiscPEdt->insert(separator);
                    m_footerChanged = true;
                }
                return true;
            }
        }
    }
    return TDocForm::eventFilter(watched, event);
}

// Settles an open line when the grid is left or the document saved. A line that is not being
// inserted or edited needs nothing.
void TDocumentForm::DetailGridExit()
{
    if (!StrnFDS->Active() || (StrnFDS->State() != dsInsert && StrnFDS->State() != dsEdit))
        return;
    // Without a price row the line has no item to sell or buy, so it is taken back, not posted.
    if (StrnFDS->FieldByName(QStringLiteral("IP_ID")).IsNull()) {
        StrnFDS->Cancel();
        return;
    }
    try {
        // The post runs the checks of LineBeforePost and, when it succeeds, the recount in
        // AfterPost.
        StrnFDS->Post();
    } catch (const std::exception &) {
        StrnFDS->Cancel();
    }
}

void TDocumentForm::PayBtnClick()
{
    // True marks the analysis as asked for by the user; ConfirmSave passes false.
    m_payments.AnalysePayments(true);
}

void TDocumentForm::VatBtnClick()
{
    if (!HasHeader() || !m_dialogs.RunVatDialog)
        return;
    // The totals are taken from the VAT amounts only when the dialog was accepted and the document
    // is being changed; in a document that is only viewed the dialog just shows them.
    if (m_dialogs.RunVatDialog(*this) && IsModified())
        TotalsFromVatSlots();
}

void TDocumentForm::ShowLineDetails()
{
    // A double click in an empty grid has no line to show and is ignored.
    if (StrnFDS->Active() && !StrnFDS->IsEmpty() && m_dialogs.RunLineDialog)
        m_dialogs.RunLineDialog(*this);
}

void TDocumentForm::CascadeDiscountClick()
{
    if (StrnFDS->Active() && m_dialogs.RunDiscountDialog)
        m_dialogs.RunDiscountDialog(*this);
}
