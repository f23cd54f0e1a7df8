/*
 * Drives two dialogs that pass the sales of a period to the commercial application, one over a
 * live ERP connection and one into a text file. In both, the first OK does the work and m_done
 * turns the next one into a plain close, so one form instance exports at most once. The ERP dialog
 * copies its widgets into the options of a TErpSalesExport, whose callbacks write back to the
 * stage label and progress bar while events are pumped; m_running blocks re-entry and closing
 * during that time. With Unattended set, failures are thrown to the caller instead of shown.
 */
#include "ImpUpdateFrm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/ErpUpdateRuns.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/forms/RefreshItemsBase.h>
#include <connectors/imports/ItemSalesFile.h>
#include <connectors/imports/SalesExport.h>

#include <core/data/DataMod.h>
#include <core/datacontrols/dateedit.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/MultiSelect.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace ImpUpdateParts {

// The box belongs to the parent passed in. Blank has to be allowed because both dialogs use an
// empty box for an open end of the period, which DateOf later turns into an invalid date.
QDateEdit *DateBox(QWidget *parent)
{
    auto *edit = new TDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->SetBlankAllowed(true);
    return edit;
}

// The date of a box; the minimum (shown blank) is no date.
QDate DateOf(const QDateEdit *edit)
{
    // A box standing at minimumDate() gives QDate(), for which isValid() is false; any other date
    // comes back unchanged.
    return edit->date() == edit->minimumDate() ? QDate() : edit->date();
}

} // namespace ImpUpdateParts

// Members are initialised in the order the header declares them, not the order written here. Pages
// must therefore stay declared before ErrorsPage, and ErrorsPage before ErrorList, because each is
// the parent of the next.
TUpdateForm::TUpdateForm(QWidget *parent)
    : T_BForm(parent)
    , StockDaily(new QCheckBox(tr("Αναλυτική ανά ημέρα"), PanMain))
    , StockRetail(new QCheckBox(tr("Συμπεριλαμβάνονται αποδ.λιανικής"), PanMain))
    , StockDocuments(new QCheckBox(tr("Συμπεριλαμβάνονται παραστατικά"), PanMain))
    , StockPurchases(new QCheckBox(tr("Συμπεριλαμβάνονται αγορές"), PanMain))
    , DocRetail(new QCheckBox(tr("Συμπεριλαμβάνονται αποδ.λιανικής"), PanMain))
    , DocSales(new QCheckBox(tr("Συμπεριλαμβάνονται πωλήσεις"), PanMain))
    , DocPurchases(new QCheckBox(tr("Συμπεριλαμβάνονται αγορές"), PanMain))
    , IncludeExported(new QCheckBox(tr("Να περιληφθούν οι ήδη ενημερωμένες"), PanMain))
    , DateFrom(ImpUpdateParts::DateBox(PanMain))
    , DateTo(ImpUpdateParts::DateBox(PanMain))
    , DesksEdit(new QLineEdit(PanMain))
    , StageLabel(new QLabel(PanMain))
    , Progress(new QProgressBar(PanMain))
    , ErrorCount(new QLineEdit(PanMain))
    , Pages(new QTabWidget(PanMain))
    , ErrorsPage(new QWidget(Pages))
    , ErrorList(new QListWidget(ErrorsPage))
{
    setObjectName(QStringLiteral("UpdateForm"));
    setWindowTitle(tr("Ενημέρωση Εμπορικής Εφαρμογής"));
    // The selector runs modally by default. It is a replaceable function so that DesksDblClick can
    // be driven without a dialog waiting for the user.
    RunSelector = [](TMultiSelector &selector) { return selector.exec() == QDialog::Accepted; };
    StockDaily->setChecked(true);
    StockRetail->setChecked(true);
    DocSales->setChecked(true);
    // The period starts at the working date and has a blank end, so an untouched form gives the
    // export a valid DateFrom and an invalid DateTo.
    DateFrom->setDate(GetWorkingDate().date());
    DateTo->setDate(DateTo->minimumDate());
    DesksEdit->setReadOnly(true);
    // QLineEdit has no double-click signal, so eventFilter watches the box for it. As the box is
    // read-only, its text comes from the desk selector and keeps the comma-separated form that
    // BtnOKClick splits.
    DesksEdit->installEventFilter(this);
    ErrorCount->setReadOnly(true);
    ErrorCount->setText(QStringLiteral("0"));

    auto *optionsPage = new QWidget(Pages);
    auto *stock = new QGroupBox(tr("Ενημέρωση Αποθήκης"), optionsPage);
    auto *stockLayout = new QVBoxLayout(stock);
    for (QCheckBox *box : {StockDaily, StockRetail, StockDocuments, StockPurchases})
        stockLayout->addWidget(box);
    auto *documents = new QGroupBox(tr("Ενημέρωση Παραστατικών"), optionsPage);
    auto *documentsLayout = new QVBoxLayout(documents);
    for (QCheckBox *box : {DocRetail, DocSales, DocPurchases, IncludeExported})
        documentsLayout->addWidget(box);
    auto *period = new QFormLayout;
    period->addRow(tr("από "), DateFrom);
    period->addRow(tr("έως"), DateTo);
    period->addRow(tr("Ταμεία"), DesksEdit);
    auto *optionsLayout = new QGridLayout(optionsPage);
    optionsLayout->addWidget(stock, 0, 0);
    optionsLayout->addWidget(documents, 0, 1);
    optionsLayout->addLayout(period, 1, 0, 1, 2);
    optionsLayout->setRowStretch(2, 1);
    (new QVBoxLayout(ErrorsPage))->addWidget(ErrorList);
    Pages->addTab(optionsPage, tr("Επιλογές"));
    Pages->addTab(ErrorsPage, tr("Σφάλματα"));
    // Index 1 is the errors page, so the two addTab calls above must keep their order. BtnOKClick
    // reveals the page only when a run has left errors.
    Pages->setTabVisible(1, false);

    auto *status = new QFormLayout;
    status->addRow(StageLabel, Progress);
    status->addRow(tr("Σφάλματα"), ErrorCount);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(Pages, 1);
    layout->addLayout(status);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(640, 480);
}

