/*
 * Shows the accounts of one type in a read-only grid and refreshes them all from the tax registry
 * in one run. FormCreate resets the exclusion list and opens the error table before OpenList
 * queries the accounts; N1Click then narrows the list, and BtnOKClick hands what is left to
 * TAccountRefresh. The list query, the count and the refresh share one transaction and the same
 * ExcludedCodes, so an account removed from the grid is also left out of the run. Failures are
 * copied into an in-memory table that BtnErrorClick prints. The two derived forms only choose the
 * account type and the titles.
 */
#include "AccountAfmForm.h"

#include "AfmInfoForms.h"

#include <reports/engine/PrinterDialog.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TAccountAFMForm::TAccountAFMForm(int accountType, QWidget *parent)
    : T_BForm(parent)
    , Lookup([](const TRequestInfo &request) { return LookupAFM(request); })
    , AccountType(accountType)
    , AccountFDS(new TFIBDataSet(this))
    , ErrorMDS(new TdxMemData(this))
    , AccountGrid(new TDBGrid(PanMain))
    , DoneLbl(new QLabel(QStringLiteral("0"), PanMain))
    , TotalLbl(new QLabel(QStringLiteral("0"), PanMain))
    , BtnError(new QPushButton(tr("Σφάλματα"), PanMain))
    , PopupMenu(new QMenu(this))
    , N1(PopupMenu->addAction(tr("Διαγραφή")))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("AccountAFMForm"));
    setWindowTitle(tr("Ανανέωση στοιχείων από ΑΦΜ"));
    // The transaction's default ending is a rollback, so no work is committed merely because the
    // window closes.
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    AccountFDS->setObjectName(QStringLiteral("AccountFDS"));
    AccountFDS->SetTransaction(m_transaction.get());
    // Cached updates let N1Click delete a row from the dataset's buffer alone; nothing in this
    // form applies those deletions to the database.
    AccountFDS->SetCachedUpdates(true);
    m_source->SetDataSet(AccountFDS);
    AccountGrid->setObjectName(QStringLiteral("AccountGrid"));
    AccountGrid->SetDataSource(m_source);
    AccountGrid->SetReadOnly(true);
    AccountGrid->SetRowSelect(true);
    AccountGrid->SetColumns({{QStringLiteral("ACC_AFM"), tr("ΑΦΜ"), 90, true},
                             {QStringLiteral("ACC_CODE"), tr("Κωδικός"), 80, true},
                             {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 220, true},
                             {QStringLiteral("ACC_DOY"), tr("ΔΟΥ"), 120, true},
                             {QStringLiteral("ACC_ADDR1"), tr("Διεύθυνση"), 180, true},
                             {QStringLiteral("ACC_ADDR1NO"), tr("Αρ."), 40, true},
                             {QStringLiteral("ACC_ZIP"), tr("Τ.Κ."), 60, true},
                             {QStringLiteral("ACC_AREA"), tr("Περιοχή"), 120, true},
                             {QStringLiteral("ACC_CITY"), tr("Πόλη"), 120, true},
                             {QStringLiteral("CN_CODE"), tr("Χώρα"), 40, true},
                             {QStringLiteral("ACC_VATFLAG"), tr("Καθεστώς"), 60, true},
                             {QStringLiteral("ACC_DNAME"), tr("Τίτλος Επιχείρησης"), 180, true},
                             {QStringLiteral("ACC_JOB"), tr("Επάγγελμα"), 160, true}});
    // The grid emits customContextMenuRequested only under this policy; the connection below
    // depends on it.
    AccountGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    AccountGrid->setMinimumSize(480, 200);
    N1->setObjectName(QStringLiteral("N1"));

    ErrorMDS->setObjectName(QStringLiteral("ErrorMDS"));
    ErrorMDS->AddField(QStringLiteral("AFM"), ftString, 20).SetDisplayLabel(tr("ΑΦΜ"));
    ErrorMDS->AddField(QStringLiteral("NAME"), ftString, 200).SetDisplayLabel(tr("Επωνυμία"));
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 200).SetDisplayLabel(tr("Αιτιολογία"));

    BtnError->setObjectName(QStringLiteral("BtnError"));
    // Stays hidden until RefreshAccounts has failures to show.
    BtnError->hide();
    DoneLbl->setObjectName(QStringLiteral("DoneLbl"));
    TotalLbl->setObjectName(QStringLiteral("TotalLbl"));
    auto *counters = new QHBoxLayout;
    counters->addWidget(new QLabel(tr("Εγγραφές"), PanMain));
    counters->addWidget(DoneLbl);
    counters->addWidget(new QLabel(tr("από"), PanMain));
    counters->addWidget(TotalLbl);
    counters->addStretch();
    counters->addWidget(BtnError);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(AccountGrid, 1);
    layout->addLayout(counters);

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnError, &QPushButton::clicked, this, [this] { BtnErrorClick(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(AccountGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(AccountGrid->mapToGlobal(at)); });
    resize(860, 520);
}

