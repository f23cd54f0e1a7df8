/*
 * Builds two windows, one for sales and one for purchases, that list pending documents and turn
 * one of them into a new document. A conversion reads the keys of the document shown, puts the
 * form into insert, copies header, party, lines and payments, and leaves the keys in Source for
 * the save. The keys must be read before GoInsert, because the header dataset then stands on the
 * new row. The sales window can also delete its whole list, and settles those deletions when it
 * closes.
 */
#include "IdleDocForms.h"

#include "DocumentConversion.h"
#include "DocumentFiles.h"

#include <documents/model/DocumentModel.h>
#include <documents/model/PendingDocuments.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>

namespace {

// The text is taken as Latin-1, so it must be plain ASCII; Greek letters inside the SQL would come
// out wrong.
QString Sql(const char *text)
{
    return QLatin1String(text);
}

// The shape both pending windows share: pending mode for life, states 1 and 2
// listed, state 2 struck out, the state shown in words.
void MakePendingWindow(TDocForm &form)
{
    form.PendingMode = true;
    form.KeepPendingMode = true;
    // The window opens on its list, not on a new document.
    form.SetFormOpenMode(1);
    form.ListStates = QStringLiteral("DOC.RC_STATE IN (1,2)");
    form.StruckOutState = rsInvoiced;
    // Each entry is split at the equals sign into Key and Value, and STATE_TEXT finds its words
    // through RC_STATE: a row with state 2 shows Τιμολογημένο. The form is the parent and so owns
    // the dataset.
    auto *states = new TLookupDataSet({QStringLiteral("1=") + QCoreApplication::translate("TIdleSaleDocs", "Εκκρεμές"),
                                       QStringLiteral("2=") + QCoreApplication::translate("TIdleSaleDocs", "Τιμολογημένο")},
                                      &form);
    states->setObjectName(QStringLiteral("StateLDS"));
    states->Open();
    form.DocumentFDS->AddLookupField(QStringLiteral("STATE_TEXT"), ftString, 20, QStringLiteral("RC_STATE"), states,
                                     QStringLiteral("Key"), QStringLiteral("Value"));
    form.MasterGrid->SetColumns({{QStringLiteral("RC_DATE"), QCoreApplication::translate("TIdleSaleDocs", "Ημερομηνία"), 80, true},
                                 {QStringLiteral("DS_CODE"), QCoreApplication::translate("TIdleSaleDocs", "Σειρά"), 60, true},
                                 {QStringLiteral("RC_NO"), QCoreApplication::translate("TIdleSaleDocs", "Αριθμός"), 70, true},
                                 {QStringLiteral("ACC_CODE"), QCoreApplication::translate("TIdleSaleDocs", "Κωδικός"), 80, true},
                                 {QStringLiteral("ACC_NAME"), QCoreApplication::translate("TIdleSaleDocs", "Επωνυμία"), 200, true},
                                 {QStringLiteral("RC_VALUE"), QCoreApplication::translate("TIdleSaleDocs", "Πληρωτέο"), 90, true},
                                 {QStringLiteral("STATE_TEXT"), QCoreApplication::translate("TIdleSaleDocs", "Κατάσταση"), 100, true}});
}

// The button panel owns the new button. Index 0 puts it ahead of the buttons already in the row;
// with a layout of another kind it is created but not placed.
QPushButton *AddButton(TDocForm &form, const QString &caption)
{
    auto *button = new QPushButton(caption, form.PanButton);
    if (auto *layout = qobject_cast<QHBoxLayout *>(form.PanButton->layout()))
        layout->insertWidget(0, button);
    return button;
}

// The pending document the window shows; false when there is none.
bool ShownPending(TDocForm &form, int &rcId, int &rcPos, int &state)
{
    TFIBDataSet &header = *form.DocumentFDS;
    // A row still being inserted is a new document, not a pending one. The three outputs are
    // untouched on this path, so callers that start them at 0 still have 0 afterwards.
    if (!header.Active() || header.IsEmpty() || header.State() == dsInsert)
        return false;
    rcId = header.FieldByName(QStringLiteral("RC_ID")).AsInteger();
    rcPos = header.FieldByName(QStringLiteral("RC_POS")).AsInteger();
    state = header.FieldByName(QStringLiteral("RC_STATE")).AsInteger();
    return rcId > 0;
}

// The new document of form filled from the pending one: the header columns named,
// the party (by the window's rule, before the lines so that they carry it), the
// lines (an item that cannot be entered stops the copy there; it is returned) and
// the payments.
QStringList CopyPendingDocument(TDocumentForm &form, int rcId, int rcPos, const QStringList &headerColumns,
                                const std::function<void(const QVariantMap &pending)> &party)
{
    QVariantMap pending;
    fb::Transaction &transaction = form.IBTransaction();
    TFIBDataSet &header = *form.DocumentFDS;
    {
        // R.* brings the whole RECEIPT row, so callers can name any of its columns. The outer join
        // keeps the row when the account is missing, and PENDING_ACC_CODE is then null.
        fb::Query read(&transaction, Sql("SELECT R.*, ACC.ACC_CODE AS PENDING_ACC_CODE FROM RECEIPT R "
                                         "LEFT OUTER JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
                                         "WHERE R.RC_POS = :RC_POS AND R.RC_ID = :RC_ID"));
        read.setParam(QStringLiteral("RC_ID"), rcId);
        read.setParam(QStringLiteral("RC_POS"), rcPos);
        read.execute();
        if (!read.next())
            return {};
        // The map is case-sensitive, so the names are trimmed and put in upper case to match the
        // keys the callers use.
        for (int i = 0; i < read.columnCount(); ++i)
            pending.insert(read.column(i).name.trimmed().toUpper(), read.value(i));
    }
    // Columns are written in the order the caller lists them, and one that the header dataset
    // lacks is skipped.
    for (const QString &column : headerColumns)
        if (TField *field = header.FindField(column))
            field->SetValue(pending.value(column));
    // Lets events already posted run before the party is chosen. User input is handled here too,
    // so the callers' m_converting guard matters: a second conversion started meanwhile returns at
    // once.
    QApplication::processEvents();
    party(pending);

    QStringList unentered;
    TFIBDataSet &strn = form.LinesDataSet();
    {
        const bool wasImporting = form.ImportingLines();
        form.SetImportingLines(true);
        // Puts the earlier value back, not simply false, however the block is left, an exception
        // included.
        const auto importing = qScopeGuard([&form, wasImporting] { form.SetImportingLines(wasImporting); });
        form.SetSilentLookup(true);
        fb::Query lines(&transaction, Sql("SELECT IT_BARCODE, IS_QUANT, IS_PRICE, IS_DISC, IS_DISCP FROM ITEMSALE "
                                          "WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS AND IS_KIND <> 6 ORDER BY IS_ID"));
        lines.setParam(QStringLiteral("RC_ID"), rcId);
        lines.setParam(QStringLiteral("RC_POS"), rcPos);
        lines.execute();
        int number = 0;
        while (lines.next()) {
            ++number;
            const QString barcode = lines.asString(0).trimmed();
            bool entered = true;
            try {
                strn.Append();
                TField &field = strn.FieldByName(QStringLiteral("IT_BARCODE"));
                // The bar code goes in as text, as if typed. IT_ID is read only after the posted
                // events have run, and a null there means that no item was found.
                field.SetText(barcode);
                QApplication::processEvents();
                entered = !strn.FieldByName(QStringLiteral("IT_ID")).IsNull();
                if (entered) {
                    form.CopyLookupValues(field);
                    // The pending line's own quantity, price and discounts are written after the
                    // item's values, so that they are the ones posted.
                    strn.FieldByName(QStringLiteral("IS_QUANT")).SetValue(lines.value(1));
                    strn.FieldByName(QStringLiteral("IS_PRICE")).SetValue(lines.value(2));
                    strn.FieldByName(QStringLiteral("IS_DISC")).SetValue(lines.value(3));
                    strn.FieldByName(QStringLiteral("IS_DISCP")).SetValue(lines.value(4));
                    strn.Post();
                }
            } catch (const std::exception &) {
                // An exception at any step of the line, the post included, counts the same as an
                // item not found.
                entered = false;
            }
            if (!entered) {
                // The copy stops at the line it cannot enter; the user completes the document.
                if (strn.State() != dsBrowse)
                    strn.Cancel();
                unentered << QCoreApplication::translate("TIdleSaleDocs", "Γραμμή %1: %2").arg(number).arg(barcode);
                lines.close();
                break;
            }
        }
        form.SetSilentLookup(false);
    }
    // The payments belong to the whole pending document, so they are copied only when no line was
    // refused.
    if (unentered.isEmpty()) {
        fb::Query payments(&transaction, Sql("SELECT P.PM_ID, PM.PM_CODE, PM.PM_DESC, P.PK_ID, PK.PK_DESC, "
                                             "P.PT_CURRVALUE, P.PT_VALUE, P.PT_CARDNO, P.PT_CARDNAME FROM PAYMENT P "
                                             "LEFT JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID "
                                             "LEFT JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID "
                                             "WHERE P.RC_ID = :RC_ID AND P.PT_POS = :RC_POS ORDER BY P.PT_ID"));
        payments.setParam(QStringLiteral("RC_ID"), rcId);
        payments.setParam(QStringLiteral("RC_POS"), rcPos);
        payments.execute();
        TFIBDataSet &rows = form.PaymentsDataSet();
        // The order must match the SELECT above, since one index serves both: index 5 is
        // PT_CURRVALUE in the query and here. A column added to one must be added to the other at
        // the same place.
        const char *names[] = {"PM_ID", "PM_CODE", "PM_DESC", "PK_ID", "PK_DESC",
                               "PT_CURRVALUE", "PT_VALUE", "PT_CARDNO", "PT_CARDNAME"};
        while (payments.next()) {
            rows.Append();
            for (int i = 0; i < int(std::size(names)); ++i)
                if (TField *field = rows.FindField(QLatin1String(names[i])))
                    field->SetValue(payments.value(i));
            rows.Post();
        }
    }
    // Runs after a partial copy as well, so that the totals follow the lines that were posted.
    form.RecalcTotals(1, true);
    return unentered;
}

} // namespace

