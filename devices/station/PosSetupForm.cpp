#include "PosSetupForm.h"

#include "PosGroupRules.h"

#include <items/forms/TableStatements.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormAction.h>
#include <core/settings/PrintLists.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using namespace PosGroupRules;

namespace {

// The columns the form writes; the key, the version and the columns of other
// editors stay out.
QStringList GroupColumns()
{
    QStringList columns;
    for (const auto &[column, value] : NewGroupDefaults()) {
        if (column != u"PS_BONUSMODE")
            columns << column;
    }
    columns << QStringLiteral("PS_DESC") << QStringLiteral("PS_FOOTER") << QStringLiteral("PS_HEADER")
            << QStringLiteral("PS_TRANSACTION") << QStringLiteral("PS_DAILYPRINTER") << QStringLiteral("PS_COUPFORM")
            << QStringLiteral("PS_COUPPRID") << QStringLiteral("PS_PRINTERCOMMAND");
    return columns;
}

bool IsTrueText(const TField *field)
{
    return field && field->AsString() == u"T";
}

QString Flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

TDBEdit *BoundEdit(TDataSource &source, const QString &field)
{
    auto *edit = new TDBEdit;
    edit->setObjectName(QStringLiteral("Ed") + field);
    edit->SetDataSource(&source);
    edit->SetDataField(field);
    return edit;
}

TDBMemo *BoundMemo(TDataSource &source, const QString &field)
{
    auto *memo = new TDBMemo;
    memo->setObjectName(QStringLiteral("Memo") + field);
    memo->SetDataSource(&source);
    memo->SetDataField(field);
    return memo;
}

// A page whose controls scroll when the window is small.
QWidget *ScrollPage(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The position of an id in the printer list, -1 when it is not there.
int PrinterPlace(const QVariant &id)
{
    if (id.isNull())
        return -1;
    const QList<TPrintersRec> &printers = PrintersList();
    for (int i = 0; i < printers.size(); ++i) {
        if (printers.at(i).PR_ID == id.toInt())
            return i;
    }
    return -1;
}

QVariant PrinterIdAt(int place)
{
    const QList<TPrintersRec> &printers = PrintersList();
    return place >= 0 && place < printers.size() ? QVariant(printers.at(place).PR_ID) : QVariant();
}

} // namespace

TPosSetupForm::TPosSetupForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PosSetupFDS(new TFIBDataSet(this))
    , PayModeFDS(new TFIBDataSet(this))
    , PayModeSource(new TDataSource(this))
    , TransactionMDS(new TdxMemData(this))
    , TransactionSource(new TDataSource(this))
    , Pages(new QTabWidget(PanData))
{
    setObjectName(QStringLiteral("TPosSetupForm"));
    setWindowTitle(tr("Ομάδες - Παράμετροι Ταμειακών Συστημάτων"));

    PosSetupFDS->setObjectName(QStringLiteral("PosSetupFDS"));
    PosSetupFDS->SetSelectSQL(QStringLiteral("SELECT * FROM POSSETUP PS WHERE /*FLT1*/ PS.PS_TYPE = 0 "
                                             "ORDER BY /*ORD1*/ PS.PS_ID"));
    SetTableStatements(*PosSetupFDS, QStringLiteral("POSSETUP"), QStringLiteral("PS_ID"), GroupColumns(),
                       QStringLiteral("POSSETUP_SEQ"), false);
    // A group is never removed: its delete writes the row back as it is.
    PosSetupFDS->SetDeleteSQL(QStringLiteral("UPDATE POSSETUP SET PS_DESC = PS_DESC WHERE PS_ID = :OLD_PS_ID"));
    PosSetupFDS->AddField(QStringLiteral("PS_ID"), ftInteger).SetVisible(false);
    PosSetupFDS->AddField(QStringLiteral("PS_DESC"), ftString, 19).SetRequired(true);
    PosSetupFDS->FieldByName(QStringLiteral("PS_DESC")).SetDisplayLabel(tr("Περιγραφή Ομάδας"));
    PosSetupFDS->Loaded();
    MasterSource().SetDataSet(PosSetupFDS);
    MasterGrid->SetColumns({{QStringLiteral("PS_DESC"), tr("Περιγραφή Ομάδας"), 160, true}});

    PayModeFDS->setObjectName(QStringLiteral("PayModeFDS"));
    PayModeFDS->SetSelectSQL(QStringLiteral(
        "SELECT PM.PM_ID, PM.PM_CODE, PM.PM_DESC, PP.PM_ID AS PP_PM_ID, PP.PS_ID AS PP_PS_ID, PP.PP_NO, PP.PP_EFTPOS_ID "
        "FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
        "LEFT JOIN POSPAYMODE PP ON PP.PM_ID = PM.PM_ID AND PP.PS_ID = :PS_ID "
        "WHERE PK.PK_TYPE = 2 ORDER BY PM.PM_CODE"));
    PayModeFDS->SetModifySQL(QStringLiteral("UPDATE POSPAYMODE SET PP_NO = :PP_NO, PP_EFTPOS_ID = :PP_EFTPOS_ID "
                                            "WHERE PS_ID = :PP_PS_ID AND PM_ID = :OLD_PM_ID"));
    PayModeFDS->AddField(QStringLiteral("PM_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PM_CODE"), ftInteger).SetDisplayLabel(tr("Κωδ."));
    PayModeFDS->FieldByName(QStringLiteral("PM_CODE")).SetReadOnly(true);
    PayModeFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29).SetDisplayLabel(tr("Τρόπος Πληρωμής"));
    PayModeFDS->FieldByName(QStringLiteral("PM_DESC")).SetReadOnly(true);
    PayModeFDS->AddField(QStringLiteral("PP_PM_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PP_PS_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PP_NO"), ftInteger).SetDisplayLabel(tr("ΚΚ (POS)"));
    PayModeFDS->AddField(QStringLiteral("PP_EFTPOS_ID"), ftInteger).SetDisplayLabel(tr("EFT POS"));
    PayModeFDS->SetDataSource(&MasterSource());
    PayModeFDS->BeforeInsert = [this](TDataSet &) {
        if (!m_payModeInsertAllowed)
            Abort();
    };
    PayModeSource->SetDataSet(PayModeFDS);

