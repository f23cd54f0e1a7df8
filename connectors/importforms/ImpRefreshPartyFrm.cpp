/*
 * Imports customers or suppliers into the local database and exports customers to the ERP. The
 * import windows share one run in the customer form's BtnOKClick, which asks virtual methods for
 * the party kind, the record section, the delivering connector and the import call; derived
 * windows change those answers and not the flow. The export window prepares its work in
 * FormCreate, so the count is visible before OK, and sends it in its own BtnOKClick. In both,
 * m_running blocks re-entry and closing while events are processed, and closeEvent gives the
 * connector back.
 */
#include "ImpRefreshPartyFrm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/forms/RefreshItemsBase.h>
#include <connectors/imports/PartyRefresh.h>

#include <core/data/DataMod.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace ImpRefreshPartyParts {

QLineEdit *CounterBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    // Keeps the tab order on the options, as the counters are for display only.
    box->setFocusPolicy(Qt::NoFocus);
    box->setMinimumWidth(90);
    return box;
}

// The window's connector, and the Smile file module when the window read a file through it.
void ReleaseConnector(bool smile = false)
{
    // The holder may be absent, in which case there is nothing to give back.
    if (TErpConnectorHolder *holder = ErpConnectors()) {
        holder->Release();
        if (smile)
            holder->ReleaseSmile();
    }
}

} // namespace ImpRefreshPartyParts

