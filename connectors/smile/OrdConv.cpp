/*
 * Lets the user choose customer orders and turns them into purchase orders, one run for each press
 * of OK. The constructor builds the fields and installs replaceable hooks for dialogs and
 * messages; FormCreate then obtains the link and fills the series, dates and supplier list. A run
 * takes a snapshot of the fields as criteria, loads the orders, lets the user pick among them,
 * merges them, computes quantities, shows a review and only then writes. Events are pumped during
 * the writing, so m_running blocks a second run and the closing of the window until it ends.
 */
#include "OrdConv.h"
#include "OrdConv3.h"
#include "OrdConvS.h"
#include "SmileFormParts.h"
#include "SmileLink.h"
#include "SmileSelection.h"

#include <framework/recordforms/MultiSelect.h>

#include <connectors/odbc/OdbcStatement.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/datacontrols/dateedit.h>
#include <core/numbers/TextHelpers.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace OrdConvParts {

QDateEdit *DateEdit(QWidget *parent, bool nullable)
{
    auto *edit = new TDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("ddd dd-MM-yy"));
    edit->setMinimumWidth(140);
    if (nullable) {
        // The lowest date stands for no date.
        edit->setMinimumDate(QDate(2000, 1, 1));
        // Qt shows the special text only when it is not empty, hence the single space. DateOf also
        // uses it to tell a nullable edit from a plain one.
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDate(edit->minimumDate());
    }
    return edit;
}

// Returns an invalid QDate only for a nullable edit resting on its minimum. Such an edit at 1
// January 2000 means no date, so that day itself cannot be chosen there, while a plain edit
// returns whatever date it holds.
QDate DateOf(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate() && !edit->specialValueText().isEmpty() ? QDate() : edit->date();
}

} // namespace OrdConvParts

using OrdConvParts::DateEdit;
using OrdConvParts::DateOf;