TUpdateForm::~TUpdateForm() = default;

// Sets just the options that a TErpExportRun carries. The others keep their state, which on a new
// form means daily stock on, stock documents, stock purchases and already exported entries off,
// and no desks chosen.
void TUpdateForm::Apply(const TErpExportRun &run)
{
    // An invalid date goes in as the minimum, which DateOf reads back as no date, so an open end
    // survives the trip through the widget.
    DateFrom->setDate(run.DateFrom.isValid() ? run.DateFrom.date() : DateFrom->minimumDate());
    DateTo->setDate(run.DateTo.isValid() ? run.DateTo.date() : DateTo->minimumDate());
    StockRetail->setChecked(run.UpdateStockInclRetail);
    DocRetail->setChecked(run.UpdateSalesInclRetail);
    DocSales->setChecked(run.UpdateSalesInclDoc);
    DocPurchases->setChecked(run.UpdateDocPurchase);
    Unattended = run.Unattended;
}

void TUpdateForm::DesksDblClick()
{
    // The selector works with 1-based row positions, not desk numbers, and this list translates
    // between them. With desks 2, 5 and 9 and the text "5,9", the ticked positions are "2,3"; a
    // returned selection of "1,3" becomes "2,9".
    QList<int> numbers;
    TMultiSelector selector(this);
    const auto rows = fb::SelectRows(DataMod->IBTransaction, QStringLiteral("SELECT * FROM CASH ORDER BY CA_NO"));
    const QStringList chosen = DesksEdit->text().split(u',', Qt::SkipEmptyParts);
    QStringList ticked;
    while (rows->next()) {
        const int number = int(rows->asInt64(rows->columnIndex(QStringLiteral("CA_NO"))));
        numbers << number;
        selector.Items << QString::number(number) + QStringLiteral(" ") +
                              rows->asString(rows->columnIndex(QStringLiteral("CA_DESC")));
        // The number has just been appended, so the list size is its 1-based position. The
        // comparison is on exact text, which works because the desks are joined below without
        // spaces.
        if (chosen.contains(QString::number(number)))
            ticked << QString::number(numbers.size());
    }
    selector.Selection = ticked.join(u',');
    if (!RunSelector(selector))
        return;
    QStringList desks;
    for (const QString &position : selector.Selection.split(u',', Qt::SkipEmptyParts)) {
        // Text that is no number converts to 0 and so to index -1, which the range check drops
        // along with positions past the last desk.
        const int index = position.trimmed().toInt() - 1;
        if (index >= 0 && index < numbers.size())
            desks << QString::number(numbers[index]);
    }
    DesksEdit->setText(desks.join(u','));
}

