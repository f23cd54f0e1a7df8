/*
 * Searches the tax platform's electronic books from a given mark and lists what it returns in a
 * read-only grid. The combo box picks the list, and List() steers the columns, the fetch, the row
 * style and what a double click opens. Each search fills two stores in step: the rows of
 * ReceiptMDS, which the grid shows, and a vector of the fetched entries, from which the detail
 * windows take their lines. The mark in a row links the two. Changing the list empties the table,
 * so its rows belong to the list that List() names.
 */
#include "MyDataBooksForm.h"

#include "MyDataExpensesDetailsForm.h"
#include "MyDataSendFrm.h"

#include <tax/mydata/ReceivedInvoices.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/greektext.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Looks texts up in the translation context TMyData2Form, the one the column titles are marked
// with, so a title stored as plain text is translated when the columns are shown.
QString BooksTr(const char *text)
{
    return QCoreApplication::translate("TMyData2Form", text);
}

void SetBooksText(TDataSet &table, const char *field, const QString &value)
{
    table.FieldByName(QLatin1String(field)).SetAsString(value);
}

// The columns of the grid and the lists that show each.
struct TBooksColumn
{
    const char *field;
    const char *title;
    int width;
    bool documents, cancellations, classifications;
};

// The three flags stand for documents, cancellations and classifications. RC_DOC has none set,
// because ShowColumns turns it on for the expense classifications alone.
const TBooksColumn BooksColumns[] = {
    {"H_ISSUEDATE", QT_TRANSLATE_NOOP("TMyData2Form", "Ημερομηνία"), 80, true, true, false},
    {"DOC", QT_TRANSLATE_NOOP("TMyData2Form", "Παραστατικό"), 100, true, false, false},
    {"P_AMOUNT", QT_TRANSLATE_NOOP("TMyData2Form", "Αξία"), 80, true, false, false},
    {"MY_MARK", QT_TRANSLATE_NOOP("TMyData2Form", "Μ.ΑΡ.Κ."), 120, true, true, false},
    {"MY_CMARK", QT_TRANSLATE_NOOP("TMyData2Form", "ΑΚ. Μ.ΑΡ.Κ."), 120, true, true, false},
    {"MY_CLSMARK", QT_TRANSLATE_NOOP("TMyData2Form", "Μ.ΑΡ.Κ. Χαρακτηρισμού"), 170, false, false, true},
    {"TR_MODE", QT_TRANSLATE_NOOP("TMyData2Form", "Είδος Συναλλαγής"), 130, false, false, true},
    {"I_AFM", QT_TRANSLATE_NOOP("TMyData2Form", "ΑΦΜ Εκδότη"), 90, false, false, true},
    {"RC_DOC", QT_TRANSLATE_NOOP("TMyData2Form", "Παραστατικό"), 100, false, false, false},
};

} // namespace

