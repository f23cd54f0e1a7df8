/*
 * Holds two windows around the daily branch reports. The first lets a branch choose reports and
 * start dates, then runs the builder and the sender from DailyZReports and stores how far each
 * report got. The second lists the received day totals and reads the item sales of whichever day
 * and branch is current. The two share no state in memory; the dialog keeps its progress in the
 * application settings, one date for each report.
 */
#include "DailyZForms.h"

#include <exchange/branches/HestovaConnection.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace DailyZFormsParts {

// Start date when no report has been sent yet. Days after it are taken, so a first run covers
// receipts from 2 January 2000 on.
const QDate NoDate(2000, 1, 1);

// Wraps the connection module in the three calls the reports need. The lambdas keep the bare
// module pointer, so the module has to outlive the sender; without a module the result is empty
// and nothing gets sent.
std::optional<TDailyZSender> StationSender()
{
    THestovaConnectionDM *module = HestovaConnection();
    if (!module)
        return std::nullopt;
    TDailyZSender sender;
    // Both switches move together; RunDailyZReports sets them before the sends and clears them
    // afterwards.
    sender.SetSendFlags = [module](bool on) {
        module->UseParameters = on;
        module->SendDirection = on;
    };
    sender.SendTotals = [module] { return module->SendDailyZ(); };
    sender.SendItemSales = [module] { return module->SendDailyBarcode(); };
    return sender;
}

} // namespace DailyZFormsParts