void TUpdateForm::BtnOKClick()
{
    if (m_done) {
        CloseWindow();
        return;
    }
    // The progress callback pumps events, so this method can be entered again while the export is
    // still on the stack.
    if (m_running)
        return;
    // The link is obtained before any state changes. Without one the form stays as it was, and a
    // later OK can try again.
    TRemoteDbaseDM *erp = TRefreshItemsWindow::ConnectedErp();
    if (!erp) {
        // The re-creation has shown its warning; a scheduled run fails and is tried again.
        if (Unattended)
            throw std::runtime_error("no link to the ERP");
        return;
    }
    // Must be set before the run starts, since the first processEvents may already deliver a close
    // request that closeEvent has to refuse.
    m_running = true;
    ErrorList->clear();
    ErrorCount->setText(QStringLiteral("0"));
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    TErpSalesExport run(DataMod->IBase, *erp);
    TSalesExportOptions &o = run.Option;
    o.DateFrom = ImpUpdateParts::DateOf(DateFrom);
    o.DateTo = ImpUpdateParts::DateOf(DateTo);
    o.StockDaily = StockDaily->isChecked();
    o.StockRetail = StockRetail->isChecked();
    o.StockDocuments = StockDocuments->isChecked();
    o.StockPurchases = StockPurchases->isChecked();
    o.DocRetail = DocRetail->isChecked();
    o.DocSales = DocSales->isChecked();
    o.DocPurchases = DocPurchases->isChecked();
    o.IncludeExported = IncludeExported->isChecked();
    for (const QString &desk : DesksEdit->text().split(u',', Qt::SkipEmptyParts))
        o.Desks << desk.trimmed().toInt();
    o.Unattended = Unattended;
    run.WorkingDate = GetWorkingDate();
    run.Label = [this](const QString &label) { StageLabel->setText(label); };
    run.Progress = [this](int position, int maximum) {
        Progress->setMaximum(maximum);
        // A maximum of 0 turns QProgressBar into a busy indicator, for phases without a known
        // count; the position is then ignored and 0 is set.
        Progress->setValue(maximum > 0 ? position : 0);
        QCoreApplication::processEvents();
    };
    QString failure;
    // The exception is held as text so that the errors collected so far are still listed and the
    // flags and buttons restored before the failure is reported.
    try {
        run.Run();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    ErrorList->addItems(run.Errors);
    ErrorCount->setText(QString::number(run.Errors.size()));
    // A run that ended in a phase without a count leaves no busy bar behind.
    if (Progress->maximum() == 0)
        Progress->setMaximum(1);
    // Set after a failed run too: the next OK closes the window, and another attempt needs a new
    // form.
    m_done = true;
    m_running = false;
    BtnOK->setEnabled(true);
    BtnCancel->setEnabled(true);
    // Both boxes are skipped in an unattended run, where nobody could answer them. The ERP object
    // is used here, ahead of CloseWindow, because closeEvent releases the connector holder.
    if (!failure.isEmpty() && !Unattended)
        ShowMessageKind(failure, QString(), MessageIcon::Error);
    else if (!Unattended)
        ShowMessageKind(run.Sent.Text(erp->ExportDestination()), QString(), MessageIcon::Information);
    // A visible window with errors stays open on the errors page until the next OK. A hidden one
    // closes even with errors, as nobody can read the list.
    if (!run.Errors.isEmpty() && isVisible()) {
        Pages->setTabVisible(1, true);
        Pages->setCurrentWidget(ErrorsPage);
    } else {
        CloseWindow();
    }
    // Thrown last, when the state is restored and the window closed. The form must still exist at
    // this point because Unattended is a member, which is why the scheduled job turns off deletion
    // on close.
    if (!failure.isEmpty() && Unattended)
        throw std::runtime_error(failure.toStdString());
}

bool TUpdateForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DesksEdit && event->type() == QEvent::MouseButtonDblClick) {
        DesksDblClick();
        return true;
    }
    return T_BForm::eventFilter(watched, event);
}