    TransactionMDS->setObjectName(QStringLiteral("TransactionMDS"));
    TransactionMDS->AddField(QStringLiteral("PTR_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδ"));
    TransactionMDS->FieldByName(QStringLiteral("PTR_CODE")).SetReadOnly(true);
    TransactionMDS->AddField(QStringLiteral("PTR_DESC"), ftString, 39).SetDisplayLabel(tr("Τύπος Συναλλαγής"));
    TransactionMDS->FieldByName(QStringLiteral("PTR_DESC")).SetReadOnly(true);
    TransactionMDS->AddField(QStringLiteral("DS2_ID"), ftInteger).SetDisplayLabel(tr("Κωδικός"));
    TransactionMDS->SetSortedField(QStringLiteral("PTR_CODE"));
    TransactionMDS->BeforeInsert = [this](TDataSet &) {
        if (!m_fillingTransactions)
            Abort();
    };
    TransactionMDS->AfterPost = [this](TDataSet &) {
        if (!Loading() && !m_fillingTransactions)
            storeTransactions();
    };
    TransactionSource->SetDataSet(TransactionMDS);

    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(ScrollPage(buildGeneralPage()), tr("Γενικές"));
    Pages->addTab(ScrollPage(buildRetailPage()), tr("Λιανικής"));
    Pages->addTab(ScrollPage(buildLimitsPage()), tr("Περιορισμοί"));
    Pages->addTab(ScrollPage(buildReceiptPage()), tr("Εκτύπωση Απόδειξης"));
    Pages->addTab(ScrollPage(buildSpecialPage()), tr("Ειδικές Λειτουργίες"));
    Pages->addTab(ScrollPage(buildDailyPage()), tr("Ημερήσιες αναφορές"));
    Pages->addTab(ScrollPage(buildCouponPage()), tr("Κουπόνια"));
    Pages->addTab(ScrollPage(buildProductionPage()), tr("Διαχείριση Παραγωγής"));
    Pages->addTab(buildPaymentPage(), tr("Τρόποι Πληρωμής"));
    Pages->addTab(buildTransactionPage(), tr("Τύποι Συναλλαγής"));
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);

    TFormAction &action = FormAction();
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        if (&row != PosSetupFDS)
            return;
        for (const auto &[column, value] : NewGroupDefaults()) {
            if (TField *field = row.FindField(column))
                field->SetValue(value);
        }
    };
    action.BeforeCacheUpd = [this, inherited = action.BeforeCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        insertPendingPayModes();
    };
    action.AfterCacheUpd = [this, inherited = action.AfterCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        m_pendingPayModes.clear();
        RefreshPayModes();
    };
}

TPosSetupForm::~TPosSetupForm() = default;

QCheckBox *TPosSetupForm::box(const QString &caption, const QString &name)
{
    auto *check = new QCheckBox(caption);
    check->setObjectName(name);
    connect(check, &QCheckBox::clicked, this, &TPosSetupForm::boxClicked);
    return check;
}

QCheckBox *TPosSetupForm::flagBox(const QString &column, const QString &caption)
{
    QCheckBox *check = box(caption, QStringLiteral("Box") + column);
    FlagBoxes.insert(column, check);
    return check;
}

void TPosSetupForm::boxClicked()
{
    if (Loading())
        return;
    SetModified(true);
    UpdateDependentControls();
}

