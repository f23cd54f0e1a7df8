// The parameter pages of the POS group form.
#include "PosSetupForm.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes an edit for one column of the source's dataset. The object name is derived from the
// column, so PS_DESC gives "EdPS_DESC". It has no parent until a layout takes it, and the source
// must outlive it.
TDBEdit *BoundEdit(TDataSource &source, const QString &field)
{
    auto *edit = new TDBEdit;
    edit->setObjectName(QStringLiteral("Ed") + field);
    edit->SetDataSource(&source);
    edit->SetDataField(field);
    return edit;
}

// The memo counterpart of BoundEdit, for columns with several lines of text; PS_HEADER gives the
// object name "MemoPS_HEADER".
TDBMemo *BoundMemo(TDataSource &source, const QString &field)
{
    auto *memo = new TDBMemo;
    memo->setObjectName(QStringLiteral("Memo") + field);
    memo->SetDataSource(&source);
    memo->SetDataField(field);
    return memo;
}

} // namespace

// Uses the clicked signal, which setChecked does not send, so the two boxes do not answer each
// other in a loop. Ticking the first clears the second, and clearing the first ticks the second.
// The starting state is not set here: whoever loads the boxes has to tick exactly one.
void TPosSetupForm::linkExclusive(QCheckBox *first, QCheckBox *second)
{
    // One direction of the link; it is made twice below with the roles exchanged. The dependent
    // controls are updated after the other box has changed, so they see both new states.
    const auto link = [this](QCheckBox *clicked, QCheckBox *other) {
        connect(clicked, &QCheckBox::clicked, this, [this, other](bool on) {
            other->setChecked(!on);
            UpdateDependentControls();
        });
    };
    link(first, second);
    link(second, first);
}

// Mixes two kinds of input. The edits are bound to columns of the current group through
// MasterSource, while FontSize and EuroModeBox are plain widgets with no column attached here, so
// their values have to be moved to and from the group by other code.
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
    // The index of an item equals its number: "0" is at index 0 and "+6" at index 6, seven items
    // in all. Code that uses the index depends on this order.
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
    // No layout takes these boxes, so the page is made their parent and deletes them with itself.
    // Their values can still be set and read while they are hidden.
    for (QCheckBox *hidden : {inputDesc, touch, EuroModeBox}) {
        hidden->setParent(page);
        hidden->hide();
    }
    // Like the boxes above it belongs to the page and stays hidden, but neither a member nor a
    // column is tied to it here.
    auto *copy = box(tr("Αντιγραφή Στοιχείων από το server"), QStringLiteral("CopyFromServerBox"));
    copy->setParent(page);
    copy->hide();
    // The activated signal reports a choice by the user. Setting the index from code does not send
    // it, so filling the page does not count as a change.
    connect(FontSize, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    return page;
}

// The flag boxes are handed straight to the layout and no local variable is kept; FlagBoxes is
// where they are found again by column. The boxes without a column of their own are kept in
// members instead.
QWidget *TPosSetupForm::buildRetailPage()
{
    // Two columns, so that the page shows whole on a screen of 1024 x 768: the
    // flags and the prints, beside them the drawer and the barcode checks.
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    auto *layout = new QVBoxLayout;
    auto *side = new QVBoxLayout;
    // The left column takes three parts of the spare width and the right one two, since the
    // longest captions are on the left.
    columns->addLayout(layout, 3);
    columns->addLayout(side, 2);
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
    // The moment of opening is one choice out of two, so the boxes behave as a pair. The flag for
    // automatic opening above them is not part of the link and can be set independently.
    linkExclusive(DrawerAtStart, DrawerAtEnd);
    side->addWidget(drawer);

    auto *barcodes = new QGroupBox(tr("Έλεγχος BarCode"));
    auto *barcodeLayout = new QVBoxLayout(barcodes);
    Ean13Check = box(tr("Έλεγχος BarCode (13ψήφια)"), QStringLiteral("Ean13Check"));
    Ean8Check = box(tr("Έλεγχος BarCode (8ψήφια)"), QStringLiteral("Ean8Check"));
    Ean14Check = box(tr("Έλεγχος BarCode (14ψήφια)"), QStringLiteral("Ean14Check"));
    // The three checks are independent of each other, unlike the drawer pair: any combination may
    // be ticked.
    for (QCheckBox *check : {Ean13Check, Ean8Check, Ean14Check})
        barcodeLayout->addWidget(check);
    side->addWidget(barcodes);
    side->addStretch(1);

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
    // These three boxes belong under the label just added, which supplies the start of their
    // captions, so label and boxes have to stay together and in this order.
    for (QCheckBox *check : {PrintOperatorBox, PrintTillLockBox, PrintDrawerBox})
        printLayout->addWidget(check);
    // Built last but placed in the left column, under the flags. The stretch after it takes the
    // spare height, so the rows keep together at the top.
    layout->addWidget(printing);
    layout->addStretch(1);
    return page;
}