TOrderConvForm::TOrderConvForm(QWidget *parent, odbc::Connection *link)
    : T_BForm(parent)
    , m_link(link)
{
    setObjectName(QStringLiteral("OrderConvForm"));
    setWindowTitle(tr("Συγκεντρωτική Παραγγελία σε Προμηθευτή"));

    auto *criteria = SmileSection(tr("Κριτήρια Επιλογής Παραγγελιών "), PanMain);
    auto *criteriaForm = new QFormLayout(criteria);
    auto *dates = new QHBoxLayout;
    Date1 = DateEdit(criteria, false);
    Date2 = DateEdit(criteria, false);
    dates->addWidget(Date1);
    dates->addWidget(Date2);
    dates->addStretch();
    criteriaForm->addRow(tr("Ημερομηνία"), dates);
    criteriaForm->addRow(tr("Πελάτης"), SmileCodeRow(criteria, CCode1, CCode2));
    auto *suppliers = new QGridLayout;
    // Criteria repeats these three codes as literals when a box is checked, so a changed caption
    // needs the same change there.
    cbox173 = new QCheckBox(QStringLiteral("00173"), criteria);
    cbox178 = new QCheckBox(QStringLiteral("00178"), criteria);
    cbox802 = new QCheckBox(QStringLiteral("00802"), criteria);
    cBox40x = new QCheckBox(tr("Τριγωνικοί"), criteria);
    cBoxCross = new QCheckBox(tr("Cross Docking"), criteria);
    cbox173->setChecked(true);
    cbox178->setChecked(true);
    cBoxCross->setChecked(true);
    suppliers->addWidget(cbox173, 0, 0);
    suppliers->addWidget(cbox178, 0, 1);
    suppliers->addWidget(cbox802, 0, 2);
    suppliers->addWidget(cBox40x, 1, 0);
    suppliers->addWidget(cBoxCross, 1, 1);
    criteriaForm->addRow(tr("Προμηθευτές"), suppliers);
    OrdListBox = new QListWidget(criteria);
    OrdListBox->setMinimumHeight(90);
    criteriaForm->addRow(tr("Σειρές παραγγελιών"), OrdListBox);
    ReOrderCbox = new QCheckBox(tr("Να συμπεριληφθούν όσες έχουν ήδη συμπεριληφθεί σε  "), criteria);
    criteriaForm->addRow(ReOrderCbox);
    criteriaForm->addRow(new QLabel(tr("προηγούμενη συγκεντρωτική παραγγελία"), criteria));
    RemainCbox = new QCheckBox(tr("Να ληφθεί υπόψη το υπόλοιπο της αποθήκης και τα δεσμευμένα"), criteria);
    criteriaForm->addRow(RemainCbox);
    ReservedPanel = new QWidget(criteria);
    auto *reserved = new QHBoxLayout(ReservedPanel);
    reserved->setContentsMargins(0, 0, 0, 0);
    Date3 = DateEdit(ReservedPanel, true);
    Date4 = DateEdit(ReservedPanel, true);
    reserved->addWidget(new QLabel(tr("Ημερομηνία δεσμευμένων παραγγελιών "), ReservedPanel));
    reserved->addWidget(Date3);
    reserved->addWidget(Date4);
    reserved->addStretch();
    criteriaForm->addRow(ReservedPanel);
    // Matches the unchecked RemainCbox; from here on RemainCboxClick keeps the two in step.
    ReservedPanel->hide();

    auto *order = SmileSection(tr("Στοιχεία Συγκεντρωτικής παραγγελίας "), PanMain);
    auto *orderForm = new QFormLayout(order);
    auto *series = new QHBoxLayout;
    PurSerCode = new QComboBox(order);
    PurSerDesc = new QComboBox(order);
    PurSerCode->setMinimumContentsLength(5);
    PurSerDesc->setMinimumContentsLength(24);
    series->addWidget(PurSerCode);
    series->addWidget(PurSerDesc, 1);
    orderForm->addRow(tr("Σειρά"), series);
    PurDate = DateEdit(order, false);
    orderForm->addRow(tr("Ημερομηνία"), PurDate);
    PurDate2 = DateEdit(order, false);
    orderForm->addRow(tr("Ημερομηνία παράδοσης"), PurDate2);

    Progress = new QProgressBar(PanMain);
    Progress->hide();
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(criteria);
    layout->addWidget(order);
    layout->addWidget(Progress);
    layout->addStretch();

    // The defaults open real windows. A caller can replace these hooks before pressing OK and
    // drive a whole run without user input; for the two int hooks, 1 means go on and any other
    // answer ends the run before anything is written.
    RunOrderList = [](TOrderConvOrderListForm &dialog) { return dialog.exec(); };
    RunReview = [](TOrderConv3 &dialog) { return dialog.exec(); };
    RunSelector = [](TMultiSelector &dialog) { dialog.exec(); };
    // Handling events in the middle of a run also delivers clicks and close requests, which is why
    // BtnOKClick and closeEvent look at m_running.
    PumpEvents = [] { QCoreApplication::processEvents(); };
    ShowError = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };
    ShowWarning = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Warning); };
    ShowInfo = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Information); };
    ShowTransient = [](const QString &text) { ShowTransientMessage(text, QString(), MessageIcon::Warning); };

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(RemainCbox, &QCheckBox::toggled, this, [this] { RemainCboxClick(); });
    // The signal is toggled and not clicked, so checking the box from code opens the supplier
    // selection too.
    connect(cBox40x, &QCheckBox::toggled, this, [this] { cBox40xClick(); });
    // The two combo boxes drive each other. This does not loop, because setting an index that is
    // already current emits no signal. Both lists must keep the same row order.
    connect(PurSerCode, &QComboBox::currentIndexChanged, PurSerDesc, &QComboBox::setCurrentIndex);
    connect(PurSerDesc, &QComboBox::currentIndexChanged, PurSerCode, &QComboBox::setCurrentIndex);
    resize(640, 640);
}

TOrderConvForm::~TOrderConvForm() = default;

void TOrderConvForm::FormCreate()
{
    T_BForm::FormCreate();
    if (!m_link)
        m_link = SmileErpLink();
    // The zero timer delays the closing until control is back in the event loop, after FormCreate
    // has returned. Until then m_link stays null, and BtnOKClick refuses to run.
    if (!m_link) {
        // Not connected: the window does not open.
        QTimer::singleShot(0, this, [this] { CloseWindow(); });
        return;
    }
    LoadOrderSeries();
    const QDate today = QDate::currentDate();
    Date1->setDate(today);
    Date2->setDate(today);
    m_lineCap = SmileOrderLineCap(*m_link);
    PurDate->setDate(today);
    PurDate2->setDate(today.addDays(1));
    // The setting holds one supplier per line, and empty lines are dropped. Without DataMod the
    // list stays empty and the triangle box adds no supplier.
    if (DataMod)
        TriangleSuppliers = GetAppInfoData(QStringLiteral("TRIG_SUPPLIER"), QString())
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList positions;
    // All suppliers start as chosen: three of them give the selection "1,2,3".
    for (int n = 1; n <= TriangleSuppliers.size(); ++n)
        positions << QString::number(n);
    TriangleSelection = positions.join(u',');
}