QWidget *TPosSetupForm::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    form->addRow(tr("Ομάδα"), BoundEdit(source, QStringLiteral("PS_DESC")));
    form->addRow(tr("Κείμενο"), BoundEdit(source, QStringLiteral("PS_SCROLLMESSAGE")));
    form->addRow(tr("Χρόνος αναμονής"), BoundEdit(source, QStringLiteral("PS_DISPLAYTIMER")));
    FontSize = new QComboBox;
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->addItem(QStringLiteral("0"));
    for (int n = 1; n <= 6; ++n)
        FontSize->addItem(QStringLiteral("+%1").arg(n));
    form->addRow(tr("Μέγεθος Γραματοσειράς"), FontSize);
    form->addRow(QString(), flagBox(QStringLiteral("PS_SHOWSELLER"), tr("Εμφάνιση στήλης πωλητή")));
    form->addRow(QString(), flagBox(QStringLiteral("PS_SHOWPOINTS"), tr("Εμφάνιση στήλης πόντων")));
    // Kept by the group without being shown.
    QCheckBox *inputDesc = flagBox(QStringLiteral("PS_INPUTDESC"), tr("Αναζήτηση είδους από περιγραφή"));
    QCheckBox *touch = flagBox(QStringLiteral("PS_TOUCHSCREEN"), tr("Εμφάνιση πλήκτρων για Touch Screen"));
    EuroModeBox = box(tr("Εμφάνιση αξιών σε δραχμές"), QStringLiteral("EuroModeBox"));
    for (QCheckBox *hidden : {inputDesc, touch, EuroModeBox}) {
        hidden->setParent(page);
        hidden->hide();
    }
    auto *copy = box(tr("Αντιγραφή Στοιχείων από το server"), QStringLiteral("CopyFromServerBox"));
    copy->setParent(page);
    copy->hide();
    connect(FontSize, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    return page;
}

QWidget *TPosSetupForm::buildRetailPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_INPUTPRICE"), tr("Καταχώρηση στήλης τιμής")));
    layout->addWidget(flagBox(QStringLiteral("PS_INPUTQUANT"), tr("Καταχώρηση στήλης ποσότητας ")));
    layout->addWidget(flagBox(QStringLiteral("PS_BEEPONSCAN"), tr("Ήχος κατά την ανάγνωση είδους")));
    layout->addWidget(
        flagBox(QStringLiteral("PS_OPERXREPORT"), tr("Αυτόματη έκδοση X-Report του χειριστή κατά την έξοδο του")));
    layout->addWidget(flagBox(QStringLiteral("PS_WAITONREC"), tr("Αναμονή στοιχείων απόδειξης μετά το κλείσιμο")));
    layout->addWidget(flagBox(QStringLiteral("PS_ASKDISCOUNT"), tr("Ερώτηση για αυτόματη έκπτωση στον πελάτη")));
    layout->addWidget(flagBox(QStringLiteral("PS_MODESTOTAL"),
                              tr("Διατήρηση του ίδιου mode (Μερ.Συν.) μετά την έκπτωση στο σύνολο")));
    layout->addWidget(
        flagBox(QStringLiteral("PS_NOLOYONFOOTER2"), tr("Εκτύπωση Πόντων Loyalty στο τέλος της απόδειξης")));

    auto *drawer = new QGroupBox(tr("Συρτάρι"));
    auto *drawerLayout = new QVBoxLayout(drawer);
    drawerLayout->addWidget(flagBox(QStringLiteral("PS_AUTODRAWER"), tr("Αυτόματο άνοιγμα συρταριού")));
    DrawerAtStart = box(tr("Στην αρχή της πληρωμής"), QStringLiteral("DrawerAtStart"));
    DrawerAtEnd = box(tr("Στο τέλος της πληρωμής"), QStringLiteral("DrawerAtEnd"));
    drawerLayout->addWidget(DrawerAtStart);
    drawerLayout->addWidget(DrawerAtEnd);
    connect(DrawerAtStart, &QCheckBox::clicked, this, [this](bool on) { DrawerAtEnd->setChecked(!on); });
    connect(DrawerAtEnd, &QCheckBox::clicked, this, [this](bool on) { DrawerAtStart->setChecked(!on); });
    layout->addWidget(drawer);

    auto *barcodes = new QGroupBox(tr("Έλεγχος BarCode"));
    auto *barcodeLayout = new QVBoxLayout(barcodes);
    Ean13Check = box(tr("Έλεγχος BarCode (13ψήφια)"), QStringLiteral("Ean13Check"));
    Ean8Check = box(tr("Έλεγχος BarCode (8ψήφια)"), QStringLiteral("Ean8Check"));
    Ean14Check = box(tr("Έλεγχος BarCode (14ψήφια)"), QStringLiteral("Ean14Check"));
    for (QCheckBox *check : {Ean13Check, Ean8Check, Ean14Check})
        barcodeLayout->addWidget(check);
    layout->addWidget(barcodes);

    auto *printing = new QGroupBox(tr("Εκτύπωση"));
    auto *printLayout = new QVBoxLayout(printing);
    PrintBarcodeBox = box(tr("Εκτύπωση BarCode στις αποδείξεις (2-γραμμη)"), QStringLiteral("PrintBarcodeBox"));
    ReplaceDescriptionBox = box(tr("Αντικατάσταση περιγραφής είδους / τμήματος"), QStringLiteral("ReplaceDescriptionBox"));
    printLayout->addWidget(PrintBarcodeBox);
    printLayout->addWidget(ReplaceDescriptionBox);
    PrintOperatorBox = box(tr("κατά την είσοδο / έξοδο χειριστή"), QStringLiteral("PrintOperatorBox"));
    PrintTillLockBox = box(tr("κατά την ασφάλιση / απασφάλιση ταμείου"), QStringLiteral("PrintTillLockBox"));
    PrintDrawerBox = box(tr("κατά το άνοιγμα συρταριού"), QStringLiteral("PrintDrawerBox"));
    printLayout->addWidget(new QLabel(tr("Πληροφοριακές εκτυπώσεις")));
    for (QCheckBox *check : {PrintOperatorBox, PrintTillLockBox, PrintDrawerBox})
        printLayout->addWidget(check);
    layout->addWidget(printing);
    layout->addStretch(1);
    return page;
}

