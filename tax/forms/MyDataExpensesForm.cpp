/*
 * Lists received invoices and opens the classification dialog on a chosen row; a second window,
 * for income, only lays out its controls. A search pulls pages through the send window into two
 * parallel stores: Invoices keeps the full records, ReceiptMDS the rows the grid shows, and
 * MY_MARK leads from a row back to its record. A double-click fills Details2MDS with default
 * classification rows and hands both data sources to the dialog. The two stores must be emptied
 * and filled together, as Button1Click does, or FindInvoice no longer matches what the grid shows.
 */
#include "MyDataExpensesForm.h"

#include "MyDataExpensesDetailsForm.h"
#include "MyDataSendFrm.h"

#include <tax/mydata/ReceivedInvoices.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both windows use this, so the texts of TMyDataIncomesForm are looked up in the
// TMyDataExpensesForm translation context too.
QString ExpListTr(const char *text)
{
    return QCoreApplication::translate("TMyDataExpensesForm", text);
}

// Keeps a table's controls quiet while it is filled, and leaves it on its first row.
class TExpListFilling final
{
public:
    explicit TExpListFilling(TDataSet &table)
        : m_table(table)
    {
        m_table.DisableControls();
    }
    // The moves run while the controls are still disabled, so the grid wakes up with the first row
    // already current. Being a destructor, it also runs when a fetch throws.
    ~TExpListFilling()
    {
        m_table.Last();
        m_table.First();
        m_table.EnableControls();
    }
    // A copy would enable the controls a second time for a single disable.
    TExpListFilling(const TExpListFilling &) = delete;
    TExpListFilling &operator=(const TExpListFilling &) = delete;

private:
    TDataSet &m_table;
};

} // namespace