TIdleSaleDocs::TIdleSaleDocs(QWidget *parent)
    : TSalesDocForm(parent)
{
    setObjectName(QStringLiteral("IdleSaleDocs"));
    MakePendingWindow(*this);
    Button1 = AddButton(*this, tr("Μετασχ/σμός"));
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    TFormAction &action = FormAction();
    // The handler already installed is kept and called first; assigning a new one without it would
    // drop what the base window does when the record changes.
    const auto recordChanged = action.OnRecordChanged;
    action.OnRecordChanged = [this, recordChanged](TRecordState mode) {
        if (recordChanged)
            recordChanged(mode);
        // Off while a new document is being entered, since there is then no pending document to
        // convert; any other state turns it on again.
        Button1->setEnabled(GetState() != T_GenBase::fsInsert);
    };
}

void TIdleSaleDocs::FormCreate()
{
    TSalesDocForm::FormCreate();
    setWindowTitle(tr("Εκκρεμή Παραστατικά"));
    // The helpers are looked up as children and may be absent, so each is tested before its
    // commands are hidden.
    if (auto *conversion = findChild<TDocumentConversion *>()) {
        conversion->MenuTransform->setVisible(false);
        conversion->MTrans->setVisible(false);
    }
    if (auto *files = findChild<TDocumentFiles *>())
        files->deleteall->setVisible(false);
    ToolNew->hide();
    ToolDelete->hide();
    ToolPrintButton->hide();
    RecEdit->setVisible(false);
    PopupMenuJobs->addSeparator();
    PopupMenuJobs->addAction(tr("Διαγραφή Παραστατικών Λίστας"), this, &TIdleSaleDocs::DeleteViewedClick);
    // OK closes the window when the list is empty; Cancel goes back to the list.
    disconnect(BtnOK, &QPushButton::clicked, this, &T_GenForm::BtnOKClick);
    // The base connection is cut first; otherwise one click would run BtnOKClick twice, and would
    // run it on an empty list as well.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (!DocumentFDS->Active() || DocumentFDS->IsEmpty())
            close();
        else
            BtnOKClick();
    });
    // Queued, so that GoList runs from the event loop, after the slots connected directly to the
    // same click have finished.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { GoList(); }, Qt::QueuedConnection);
}