QWidget *TPosSetupForm::buildLimitsPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    form->addRow(tr("Όριο ποσότητας ανά γραμμή είδους"), BoundEdit(source, QStringLiteral("PS_LINEQUANTLIMIT")));
    form->addRow(tr("Όριο χρέωσης ανά γραμμή είδους"), BoundEdit(source, QStringLiteral("PS_LINEDEBITLIMIT")));
    form->addRow(tr("Μέγιστος Αριθός ακυρώσεων ανά απόδειξη"), BoundEdit(source, QStringLiteral("PS_MAXCANCEL")));
    form->addRow(QString(), flagBox(QStringLiteral("PS_ZEROITEMVALUE"), tr("Πώληση είδους με μηδενική αξία")));
    form->addRow(QString(), flagBox(QStringLiteral("PS_ZEROTOTALCLOSE"), tr("Κλείσιμο απόδειξης με μηδενικό σύνολο")));
    AskPriceBox = box(tr("Αυτόματη ερώτηση τιμής"), QStringLiteral("AskPriceBox"));
    form->addRow(QString(), AskPriceBox);
    OrderLimit = new QComboBox;
    OrderLimit->setObjectName(QStringLiteral("OrderLimit"));
    OrderLimit->addItems({tr("Όχι"), tr("Απαγόρευση"), tr("Προειδοποίηση"), tr("Ναι, με ερώτηση")});
    form->addRow(tr("Έλεγχος υπολοίπου"), OrderLimit);
    connect(OrderLimit, &QComboBox::activated, this, &TPosSetupForm::boxClicked);

    PriceChangeBox = box(tr("Επιτρέπεται αλλαγή τιμών "), QStringLiteral("PriceChangeBox"));
    PriceZeroBox = box(tr("Στα είδη με μηδενική τιμή"), QStringLiteral("PriceZeroBox"));
    PriceMarkedBox = box(tr("Στα είδη με σχετική ένδειξη"), QStringLiteral("PriceMarkedBox"));
    connect(PriceChangeBox, &QCheckBox::clicked, this, [this](bool on) {
        PriceZeroBox->setChecked(on);
        PriceMarkedBox->setChecked(on);
        UpdateDependentControls();
    });
    for (QCheckBox *sub : {PriceZeroBox, PriceMarkedBox}) {
        connect(sub, &QCheckBox::clicked, this, [this] {
            PriceChangeBox->setChecked(PriceZeroBox->isChecked() || PriceMarkedBox->isChecked());
            UpdateDependentControls();
        });
    }
    auto *prices = new QGroupBox;
    auto *priceLayout = new QVBoxLayout(prices);
    priceLayout->addWidget(PriceChangeBox);
    priceLayout->addWidget(PriceZeroBox);
    priceLayout->addWidget(PriceMarkedBox);
    form->addRow(prices);
    return page;
}

QWidget *TPosSetupForm::buildReceiptPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    TDBMemo *header = BoundMemo(source, QStringLiteral("PS_HEADER"));
    TDBMemo *footer = BoundMemo(source, QStringLiteral("PS_FOOTER"));
    for (TDBMemo *memo : {header, footer}) {
        memo->setFont(QFont(QStringLiteral("Courier")));
        memo->setMinimumHeight(90);
    }
    form->addRow(tr("Κείμενο στην αρχή της απόδειξης"), header);
    form->addRow(tr("Κείμενο στο τέλος της απόδειξης"), footer);
    auto *note = new QLabel(tr("#2 στην αρχή της γραμμής: διπλό ύψος, #3: διπλό πλάτος, #4: διπλό ύψος και πλάτος"));
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(tr("Εντολή εκτυπωτή"), BoundEdit(source, QStringLiteral("PS_PRINTERCOMMAND")));
    PrinterWidth = new QComboBox;
    PrinterWidth->setObjectName(QStringLiteral("PrinterWidth"));
    for (int n = 32; n <= 50; ++n)
        PrinterWidth->addItem(QString::number(n));
    PrinterEnter = new QComboBox;
    PrinterEnter->setObjectName(QStringLiteral("PrinterEnter"));
    for (int n = 1; n <= 40; ++n)
        PrinterEnter->addItem(QString::number(n));
    form->addRow(tr("Πλάτος γραμμής"), PrinterWidth);
    form->addRow(tr("Enter μετά το τέλος"), PrinterEnter);
    connect(PrinterWidth, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    connect(PrinterEnter, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    return page;
}

QWidget *TPosSetupForm::buildSpecialPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_TRACE"), QStringLiteral("Communication Trace")));
    layout->addWidget(flagBox(QStringLiteral("PS_CALCVAT"), tr("Υπολογισμός ανάλυσης αξιών από μεικτές αξίες/ΦΠΑ")));
    auto *sweep = new QGroupBox(tr("Database Auto Reconstruction  "));
    auto *sweepLayout = new QFormLayout(sweep);
    sweepLayout->addRow(flagBox(QStringLiteral("PS_SWEEP1"), tr("Στην εκκίνηση της εφαρμογής")));
    sweepLayout->addRow(flagBox(QStringLiteral("PS_SWEEP2"), tr("Μετά από Ζ-Report")));
    sweepLayout->addRow(tr("Διαγραφή κινήσεων πριν από (ημέρες)"), BoundEdit(MasterSource(), QStringLiteral("PS_SWEEPDAYS")));
    layout->addWidget(sweep);
    layout->addStretch(1);
    return page;
}