// Joins bound number fields, flags and a choice list with the group of price boxes, in which one
// main box and two sub-boxes keep each other in step through their clicked signals.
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
    // The items take the indexes 0 to 3 in this order. A new choice belongs at the end, or the
    // existing ones would move to other indexes.
    OrderLimit->addItems({tr("Όχι"), tr("Απαγόρευση"), tr("Προειδοποίηση"), tr("Ναι, με ερώτηση")});
    form->addRow(tr("Έλεγχος υπολοίπου"), OrderLimit);
    connect(OrderLimit, &QComboBox::activated, this, &TPosSetupForm::boxClicked);

    PriceChangeBox = box(tr("Επιτρέπεται αλλαγή τιμών "), QStringLiteral("PriceChangeBox"));
    PriceZeroBox = box(tr("Στα είδη με μηδενική τιμή"), QStringLiteral("PriceZeroBox"));
    PriceMarkedBox = box(tr("Στα είδη με σχετική ένδειξη"), QStringLiteral("PriceMarkedBox"));
    // The main box sets both sub-boxes to its own state: ticking it allows both cases and clearing
    // it forbids both. Since setChecked does not send clicked, the handlers of the sub-boxes stay
    // quiet.
    connect(PriceChangeBox, &QCheckBox::clicked, this, [this](bool on) {
        PriceZeroBox->setChecked(on);
        PriceMarkedBox->setChecked(on);
        UpdateDependentControls();
    });
    for (QCheckBox *sub : {PriceZeroBox, PriceMarkedBox}) {
        connect(sub, &QCheckBox::clicked, this, [this] {
            // The main box is ticked as long as at least one sub-box is. With only the zero-price
            // box ticked, clearing it leaves none and clears the main box too; with both ticked,
            // clearing one leaves the main box on.
            PriceChangeBox->setChecked(PriceZeroBox->isChecked() || PriceMarkedBox->isChecked());
            UpdateDependentControls();
        });
    }
    // Without a title the group box serves as a frame that shows the three boxes as one unit.
    auto *prices = new QGroupBox;
    auto *priceLayout = new QVBoxLayout(prices);
    priceLayout->addWidget(PriceChangeBox);
    priceLayout->addWidget(PriceZeroBox);
    priceLayout->addWidget(PriceMarkedBox);
    form->addRow(prices);
    return page;
}