// Builds the window without fetching anything; the first request is made by the search button.
TMyData2Form::TMyData2Form(QWidget *parent)
    : T_BForm(parent)
    , ComboBox1(new QComboBox(PanMain))
    , MarkEdit(new QLineEdit(PanMain))
    , Button1(new QPushButton(BooksTr("Αναζήτηση"), PanMain))
    , ReceiptMDS(new TdxMemData(this))
    , Details2MDS(new TdxMemData(this))
    , ReceiptSource(new TDataSource(this))
    , Details2Source(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanMain))
{
    setObjectName(QStringLiteral("MyData2Form"));
    setWindowTitle(BooksTr("Αναζήτηση ηλεκτρονικών βιβλίων ΑΑΔΕ"));
    // Both tables and their sources are prepared before the grid is attached to ReceiptSource.
    PrepareReceivedTables(*ReceiptMDS, *ReceiptSource, *Details2MDS, *Details2Source,
                          TReceivedTableKind::ElectronicBooks);

    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // List() casts the index to TBooksList, so the order of these items has to follow the values
    // of that enumeration.
    ComboBox1->addItems({BooksTr("Παραστατικά που έχει υποβάλλει ο χρήστης"),
                         BooksTr("Παραστατικά που έχουν υποβάλλει οι άλλοι χρήστες"),
                         BooksTr("Λίστα ακυρωτικών παραστατικών "), BooksTr("Λίστα χαρακτηρισμών εξόδων"),
                         BooksTr("Λίστα χαρακτηρισμών εσόδων")});
    MarkEdit->setObjectName(QStringLiteral("MarkEdit"));
    Button1->setObjectName(QStringLiteral("Button1"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(ReceiptSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setMinimumHeight(160);
    // The style of a row is worked out from its own cells and the current list each time the grid
    // asks, so it needs no refresh after a search.
    SetReceivedRowStyle(*DBGrid1, [this](int row) {
        return BooksRowStyle(List(), ReceivedCellText(*ReceiptMDS, row, "MY_CMARK"),
                             ReceivedCellText(*ReceiptMDS, row, "MY_MARK"), ReceivedCellText(*ReceiptMDS, row, "TR_MODE"));
    });

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(BooksTr("Επιλογή"), PanMain));
    search->addWidget(ComboBox1, 1);
    search->addWidget(new QLabel(BooksTr("Μ.ΑΡ.Κ."), PanMain));
    search->addWidget(MarkEdit);
    search->addWidget(Button1);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so code
    // that sets the index has to call ShowColumns itself, as FormShow does.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    ShowColumns();
    resize(700, 400);
}

TMyData2Form::~TMyData2Form() = default;

// A combo box without a selection has index -1, which is raised to 0 and so counts as the first
// list.
TBooksList TMyData2Form::List() const
{
    return TBooksList(qMax(0, ComboBox1->currentIndex()));
}

// Each showing starts afresh: the first list, an empty table and the stored LAST_MARK, or 0 when
// none is kept.
void TMyData2Form::FormShow()
{
    T_BForm::FormShow();
    MarkEdit->setText(GetAppInfoValue(QStringLiteral("LAST_MARK"), QStringLiteral("0")));
    EmptyTable();
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(0);
    ShowColumns();
}

// Closing the memory table drops its rows, and opening it again leaves it ready for Append. The
// vectors of fetched entries are untouched; each list method clears its own.
void TMyData2Form::EmptyTable()
{
    ReceiptMDS->Close();
    ReceiptMDS->Open();
}

void TMyData2Form::ShowColumns()
{
    const TBooksList list = List();
    const bool documents = list == TBooksList::Transmitted || list == TBooksList::Others;
    const bool cancellations = list == TBooksList::Cancellations;
    QList<TDBGrid::TColumn> columns;
    for (const TBooksColumn &column : BooksColumns) {
        // For the expense classifications, documents and cancellations are both false, so the
        // third test shows MY_CLSMARK, TR_MODE and I_AFM, and the last one adds RC_DOC. For the
        // cancellations only the second test can hold, which gives H_ISSUEDATE, MY_MARK and
        // MY_CMARK.
        const bool shown = (documents && column.documents) || (cancellations && column.cancellations)
                           || (!documents && !cancellations && column.classifications)
                           || (list == TBooksList::ExpenseClassifications && qstrcmp(column.field, "RC_DOC") == 0);
        // Hidden columns are passed too, so a field keeps the same column position in every list.
        columns.append({QLatin1String(column.field), BooksTr(column.title), column.width, shown});
    }
    DBGrid1->SetColumns(columns);
}

// A mark typed by hand is lost here: the new list starts from LAST_MARK for the documents this
// user sent and from 0 for the others.
void TMyData2Form::ComboBox1Change()
{
    EmptyTable();
    ShowColumns();
    MarkEdit->setText(List() == TBooksList::Transmitted ? GetAppInfoValue(QStringLiteral("LAST_MARK"), QString())
                                                        : QStringLiteral("0"));
    DBGrid1->viewport()->update();
}

// An empty page ends the search, and the send window is shown in its place. Rows of earlier pages
// stay in the table, because the list methods simply return.
bool TMyData2Form::PageArrived(TMyDataSendForm &sendForm, bool empty)
{
    if (!empty)
        return true;
    Hooks.ShowSendForm(sendForm);
    return false;
}

void TMyData2Form::Button1Click()
{
    // One send window serves the whole search: the list methods ask this same object for the page
    // and then whether more follow.
    std::unique_ptr<TMyDataSendForm> sendForm = Hooks.CreateSendForm(this);
    TCursorGuard hourglass;
    ReceiptMDS->DisableControls();
    // Runs on every way out, including the early returns of the list methods and an exception, so
    // the grid is never left with its controls disabled. The table is put on its first row before
    // the grid is connected again.
    const auto restore = qScopeGuard([this] {
        ReceiptMDS->Last();
        ReceiptMDS->First();
        ReceiptMDS->EnableControls();
    });
    // Emptied after DisableControls, so the grid does not follow the closing and reopening or the
    // rows appended one by one.
    EmptyTable();
    switch (List()) {
    case TBooksList::Transmitted: ListDocuments(*sendForm, false); break;
    case TBooksList::Others: ListDocuments(*sendForm, true); break;
    case TBooksList::Cancellations: ListCancellations(*sendForm); break;
    case TBooksList::ExpenseClassifications: ListExpenseClassifications(*sendForm); break;
    case TBooksList::IncomeClassifications: ListIncomeClassifications(*sendForm); break;
    }
}

// Handles both document lists. The start mark is read once and passed unchanged for every page;
// only HasMore decides whether another request follows.
void TMyData2Form::ListDocuments(TMyDataSendForm &sendForm, bool others)
{
    Invoices.clear();
    const QString mark = MarkEdit->text();
    do {
        const TInvoices page = others ? sendForm.FetchInvoices(mark) : sendForm.FetchTransmittedInvoices(mark);
        if (!PageArrived(sendForm, page.empty()))
            return;
        // A page may hold an entry without a mark, which is taken as nothing found. front() may be
        // read here because PageArrived has already turned away an empty page.
        if (page.front().mark.isEmpty()) {
            ShowMessageKind(BooksTr("Δεν βρέθηκαν παραστατικά"), QString(), MessageIcon::Warning);
            return;
        }
        for (const TInvoice &invoice : page) {
            // Kept beside the row because DBGrid1DblClick hands this vector, with the row's mark,
            // to ShowReceivedInvoice.
            Invoices.push_back(invoice);
            ReceiptMDS->Append();
            FillInvoiceHeaderFields(*ReceiptMDS, invoice);
            // The two parties change places for documents sent by others: their counterpart is
            // passed where the user's own documents pass the issuer.
            if (others)
                FillInvoicePartyFields(*ReceiptMDS, invoice.counterpart, invoice.issuer);
            else
                FillInvoicePartyFields(*ReceiptMDS, invoice.issuer, invoice.counterpart);
            ReceiptMDS->Post();
        }
    } while (sendForm.HasMore());
}

// A cancellation row carries two marks, that of the cancelled invoice in MY_MARK and that of the
// cancellation in MY_CMARK.
void TMyData2Form::ListCancellations(TMyDataSendForm &sendForm)
{
    Cancels.clear();
    const QString mark = MarkEdit->text();
    do {
        const TCancels page = sendForm.FetchCancelledInvoices(mark);
        if (!PageArrived(sendForm, page.empty()))
            return;
        for (const TCancel &cancel : page) {
            Cancels.push_back(cancel);
            ReceiptMDS->Append();
            SetBooksText(*ReceiptMDS, "MY_MARK", cancel.invoiceMark);
            SetBooksText(*ReceiptMDS, "MY_CMARK", cancel.cancellationMark);
            // The date column holds the cancellation's date here, not the issue date of the
            // invoice, and is text in the short format of the current locale.
            SetBooksText(*ReceiptMDS, "H_ISSUEDATE", QLocale().toString(cancel.cancellationDate, QLocale::ShortFormat));
            // The source XML travels in the row, so ShowCancellation needs no search in Cancels.
            SetBooksText(*ReceiptMDS, "XML_DATA", cancel.sourceXml);
            ReceiptMDS->Post();
        }
    } while (sendForm.HasMore());
}

// Each entry becomes one row, and its lines stay in the vector until ShowClassificationDialog
// looks them up by MY_CLSMARK.
void TMyData2Form::ListExpenseClassifications(TMyDataSendForm &sendForm)
{
    ExpenseClassifications.clear();
    const QString mark = MarkEdit->text();
    do {
        const TInvoiceExpensesClassifications page = sendForm.FetchExpensesClassifications(mark);
        if (!PageArrived(sendForm, page.empty()))
            return;
        for (const TInvoiceExpensesClassification &classification : page) {
            ExpenseClassifications.push_back(classification);
            ReceiptMDS->Append();
            SetBooksText(*ReceiptMDS, "XML_DATA", classification.sourceXml);
            SetBooksText(*ReceiptMDS, "MY_CLSMARK", classification.classificationMark);
            // The classification's mark goes into MY_MARK as well, so in this list that field does
            // not hold the mark of an invoice.
            SetBooksText(*ReceiptMDS, "MY_MARK", classification.classificationMark);
            SetBooksText(*ReceiptMDS, "I_AFM", classification.SenderVAT);
            // Looked up for every row from the classification's mark; only this list shows the
            // column.
            SetBooksText(*ReceiptMDS, "RC_DOC", FindDocumentByClassification(classification.classificationMark));
            // Only mode 1 gives a text; for any other value TR_MODE stays unset. The row style
            // receives this text too, so a change of wording has to suit BooksRowStyle.
            if (classification.transactionMode == u"1")
                SetBooksText(*ReceiptMDS, "TR_MODE", BooksTr("Απορρίφθηκε"));
            ReceiptMDS->Post();
        }
    } while (sendForm.HasMore());
}

// Runs as the expense list does, but without the look-up of a document, whose column is hidden
// here.
void TMyData2Form::ListIncomeClassifications(TMyDataSendForm &sendForm)
{
    IncomeClassifications.clear();
    const QString mark = MarkEdit->text();
    do {
        const TInvoiceIncomeClassifications page = sendForm.FetchIncomeClassifications(mark);
        if (!PageArrived(sendForm, page.empty()))
            return;
        for (const TInvoiceIncomeClassification &classification : page) {
            IncomeClassifications.push_back(classification);
            ReceiptMDS->Append();
            SetBooksText(*ReceiptMDS, "XML_DATA", classification.sourceXml);
            SetBooksText(*ReceiptMDS, "MY_CLSMARK", classification.classificationMark);
            SetBooksText(*ReceiptMDS, "MY_MARK", classification.classificationMark);
            SetBooksText(*ReceiptMDS, "I_AFM", classification.SenderVAT);
            if (classification.transactionMode == u"1")
                SetBooksText(*ReceiptMDS, "TR_MODE", BooksTr("Απορρίφθηκε"));
            ReceiptMDS->Post();
        }
    } while (sendForm.HasMore());
}

// Opens the lines of the current classification. The mark of the row selects the entry in the
// vector of its kind, and the first entry that carries it supplies the rows of Details2MDS.
void TMyData2Form::ShowClassificationDialog(bool income)
{
    TMyDataExpensesDetailsForm dialog(this);
    dialog.SetSources(ReceiptSource, Details2Source);
    const QString mark = ReceiptMDS->FieldByName(QStringLiteral("MY_CLSMARK")).AsString();
    if (income) {
        dialog.setWindowTitle(BooksTr("Ανάλυση εσόδου (τύπος InvoiceIncomeClassificationType)"));
        for (const TInvoiceIncomeClassification &classification : IncomeClassifications) {
            if (classification.classificationMark == mark) {
                FillClassificationRows(*Details2MDS, classification.lines);
                break;
            }
        }
    } else {
        dialog.MatchPanel->hide();
        for (const TInvoiceExpensesClassification &classification : ExpenseClassifications) {
            if (classification.classificationMark == mark) {
                FillClassificationRows(*Details2MDS, classification.lines);
                break;
            }
        }
    }
    // The books' table has no purchase-document key: the document and the matching stay off in both views.
    dialog.DocumentDblClickEnabled = false;
    dialog.MatchPanel->hide();
    dialog.ButtonPanel->hide();
    dialog.Memo1->setPlainText(ReceiptMDS->FieldByName(QStringLiteral("XML_DATA")).AsString());
    Hooks.ShowDetailsDialog(dialog);
}

// A cancellation has no lines to show, so the first tab is hidden and the window opens on the XML
// page with the text stored in the row.
void TMyData2Form::ShowCancellation()
{
    TMyDataExpensesDetailsForm dialog(this);
    dialog.SetSources(ReceiptSource, Details2Source);
    dialog.setWindowTitle(BooksTr("Ακυρωτικό παραστατικό"));
    dialog.PageControl1->setTabVisible(0, false);
    dialog.PageControl1->setCurrentWidget(dialog.XmlPage);
    dialog.Memo1->setPlainText(ReceiptMDS->FieldByName(QStringLiteral("XML_DATA")).AsString());
    Hooks.ShowDetailsDialog(dialog);
}

void TMyData2Form::DBGrid1DblClick()
{
    // Without a current row there is no mark to look up, so a double click before a search or
    // after an empty one does nothing.
    if (!ReceiptMDS->Active() || ReceiptMDS->IsEmpty())
        return;
    switch (List()) {
    case TBooksList::ExpenseClassifications: ShowClassificationDialog(false); return;
    case TBooksList::IncomeClassifications: ShowClassificationDialog(true); return;
    case TBooksList::Cancellations: ShowCancellation(); return;
    case TBooksList::Transmitted:
    case TBooksList::Others: break;
    }
    // Reached for the two document lists only, since the other cases have returned. MY_MARK holds
    // an invoice's own mark in these lists, which makes it usable as the key into Invoices.
    ShowReceivedInvoice(Invoices, ReceiptMDS->FieldByName(QStringLiteral("MY_MARK")).AsString(), this, Hooks);
}