// Defined here, where fb::Transaction is a complete type; the header only forward-declares it, and
// the unique_ptr needs the full type to delete it.
TAccountAFMForm::~TAccountAFMForm() = default;

void TAccountAFMForm::FormCreate()
{
    T_BForm::FormCreate();
    Done = 0;
    // The list starts with one code, so ListSql and CountAccounts never receive an empty list.
    ExcludedCodes = QStringList{QStringLiteral("-1")};
    // Must be open before RefreshAccounts appends to it, even if no run ever fails.
    ErrorMDS->Open();
    OpenList();
}

// Builds the list afresh from ExcludedCodes, both at the start and after a run, when it also
// brings in the refreshed values. The dataset is closed first because its statement is replaced.
void TAccountAFMForm::OpenList()
{
    AccountFDS->Close();
    AccountFDS->SetSelectSQL(TAccountRefresh::ListSql(AccountType, ExcludedCodes));
    AccountFDS->Open();
    // The total comes from a separate count over the same exclusions, not from the rows the grid
    // has fetched.
    Listed = TAccountRefresh(*m_transaction, AccountType).CountAccounts(ExcludedCodes);
    TotalLbl->setText(QString::number(Listed));
}

void TAccountAFMForm::BtnOKClick()
{
    // Any answer other than mrYes leaves the list and the button as they were.
    if (AskQuestion(tr("Να γίνει ανανέωση των στοιχείων;"), QString(), mrNo) != mrYes)
        return;
    // Disabled before the run because the progress callback processes events, and a second click
    // would otherwise start a run inside the first. Nothing enables it again, which limits the
    // window to one run.
    BtnOK->setEnabled(false);
    RefreshAccounts();
    OpenList();
}

void TAccountAFMForm::RefreshAccounts()
{
    TAccountRefresh refresh(*m_transaction, AccountType);
    // The credentials are read once for the whole run; no tax number is given here, since the run
    // covers many accounts.
    TRequestInfo request = AfmRequestFromSettings(QString());
    TCursorGuard hourglass;
    refresh.Run(refresh.Accounts(ExcludedCodes), request, Lookup, [this](int done) {
        Done = done;
        DoneLbl->setText(QString::number(done));
        // The run occupies the GUI thread, so without this the counter would not repaint until the
        // end.
        QCoreApplication::processEvents();
    });
    request.Password.fill(u'0');
    // Errors belongs to the local refresh object and goes with it, so each failure is copied to
    // ErrorMDS, which lives as long as the window.
    for (const TRefreshError &error : refresh.Errors) {
        ErrorMDS->Append();
        ErrorMDS->FieldByName(QStringLiteral("AFM")).SetAsString(error.Afm);
        ErrorMDS->FieldByName(QStringLiteral("NAME")).SetAsString(error.Name);
        ErrorMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(error.Comment);
        ErrorMDS->Post();
    }
    if (!refresh.Errors.isEmpty())
        BtnError->show();
}

void TAccountAFMForm::N1Click()
{
    // With no current row there is no code to exclude.
    if (!AccountFDS->Active() || AccountFDS->IsEmpty())
        return;
    // The code is read before Delete, which moves the dataset to another row. Recording it keeps
    // the account out of the run and of the next OpenList.
    ExcludedCodes.append(AccountFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString());
    AccountFDS->Delete();
    // Adjusts the total without a new query: with 120 listed, one removal shows 119, and a later
    // CountAccounts leaves the same account out through its code.
    --Listed;
    TotalLbl->setText(QString::number(Listed));
}

void TAccountAFMForm::BtnErrorClick()
{
    // Appending leaves the table on its last row, so it is rewound before printing.
    ErrorMDS->First();
    T_PrinterDialog dialog(this);
    dialog.SetDataSet(ErrorMDS);
    dialog.Title = tr("Ανανέωση τιμών - Κατάσταση λαθών");
    dialog.exec();
}

TCustomerAfmForm::TCustomerAfmForm(QWidget *parent)
    : TAccountAFMForm(2, parent)
{
    // Runs after the base constructor, so this name and title replace the general ones set there.
    setObjectName(QStringLiteral("CustomerAfmForm"));
    setWindowTitle(tr("Αναζήτηση βασικών στοιχείων μητρώου πελατών"));
}

TSupplierAFMForm::TSupplierAFMForm(QWidget *parent)
    : TAccountAFMForm(1, parent)
{
    setObjectName(QStringLiteral("SupplierAFMForm"));
    setWindowTitle(tr("Αναζήτηση βασικών στοιχείων μητρώου προμηθευτών"));
}