// Header, footer and printer command are bound to the group's row; line width and line feeds are
// plain lists that report through boxClicked.
QWidget *TPosSetupForm::buildReceiptPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    TDBMemo *header = BoundMemo(source, QStringLiteral("PS_HEADER"));
    TDBMemo *footer = BoundMemo(source, QStringLiteral("PS_FOOTER"));
    // Courier gives every character the same width, so the text lines up in the editor by
    // character count, the measure in which the line width below is given.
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
    // The widths run from 32 to 50, 19 items, so the index is the width less 32: width 40 is at
    // index 8. The item text, not the index, is the width itself.
    for (int n = 32; n <= 50; ++n)
        PrinterWidth->addItem(QString::number(n));
    PrinterEnter = new QComboBox;
    PrinterEnter->setObjectName(QStringLiteral("PrinterEnter"));
    // Counts from 1, so the index is one less than the number shown: 5 is at index 4.
    for (int n = 1; n <= 40; ++n)
        PrinterEnter->addItem(QString::number(n));
    form->addRow(tr("Πλάτος γραμμής"), PrinterWidth);
    form->addRow(tr("Enter μετά το τέλος"), PrinterEnter);
    // Both lists have no column bound to them, so boxClicked is what tells the form that the user
    // has chosen another value.
    connect(PrinterWidth, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    connect(PrinterEnter, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    return page;
}

// Consists of flags and one bound number, so it needs no members and no connections of its own.
QWidget *TPosSetupForm::buildSpecialPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_TRACE"), QStringLiteral("Communication Trace")));
    layout->addWidget(flagBox(QStringLiteral("PS_CALCVAT"), tr("Υπολογισμός ανάλυσης αξιών από μεικτές αξίες/ΦΠΑ")));
    auto *sweep = new QGroupBox(tr("Database Auto Reconstruction  "));
    auto *sweepLayout = new QFormLayout(sweep);
    // A row with a single widget spans label and field column, which leaves the box room for its
    // caption; the row for the days below uses both columns.
    sweepLayout->addRow(flagBox(QStringLiteral("PS_SWEEP1"), tr("Στην εκκίνηση της εφαρμογής")));
    sweepLayout->addRow(flagBox(QStringLiteral("PS_SWEEP2"), tr("Μετά από Ζ-Report")));
    sweepLayout->addRow(tr("Διαγραφή κινήσεων πριν από (ημέρες)"), BoundEdit(MasterSource(), QStringLiteral("PS_SWEEPDAYS")));
    layout->addWidget(sweep);
    layout->addStretch(1);
    return page;
}

// The report's target is a pair of linked boxes with a printer list beside them. The remaining
// settings are flags of their own columns.
QWidget *TPosSetupForm::buildDailyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_DAILY"), tr("Εκτύπωση ημερήσιας αναφοράς ταμείου")));
    DailyToFile = box(tr("Σε αρχείο"), QStringLiteral("DailyToFile"));
    DailyToPrinter = box(tr("Σε εκτυπωτή"), QStringLiteral("DailyToPrinter"));
    // Exactly one target is chosen at a time, file or printer. A click also runs
    // UpdateDependentControls, where enabled states that follow the boxes are set.
    linkExclusive(DailyToFile, DailyToPrinter);
    // The list is created empty; its printers have to be added before a stored choice can be shown
    // in it.
    DailyPrinter = new QComboBox;
    DailyPrinter->setObjectName(QStringLiteral("DailyPrinter"));
    connect(DailyPrinter, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    // Created without a parent; addLayout below hands it to the page's layout, which also makes
    // the page the parent of its widgets.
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

// Built like the daily page, with a file and printer pair and a printer list, but with members and
// a graphics column of its own, so coupon and daily report can go to different targets.
QWidget *TPosSetupForm::buildCouponPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // The memo is bound to its column and no member is needed: the text moves between editor and
    // row through the data source.
    TDBMemo *text = BoundMemo(MasterSource(), QStringLiteral("PS_COUPFORM"));
    text->setFont(QFont(QStringLiteral("Courier")));
    text->setMinimumHeight(90);
    form->addRow(tr("Κείμενο Ακύρωσης Κουπονιού"), text);
    // The note lists the marks from @1 to @6 that may stand in the text. It is display text alone;
    // nothing on this page checks or replaces them.
    auto *note = new QLabel(tr("@1 Παραστατικό, @2 Ημερομηνία και ώρα, @3 Χειριστής, @4 Ταμείο, @5 Πωλητής, "
                               "@6 Σύνολο απόδειξης"));
    note->setWordWrap(true);
    form->addRow(note);
    CouponToFile = box(tr("Σε αρχείο"), QStringLiteral("CouponToFile"));
    CouponToPrinter = box(tr("Σε εκτυπωτή"), QStringLiteral("CouponToPrinter"));
    linkExclusive(CouponToFile, CouponToPrinter);
    // Starts empty like DailyPrinter and has to be filled separately, since the two lists share no
    // items.
    CouponPrinter = new QComboBox;
    CouponPrinter->setObjectName(QStringLiteral("CouponPrinter"));
    connect(CouponPrinter, &QComboBox::activated, this, &TPosSetupForm::boxClicked);
    form->addRow(CouponToFile);
    form->addRow(CouponToPrinter);
    form->addRow(tr("Εκτυπωτής"), CouponPrinter);
    // PS_CGRAPHMODE is separate from the PS_GRAPHMODE of the daily page, although both boxes have
    // the same caption.
    form->addRow(flagBox(QStringLiteral("PS_CGRAPHMODE"), tr("Εκτύπωση σε Graphics Mode")));
    return page;
}