QWidget *TPosSetupForm::buildDailyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_DAILY"), tr("Εκτύπωση ημερήσιας αναφοράς ταμείου")));
    DailyToFile = box(tr("Σε αρχείο"), QStringLiteral("DailyToFile"));
    DailyToPrinter = box(tr("Σε εκτυπωτή"), QStringLiteral("DailyToPrinter"));
    connect(DailyToFile, &QCheckBox::clicked, this, [this](bool on) {
        DailyToPrinter->setChecked(!on);
        UpdateDependentControls();
    });
    connect(DailyToPrinter, &QCheckBox::clicked, this, [this](bool on) {
        DailyToFile->setChecked(!on);
        UpdateDependentControls();
    });
    DailyPrinter = new QComboBox;
    DailyPrinter->setObjectName(QStringLiteral("DailyPrinter"));
    connect(DailyPrinter, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    auto *form = new QFormLayout;
    form->addRow(DailyToFile);
    form->addRow(DailyToPrinter);
    form->addRow(tr("Εκτυπωτής"), DailyPrinter);
    form->addRow(flagBox(QStringLiteral("PS_GRAPHMODE"), tr("Εκτύπωση σε Graphics Mode")));
    layout->addLayout(form);
    layout->addWidget(flagBox(QStringLiteral("PS_AUTODREPORTPRINT"),
                              tr("Εκτύπωση ημερήσιας αναφοράς ταμείου κατά την έξοδο του χειριστή")));
    layout->addWidget(flagBox(QStringLiteral("PS_CALCLOGIN"), tr("Υπολογισμός αναφοράς ταμείου από την είσοδο χειριστή")));
    layout->addWidget(flagBox(QStringLiteral("PS_PERIODREP"),
                              tr("Εμφάνιση προοδευτικής ανάλυσης ΦΠΑ στην αναλυτική αναφορά")));
    layout->addStretch(1);
    return page;
}

QWidget *TPosSetupForm::buildCouponPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDBMemo *text = BoundMemo(MasterSource(), QStringLiteral("PS_COUPFORM"));
    text->setFont(QFont(QStringLiteral("Courier")));
    text->setMinimumHeight(90);
    form->addRow(tr("Κείμενο Ακύρωσης Κουπονιού"), text);
    auto *note = new QLabel(tr("@1 Παραστατικό, @2 Ημερομηνία και ώρα, @3 Χειριστής, @4 Ταμείο, @5 Πωλητής, "
                               "@6 Σύνολο απόδειξης"));
    note->setWordWrap(true);
    form->addRow(note);
    CouponToFile = box(tr("Σε αρχείο"), QStringLiteral("CouponToFile"));
    CouponToPrinter = box(tr("Σε εκτυπωτή"), QStringLiteral("CouponToPrinter"));
    connect(CouponToFile, &QCheckBox::clicked, this, [this](bool on) {
        CouponToPrinter->setChecked(!on);
        UpdateDependentControls();
    });
    connect(CouponToPrinter, &QCheckBox::clicked, this, [this](bool on) {
        CouponToFile->setChecked(!on);
        UpdateDependentControls();
    });
    CouponPrinter = new QComboBox;
    CouponPrinter->setObjectName(QStringLiteral("CouponPrinter"));
    connect(CouponPrinter, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    form->addRow(CouponToFile);
    form->addRow(CouponToPrinter);
    form->addRow(tr("Εκτυπωτής"), CouponPrinter);
    form->addRow(flagBox(QStringLiteral("PS_CGRAPHMODE"), tr("Εκτύπωση σε Graphics Mode")));
    return page;
}

QWidget *TPosSetupForm::buildProductionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_AUTOCREATEPRODUCTDOC"), tr("Αυτόματη δημιουργία δελτίου παραγωγής")));
    layout->addWidget(flagBox(QStringLiteral("PS_AUTOPOPUPMATERIAL"),
                              tr("Αυτόματη εμφάνιση και διαχείριση καρτέλας υλικών κατά την πώληση προϊόντος")));
    auto *note = new QLabel(tr("αφορά την προσθήκη πωλητών στα υλικά"));
    note->setObjectName(QStringLiteral("PopupMaterialNote"));
    layout->addWidget(note);
    layout->addWidget(flagBox(QStringLiteral("PS_ABUYPRICE"), tr("Μέση τιμή αγοράς")));
    layout->addWidget(flagBox(QStringLiteral("PS_MATERIALPACKING"), tr("Ενεργοποίηση packing ειδών (προϊόν-υλικά)")));
    layout->addWidget(flagBox(QStringLiteral("PS_REPLACEMATERIALPRODUCT"),
                              tr("Αντικατάσταση του προϊόντος με τα υλικά του κατά την πώληση")));
    layout->addWidget(flagBox(QStringLiteral("PS_AUTODISCOUNTMATERIAL"),
                              tr("Εμφάνιση μηνύματος για τον επιμερισμό της έκπτωσης στα υλικά")));
    layout->addStretch(1);
    return page;
}