TMyDataExpensesForm::TMyDataExpensesForm(QWidget *parent)
    : T_BForm(parent)
    , MarkEdit(new QLineEdit(PanMain))
    , Button1(new QPushButton(ExpListTr("Αναζήτηση"), PanMain))
    , ReceiptMDS(new TdxMemData(this))
    , Details2MDS(new TdxMemData(this))
    , ReceiptSource(new TDataSource(this))
    , Details2Source(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanMain))
{
    setObjectName(QStringLiteral("MyDataExpensesForm"));
    setWindowTitle(ExpListTr("Αποστολή χαρακτηρισμών εξόδων στην ΑΑΔΕ"));
    PrepareReceivedTables(*ReceiptMDS, *ReceiptSource, *Details2MDS, *Details2Source,
                          TReceivedTableKind::ExpenseClassification);

    MarkEdit->setObjectName(QStringLiteral("MarkEdit"));
    Button1->setObjectName(QStringLiteral("Button1"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(ReceiptSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetColumns({{QStringLiteral("H_ISSUEDATE"), ExpListTr("Ημερομηνία"), 80, true},
                         {QStringLiteral("DOC"), ExpListTr("Παραστατικό"), 100, true},
                         {QStringLiteral("I_AFM"), ExpListTr("Α.Φ.Μ."), 90, true},
                         {QStringLiteral("I_NAME"), ExpListTr("Εκδότης"), 180, true},
                         {QStringLiteral("P_AMOUNT"), ExpListTr("Αξία"), 80, true},
                         {QStringLiteral("MY_MARK"), ExpListTr("Μ.ΑΡ.Κ."), 120, true},
                         {QStringLiteral("MY_CLSMARK"), ExpListTr("Μ.ΑΡ.Κ. Εξόδου"), 120, true},
                         {QStringLiteral("MY_CMARK"), ExpListTr("ΑΚ. Μ.ΑΡ.Κ."), 120, true}});
    // The style is worked out from ReceiptMDS by row number and not from the grid's columns,
    // because MY_METHOD is not one of them.
    SetReceivedRowStyle(*DBGrid1, [this](int row) {
        return ExpenseListRowStyle(ReceivedCellText(*ReceiptMDS, row, "MY_CMARK"),
                                   ReceiptMDS->ValueAt(row, ReceiptMDS->FieldByName(QStringLiteral("MY_METHOD"))),
                                   ReceivedCellText(*ReceiptMDS, row, "MY_CLSMARK"));
    });

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(ExpListTr("Μ.ΑΡ.Κ."), PanMain));
    search->addWidget(MarkEdit);
    search->addWidget(Button1);
    search->addStretch();
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);
    DBGrid1->setMinimumHeight(160);
    // The window opens wide enough for every column when the work area allows.
    DBGrid1->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    resize(700, 400);
}

TMyDataExpensesForm::~TMyDataExpensesForm() = default;

// Each showing puts the mark back to 0, but a table that is already open keeps the rows of the
// last search.
void TMyDataExpensesForm::FormShow()
{
    T_BForm::FormShow();
    MarkEdit->setText(QStringLiteral("0"));
    if (!ReceiptMDS->Active())
        ReceiptMDS->Open();
}

// A linear scan that returns the first match. The pointer leads into Invoices, so it must not be
// kept across a search, which clears and refills that list.
const TInvoice *TMyDataExpensesForm::FindInvoice(const QString &mark) const
{
    for (const TInvoice &invoice : Invoices) {
        if (invoice.mark == mark)
            return &invoice;
    }
    return nullptr;
}

// Empties both stores, then fetches until HasMore turns false. The mark is read once and passed
// unchanged for each page, so one sendForm has to serve the entire loop. Three things end it: an
// empty page, a first invoice without a mark, and the last page.
void TMyDataExpensesForm::Button1Click()
{
    std::unique_ptr<TMyDataSendForm> sendForm = Hooks.CreateSendForm(this);
    TCursorGuard hourglass;
    const TExpListFilling filling(*ReceiptMDS);
    // Closing a memory table discards its rows, so this pair empties the list.
    ReceiptMDS->Close();
    ReceiptMDS->Open();
    Invoices.clear();
    const QString mark = MarkEdit->text();
    for (;;) {
        const TInvoices page = sendForm->FetchInvoices(mark);
        const bool more = sendForm->HasMore();
        // An empty page is not the "nothing found" answer: the send window itself is shown for it,
        // after the normal cursor is back.
        if (page.empty()) {
            hourglass.Restore();
            Hooks.ShowSendForm(*sendForm);
            break;
        }
        // "Nothing found" arrives as a page whose first invoice has no mark. The test for an empty
        // page has to come first, since front() needs an element.
        if (page.front().mark.isEmpty()) {
            hourglass.Restore();
            ShowMessageKind(ExpListTr("Δεν βρέθηκαν παραστατικά"), QString(), MessageIcon::Warning);
            break;
        }
        for (const TInvoice &invoice : page) {
            Invoices.push_back(invoice);
            AppendReceivedInvoiceRow(*ReceiptMDS, invoice);
        }
        if (!more)
            break;
    }
}

void TMyDataExpensesForm::DBGrid1DblClick()
{
    if (!ReceiptMDS->Active() || ReceiptMDS->IsEmpty())
        return;
    const TExpenseClassificationDefaults defaults = TExpenseClassificationDefaults::Read();
    TMyDataExpensesDetailsForm dialog(this);
    dialog.SetSources(ReceiptSource, Details2Source);
    connect(dialog.ShowOriginalButton, &QPushButton::clicked, this, [this] { ShowOriginalDocument(); });
    const TInvoice *invoice = FindInvoice(ReceiptMDS->FieldByName(QStringLiteral("MY_MARK")).AsString());
    // The rows are filled before BuildClassificationXml because the dialog builds its document
    // from them. If the mark is not among Invoices, a default-constructed invoice takes its place.
    FillDefaultClassificationRows(*Details2MDS, invoice ? *invoice : TInvoice{}, defaults);
    dialog.BuildClassificationXml();
    Hooks.ShowDetailsDialog(dialog);
}

void TMyDataExpensesForm::ShowOriginalDocument()
{
    if (ReceiptMDS->Active() && !ReceiptMDS->IsEmpty())
        ShowReceivedInvoice(Invoices, ReceiptMDS->FieldByName(QStringLiteral("MY_MARK")).AsString(), this, Hooks);
}

TMyDataIncomesForm::TMyDataIncomesForm(QWidget *parent)
    : T_BForm(parent)
    , DateEdit1(new TDateEdit(PanMain))
    , DateEdit2(new TDateEdit(PanMain))
    , Button1(new QPushButton(ExpListTr("Αναζήτηση"), PanMain))
    , DBGrid1(new TDBGrid(PanMain))
{
    setObjectName(QStringLiteral("MyDataIncomesForm"));
    setWindowTitle(ExpListTr("Αποστολή χαρακτηρισμών εσόδων στην ΑΑΔΕ"));
    for (QDateEdit *edit : {DateEdit1, DateEdit2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The period starts as a single day, today.
        edit->setDate(QDate::currentDate());
    }
    DBGrid1->SetReadOnly(true);
    DBGrid1->setMinimumHeight(160);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(ExpListTr("Ημερομηνία"), PanMain));
    period->addWidget(DateEdit1);
    period->addWidget(DateEdit2);
    period->addWidget(Button1);
    period->addStretch();
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(period);
    layout->addWidget(DBGrid1, 1);
    resize(700, 400);
}

TMyDataIncomesForm::~TMyDataIncomesForm() = default;