// Members are initialised in the order the header declares them, and several serve as parents of
// later ones: Pages before OptionsPage, FileRow before FileEdit and FileBtn. Reordering the fields
// there would hand an uninitialised parent to a child.
TRefreshCustomerForm::TRefreshCustomerForm(QWidget *parent)
    : T_BForm(parent)
    , Pages(new QTabWidget(PanMain))
    , OptionsPage(new QWidget(Pages))
    , ErrorsPage(new QWidget(Pages))
    , LookupCombo(new QComboBox(OptionsPage))
    , MaskLabel(new QLabel(tr("Μάσκα πελατών"), OptionsPage))
    , MaskEdit(new QLineEdit(QStringLiteral("*"), OptionsPage))
    , FrontCombo(new QComboBox(OptionsPage))
    , NewCheck(new QCheckBox(tr("Καταχώρηση νέων ειδών"), OptionsPage))
    , UpdateCheck(new QCheckBox(tr("Ανανέωση σταθερών στοιχείων - τιμών"), OptionsPage))
    , ShortDescCheck(new QCheckBox(tr("Ανανέωση συνοπτικής περιγραφής"), OptionsPage))
    , DeleteHistoryCheck(new QCheckBox(tr("Διαγραφή ιστορικού τιμών"), OptionsPage))
    , FileRow(new QWidget(OptionsPage))
    , FileEdit(new QLineEdit(FileRow))
    , FileBtn(new QPushButton(QStringLiteral("..."), FileRow))
    , ReceivedBox(ImpRefreshPartyParts::CounterBox(PanMain))
    , NewBox(ImpRefreshPartyParts::CounterBox(PanMain))
    , UpdatedBox(ImpRefreshPartyParts::CounterBox(PanMain))
    , ErrorsLabel(new QLabel(tr("Σφάλματα"), PanMain))
    , ErrorsBox(ImpRefreshPartyParts::CounterBox(PanMain))
{
    setObjectName(QStringLiteral("RefreshCustomerForm"));
    setWindowTitle(tr("Ανανέωση Στοιχείων Πελάτη"));
    // The index is passed on unchanged as the key field of the import, 0 for the code and 1 for
    // the tax number, so the order of the entries must stay.
    LookupCombo->addItems({tr("Φορολ. Κωδικού"), tr("ΑΦΜ")});
    FrontCombo->addItems({tr("Φορολ. Κωδικού"), tr("Α.Φ.Μ.")});
    LookupCombo->setCurrentIndex(0);
    FrontCombo->setCurrentIndex(1);
    NewCheck->setChecked(true);
    UpdateCheck->setChecked(true);
    ShortDescCheck->setChecked(true);
    connect(UpdateCheck, &QCheckBox::toggled, ShortDescCheck, &QWidget::setEnabled);

    auto *fileLayout = new QHBoxLayout(FileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(FileEdit, 1);
    fileLayout->addWidget(FileBtn);
    FileEdit->setMinimumWidth(240);
    FileBtn->setMaximumWidth(40);

    auto *form = new QFormLayout(OptionsPage);
    form->addRow(tr("Αναζήτηση (Back Office)"), LookupCombo);
    form->addRow(MaskLabel, MaskEdit);
    form->addRow(tr("Αρχείο"), FileRow);
    form->addRow(tr("Ανανέωση (Front Office)"), FrontCombo);
    form->addRow(NewCheck);
    form->addRow(UpdateCheck);
    form->addRow(ShortDescCheck);
    form->addRow(DeleteHistoryCheck);
    // The row exists in every import window but stays hidden here; the file variant swaps it with
    // the lookup and mask rows.
    form->setRowVisible(FileRow, false);
    Pages->addTab(OptionsPage, tr("Επλογές"));
    Pages->addTab(ErrorsPage, tr("Σφάλματα"));
    Pages->setCurrentWidget(OptionsPage);
    // Index 1 is the error page, because it was added second.
    Pages->setTabVisible(1, false);

    auto *counters = new QGridLayout;
    counters->addWidget(new QLabel(tr("Σύνολο"), PanMain), 0, 0);
    counters->addWidget(ReceivedBox, 0, 1);
    counters->addWidget(new QLabel(tr("Νέοι Πελάτες"), PanMain), 1, 0);
    counters->addWidget(NewBox, 1, 1);
    counters->addWidget(new QLabel(tr("Ανανέωση"), PanMain), 2, 0);
    counters->addWidget(UpdatedBox, 2, 1);
    counters->addWidget(ErrorsLabel, 3, 0);
    counters->addWidget(ErrorsBox, 3, 1);
    counters->setColumnStretch(2, 1);
    ErrorsLabel->hide();
    ErrorsBox->hide();
    for (QLineEdit *box : {ReceivedBox, NewBox, UpdatedBox, ErrorsBox})
        setBox(box, 0);

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(Pages, 1);
    layout->addLayout(counters);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(520, 420);
}

TRefreshCustomerForm::~TRefreshCustomerForm() = default;

void TRefreshCustomerForm::setBox(QLineEdit *box, int value)
{
    box->setText(QString::asprintf("%8d", value));
}

void TRefreshCustomerForm::import(TRemoteDbaseDM &erp, const QString &source, int keyField)
{
    // Called through BtnOKClick with the connector that source returned, which need not be the ERP
    // one. For the file variant the text is a path instead of a mask.
    erp.ImportCustomers(source, keyField);
}

void TRefreshCustomerForm::BtnOKClick()
{
    // The first call runs and closes; a later one on a finished window just closes it.
    if (m_done) {
        CloseWindow();
        return;
    }
    // Events are processed during the run, so a second call can arrive before the first has
    // returned.
    if (m_running)
        return;
    m_running = true;
    BtnOK->setEnabled(false);
    if (fromFile())
        BtnCancel->setEnabled(false);
    const int keyField = LookupCombo->currentIndex();
    const QString mask = fromFile() ? FileEdit->text() : MaskEdit->text();
    // An empty mask or path, or both main boxes unticked, means no import, but the window still
    // finishes and closes.
    if (!mask.isEmpty() && (NewCheck->isChecked() || UpdateCheck->isChecked())) {
        TRemoteDbaseDM *erp = TRefreshItemsWindow::ConnectedErp();
        // A connected ERP is required first in every variant; source then picks the module that
        // really delivers. Either pointer being null skips the import.
        TRemoteDbaseDM *reader = erp ? source(*erp) : nullptr;
        if (reader) {
            TPartyRefresh refresh(DataMod->IBase, partyKind());
            // A file import commits batch by batch, so a failure late in the file loses the open
            // batch and keeps the earlier ones.
            refresh.CommitEachBatch = fromFile();
            refresh.Progress = [this, &refresh] {
                setBox(ReceivedBox, refresh.Received);
                setBox(NewBox, refresh.New);
                setBox(UpdatedBox, refresh.Updated);
                QCoreApplication::processEvents();
            };
            try {
                // The import is handed over as a callback, so Run can prepare before the reader
                // starts delivering records and finish afterwards. The callback refers to locals
                // of this method and must not be kept beyond Run.
                refresh.Run(*reader, [&] { import(*reader, mask, keyField); }, section());
            } catch (const std::exception &) {
                // Rolled back to the last commit; the counters show what was done.
            }
            // Written once more after success or failure, as the totals may have moved since the
            // last progress call.
            setBox(ReceivedBox, refresh.Received);
            setBox(NewBox, refresh.New);
            setBox(UpdatedBox, refresh.Updated);
        }
    }
    // m_running has to be false before CloseWindow, otherwise closeEvent would ignore the request
    // and leave the window open.
    m_done = true;
    m_running = false;
    BtnOK->setEnabled(true);
    BtnCancel->setEnabled(true);
    // The refresh lists no errors: the window closes after its run.
    CloseWindow();
}

void TRefreshCustomerForm::closeEvent(QCloseEvent *event)
{
    // BtnOKClick is still on the stack and using this window and the connector, so the close is
    // refused with no offer to stop.
    if (m_running) {
        event->ignore();
        return;
    }
    // Released here and not in the destructor: at this point fromFile still reaches the derived
    // override, while in this class's destructor it would return false and the Smile module would
    // be left out.
    ImpRefreshPartyParts::ReleaseConnector(fromFile());
    T_BForm::closeEvent(event);
}

TRefreshSupplierForm::TRefreshSupplierForm(QWidget *parent) : TRefreshCustomerForm(parent)
{
    // The base constructor has already connected OK to BtnOKClick. The supplier overrides take
    // effect when it is pressed, since the virtual calls are made then and not during
    // construction.
    setObjectName(QStringLiteral("RefreshSupplierForm"));
    setWindowTitle(tr("Ανανέωση Προμηθευτών"));
}

void TRefreshSupplierForm::import(TRemoteDbaseDM &erp, const QString &source, int keyField)
{
    erp.ImportSuppliers(source, keyField);
}

TRefreshSupplier2Form::TRefreshSupplier2Form(QWidget *parent) : TRefreshSupplierForm(parent)
{
    setObjectName(QStringLiteral("RefreshSupplier2Form"));
    // Kept in a replaceable function that the button looks up at each press, so another chooser
    // can be set after construction.
    ChooseFile = [](QWidget *parent, const QString &shown) {
        return QFileDialog::getOpenFileName(parent, QString(), shown, QStringLiteral("CarreFour Supplier Files (*.avm)"));
    };
    if (auto *form = qobject_cast<QFormLayout *>(OptionsPage->layout())) {
        // Hiding by field widget takes the row's label along. The hidden lookup still supplies its
        // index, 0, to the import.
        form->setRowVisible(LookupCombo, false);
        form->setRowVisible(MaskEdit, false);
        form->setRowVisible(FileRow, true);
    }
    connect(FileBtn, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseFile(this, FileEdit->text());
        // An empty result means the dialog was cancelled; the path already shown is kept.
        if (!chosen.isEmpty())
            FileEdit->setText(chosen);
    });
}