QWidget *TPosSetupForm::buildPaymentPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QCheckBox *zeroPay = flagBox(QStringLiteral("PS_ZEROPAY"), tr("Ενεργοποίηση τρόπου πληρωμής με  μηδενικό κωδικό"));
    connect(zeroPay, &QCheckBox::clicked, this, &TPosSetupForm::RefreshPayModes);
    layout->addWidget(zeroPay);
    PayModeGrid = new TDBGrid;
    PayModeGrid->setObjectName(QStringLiteral("PayModeGrid"));
    PayModeGrid->SetDataSource(PayModeSource);
    PayModeGrid->SetColumns({{QStringLiteral("PM_CODE"), tr("Κωδ."), 50, true},
                             {QStringLiteral("PM_DESC"), tr("Τρόπος Πληρωμής"), 180, true},
                             {QStringLiteral("PP_NO"), tr("ΚΚ (POS)"), 70, true},
                             {QStringLiteral("PP_EFTPOS_ID"), tr("EFT POS"), 70, true}});
    PayModeGrid->setMinimumHeight(160);
    layout->addWidget(PayModeGrid, 1);
    return page;
}

QWidget *TPosSetupForm::buildTransactionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    TransactionGrid = new TDBGrid;
    TransactionGrid->setObjectName(QStringLiteral("TransactionGrid"));
    TransactionGrid->SetDataSource(TransactionSource);
    TransactionGrid->SetColumns({{QStringLiteral("PTR_CODE"), tr("Κωδ"), 60, true},
                                 {QStringLiteral("PTR_DESC"), tr("Τύπος Συναλλαγής"), 180, true},
                                 {QStringLiteral("DS2_ID"), tr("Σειρά Παραστατικού"), 90, true}});
    TransactionGrid->setMinimumHeight(160);
    layout->addWidget(TransactionGrid, 1);
    return page;
}

void TPosSetupForm::FormCreate()
{
    TransactionMDS->Open();
    // The transaction types come with the sales window; until their table
    // exists the list stays empty and PS_TRANSACTION is kept as it is.
    try {
        if (fb::SelectValue(IBTransaction(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                            "WHERE RDB$RELATION_NAME = 'POSTRANSACTION'"))
                .toInt()
            > 0) {
            fb::Query rows(&IBTransaction(),
                           QStringLiteral("SELECT PTR_CODE, PTR_DESC FROM POSTRANSACTION ORDER BY PTR_CODE"));
            rows.execute();
            m_fillingTransactions = true;
            while (rows.next()) {
                TransactionMDS->Append();
                TransactionMDS->FieldByName(QStringLiteral("PTR_CODE")).SetComputedValue(rows.value(0));
                TransactionMDS->FieldByName(QStringLiteral("PTR_DESC")).SetComputedValue(rows.value(1));
                TransactionMDS->Post();
            }
            m_fillingTransactions = false;
        }
    } catch (const std::exception &) {
        m_fillingTransactions = false;
    }
    try {
        LoadPrintersList();
    } catch (const std::exception &) {
    }
    for (QComboBox *list : {DailyPrinter, CouponPrinter}) {
        list->clear();
        for (const TPrintersRec &printer : std::as_const(PrintersList()))
            list->addItem(printer.PR_DESC);
    }
    T_DualParamForm::FormCreate();
}

void TPosSetupForm::FormShow()
{
    T_DualParamForm::FormShow();
    SetClientSize(QSize(810, 432));
}