// All settings here are flags by column, so a new one needs a flagBox line and its column in the
// group's dataset, but no member.
QWidget *TPosSetupForm::buildProductionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(flagBox(QStringLiteral("PS_AUTOCREATEPRODUCTDOC"), tr("Αυτόματη δημιουργία δελτίου παραγωγής")));
    layout->addWidget(flagBox(QStringLiteral("PS_AUTOPOPUPMATERIAL"),
                              tr("Αυτόματη εμφάνιση και διαχείριση καρτέλας υλικών κατά την πώληση προϊόντος")));
    auto *note = new QLabel(tr("αφορά την προσθήκη πωλητών στα υλικά"));
    // The label has an object name because no member points to it; the name is the way to find it
    // from outside this method.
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

// Shows the payment modes with the numbers of the current group. PayModeSource must exist before
// this runs, because the grid is bound to it here and the pointer is not looked up again later.
QWidget *TPosSetupForm::buildPaymentPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QCheckBox *zeroPay = flagBox(QStringLiteral("PS_ZEROPAY"), tr("Ενεργοποίηση τρόπου πληρωμής με  μηδενικό κωδικό"));
    // A click re-reads the grid at once, so it follows the new state of the box. Setting the box
    // from code sends no clicked signal and needs its own call of RefreshPayModes.
    connect(zeroPay, &QCheckBox::clicked, this, &TPosSetupForm::RefreshPayModes);
    layout->addWidget(zeroPay);
    PayModeGrid = new TDBGrid;
    PayModeGrid->setObjectName(QStringLiteral("PayModeGrid"));
    PayModeGrid->SetDataSource(PayModeSource);
    // PM_CODE and PM_DESC describe the payment mode, while PP_NO and PP_EFTPOS_ID hold the group's
    // own number and card terminal for it.
    PayModeGrid->SetColumns({{QStringLiteral("PM_CODE"), tr("Κωδ."), 50, true},
                             {QStringLiteral("PM_DESC"), tr("Τρόπος Πληρωμής"), 180, true},
                             {QStringLiteral("PP_NO"), tr("ΚΚ (POS)"), 70, true},
                             {QStringLiteral("PP_EFTPOS_ID"), tr("EFT POS"), 70, true}});
    PayModeGrid->setMinimumHeight(160);
    layout->addWidget(PayModeGrid, 1);
    return page;
}

// Pairs each transaction type with its document series. As on the payment page, the data source,
// here TransactionSource, has to be created before the page is built.
QWidget *TPosSetupForm::buildTransactionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    TransactionGrid = new TDBGrid;
    TransactionGrid->setObjectName(QStringLiteral("TransactionGrid"));
    TransactionGrid->SetDataSource(TransactionSource);
    // PTR_CODE and PTR_DESC name the transaction type and DS2_ID is the series chosen for it. The
    // names must match fields of TransactionMDS, which holds the rows in memory.
    TransactionGrid->SetColumns({{QStringLiteral("PTR_CODE"), tr("Κωδ"), 60, true},
                                 {QStringLiteral("PTR_DESC"), tr("Τύπος Συναλλαγής"), 180, true},
                                 {QStringLiteral("DS2_ID"), tr("Σειρά Παραστατικού"), 90, true}});
    // A lower limit of 160 keeps several rows visible in a small window; the stretch factor on the
    // next line gives the grid all further height.
    TransactionGrid->setMinimumHeight(160);
    layout->addWidget(TransactionGrid, 1);
    return page;
}