void TIdleSaleDocs::FormShow()
{
    TSalesDocForm::FormShow();
    // Set again after the base call, so that a title given there does not stay.
    setWindowTitle(tr("Εκκρεμή Παραστατικά"));
}

// Turns the pending document shown into a new sales document, left unsaved for the user. Returns
// true once the copy has ended, even if a line was refused, which Unentered then tells. False
// means a conversion already under way, no pending document shown, a declined question, or a form
// that did not go into insert.
bool TIdleSaleDocs::Button1Click()
{
    if (m_converting)
        return false;
    const QScopedValueRollback<bool> guard(m_converting, true);
    int rcId = 0, rcPos = 0, state = 0;
    if (!ShownPending(*this, rcId, rcPos, state))
        return false;
    if (state == rsInvoiced
        && AskQuestion(tr("H απόδειξη έχει ήδη τιμολογηθεί.\r\nΝα μετασχηματιστεί;"), QString(), mrNo) != mrYes)
        return false;
    Button1->setEnabled(false);
    GoInsert();
    // If the form did not reach insert, the header still stands on an existing document, and the
    // copy would write over it.
    if (GetState() != T_GenBase::fsInsert)
        return false;
    Unentered = CopyPendingDocument(
        *this, rcId, rcPos,
        {QStringLiteral("RC_OPERATOR"), QStringLiteral("CA_POS"), QStringLiteral("RC_CDATA"), QStringLiteral("DS_ID"),
         QStringLiteral("RC_CURRENCY"), QStringLiteral("RC_CARDNO"), QStringLiteral("RC_PTDEB"), QStringLiteral("RC_PTDEB2"),
         QStringLiteral("RC_PTCRED"), QStringLiteral("RC_PTCRED2")},
        [this](const QVariantMap &pending) {
            // By the till's tax id when the new document's default party has one, else by the pending party's code.
            TFIBDataSet &header = *DocumentFDS;
            const QString taxId = pending.value(QStringLiteral("RC_CDATA")).toString().trimmed();
            // Must be read before ACC_ID is cleared below, while the default party's values are
            // still in the header.
            const bool byTaxId = !header.FieldByName(QStringLiteral("ACC_AFM")).AsString().trimmed().isEmpty();
            SetSilentLookup(true);
            try {
                // The default party is removed first, so that a search that finds nothing leaves
                // ACC_ID null for the check that follows.
                header.FieldByName(QStringLiteral("ACC_ID")).Clear();
                if (byTaxId)
                    header.FieldByName(QStringLiteral("ACC_AFM")).SetText(taxId);
                else
                    header.FieldByName(QStringLiteral("ACC_CODE"))
                        .SetText(pending.value(QStringLiteral("PENDING_ACC_CODE")).toString().trimmed());
                QApplication::processEvents();
            } catch (const std::exception &) {
                // A failed look-up is treated as a party not found: ACC_ID is emptied, the warning
                // appears and the copy goes on to the lines.
                header.FieldByName(QStringLiteral("ACC_ID")).Clear();
            }
            SetSilentLookup(false);
            if (header.FieldByName(QStringLiteral("ACC_ID")).IsNull())
                Warn(tr("Δεν υπάρχει ο πελάτης με ΑΦΜ ") + taxId);
        });
    // Refused lines do not undo the conversion: the user is told which line stopped it, and the
    // new document stays open with the lines before it.
    if (!Unentered.isEmpty())
        Warn(tr("Οι παρακάτω γραμμές δεν καταχωρήθηκαν:") + QStringLiteral("\r\n") + Unentered.join(QStringLiteral("\r\n")));
    // Marked converted (state 2) by the save of the new document, in its transaction.
    Source = {rcId, rcPos, QString(), TConversionMark::Invoiced};
    return true;
}