void TOrderConvForm::LoadOrderSeries()
{
    odbc::Statement purchase(*m_link);
    purchase.ExecDirect(QStringLiteral(
        "SELECT trnFileId, trnCode, trnNum, trnKind, trnSame, sTDescr, sTFlags FROM Trnums tn LEFT OUTER JOIN "
        "PurchDesc   pd ON tn.trnKind = pd.PurDFileId LEFT OUTER JOIN StorTrnDesc st ON st.sTrNo   = "
        "pd.PurDskind WHERE tn.trnFile = 2"));
    // The preselected row is decided by rank: the first listed series, then one whose code matches
    // ΠΑΡ, then one with code 599. With codes 100, ΠΑΡ and 599 the index moves from 0 to 1 and
    // finally to 2.
    int chosen = -1;
    while (purchase.Next()) {
        // A skipped row enters neither the combo boxes nor m_purchaseSeries, so a combo index
        // remains a valid index into the list. Run depends on this.
        if (SmileHasFlag2(purchase.Value(6).toDouble()))
            continue;
        TSmileOrderSeries series;
        series.id = purchase.Value(0).toInt();
        series.code = purchase.Value(1).toString();
        series.kind = purchase.Value(3).toInt();
        const int same = purchase.Value(4).toInt();
        // A series can share the counter of another one. With id 7 and trnSame 3 the counter is 3;
        // with trnSame 0 or NULL it is the series' own 7.
        series.counterId = same >= 1 ? same : series.id;
        m_purchaseSeries << series;
        PurSerCode->addItem(series.code);
        PurSerDesc->addItem(purchase.Value(5).toString());
        if (chosen < 0 || LatinToGreekLookalikes(series.code) == u"ΠΑΡ")
            chosen = int(m_purchaseSeries.size()) - 1;
    }
    // The statement object lives until the function ends, so its cursor is closed here before the
    // sales query runs on the same connection.
    purchase.CloseCursor();
    for (int i = 0; i < m_purchaseSeries.size(); ++i)
        if (m_purchaseSeries[i].code == u"599")
            chosen = i;
    // Without any purchase series the index is -1, and Run then stops before writing.
    PurSerCode->setCurrentIndex(chosen);

    odbc::Statement sales(*m_link);
    sales.ExecDirect(QStringLiteral(
        "SELECT trnCode, sTDescr, sTFlags FROM Trnums tn LEFT OUTER JOIN SalesDesc   sd ON tn.trnKind = "
        "sd.SalDFileId LEFT OUTER JOIN StorTrnDesc st ON st.sTrNo   = sd.SalDskind WHERE tn.trnFile = 1 "));
    while (sales.Next()) {
        if (SmileHasFlag2(sales.Value(2).toDouble()))
            continue;
        const QString code = sales.Value(0).toString();
        // Passing OrdListBox as the parent appends the item to the list. Each item has its code
        // added to m_salesSeries at the same position, so sorting or removing rows would make
        // CheckedSeries pair the wrong codes.
        auto *item = new QListWidgetItem(code + u' ' + sales.Value(1).toString(), OrdListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(LatinToGreekLookalikes(code) == u"ΠΑΖ" ? Qt::Checked : Qt::Unchecked);
        m_salesSeries << code;
    }
}

// Hiding the panel does not clear its dates. Criteria still copies them, but Run loads reserved
// orders only when the box is checked.
void TOrderConvForm::RemainCboxClick()
{
    ReservedPanel->setVisible(RemainCbox->isChecked());
}

void TOrderConvForm::cBox40xClick()
{
    // Unchecking keeps TriangleSelection, so the next check opens the selector with the previous
    // choice.
    if (!cBox40x->isChecked())
        return;
    TMultiSelector selector(this);
    selector.setWindowTitle(tr("Προμηθευτές τριγωνικής"));
    selector.Items = TriangleSuppliers;
    selector.Selection = TriangleSelection;
    RunSelector(selector);
    TriangleSelection = selector.Selection;
}

TSmileOrderCriteria TOrderConvForm::Criteria(const QDate &today) const
{
    TSmileOrderCriteria criteria;
    criteria.fromDate = DateOf(Date1);
    criteria.toDate = DateOf(Date2);
    criteria.reservedFrom = DateOf(Date3);
    criteria.reservedTo = DateOf(Date4);
    criteria.customerFrom = CCode1->text();
    criteria.customerTo = CCode2->text();
    if (cbox173->isChecked())
        criteria.suppliers << QStringLiteral("00173");
    if (cbox178->isChecked())
        criteria.suppliers << QStringLiteral("00178");
    if (cbox802->isChecked())
        criteria.suppliers << QStringLiteral("00802");
    if (cBox40x->isChecked()) {
        // The commas at both ends make each position match as a whole. For "1,12" the text is
        // ",1,12,", which contains ",1," and ",12," but not ",2,". Positions count from 1, hence
        // the n - 1 below.
        const QString chosen = u',' + TriangleSelection + u',';
        for (int n = 1; n <= TriangleSuppliers.size(); ++n)
            if (chosen.contains(u',' + QString::number(n) + u','))
                criteria.suppliers << TriangleSuppliers.at(n - 1);
    }
    if (cBoxCross->isChecked())
        criteria.crossDocking = CrossDockingSupplier(today);
    criteria.reOrder = ReOrderCbox->isChecked();
    criteria.remain = RemainCbox->isChecked();
    criteria.series = CheckedSeries(*OrdListBox, m_salesSeries);
    return criteria;
}

void TOrderConvForm::BtnOKClick()
{
    // The creation keeps the window alive: a second OK meanwhile is not a second run.
    if (m_running || !m_link)
        return;
    m_running = true;
    bool written = false;
    try {
        written = Run();
    } catch (...) {
        // Without this reset an exception would leave the window refusing both OK and closing. The
        // exception itself goes on to the caller.
        m_running = false;
        Progress->hide();
        throw;
    }
    // The flag must fall before CloseWindow, since closeEvent ignores a close while it is set. A
    // run that wrote nothing leaves the window open with its fields as they were.
    m_running = false;
    Progress->hide();
    if (written)
        CloseWindow();
}

void TOrderConvForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    T_BForm::closeEvent(event);
}