void TPosSetupForm::LoadParams()
{
    TDataSet &row = *PosSetupFDS;
    for (auto it = FlagBoxes.cbegin(); it != FlagBoxes.cend(); ++it)
        it.value()->setChecked(IsTrueText(row.FindField(it.key())));
    const auto number = [&row](const char *column) {
        const TField *field = row.FindField(QLatin1String(column));
        return field ? field->AsInteger() : 0;
    };
    const int drawerMode = number("PS_DRAWERMODE");
    DrawerAtStart->setChecked(drawerMode == 0);
    DrawerAtEnd->setChecked(drawerMode != 0);
    bool ean13 = false;
    bool ean8 = false;
    bool ean14 = false;
    BarcodeChecksOf(row.FieldByName(QStringLiteral("PS_BARCODECHECK")).AsString(), ean13, ean8, ean14);
    Ean13Check->setChecked(ean13);
    Ean8Check->setChecked(ean8);
    Ean14Check->setChecked(ean14);
    const int printMode = number("PS_PRINTMODE");
    PrintBarcodeBox->setChecked(printMode & 1);
    ReplaceDescriptionBox->setChecked(printMode & 2);
    EuroModeBox->setChecked(number("PS_EUROMODE") == 1);
    bool operatorPrint = false;
    bool tillPrint = false;
    bool drawerPrint = false;
    PrintBoxesOf(number("PS_PRINTFLAG"), operatorPrint, tillPrint, drawerPrint);
    PrintOperatorBox->setChecked(operatorPrint);
    PrintTillLockBox->setChecked(tillPrint);
    PrintDrawerBox->setChecked(drawerPrint);
    bool zeroPrice = false;
    bool marked = false;
    PriceBoxesOf(number("PS_PRICEFLAG"), zeroPrice, marked);
    PriceZeroBox->setChecked(zeroPrice);
    PriceMarkedBox->setChecked(marked);
    PriceChangeBox->setChecked(zeroPrice || marked);
    const bool dailyToPrinter = number("PS_DAILYPRINT") == 1;
    DailyToPrinter->setChecked(dailyToPrinter);
    DailyToFile->setChecked(!dailyToPrinter);
    DailyPrinter->setCurrentIndex(PrinterPlace(row.FieldByName(QStringLiteral("PS_DAILYPRINTER")).Value()));
    const bool couponToFile = number("PS_COUPONPRINT") == 1;
    CouponToFile->setChecked(couponToFile);
    CouponToPrinter->setChecked(!couponToFile);
    CouponPrinter->setCurrentIndex(PrinterPlace(row.FieldByName(QStringLiteral("PS_COUPPRID")).Value()));
    const int fontSize = number("PS_FONTSIZE");
    FontSize->setCurrentIndex(fontSize >= 1 && fontSize <= 7 ? fontSize - 1 : -1);
    const int width = number("PS_PRINTERWIDTH");
    PrinterWidth->setCurrentIndex(width >= 0 && width < PrinterWidth->count() ? width : -1);
    const int enter = number("PS_PRINTERENTER");
    PrinterEnter->setCurrentIndex(enter >= 0 && enter < PrinterEnter->count() ? enter : -1);
    const int orderLimit = number("PS_ORDERLIMIT");
    OrderLimit->setCurrentIndex(orderLimit >= 0 && orderLimit < OrderLimit->count() ? orderLimit : -1);
    UpdateDependentControls();
    loadTransactions();
}

void TPosSetupForm::SaveParams()
{
    TDataSet &row = *PosSetupFDS;
    for (auto it = FlagBoxes.cbegin(); it != FlagBoxes.cend(); ++it) {
        if (TField *field = row.FindField(it.key()))
            field->SetAsString(Flag(it.value()->isChecked()));
    }
    const auto set = [&row](const char *column, const QVariant &value) {
        row.FieldByName(QLatin1String(column)).SetValue(value);
    };
    set("PS_DRAWERMODE", DrawerAtStart->isChecked() ? 0 : 1);
    set("PS_BARCODECHECK", BarcodeCheckOf(Ean13Check->isChecked(), Ean8Check->isChecked(), Ean14Check->isChecked()));
    set("PS_PRINTMODE", (PrintBarcodeBox->isChecked() ? 1 : 0) | (ReplaceDescriptionBox->isChecked() ? 2 : 0));
    set("PS_EUROMODE", EuroModeBox->isChecked() ? 1 : 2);
    set("PS_PRINTFLAG", PrintFlagOf(PrintOperatorBox->isChecked(), PrintTillLockBox->isChecked(),
                                    PrintDrawerBox->isChecked()));
    set("PS_PRICEFLAG", PriceFlagOf(PriceZeroBox->isChecked(), PriceMarkedBox->isChecked()));
    set("PS_DAILYPRINT", DailyToPrinter->isChecked() ? 1 : 0);
    // Without a printer chosen no printer is stored.
    set("PS_DAILYPRINTER", PrinterIdAt(DailyPrinter->currentIndex()));
    set("PS_COUPONPRINT", CouponToFile->isChecked() ? 1 : 0);
    set("PS_COUPPRID", PrinterIdAt(CouponPrinter->currentIndex()));
    if (FontSize->currentIndex() >= 0)
        set("PS_FONTSIZE", FontSize->currentIndex() + 1);
    if (PrinterWidth->currentIndex() >= 0)
        set("PS_PRINTERWIDTH", PrinterWidth->currentIndex());
    if (PrinterEnter->currentIndex() >= 0)
        set("PS_PRINTERENTER", PrinterEnter->currentIndex());
    if (OrderLimit->currentIndex() >= 0)
        set("PS_ORDERLIMIT", OrderLimit->currentIndex());

    // The payment modes typed for this group that have no row yet.
    if (PayModeFDS->State() == dsEdit)
        PayModeFDS->Post();
    m_pendingPayModes.clear();
    if (PayModeFDS->Active()) {
        for (int i = 0; i < PayModeFDS->FetchedCount() || PayModeFDS->FetchMore(); ++i) {
            const QVariant number = PayModeFDS->ValueAt(i, PayModeFDS->FieldByName(QStringLiteral("PP_NO")));
            const QVariant existing = PayModeFDS->ValueAt(i, PayModeFDS->FieldByName(QStringLiteral("PP_PM_ID")));
            if (number.toInt() != 0 && existing.toInt() == 0)
                m_pendingPayModes.append(
                    {PayModeFDS->ValueAt(i, PayModeFDS->FieldByName(QStringLiteral("PM_ID"))).toInt(), number.toInt()});
        }
    }
    storeTransactions();
}

