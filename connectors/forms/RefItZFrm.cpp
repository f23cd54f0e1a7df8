/*
 * Runs the staging exchange from a window, either for a user or unattended. BtnOKClick is the
 * centre: it makes sure of a connection, hands dates, site number and connector to Exchange, then
 * calls one exchange method per ticked option, while Exchange reports back through its progress
 * and counter callbacks. RunStagingExchange takes the same path without a user: it ticks boxes
 * from a tag list, processes events until the window closes itself, then reads Failed and Log.
 * UnattendedRun is the shared state that turns connector messages into log lines during such a
 * run.
 */
#include "RefItZFrm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/staging/StagingExchange.h>
#include <connectors/staging/ZeuxiDM.h>

#include <framework/maintenance/PrintDestination.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dateedit.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>

namespace {

// One checkbox of the window. The tag links it to an operation in BtnOKClick and to the numbers of
// a scheduled tag list, so a tag must stay the same in all three places.
struct OptionDef
{
    const char *name;
    const char *caption;
    int tag;
};

// Imports first, then exports, as the window lists them.
const OptionDef OptionDefs[] = {
    {"CheckBox1", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΙΣΑΓΩΓΗ ΕΙΔΩΝ"), 100},
    {"CheckBox2", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΙΣΑΓΩΓΗ ΠΡΟΜΗΘΕΥΤΩΝ"), 101},
    {"CheckBox3", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΙΣΑΓΩΓΗ ΠΕΛΑΤΩΝ"), 102},
    {"CheckBox0", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΙΣΑΓΩΓΗ ΔΕΛΤΙΟΥ ΑΠΟΣΤΟΛΗΣ"), 103},
    {"CheckBox4", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΠΕΛΑΤΩΝ"), 0},
    {"CheckBox5", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΛΙΑΝΙΚΩΝ ΠΩΛΗΣΕΩΝ"), 1},
    {"CheckBox6", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ Ζ"), 2},
    {"CheckBox7", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΕΙΣΠΡΑΞΕΩΝ"), 3},
    {"CheckBox8", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΕΜΠΟΡΙΚΩΝ ΠΑΡΑΣΤΑΤΙΚΩΝ"), 4},
    {"CheckBox9", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΠΛΗΡΩΜΩΝ"), 5},
    {"CheckBox10", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΠΑΡΑΛΑΒΩΝ / ΔΙΑΚΙΝΗΣΕΩΝ"), 6},
    {"CheckBox11", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ADJUSTMENT"), 7},
    {"CheckBox12", QT_TRANSLATE_NOOP("TRefreshItemZForm", "ΕΞΑΓΩΓΗ ΣΤΑΤΙΣΤΙΚΩΝ ΛΙΑΝΙΚΗΣ"), 8},
};

// The counter rows: caption and the counters of inserted, changed, read, errors, made inactive (-1: none).
struct CounterRow
{
    const char *caption;
    int counters[5];
};

// Each number is an index into both Exchange->Counter and the 60 slots of m_counterEdits, so it
// must stay between 0 and 59. The first row, for instance, shows counter 1 as inserted, 2 as
// changed, 0 as read, 9 as errors and 4 as made inactive.
const CounterRow CounterRows[] = {
    {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Είδη"), {1, 2, 0, 9, 4}},
    {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Barcode"), {11, 12, 10, 19, 14}},
    {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Τιμές"), {-1, 13, -1, -1, -1}},
    {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Προμηθευτές"), {21, 22, 20, 29, -1}},
    {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Πελάτες"), {31, 32, 30, 39, -1}},
    {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Παρ/κά Διακίνησης"), {41, 42, 40, 49, -1}},
    {"", {51, 52, 50, 59, -1}},
};

} // namespace

namespace {

// The window of the unattended run going on, if any.
QPointer<TRefreshItemZForm> &UnattendedRun()
{
    // The QPointer turns null by itself when the window is destroyed, so a message arriving later
    // falls back to a box instead of reaching a dead window.
    static QPointer<TRefreshItemZForm> run;
    return run;
}

// A message of the staging connector: a box for a person, the log of an unattended run.
void ConnectorMessage(const QString &text, MessageIcon icon)
{
    // The choice is made when the message arrives, not when the connector is created, so one
    // connector can serve both attended and unattended runs.
    if (TRefreshItemZForm *run = UnattendedRun()) {
        run->LogLine(text);
        return;
    }
    ShowMessageKind(text, QString(), icon);
}

} // namespace

TRefreshItemZForm::TRefreshItemZForm(QWidget *parent)
    : T_BForm(parent), DatePicker1(new TDateEdit(PanMain)), DatePicker2(new TDateEdit(PanMain)),
      Duration(new QLabel(PanMain)), BtnError(new QPushButton(tr("Σφάλματα"), PanMain)),
      PanOptions(new QGroupBox(PanMain))
{
    setObjectName(QStringLiteral("RefreshItemZForm"));
    setWindowTitle(tr("Ανανέωση (Εισαγωγή) Ειδών"));
    auto *layout = new QVBoxLayout(PanMain);

    auto *options = new QGridLayout(PanOptions);
    int imports = 0, exports = 0;
    for (const OptionDef &def : OptionDefs) {
        auto *box = new QCheckBox(tr(def.caption), PanOptions);
        box->setObjectName(QString::fromLatin1(def.name));
        box->setProperty("Tag", def.tag);
        // Tags from 100 up are imports and fill the left column, the rest are exports on the
        // right; each column counts its own rows.
        if (def.tag >= 100)
            options->addWidget(box, imports++, 0);
        else
            options->addWidget(box, exports++, 1);
        m_options << Option{def.tag, box};
    }
    layout->addWidget(PanOptions);
    // The box of tag 1 leads those of tags 2 and 3. The link works for ticks set by code as well,
    // because toggled fires on any change of state.
    connect(CheckBox(1), &QCheckBox::toggled, this, &TRefreshItemZForm::CheckBox5Click);

    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(tr("Από"), PanMain));
    dates->addWidget(DatePicker1);
    dates->addWidget(new QLabel(tr("Έως"), PanMain));
    dates->addWidget(DatePicker2);
    dates->addStretch();
    for (QDateEdit *picker : {DatePicker1, DatePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    layout->addLayout(dates);

    auto *grid = new QGridLayout;
    const char *headers[] = {QT_TRANSLATE_NOOP("TRefreshItemZForm", "Κατ/ρηση"),
                             QT_TRANSLATE_NOOP("TRefreshItemZForm", "Μεταβολή"),
                             QT_TRANSLATE_NOOP("TRefreshItemZForm", "Σύνολο"),
                             QT_TRANSLATE_NOOP("TRefreshItemZForm", "Σφάλματα"),
                             QT_TRANSLATE_NOOP("TRefreshItemZForm", "Ανενεργά")};
    for (int column = 0; column < 5; ++column)
        grid->addWidget(new QLabel(tr(headers[column]), PanMain), 0, column + 1, Qt::AlignCenter);
    int row = 1;
    for (const CounterRow &def : CounterRows) {
        grid->addWidget(new QLabel(*def.caption ? tr(def.caption) : QString(), PanMain), row, 0);
        for (int column = 0; column < 5; ++column) {
            const int counter = def.counters[column];
            // A -1 leaves the grid cell empty, and only counters with a box get an entry in
            // m_counterEdits.
            if (counter < 0)
                continue;
            auto *edit = new QLineEdit(QStringLiteral("0"), PanMain);
            edit->setObjectName(QStringLiteral("Counter%1").arg(counter));
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
            if (column == 3)
                edit->setStyleSheet(QStringLiteral("color: red"));
            m_counterEdits[counter] = edit;
            grid->addWidget(edit, row, column + 1);
        }
        ++row;
    }
    layout->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Duration, 1);
    bottom->addWidget(BtnError);
    layout->addLayout(bottom);
    layout->addStretch();
    BtnError->hide();

    connect(BtnOK, &QPushButton::clicked, this, &TRefreshItemZForm::BtnOKClick);
    connect(BtnError, &QPushButton::clicked, this, &TRefreshItemZForm::BtnErrorClick);

    if (DataMod) {
        IBTransaction.setConnection(&DataMod->IBase);
        // With these settings a statement reads the latest committed version of a row, even while
        // another transaction has a newer uncommitted one, and a lock conflict waits instead of
        // failing at once.
        IBTransaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }
    // Exchange works on the window's transaction and calls back into the window, so it must not
    // outlive either of them.
    Exchange = std::make_unique<TStagingExchange>(IBTransaction);
    Exchange->ShowProgress = [this](const QString &text) { ShowProgress(text); };
    Exchange->RefreshCounters = [this] { RefreshCounters(); };
    // Both dates start at yesterday, which makes the default range a single day. An unattended run
    // keeps it, since RunStagingExchange sets no dates.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    DatePicker1->setDate(yesterday);
    DatePicker2->setDate(yesterday);
}

TRefreshItemZForm::~TRefreshItemZForm()
{
    // Exchange goes first, so nothing of it is left using the transaction when the commit ends it.
    // The commit's exceptions are swallowed because one leaving a destructor would terminate the
    // program.
    Exchange.reset();
    try {
        if (IBTransaction.isActive())
            IBTransaction.commit();
    } catch (const std::exception &) {
    }
}

// Gives null for a tag without an option. BtnOKClick uses the result unchecked, so each tag in its
// operation list needs a row in OptionDefs.
QCheckBox *TRefreshItemZForm::CheckBox(int tag) const
{
    for (const Option &option : m_options)
        if (option.tag == tag)
            return option.box;
    return nullptr;
}

void TRefreshItemZForm::FormCreate()
{
    T_BForm::FormCreate();
    Exchange->Counter.fill(0);
    Exchange->Errors.clear();
    RefreshCounters();
}

void TRefreshItemZForm::FormShow()
{
    T_BForm::FormShow();
    if (Unattended)
        resize(width(), 260);
}

void TRefreshItemZForm::FormActivate()
{
    T_BForm::FormActivate();
    if (Unattended)
        RunUnattended();
}

void TRefreshItemZForm::RunUnattended()
{
    // A window can be activated many times, and RunStagingExchange may also call this directly;
    // the flag lets only the first call through. It is set before BtnOKClick because the run
    // processes events, which may bring another activation.
    if (m_activated)
        return;
    m_activated = true;
    BtnOKClick();
    // The queued call closes the window only after control is back in the event loop, not in the
    // middle of the activation handler.
    QMetaObject::invokeMethod(this, &TRefreshItemZForm::close, Qt::QueuedConnection);
}

void TRefreshItemZForm::CheckBox5Click()
{
    // The link runs one way: the other two boxes can still be changed on their own afterwards
    // without touching this one.
    const bool on = CheckBox(1)->isChecked();
    CheckBox(2)->setChecked(on);
    CheckBox(3)->setChecked(on);
}

// Only ticks, never unticks, and ignores tags without an option. Ticking tag 1 also ticks 2 and 3
// through CheckBox5Click, so the list "100,1" ends up running 100, 1, 2 and 3.
void TRefreshItemZForm::TickTags(const QList<int> &tags)
{
    for (const Option &option : m_options)
        if (tags.contains(option.tag))
            option.box->setChecked(true);
}

void TRefreshItemZForm::RefreshCounters()
{
    for (int i = 0; i < 60; ++i)
        if (m_counterEdits[i])
            m_counterEdits[i]->setText(QString::number(Exchange->Counter[size_t(i)]));
    // The exchange runs on the window's own thread, so pending events are processed here to
    // repaint. User input is held back meanwhile, so that a click cannot start something else in
    // the middle of an operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TRefreshItemZForm::ShowProgress(const QString &text)
{
    setWindowTitle(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TRefreshItemZForm::LogLine(const QString &text)
{
    Log << text;
    AddDebugTrace(QStringLiteral("TRefreshItemZForm"), text);
}

// Asks the current connector first and, only if there is none or it is not connected, creates one
// of the current kind, loads its settings and asks again. No holder or any standard exception on
// the way counts as not connected.
bool TRefreshItemZForm::EnsureConnected()
{
    TErpConnectorHolder *holder = ErpConnectors();
    if (!holder)
        return false;
    try {
        bool connected = false;
        if (TRemoteDbaseDM *connector = holder->Current())
            connector->IsConnected(connected);
        if (!connected) {
            if (TRemoteDbaseDM *connector = holder->Create(holder->CurrentKind())) {
                bool ok = false;
                connector->LoadSettings(ok);
                connector->IsConnected(connected);
            }
        }
        return connected;
    } catch (const std::exception &) {
        return false;
    }
}

void TRefreshItemZForm::BtnOKClick()
{
    // Once a run has finished, the same handler closes the window, so one window runs the exchange
    // no more than once.
    if (Finished) {
        CloseWindow();
        return;
    }
    BtnOK->hide();
    // Closing through this button is blocked while operations run; it is enabled again at the end,
    // then labelled as the close button.
    BtnCancel->setEnabled(false);
    BtnCancel->setText(tr("Κλείσιμο"));
    QElapsedTimer elapsed;
    elapsed.start();
    Failed = false;
    // While an unattended run goes on, the connector's messages come here.
    const QPointer<TRefreshItemZForm> previous = UnattendedRun();
    if (Unattended)
        UnattendedRun() = this;
    // The guard puts the former value back on every way out, exceptions included, so later
    // messages do not end up in the log of a run that is over.
    const auto restore = qScopeGuard([previous] { UnattendedRun() = previous; });

    const bool connected = EnsureConnected();
    TStagingExchange &exchange = *Exchange;
    exchange.Connected = connected;
    // The connector is fetched after EnsureConnected, which may just have replaced it; a pointer
    // taken earlier could be out of date.
    exchange.Connector = ErpConnectors() ? ErpConnectors()->Current() : nullptr;
    exchange.Date1 = DatePicker1->date();
    exchange.Date2 = DatePicker2->date();
    exchange.SiteNumber = MainState().SiteNumber;
    if (connected) {
        // The order of this list is the order of execution: imports first, then exports, whatever
        // order the tags were given in.
        const std::pair<int, bool (TStagingExchange::*)()> operations[] = {
            {100, &TStagingExchange::RunItemImport},       {101, &TStagingExchange::RunSupplierImport},
            {102, &TStagingExchange::RunCustomerImport},   {103, &TStagingExchange::RunDeliveryNoteImport},
            {0, &TStagingExchange::RunCustomerExport},     {1, &TStagingExchange::RunRetailSalesExport},
            {2, &TStagingExchange::RunRetailVatExport},    {3, &TStagingExchange::RunRetailCollectionsExport},
            {4, &TStagingExchange::RunTradeDocumentsExport}, {5, &TStagingExchange::RunPaymentsExport},
            {6, &TStagingExchange::RunStockTransfersExport}, {7, &TStagingExchange::RunAdjustmentsExport},
            {8, &TStagingExchange::RunRetailStatsExport}};
        // An operation that returns true has failed. The loop carries on with the remaining ticked
        // ones, and Failed stays set even if they succeed.
        for (const auto &[tag, run] : operations)
            if (CheckBox(tag)->isChecked() && (exchange.*run)())
                Failed = true;
    } else {
        Failed = true;
        if (Unattended)
            LogLine(tr("Δεν έγινε σύνδεση με την εμπορική εφαρμογή: καμία εργασία δεν εκτελέστηκε."));
    }
    RefreshCounters();
    // The milliseconds are added to midnight to get a printable time: 75000 ms becomes
    // "(00:01:15)".
    const QTime span = QTime(0, 0).addMSecs(int(elapsed.elapsed()));
    Duration->setText(tr("Συνολική διάρκεια ") + span.toString(QStringLiteral("(hh:mm:ss)")));
    Finished = true;
    BtnCancel->setEnabled(true);
    BtnError->setVisible(!exchange.Errors.isEmpty());
}

void TRefreshItemZForm::BtnErrorClick()
{
    // The error lines are copied into an in-memory table because the print dialog takes a dataset;
    // it is sorted by BARCODE, not by the order in which the errors occurred.
    TdxMemData table;
    table.AddField(QStringLiteral("BARCODE"), ftString, 25).SetDisplayLabel(tr("BarCode"));
    table.AddField(QStringLiteral("COMMENT"), ftString, 100).SetDisplayLabel(tr("Αιτιολογία"));
    table.SetSortedField(QStringLiteral("BARCODE"));
    table.Open();
    for (const TStagingErrorLine &error : Exchange->Errors) {
        table.Append();
        table.FieldByName(QStringLiteral("BARCODE")).SetAsString(error.Barcode);
        table.FieldByName(QStringLiteral("COMMENT")).SetAsString(error.Comment);
        table.Post();
    }
    // After the last Append the cursor stands on the final row, so it is moved back to the start
    // before printing.
    table.First();
    ShowPrintDestination(table, tr("Ανανέωση Ειδών - Κατάσταση λαθών"), this);
}

bool RunStagingExchange(const QString &tagList, QStringList *log)
{
    QList<int> tags;
    // Empty parts and parts that are not whole numbers are dropped: "100, x,1" gives 100 and 1.
    for (const QString &part : tagList.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int tag = part.trimmed().toInt(&ok);
        if (ok)
            tags << tag;
    }
    if (tags.isEmpty())
        return true;
    // Events are processed below while the window is open, so it could be destroyed meanwhile; the
    // QPointer then reads as null, which the later tests rely on.
    QPointer<TRefreshItemZForm> form = new TRefreshItemZForm;
    // The window must survive its own close, as Failed and Log are read from it afterwards; it is
    // deleted by hand at the end.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->TickTags(tags);
    form->PanButton->hide();
    form->setWindowFlags(Qt::Dialog);
    form->setWindowModality(Qt::ApplicationModal);
    // Set before show, because FormShow and FormActivate look at it as soon as the window appears.
    form->Unattended = true;
    form->show();
    if (const QScreen *screen = form->screen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    form->activateWindow();
    QCoreApplication::processEvents();
    // The first activation runs it; where the platform activates nothing, run it here.
    if (form && !form->Finished)
        form->RunUnattended();
    // Keeps the caller waiting while events go on being handled; the close posted by RunUnattended
    // hides the window and so ends the loop.
    while (form && form->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // A window that vanished before its result could be read counts as a failed run.
    const bool failed = form ? form->Failed : true;
    if (form && log)
        *log << form->Log;
    delete form.data();
    return failed;
}

void RegisterStagingLink(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRefreshItemZForm"), [] { return new TRefreshItemZForm; });
    // Installs the maker of staging connectors under their kind number. Each new connector gets
    // its message handlers here, before it is handed out, so warnings and item errors both pass
    // through ConnectorMessage.
    ErpConnectorFactory()[TZeuxiRemoteDbaseDM::Kind] = [](int kind) -> std::unique_ptr<TRemoteDbaseDM> {
        auto connector = std::make_unique<TZeuxiRemoteDbaseDM>(kind);
        connector->Warning = [](const QString &text) { ConnectorMessage(text, MessageIcon::Warning); };
        connector->OnItemError = [](const QString &code, const QString &) {
            ConnectorMessage(code, MessageIcon::None);
        };
        return connector;
    };
}