void TUpdateForm::closeEvent(QCloseEvent *event)
{
    // The running export still uses this form's widgets and the ERP link, so closing is refused
    // until it returns.
    if (m_running) {
        event->ignore();
        return;
    }
    // Every accepted close releases the connectors, whether or not an export took place.
    if (TErpConnectorHolder *holder = ErpConnectors())
        holder->Release();
    T_BForm::closeEvent(event);
}

// The default path is relative, so the file lands in the current directory of the process unless
// the user changes it.
TUpdate2Form::TUpdate2Form(QWidget *parent)
    : T_BForm(parent)
    , DateFrom(ImpUpdateParts::DateBox(PanMain))
    , DateTo(ImpUpdateParts::DateBox(PanMain))
    , FileEdit(new QLineEdit(QStringLiteral("./ITEMSALE.ASC"), PanMain))
    , IncludeExported(new QCheckBox(tr("Να περιληφθούν οι ήδη ενημερωμένες"), PanMain))
{
    setObjectName(QStringLiteral("Update2Form"));
    setWindowTitle(tr("Ενημέρωση Εμπορικής Εφαρμογής"));
    auto *layout = new QFormLayout(PanMain);
    layout->addRow(tr("από "), DateFrom);
    layout->addRow(tr("έως"), DateTo);
    layout->addRow(tr("Αρχείο"), FileEdit);
    layout->addRow(IncludeExported);
    FileEdit->setMinimumWidth(280);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(460, 220);
}

void TUpdate2Form::FormCreate()
{
    T_BForm::FormCreate();
    // This object serves only to work out the default period. BtnOKClick builds its own from the
    // boxes, so changes by the user count.
    TItemSalesTextFile file(DataMod->IBase);
    file.DefaultPeriod();
    DateFrom->setDate(file.DateFrom.isValid() ? file.DateFrom : DateFrom->minimumDate());
    DateTo->setDate(file.DateTo.isValid() ? file.DateTo : DateTo->minimumDate());
}

void TUpdate2Form::BtnOKClick()
{
    if (m_done) {
        CloseWindow();
        return;
    }
    TItemSalesTextFile file(DataMod->IBase);
    file.DateFrom = ImpUpdateParts::DateOf(DateFrom);
    file.DateTo = ImpUpdateParts::DateOf(DateTo);
    file.IncludeExported = IncludeExported->isChecked();
    // Set before writing, so after a failed write the warning leaves the window open but the next
    // OK closes it without a second attempt.
    m_done = true;
    if (!file.Write(FileEdit->text())) {
        ShowMessageKind(tr("Πρόβλημα κατά τη δημιουργία του αρχείου") + u'\n' + file.Error, QString(),
                        MessageIcon::Warning);
        return;
    }
    // A successful Write may have put an earlier prepared file in place, and the user is then
    // asked to start again for the new entries. As the window closes below, that means opening it
    // anew.
    if (!file.Placed.isEmpty())
        ShowMessageKind(tr("Μπήκε στη θέση του το αρχείο που είχε ετοιμάσει η προηγούμενη ενημέρωση: %1. Ξεκινήστε "
                           "ξανά την ενημέρωση για τις νέες κινήσεις.")
                            .arg(file.Placed.join(QStringLiteral(", "))),
                        QString(), MessageIcon::Information);
    CloseWindow();
}