void TPosSetupForm::insertPendingPayModes()
{
    if (m_pendingPayModes.isEmpty())
        return;
    const QVariant groupId = PosSetupFDS->FieldByName(QStringLiteral("PS_ID")).Value();
    m_payModeInsertAllowed = true;
    // In the transaction that saves the group.
    fb::Transaction *transaction = PosSetupFDS->Transaction() ? PosSetupFDS->Transaction() : &DataMod->IBTransaction;
    fb::Query insert(transaction, QStringLiteral("INSERT INTO POSPAYMODE (PS_ID, PM_ID, PP_NO) "
                                                      "VALUES (:PS_ID, :PM_ID, :PP_NO)"));
    for (const auto &[payMode, number] : std::as_const(m_pendingPayModes)) {
        insert.setParam(QStringLiteral("PS_ID"), groupId);
        insert.setParam(QStringLiteral("PM_ID"), payMode);
        insert.setParam(QStringLiteral("PP_NO"), number);
        insert.execute();
    }
    m_payModeInsertAllowed = false;
}

void TPosSetupForm::RefreshPayModes()
{
    if (!PayModeFDS->Active())
        return;
    PayModeFDS->Close();
    PayModeFDS->Open();
}

void TPosSetupForm::UpdateDependentControls()
{
    PriceZeroBox->setEnabled(PriceChangeBox->isChecked());
    PriceMarkedBox->setEnabled(PriceChangeBox->isChecked());
    DailyPrinter->setEnabled(DailyToPrinter->isChecked());
    FlagBoxes.value(QStringLiteral("PS_GRAPHMODE"))->setEnabled(DailyToPrinter->isChecked());
    CouponPrinter->setEnabled(CouponToPrinter->isChecked());
    FlagBoxes.value(QStringLiteral("PS_CGRAPHMODE"))->setEnabled(CouponToPrinter->isChecked());

    QCheckBox *create = FlagBoxes.value(QStringLiteral("PS_AUTOCREATEPRODUCTDOC"));
    QCheckBox *popup = FlagBoxes.value(QStringLiteral("PS_AUTOPOPUPMATERIAL"));
    QCheckBox *buyPrice = FlagBoxes.value(QStringLiteral("PS_ABUYPRICE"));
    QCheckBox *packing = FlagBoxes.value(QStringLiteral("PS_MATERIALPACKING"));
    QCheckBox *replace = FlagBoxes.value(QStringLiteral("PS_REPLACEMATERIALPRODUCT"));
    const bool production = create->isChecked();
    if (!production) {
        for (QCheckBox *check : {popup, buyPrice, packing, replace})
            check->setChecked(false);
    }
    popup->setEnabled(production && !packing->isChecked());
    if (QWidget *note = findChild<QWidget *>(QStringLiteral("PopupMaterialNote")))
        note->setEnabled(popup->isEnabled());
    packing->setEnabled(production && !popup->isChecked());
    buyPrice->setEnabled(production);
    replace->setEnabled(production);
}

void TPosSetupForm::loadTransactions()
{
    const QMap<QString, qint32> series =
        ParseTransactionSeries(PosSetupFDS->FieldByName(QStringLiteral("PS_TRANSACTION")).AsString());
    m_fillingTransactions = true;
    TransactionMDS->DisableControls();
    for (TransactionMDS->First(); !TransactionMDS->Eof(); TransactionMDS->Next()) {
        const QString code = TransactionMDS->FieldByName(QStringLiteral("PTR_CODE")).AsString();
        TField &seriesField = TransactionMDS->FieldByName(QStringLiteral("DS2_ID"));
        const auto found = series.constFind(code);
        if (found != series.cend()) {
            TransactionMDS->Edit();
            seriesField.SetValue(*found);
            TransactionMDS->Post();
        } else if (!seriesField.IsNull()) {
            TransactionMDS->Edit();
            seriesField.Clear();
            TransactionMDS->Post();
        }
    }
    TransactionMDS->First();
    TransactionMDS->EnableControls();
    m_fillingTransactions = false;
}

void TPosSetupForm::storeTransactions()
{
    if (TransactionMDS->IsEmpty())
        return;
    if (TransactionMDS->State() == dsEdit)
        TransactionMDS->Post();
    QList<TTransactionSeries> rows;
    for (int i = 0; i < TransactionMDS->RecordCount(); ++i)
        rows.append({TransactionMDS->ValueAt(i, TransactionMDS->FieldByName(QStringLiteral("PTR_CODE"))).toString(),
                     TransactionMDS->ValueAt(i, TransactionMDS->FieldByName(QStringLiteral("DS2_ID")))});
    if (PosSetupFDS->State() == dsBrowse)
        PosSetupFDS->Edit();
    PosSetupFDS->FieldByName(QStringLiteral("PS_TRANSACTION")).SetAsString(TransactionSeriesText(rows));
}