TDailyZForm::TDailyZForm(QWidget *parent)
    : T_ModalForm(parent)
    , FindSender(&DailyZFormsParts::StationSender)
    , ChkTotals(new QCheckBox(tr("Αναφορά Τζίρου Καταστήματος"), PanClient))
    , ChkItems(new QCheckBox(tr("Αναφορά Πωλήσεων Καταστήματος (Ανάλυση)"), PanClient))
    , EdTotalsDate(new TDateEdit(PanClient))
    , EdItemsDate(new TDateEdit(PanClient))
{
    setObjectName(QStringLiteral("DailyZForm"));
    setWindowTitle(tr("Αποστολή ημερήσιων αναφορών στο κεντρικό"));
    ChkTotals->setObjectName(QStringLiteral("ChkTotals"));
    ChkItems->setObjectName(QStringLiteral("ChkItems"));
    for (QDateEdit *edit : {EdTotalsDate, EdItemsDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setEnabled(false);
    }
    EdTotalsDate->setObjectName(QStringLiteral("EdTotalsDate"));
    EdItemsDate->setObjectName(QStringLiteral("EdItemsDate"));
    // The edit shows the last day already sent, not the first one to send: with 10/03/2024 here
    // the build starts at 11/03/2024. Choosing an earlier day builds and sends the days after it
    // again.
    EdTotalsDate->setDate(
        GetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"), DailyZFormsParts::NoDate.startOfDay()).date());
    EdItemsDate->setDate(
        GetAppInfoDate(QStringLiteral("DAILYBAR_LASTDATE"), DailyZFormsParts::NoDate.startOfDay()).date());
    auto *layout = new QGridLayout(PanClient);
    layout->addWidget(ChkTotals, 0, 0);
    layout->addWidget(EdTotalsDate, 0, 1);
    layout->addWidget(ChkItems, 1, 0);
    layout->addWidget(EdItemsDate, 1, 1);
    layout->setRowStretch(2, 1);
    // A date can be edited only while its report is ticked; both boxes start clear, which matches
    // the edits disabled above.
    connect(ChkTotals, &QCheckBox::toggled, EdTotalsDate, &QWidget::setEnabled);
    connect(ChkItems, &QCheckBox::toggled, EdItemsDate, &QWidget::setEnabled);
    // Drops every connection from the button's click to this form made so far, including one from
    // the base class. Otherwise that handler would run beside BtnOkClick and could close the
    // dialog before the reports are done.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TDailyZForm::BtnOkClick);
    resize(520, 170);
}

TDailyZForm::~TDailyZForm() = default;

// Collects the choices, has the reports built and sent, then stores the new dates and closes. The
// early returns leave the dialog open with the choices intact.
void TDailyZForm::BtnOkClick()
{
    TDailyZRequest request;
    request.Totals = ChkTotals->isChecked();
    request.ItemSales = ChkItems->isChecked();
    request.TotalsFrom = EdTotalsDate->date();
    request.ItemSalesFrom = EdItemsDate->date();
    if (!request.Totals && !request.ItemSales)
        return;
    if (AskQuestion(tr("Να αποσταλούν οι αναφορές στο κεντρικό;"), QString(), mrNo) != mrYes)
        return;
    // Declared outside the block so it outlives it. The end of the block restores the cursor and
    // finishes the transaction before a message box can appear and wait for the user.
    TDailyZRunResult result;
    {
        const TCursorGuard hourglass;
        // The builds run on a read-committed transaction of the dialog's own; the
        // connection module sees the rows only after its commit.
        fb::Transaction transaction(&DataMod->IBase);
        // The isolation is taken over from the shared transaction, not set here, so changing the
        // shared parameters changes this one too.
        transaction.setParams(DataMod->IBTransaction.params());
        // The builder works on the transaction declared above it, so the order of the two matters:
        // the builder is destroyed first.
        TDailyZBuilder builder(transaction, MainState().SiteNumber);
        // An unset FindSender counts as no connection. The reports then get a null sender: the
        // rows are still built, but not sent.
        const std::optional<TDailyZSender> sender = FindSender ? FindSender() : std::nullopt;
        result = RunDailyZReports(builder, request, sender ? &*sender : nullptr);
        // The builder uses retaining commits and rollbacks, which leave the transaction open; this
        // one really ends it.
        if (transaction.isActive())
            transaction.commit();
    }
    // One report can fail while the other is sent, so the message does not stop the dates below
    // from being stored.
    if (result.BuildFailed)
        ShowMessageKind(tr("Παρουσιάστηκε σφάλμα κατά τη δημιουργία της Αναφοράς."), QString(),
                        MessageIcon::Warning);
    // An invalid date means the report has not moved on, and its stored date stays. The next run
    // then starts from the same day.
    if (result.NewTotalsDate.isValid())
        SetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"), result.NewTotalsDate.startOfDay());
    if (result.NewItemSalesDate.isValid())
        SetAppInfoDate(QStringLiteral("DAILYBAR_LASTDATE"), result.NewItemSalesDate.startOfDay());
    // Cancel also covers runs with nothing to send, such as no new days or no connection.
    done(result.Sent ? mrOk : mrCancel);
}

TDailyZ::TDailyZ(QWidget *parent)
    : T_GenDbForm(parent)
    , DailyFDS(new TFIBDataSet(this))
    , ItemsFDS(new TFIBDataSet(this))
    , ItemGrid(new TDBGrid)
{
    setObjectName(QStringLiteral("DailyZ"));
    setWindowTitle(tr("Τζίρος Καταστημάτων"));
    SetFormMode(1);
    SetFormOpenMode(1);
    DailyFDS->SetName(QStringLiteral("DailyFDS"));
    // The outer join keeps totals whose DZ_POS matches no branch; their branch code and
    // description are then empty. The newest day comes first.
    DailyFDS->SetSelectSQL(QStringLiteral("SELECT * FROM DAILYZ D LEFT OUTER JOIN BRANCH B ON D.DZ_POS=B.BR_SN "
                                          "/*FLT1*/ ORDER BY D.DZ_DATE DESC"));
    const QString money = AppSettings().PriceFormat;
    DailyFDS->AddField(QStringLiteral("DZ_ID"), ftInteger).SetVisible(false);
    DailyFDS->AddField(QStringLiteral("DZ_DATE"), ftDate).SetDisplayLabel(tr("Ημερομηνία"));
    DailyFDS->AddField(QStringLiteral("BR_CODE"), ftString, 15).SetDisplayLabel(tr("Κατάστημα"));
    DailyFDS->AddField(QStringLiteral("BR_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    DailyFDS->AddField(QStringLiteral("DZ_POS"), ftInteger).SetDisplayLabel(tr("S/N"));
    // Gives each amount the price format from the settings. It captures locals by reference, so it
    // must not be kept beyond the constructor.
    const auto moneyField = [&](const QString &name, const QString &label) {
        TField &field = DailyFDS->AddField(name, ftFloat);
        field.SetDisplayLabel(label);
        field.SetDisplayFormat(money);
    };
    moneyField(QStringLiteral("DZ_VALUE"), tr("Συν. Αξία"));
    moneyField(QStringLiteral("DZ_NVALUE"), tr("Συν. Καθ. Αξία"));
    moneyField(QStringLiteral("DZ_FVALUE"), tr("Συν. Αξία ΦΠΑ"));
    // Eight pairs of net value and VAT, numbered like the columns that the report builder fills.
    for (int i = 1; i <= 8; ++i) {
        moneyField(QStringLiteral("DZ_TOTNV%1").arg(i), tr("Καθ. Αξία ΦΠΑ %1").arg(i));
        moneyField(QStringLiteral("DZ_TOTFV%1").arg(i), tr("Αξία ΦΠΑ %1").arg(i));
    }
    DailyFDS->AddField(QStringLiteral("DZ_CARDCNT"), ftInteger).SetDisplayLabel(tr("Πλήθος Καρτών"));
    moneyField(QStringLiteral("DZ_CARDVALUE"), tr("Αξία Καρτών"));
    DailyFDS->AddField(QStringLiteral("DZ_RECEIPTCNT"), ftInteger).SetDisplayLabel(tr("Πλήθος Αποδείξεων"));
    DailyFDS->Loaded();
    MasterSource().SetDataSet(DailyFDS);
    MasterGrid->SetColumns({{QStringLiteral("DZ_DATE"), tr("Ημερομηνία"), 90, true},
                            {QStringLiteral("BR_CODE"), tr("Κατάστημα"), 90, true},
                            {QStringLiteral("BR_DESC"), tr("Περιγραφή"), 200, true},
                            {QStringLiteral("DZ_VALUE"), tr("Συν. Αξία"), 100, true},
                            {QStringLiteral("DZ_RECEIPTCNT"), tr("Πλήθος Αποδείξεων"), 90, true}});
    // Makes a caption such as "01-Centre 05/03/2024" from the current row. With no row there is
    // nothing to name, so the text is empty.
    FormAction().OnSetCaption = [this]() -> QString {
        if (!DailyFDS->Active() || DailyFDS->IsEmpty())
            return QString();
        return DailyFDS->FieldByName(QStringLiteral("BR_CODE")).AsString() + u'-'
               + DailyFDS->FieldByName(QStringLiteral("BR_DESC")).AsString() + u' '
               + DailyFDS->FieldByName(QStringLiteral("DZ_DATE")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    };

    ItemsFDS->SetName(QStringLiteral("ItemsFDS"));
    // The two parameters carry the names of the master fields, which lets FormCreate copy them by
    // name. Items are looked up through the barcode in ITEMPRICE, and the outer joins keep a sale
    // whose barcode is unknown, with IT_ID null.
    ItemsFDS->SetSelectSQL(QStringLiteral(
        "SELECT DB.DB_BARCODE, I.IT_ID, I.IT_DESC, DB.DB_QUANT, DB.DB_VALUE, DB.DB_NETVALUE, DB.DB_FPA "
        "FROM DAILYBARCODE DB LEFT OUTER JOIN ITEMPRICE IP ON IP.IT_BARCODE = DB.DB_BARCODE "
        "LEFT OUTER JOIN ITEM I ON I.IT_ID = IP.IT_ID LEFT OUTER JOIN BRANCH B ON B.BR_SN = DB.DB_POS "
        "WHERE DB.DB_DATE = :DZ_DATE AND DB.DB_POS = :DZ_POS ORDER BY DB.DB_QUANT DESC"));
    ItemsFDS->AddField(QStringLiteral("DB_BARCODE"), ftString, 25);
    // Hidden from the user, but ItemGridDblClick needs it to open the item.
    ItemsFDS->AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    ItemsFDS->AddField(QStringLiteral("IT_DESC"), ftString, 50);
    ItemsFDS->AddField(QStringLiteral("DB_QUANT"), ftFloat);
    for (const char *name : {"DB_VALUE", "DB_NETVALUE", "DB_FPA"})
        ItemsFDS->AddField(QLatin1String(name), ftFloat).SetDisplayFormat(money);
    ItemsFDS->SetTag(-1);
    auto *itemsSource = new TDataSource(this);
    itemsSource->SetDataSet(ItemsFDS);
    ItemGrid->setObjectName(QStringLiteral("ItemGrid"));
    ItemGrid->SetDataSource(itemsSource);
    ItemGrid->SetReadOnly(true);
    ItemGrid->SetColumns({{QStringLiteral("DB_BARCODE"), tr("Barcode"), 120, true},
                          {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 240, true},
                          {QStringLiteral("DB_QUANT"), tr("Ποσότητα"), 80, true},
                          {QStringLiteral("DB_VALUE"), tr("Αξία"), 90, true},
                          {QStringLiteral("DB_NETVALUE"), tr("Καθ. Αξία"), 90, true},
                          {QStringLiteral("DB_FPA"), tr("Αξία ΦΠΑ"), 90, true}});
    connect(ItemGrid, &QAbstractItemView::doubleClicked, this, &TDailyZ::ItemGridDblClick);
    auto *itemsPage = new QWidget;
    auto *itemsLayout = new QVBoxLayout(itemsPage);
    // The grid was created without a parent; the layout gives it to the page, and addTab hands the
    // page to the tab control.
    itemsLayout->addWidget(ItemGrid);
    MainPgCtrl->addTab(itemsPage, tr("Ανάλυση Πωλήσεων"));

    auto *scroll = new QScrollArea(PanData);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *grid = new QGridLayout(page);
    // Adds a label and a read-only edit bound to the current master row. Each logical column takes
    // two grid columns, so column 1 puts its label in 2 and its edit in 3. The label text comes
    // from the data set field, which therefore has to be added before this runs.
    const auto shown = [&](const QString &field, int row, int column) {
        auto *edit = new TDBEdit(page);
        edit->setObjectName(field);
        edit->SetDataSource(&MasterSource());
        edit->SetDataField(field);
        edit->setReadOnly(true);
        grid->addWidget(new QLabel(DailyFDS->FieldByName(field).DisplayLabel(), page), row, column * 2);
        grid->addWidget(edit, row, column * 2 + 1);
    };
    shown(QStringLiteral("DZ_DATE"), 0, 0);
    shown(QStringLiteral("BR_CODE"), 1, 0);
    shown(QStringLiteral("BR_DESC"), 1, 1);
    shown(QStringLiteral("DZ_POS"), 2, 0);
    shown(QStringLiteral("DZ_VALUE"), 3, 0);
    shown(QStringLiteral("DZ_NVALUE"), 4, 0);
    shown(QStringLiteral("DZ_FVALUE"), 4, 1);
    // Fills rows 5 to 12, which is why the receipt count below goes to row 13.
    for (int i = 1; i <= 8; ++i) {
        shown(QStringLiteral("DZ_TOTNV%1").arg(i), 4 + i, 0);
        shown(QStringLiteral("DZ_TOTFV%1").arg(i), 4 + i, 1);
    }
    shown(QStringLiteral("DZ_RECEIPTCNT"), 13, 0);
    shown(QStringLiteral("DZ_CARDCNT"), 14, 0);
    shown(QStringLiteral("DZ_CARDVALUE"), 14, 1);
    // The empty row after the last one takes the spare height, keeping the edits together at the
    // top.
    grid->setRowStretch(15, 1);
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(760, 560);
}

TDailyZ::~TDailyZ() = default;

// Links the item sales to the current master row through the data set events. The base class runs
// first, and it may already have opened the master set.
void TDailyZ::FormCreate()
{
    T_GenDbForm::FormCreate();
    ItemsFDS->SetTransaction(&IBTransaction());
    // The day's item sales are read again whenever another day becomes current.
    const auto reload = [this](TDataSet &) {
        // Closed first so that the new day and branch take effect with a fresh Open.
        ItemsFDS->Close();
        const bool current = DailyFDS->Active() && !DailyFDS->IsEmpty();
        // Without a current row both parameters become null. An SQL comparison with null is not
        // true, so the query returns no rows and the grid empties instead of keeping the previous
        // day's sales.
        for (const QString &name : {QStringLiteral("DZ_DATE"), QStringLiteral("DZ_POS")})
            ItemsFDS->Params().ParamByName(name).SetValue(current ? DailyFDS->FieldByName(name).Value() : QVariant());
        ItemsFDS->Open();
    };
    DailyFDS->AfterOpen = reload;
    DailyFDS->AfterScroll = reload;
    // If the master set was opened before the handlers were attached, AfterOpen has passed
    // already, so the first load is done by hand.
    if (DailyFDS->Active())
        reload(*DailyFDS);
}

void TDailyZ::ItemGridDblClick()
{
    // A sale whose barcode belongs to no known item has a null IT_ID, and there is no item form to
    // open for it.
    if (!ItemsFDS->Active() || ItemsFDS->IsEmpty() || ItemsFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
        return;
    // IT_ID is an integer field, so its text can go into the condition without quotes, for example
    // IT.IT_ID = 123.
    OpenRecordWindowModal(QStringLiteral("TItemForm"),
                          QStringLiteral("IT.IT_ID = ") + ItemsFDS->FieldByName(QStringLiteral("IT_ID")).AsString(),
                          10001);
}