void TIdleSaleDocs::DeleteViewedClick()
{
    if (!DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return;
    // The preset answer is No, and anything but an explicit Yes leaves the list as it is.
    if (AskQuestion(tr("Προσοχή.\r\nΌλα τα Παραστατικά της Λίστας θα Διαγραφούν\r\nΕπιβεβαίωση ;"), QString(), mrNo) != mrYes)
        return;
    const QStringList left = DeleteViewed();
    if (!left.isEmpty())
        ShowMessageKind(tr("Δεν διαγράφηκαν τα παραστατικά:") + QStringLiteral("\r\n") + left.join(QStringLiteral("\r\n")),
                        QString(), MessageIcon::Warning);
}

// Gathers the keys of the whole list, deletes those documents, then reads the list again. Returns
// the documents that were not deleted. After an error it shows the message itself and returns an
// empty list, so an empty result alone does not prove that the deletion succeeded.
QStringList TIdleSaleDocs::DeleteViewed()
{
    TFIBDataSet &header = *DocumentFDS;
    QList<TListedDocument> documents;
    {
        const TCursorGuard hourglass;
        // The loop below runs to FetchedCount, so the remaining rows must be fetched first;
        // otherwise only those already read would be deleted.
        header.FetchAll();
        const TField &id = header.FieldByName(QStringLiteral("RC_ID"));
        const TField &pos = header.FieldByName(QStringLiteral("RC_POS"));
        const TField &code = header.FieldByName(QStringLiteral("DS_CODE"));
        const TField &number = header.FieldByName(QStringLiteral("RC_NO"));
        // The keys are copied out before anything is deleted, so the deletion does not depend on
        // the open list. The name shown to the user joins series code and number: AB and 12 give
        // AB12.
        for (int row = 0; row < header.FetchedCount(); ++row)
            documents.append({header.ValueAt(row, id).toInt(), header.ValueAt(row, pos).toInt(),
                              header.ValueAt(row, code).toString().trimmed() + header.ValueAt(row, number).toString()});
    }
    QStringList left;
    fb::Transaction &transaction = IBTransaction();
    try {
        left = DeleteListedDocuments(transaction, documents);
    } catch (const std::exception &error) {
        // Undoes all uncommitted work of the window's transaction, not only the document that
        // failed, and keeps the transaction usable.
        transaction.rollbackRetaining();
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return {};
    }
    // Reading the list again drops the deleted rows from view before anything is committed.
    header.Close();
    header.Open();
    // The deletions stay in the window's transaction until the window saves or is
    // closed with Yes.
    SetModified(true);
    return left;
}

void TIdleSaleDocs::closeEvent(QCloseEvent *event)
{
    // Handles changes pending while the window only browses, such as those left by DeleteViewed.
    // In insert or edit the question is left to the base handler.
    if (Controller() && GetState() == T_GenBase::fsBrowse && IsModified()) {
        const int answer = AskQuestion(tr("Να καταχωρηθούν οι μεταβολές;"), QString(), mrYes);
        // Any answer other than Yes or No keeps the window open, with the changes neither
        // committed nor undone.
        if (answer != mrYes && answer != mrNo) {
            event->ignore();
            return;
        }
        fb::Transaction &transaction = IBTransaction();
        try {
            if (transaction.isActive()) {
                if (answer == mrYes)
                    transaction.commitRetaining();
                else
                    transaction.rollbackRetaining();
            }
        } catch (const std::exception &error) {
            // A failed commit or rollback also stops the closing, and the window stays marked
            // modified, so the next attempt asks again.
            ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
            event->ignore();
            return;
        }
        SetModified(false);
    }
    TSalesDocForm::closeEvent(event);
}

TIdlePurchaseForm::TIdlePurchaseForm(QWidget *parent)
    : TPurchaseDocForm(parent)
{
    setObjectName(QStringLiteral("IdlePurchaseForm"));
    MakePendingWindow(*this);
    TransButton = AddButton(*this, tr("Μετασχηματισμός"));
    TransButton->setObjectName(QStringLiteral("TransButton"));
    connect(TransButton, &QPushButton::clicked, this, [this] { TransButtonClick(); });
    TFormAction &action = FormAction();
    const auto recordChanged = action.OnRecordChanged;
    // Wraps the earlier handler as the sales window does, so that the base reaction to a record
    // change still runs, and runs first.
    action.OnRecordChanged = [this, recordChanged](TRecordState mode) {
        if (recordChanged)
            recordChanged(mode);
        UpdateTransButton();
    };
    // The button depends on the page shown as well as on the record, so a change of page must
    // update it too.
    connect(MainPgCtrl, &QTabWidget::currentChanged, this, [this] { UpdateTransButton(); });
}

void TIdlePurchaseForm::FormCreate()
{
    TPurchaseDocForm::FormCreate();
    setWindowTitle(tr("Εκκρεμή Παραστατικά"));
    // Its OK saves without the payment dialog.
    SkipPaymentDialog = true;
    if (auto *conversion = findChild<TDocumentConversion *>()) {
        conversion->MenuTransform->setVisible(false);
        conversion->MTrans->setVisible(false);
    }
    if (auto *files = findChild<TDocumentFiles *>())
        files->deleteall->setVisible(false);
    // Gives the button and the grid their first state without waiting for a record or page change.
    UpdateTransButton();
}

void TIdlePurchaseForm::FormShow()
{
    TPurchaseDocForm::FormShow();
    setWindowTitle(tr("Εκκρεμή Παραστατικά"));
}

// Derives the button, the grid's read-only mode and the cell colour afresh from the current state,
// so it can be called at any time and in any order.
void TIdlePurchaseForm::UpdateTransButton()
{
    int rcId = 0, rcPos = 0, state = 0;
    // Without a controller ShownPending is not called and state stays 0, so the button is hidden.
    const bool pending = Controller() && ShownPending(*this, rcId, rcPos, state);
    const bool shown = pending && GetView() == T_GenBase::pgRecord;
    TransButton->setVisible(!m_converting && shown && state == rsOpen);
    // A pending document's lines are only read: fixed cells red when it was converted
    // before, purple otherwise; the new document of a conversion takes typing, in blue.
    const TDataSetState header = DocumentFDS->State();
    const bool entering = header == dsInsert || header == dsEdit;
    DetailGrid->SetReadOnly(!entering);
    // Entry is tested first: a new document gives blue whatever the state. When only browsing,
    // state rsInvoiced gives red, and an open document or an empty list gives purple.
    m_fixedCellColour = entering ? QColor(0, 0, 255) : state == rsInvoiced ? QColor(255, 0, 0) : QColor(128, 0, 128);
    const QString sheet = QStringLiteral("QHeaderView::section { background-color: %1; color: white; }")
                              .arg(m_fixedCellColour.name());
    DetailGrid->horizontalHeader()->setStyleSheet(sheet);
    DetailGrid->verticalHeader()->setStyleSheet(sheet);
}

// Follows the same steps and return values as the sales window's Button1Click, with its own header
// columns and party rule.
bool TIdlePurchaseForm::TransButtonClick()
{
    if (m_converting)
        return false;
    int rcId = 0, rcPos = 0, state = 0;
    if (!ShownPending(*this, rcId, rcPos, state))
        return false;
    if (state == rsInvoiced
        && AskQuestion(tr("H απόδειξη έχει ήδη τιμολογηθεί.\r\nΝα μετασχηματιστεί;"), QString(), mrNo) != mrYes)
        return false;
    // Set before GoInsert, so that an UpdateTransButton run by a record change on the way keeps
    // the button hidden. It is restored on each return below.
    const QScopedValueRollback<bool> guard(m_converting, true);
    TransButton->hide();
    GoInsert();
    if (GetState() != T_GenBase::fsInsert)
        return false;
    // The form is now in insert, so this opens the line grid for typing and turns its fixed cells
    // blue before the lines arrive.
    UpdateTransButton();
    // Unlike the sales conversion, this one carries over the pending document's date, number and
    // warehouse columns.
    Unentered = CopyPendingDocument(
        *this, rcId, rcPos,
        {QStringLiteral("RC_OPERATOR"), QStringLiteral("RC_DATE"), QStringLiteral("DS_ID"), QStringLiteral("RC_CURRENCY"),
         QStringLiteral("RC_VATFLAG"), QStringLiteral("RC_REFDOC"), QStringLiteral("RC_NO"), QStringLiteral("WH_ID"),
         QStringLiteral("WH_ID2"), QStringLiteral("PA_ID")},
        [this](const QVariantMap &pending) {
            TFIBDataSet &header = *DocumentFDS;
            SetSilentLookup(true);
            try {
                // The party is searched by account code alone, with no tax number rule. A pending
                // document without an account gives an empty text here.
                header.FieldByName(QStringLiteral("ACC_CODE"))
                    .SetText(pending.value(QStringLiteral("PENDING_ACC_CODE")).toString().trimmed());
                QApplication::processEvents();
            } catch (const std::exception &) {
                // Emptying ACC_ID after a failed look-up makes the check below warn, instead of
                // leaving a party that was not confirmed.
                header.FieldByName(QStringLiteral("ACC_ID")).Clear();
            }
            SetSilentLookup(false);
            if (header.FieldByName(QStringLiteral("ACC_ID")).IsNull())
                Warn(tr("Δεν υπάρχει ο προμηθευτής"));
        });
    if (!Unentered.isEmpty())
        Warn(tr("Οι παρακάτω γραμμές δεν καταχωρήθηκαν:") + QStringLiteral("\r\n") + Unentered.join(QStringLiteral("\r\n")));
    // Holds the keys read before GoInsert; the header's own RC_ID no longer belongs to the pending
    // document at this point.
    Source = {rcId, rcPos, QString(), TConversionMark::Invoiced};
    return true;
}

void RegisterIdleDocForms(TFormRegistry &registry)
{
    // The registry gets a factory, not a window: each call of the lambda makes a new one.
    registry.Register(QStringLiteral("TIdleSaleDocs"), [] { return new TIdleSaleDocs; });
    registry.Register(QStringLiteral("TIdlePurchaseForm"), [] { return new TIdlePurchaseForm; });
}