// Each step works on what the previous one left in the run object, so their order matters. Every
// return of false comes before the writer starts; an abandoned dialog therefore leaves no purchase
// order behind.
bool TOrderConvForm::Run()
{
    const TSmileOrderCriteria criteria = Criteria(QDate::currentDate());
    TSmileOrderConversion run(*m_link);
    run.LineCap = m_lineCap;
    if (!run.Load(criteria)) {
        ShowWarning(tr("Δεν βρέθηκαν σχετικές παραγγελίες"));
        return false;
    }
    {
        // The block ends the dialog's life before Merge starts to work on the same orders and
        // items.
        TOrderConvOrderListForm selection(run.Orders, run.Items, this);
        if (RunOrderList(selection) != 1)
            return false;
    }
    run.Merge();
    // Reserved quantities and stock have to be loaded before ComputeOrderQuantities, which gets
    // the same flag and so knows whether to count them.
    if (criteria.remain) {
        run.LoadReserved(criteria);
        run.LoadRemain();
    }
    run.ComputeOrderQuantities(criteria.remain);
    {
        TOrderConv3 review(run.Items, this);
        if (RunReview(review) != 1)
            return false;
    }
    if (PurSerCode->currentIndex() < 0)
        return false;
    // The series is fixed here, before events are pumped, so a change in the combo box during the
    // writing has no effect. The reference stays valid because m_purchaseSeries is filled only in
    // LoadOrderSeries.
    const TSmileOrderSeries &series = m_purchaseSeries.at(PurSerCode->currentIndex());
    TSmileOrderWriter writer(*m_link, series, PurDate->date(), PurDate2->date(),
                             {ShowError, ShowTransient});
    const QList<TSmileOrderItem> items = run.WriterItems();
    // The range is the number of items handed to the writer, and OnRow moves the bar by one. With
    // no items the range is 0 to 0, which Qt shows as a busy bar.
    Progress->setRange(0, int(items.size()));
    Progress->setValue(0);
    Progress->show();
    writer.OnRow = [this] {
        Progress->setValue(Progress->value() + 1);
        PumpEvents();
    };
    writer.Run(items, run.CustomerLines(), run.LineCap);
    const QString created = writer.CreatedMessage();
    // An empty message only skips the information box. The run still counts as finished and the
    // window closes.
    if (!created.isEmpty())
        ShowInfo(created);
    return true;
}