TRemoteDbaseDM *TRefreshSupplier2Form::source(TRemoteDbaseDM &)
{
    // The ERP connector passed in is ignored. A null result makes BtnOKClick skip the import.
    TErpConnectorHolder *holder = ErpConnectors();
    return holder ? holder->Smile() : nullptr;
}

TCustomerToRDBForm::TCustomerToRDBForm(QWidget *parent)
    : T_BForm(parent), CountLabel(new QLabel(PanMain)), Progress(new QProgressBar(PanMain))
{
    setObjectName(QStringLiteral("CustomerToRDBForm"));
    setWindowTitle(tr("Εξαγωγή πελατών στο κεντρικό σύστημα"));
    auto *layout = new QFormLayout(PanMain);
    layout->addRow(tr("Εγγραφές :"), CountLabel);
    layout->addRow(Progress);
    Progress->setMinimumWidth(320);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(440, 160);
}

// Defined here, where TCustomerExport is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TCustomerToRDBForm::~TCustomerToRDBForm() = default;

void TCustomerToRDBForm::FormCreate()
{
    T_BForm::FormCreate();
    TRemoteDbaseDM *erp = TRefreshItemsWindow::ConnectedErp();
    // Without a connection m_export stays empty, so OK does nothing but close the window.
    if (!erp) {
        CountLabel->setText(tr("ΔΕΝ ΕΓΙΝΕ ΣΥΝΔΕΣΗ"));
        return;
    }
    // The connector is put into export mode before the export object is built on it. The object's
    // count then sets the range of the progress bar.
    erp->BeginCustomerExport();
    m_export = std::make_unique<TCustomerExport>(DataMod->IBase, *erp);
    Progress->setMaximum(m_export->Count());
    CountLabel->setText(m_export->Label());
}

void TCustomerToRDBForm::BtnOKClick()
{
    if (m_running)
        return;
    if (m_export) {
        m_running = true;
        m_export->Progress = [this] {
            Progress->setValue(m_export->Position);
            CountLabel->setText(m_export->Label());
            // Events are processed at every third position: 3 and 6 do so, 4 and 5 just update the
            // bar and label. Both this and the m_running test above are needed, because a press of
            // OK can arrive here.
            if (m_export->Position % 3 == 0)
                QCoreApplication::processEvents();
        };
        QString failure;
        try {
            m_export->Run();
        } catch (const std::exception &error) {
            // The text is kept so that the message can wait until the export object is gone and
            // m_running is cleared.
            failure = QString::fromUtf8(error.what());
        }
        m_running = false;
        m_export.reset();
        if (!failure.isEmpty()) {
            // Nothing of the export reached the ERP; the user is told why.
            ShowMessageKind(tr("Οι πελάτες δεν στάλθηκαν στο κεντρικό σύστημα:") + u'\n' + failure, QString(),
                            MessageIcon::Error);
        }
    }
    CloseWindow();
}

void TCustomerToRDBForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    // The export holds the connector it was built with, so it is destroyed before that connector
    // is released. This also covers a window closed without pressing OK.
    m_export.reset();
    ImpRefreshPartyParts::ReleaseConnector();
    T_BForm::closeEvent(event);
}
