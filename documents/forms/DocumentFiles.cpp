/*
 * Moves whole documents between the entry form and text files, and adds mass deletion and the list
 * of last prices. Export reads the stored lines with SQL, formats them and saves the file, which
 * can then go out by mail. Import first checks the complete file and then drives the form itself,
 * document by document and line by line, so the form's own rules and save apply. Failed lines and
 * documents are gathered in LeftOut and shown at the end. The form's marks are changed during
 * these jobs and put back afterwards. Dialogs are reached through replaceable functions.
 */
#include "DocumentFiles.h"

#include "DocImpParams.h"
#include "DocumentLineImport.h"
#include "DocumentPayments.h"

#include <documents/model/DocumentClaim.h>
#include <documents/model/DocumentFile.h>

#include <framework/output/MailFrm.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ListForm.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/numbers/Rounding.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolBar>

namespace {

// A document is identified by both numbers together; RC_ID alone is not enough, and the queries
// here join lines to their document on the pair.
struct TDocumentKey
{
    int RcId = 0;
    int RcPos = 0;
};

} // namespace

// The form's window becomes the QObject parent and deletes the object, so the caller must not
// delete it.
TDocumentFiles *AttachDocumentFiles(TDocumentFilesFace &form)
{
    return new TDocumentFiles(form);
}

// Sets the default dialogs and adds the menu actions. The functions capture this and use the form
// later, so the form has to live as long as this object.
TDocumentFiles::TDocumentFiles(TDocumentFilesFace &form)
    : QObject(&form.Window())
    , m_form(form)
{
    ChooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(&m_form.Window(), QString(), QDir::current().filePath(QStringLiteral(".txt")),
                                            tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)"));
    };
    ChooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(&m_form.Window(), QString(), QDir::currentPath(),
                                            tr("Αρχεία ASCII, Text (*.asc *.txt *.prt);;Όλα τα αρχεία (*)"));
    };
    // The fixed codes are filled in only on OK. A cancelled dialog returns false, and
    // CheckDocumentsFile then stops before reading anything.
    ChooseImportParams = [this](TDocumentFiles &files) {
        TDocImpParams dialog(m_form.DocumentType(), AccountLabel(), &m_form.Window());
        if (dialog.exec() != mrOk)
            return false;
        files.FixedAccountCode = dialog.AccountCode();
        files.FixedSeriesCode = dialog.SeriesCode();
        return true;
    };
    ShowErrorList = [this](const QString &title, const QStringList &errors) {
        QList<QStringList> rows;
        for (const QString &error : errors)
            rows.append({error});
        ShowImportErrors(QStringLiteral("ErrMDS"), {{QStringLiteral("COMMENT"), tr("Αιτιολογία"), 120}}, rows, title,
                         &m_form.Window());
    };
    // A list has no single recipient, so its file is attached to a message the user completes. A
    // single document goes straight to the address given, with the form's preview setting.
    SendMail = [this](const QString &fileName, bool list, const QString &recipient) {
        TMailForm mail(&m_form.Window());
        if (list) {
            mail.Compose(QString(), QString(), fileName);
            return mail.exec() == QDialog::Accepted;
        }
        return mail.DeliverMail(recipient, QStringLiteral("Kestrano"), m_form.MailPreview(), {}, QString(), fileName);
    };
    // The list runs modally and closes before the function returns. ShowLastPrices depends on
    // this, because the data set it passes is a local variable.
    ShowPrices = [this](TDataSet &prices) {
        T_ListForm list(&m_form.Window());
        list.setWindowTitle(tr("Τελευταίες Τιμές είδους / συναλλασόμενου"));
        list.SrcList->SetDataSet(&prices);
        list.GrdList->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερομηνία"), 90, true},
                                  {QStringLiteral("DS_CODE"), tr("Σειρά"), 60, true},
                                  {QStringLiteral("RC_NO"), tr("Παρ/κό"), 80, true},
                                  {QStringLiteral("IS_PRICE"), tr("Τιμή"), 90, true}});
        list.exec();
    };
    // F6 of the line grid.
    if (auto *lines = m_form.LineImport())
        lines->ShowLastPrices = [this] { ShowLastPrices(); };

    QMenu *jobs = &m_form.JobsMenu();
    jobs->addSeparator();
    InsertDocs = jobs->addAction(tr("Μαζική εισαγωγή απο αρχείο"), this, &TDocumentFiles::InsertDocsClick);
    MenuFileExport = jobs->addAction(tr("Μαζική εξαγωγή σε αρχείο"), this, &TDocumentFiles::MenuFileExportClick);
    Email1 = jobs->addAction(tr("Δημιουργία και αποστολή του αρχείου με E-mail"), this, &TDocumentFiles::Email1Click);
    deleteall = jobs->addAction(tr("Μαζική διαγραφή"), this, &TDocumentFiles::deleteallClick);
}

// Type 1 gives the supplier label and type 2 the customer label; other types get an empty one.
QString TDocumentFiles::AccountLabel() const
{
    switch (m_form.DocumentType()) {
    case 1:
        return tr("Προμηθευτής");
    case 2:
        return tr("Πελάτης");
    default:
        return QString();
    }
}

// The list page exports every listed document, any other page the current one. The file name is
// needed only between an export and its mailing, so it is dropped here.
void TDocumentFiles::MenuFileExportClick()
{
    ExportDocuments(m_form.ViewPage() == T_GenBase::pgList);
    FileName.clear();
}

// Returns true only when a file was written. No open or filled header, no lines to export, a
// cancelled file choice and a write error all give false.
bool TDocumentFiles::ExportDocuments(bool all)
{
    TDataSet &header = m_form.Header();
    if (!header.Active() || header.IsEmpty())
        return false;
    QList<TDocumentKey> keys;
    {
        const TCursorGuard hourglass;
        if (all) {
            // FetchedCount covers only rows already read from the server, so without this a long
            // list would be exported only as far as it had been scrolled. Values are then taken by
            // row number, without stepping the header from record to record.
            header.FetchAll();
            const TField &id = header.FieldByName(QStringLiteral("RC_ID"));
            const TField &pos = header.FieldByName(QStringLiteral("RC_POS"));
            for (int row = 0; row < header.FetchedCount(); ++row)
                keys.append({header.ValueAt(row, id).toInt(), header.ValueAt(row, pos).toInt()});
        } else if (!header.FieldByName(QStringLiteral("RC_ID")).IsNull()) {
            keys.append({header.FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                         header.FieldByName(QStringLiteral("RC_POS")).AsInteger()});
        }
    }
    QStringList text;
    // One query serves all documents and only its parameters change. The left joins keep a line
    // whose series, party, item or seller is missing; those columns are then blank. The numbered
    // reads below follow the column order of this SELECT and must change with it.
    fb::Query lines(&m_form.Transaction(),
                    QStringLiteral("SELECT R.RC_DATE, DS.DS_CODE, R.RC_NO, ACC.ACC_CODE, R.RC_DISC, R.RC_VALUE, "
                                   "I.IT_BARCODE, I.IS_QUANT, I.IS_PRICE, I.IS_DISCP, IT.IT_SUGGPRICE, SL.SL_CODE, "
                                   "I.IS_COMMENT, R.RC_COMMENT, IT.IT_DESC FROM ITEMSALE I "
                                   "JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS "
                                   "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                   "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
                                   "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID "
                                   "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                   "LEFT JOIN SELLER SL ON SL.SL_ID = I.SL_ID "
                                   "WHERE I.RC_ID = :RC_ID AND I.IS_POS = :RC_POS ORDER BY I.IS_ID"));
    for (const TDocumentKey &key : std::as_const(keys)) {
        lines.setParam(QStringLiteral("RC_ID"), key.RcId);
        lines.setParam(QStringLiteral("RC_POS"), key.RcPos);
        lines.execute();
        while (lines.next()) {
            TDocumentFileLine line;
            line.Date = lines.asDate(0);
            line.SeriesCode = lines.asString(1).trimmed();
            line.Number = lines.asString(2).trimmed();
            line.AccountCode = lines.asString(3).trimmed();
            const double discount = lines.asDouble(4);
            // RC_VALUE is what remains after the document discount, so the discount is added back
            // to find the percent: a value of 90 with a discount of 10 gives 100 gross and 10
            // percent. A gross of zero, within tolerance, gives 0 and avoids the division.
            const double gross = lines.asDouble(5) + discount;
            line.DocDiscount = SignWithTolerance(gross) != 0 ? 100 * discount / gross : 0;
            line.Barcode = lines.asString(6).trimmed();
            line.Quantity = lines.asDouble(7);
            line.Price = lines.asDouble(8);
            line.LineDiscount = lines.asDouble(9);
            line.SuggPrice = lines.asDouble(10);
            line.SellerCode = lines.asString(11).trimmed();
            line.LineComment = lines.asString(12);
            line.DocComment = lines.asString(13);
            line.Description = lines.asString(14);
            text << FormatDocumentFileLine(line);
        }
        // In a list export an empty line closes each document, even one without lines.
        if (all)
            text << QString();
    }
    // Recognises an export with no real lines: three listed documents without lines leave three
    // empty separators, equal to the three keys, while a single document leaves nothing at all. In
    // both cases no file is asked for.
    if (text.size() == (all ? keys.size() : 0))
        return false;
    return SaveDocumentsFile(text);
}

// FileName is set only after a complete write, so Email1Click finds a name there only for a file
// that exists in full. A cancelled choice returns false without a message.
bool TDocumentFiles::SaveDocumentsFile(const QStringList &lines)
{
    const QString fileName = ChooseSaveFile();
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    const QByteArray bytes = EncodeDocumentFile(lines);
    // QFile buffers its writes, so a full disk may show only at flush; the count of bytes and the
    // flush are therefore both checked before the file counts as written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    file.close();
    FileName = fileName;
    return true;
}

void TDocumentFiles::Email1Click()
{
    const bool list = m_form.ViewPage() == T_GenBase::pgList;
    if (!ExportDocuments(list)) {
        ShowMessageKind(tr("Η αποστολή του μηνύματος απέτυχε.\r\nΣφάλμα κατά την δημιουργία του αρχείου "), QString(),
                        MessageIcon::Error);
        FileName.clear();
        return;
    }
    const QString recipient =
        list ? QString() : m_form.Header().FieldByName(QStringLiteral("ACC_EMAIL")).AsString().trimmed();
    // For a list, false may just mean that the user closed the message window, so an error is
    // shown only for a single document.
    if (!SendMail(FileName, list, recipient) && !list)
        ShowMessageKind(tr("Η αποστολή του μηνύματος απέτυχε."), QString(), MessageIcon::Error);
    FileName.clear();
}

// The file is read whole and checked whole before the first document is entered; one error in the
// check means that nothing is imported.
void TDocumentFiles::InsertDocsClick()
{
    const QString fileName = ChooseOpenFile();
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageKind(tr("Το αρχείο %1 δεν ανοίγει").arg(fileName), QString(), MessageIcon::Error);
        return;
    }
    const QStringList lines = DecodeDocumentFile(file.readAll());
    if (CheckDocumentsFile(lines))
        ImportDocumentsFile(lines);
}

// Asks for the import choices, then has the lines checked against the database and the state of
// the form. True means no errors were found and the import may run. On errors the user is offered
// the list, and the answer does not change the result.
bool TDocumentFiles::CheckDocumentsFile(const QStringList &lines)
{
    // Cleared first, so that codes fixed in an earlier import do not carry over into this one.
    FixedAccountCode.clear();
    FixedSeriesCode.clear();
    if (!ChooseImportParams(*this))
        return false;
    TDocumentFileCheckParams params;
    params.DocType = m_form.DocumentType();
    params.AccountLabel = AccountLabel();
    params.FixedAccountCode = FixedAccountCode.trimmed();
    params.FixedSeriesCode = FixedSeriesCode.trimmed();
    TDataSet &header = m_form.Header();
    const bool current = header.Active() && !header.IsEmpty();
    // The document now in the form may already hold a party or a number, and the check is told so.
    // Both are false when the header is closed or empty.
    params.CurrentHasAccount = current && !header.FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed().isEmpty();
    params.CurrentHasNumber = current && !header.FieldByName(QStringLiteral("RC_NO")).AsString().trimmed().isEmpty();
    params.LockDate = m_form.LockedUntil();
    params.WorkingDate = GetWorkingDate().date();
    TDocumentFileCheck check;
    {
        const TCursorGuard hourglass;
        check = CheckDocumentFile(m_form.Transaction(), lines, params);
    }
    // The lock notice does not stop the import by itself; only errors do. ImportDocumentsFile
    // leaves out the documents whose Save mark the plan did not set.
    if (check.LockNotice)
        ShowMessageKind(tr("Η ημερομηνία είναι μικρότερη της φραγής\r\nΤα παραστατικά δεν θα εισαχθούν."), QString(),
                        MessageIcon::Information);
    if (check.Errors.isEmpty())
        return true;
    if (AskQuestion(tr("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"), QString(), mrYes) == mrYes)
        ShowErrorList(tr("Εισαγωγή παραστατικών - Κατάσταση λαθών"), check.Errors);
    return false;
}

// For each planned document the form is brought to insert state, its lines are entered, the
// payments analysed and the document saved. A refused document is noted and cancelled, and the
// loop goes on with the next, so one failure does not undo the documents already stored.
void TDocumentFiles::ImportDocumentsFile(const QStringList &lines)
{
    const QList<TDocumentFileDocument> documents =
        PlanDocumentFileImport(lines, m_form.LockedUntil(), GetWorkingDate().date());
    LeftOut.clear();
    QWidget &window = m_form.Window();
    const QString caption = window.windowTitle();
    const bool unattended = m_form.RunsUnattended();
    const bool skippedPayments = m_form.PaymentDialogSkipped();
    const bool balanceNoticeOff = m_form.BalanceNoticeOff();
    m_form.SetPaymentDialogSkipped(true);
    m_form.SetBalanceNoticeOff(true);
    // The guard puts both marks back on every way out, including an exception; otherwise later
    // documents entered by hand would run without the payment dialog and the balance notice.
    const auto marksBack = qScopeGuard([this, skippedPayments, balanceNoticeOff] {
        m_form.SetBalanceNoticeOff(balanceNoticeOff);
        m_form.SetPaymentDialogSkipped(skippedPayments);
    });
    const bool buttons = m_form.ButtonPanel().isVisible();
    const bool tools = m_form.JobsBar().isVisible();
    m_form.ButtonPanel().hide();
    m_form.JobsBar().hide();
    int run = 0;
    for (const TDocumentFileDocument &document : documents) {
        // Counted before skipped documents are passed over, so the number in the caption and in
        // LeftOut is the position in the plan: with the second of three skipped, the last is still
        // 3 of 3.
        ++run;
        if (!document.Save)
            continue;
        // A document already being entered is used for the first import instead of opening
        // another.
        if (m_form.RecordState() != T_GenBase::fsInsert)
            m_form.StartNewDocument();
        // If the form did not enter insert state, no new document can be started, and the whole
        // import stops here rather than writing into an existing record.
        if (m_form.RecordState() != T_GenBase::fsInsert)
            break;
        m_form.SetRunsUnattended(true);
        m_form.SilenceLookup(true);
        window.setWindowTitle(caption + tr(" Εργασία εισαγωγής παραστατικών από αρχείο ( ") + QString::number(run)
                              + tr(" από ") + QString::number(documents.size()) + QStringLiteral(" )"));
        bool first = true;
        for (const TDocumentFilePlanLine &line : document.Lines) {
            EnterLine(line, first);
            first = false;
            // Lets calls queued by the line just entered run before the next line, and keeps the
            // window painted during a long file.
            QApplication::processEvents();
        }
        m_form.Payments().SetPaymentsAnalysed(false);
        m_form.Payments().AnalysePayments(true);
        // A document the file numbers, of a series that numbers each party's documents
        // once, is stored once: another station importing the file at the same time
        // finds it stored, as the check pass finds one stored before.
        m_form.SetImportClaim(FileDocumentClaim());
        // The claim belongs to this one save. It is cleared straight after, whatever the result,
        // so that the next document is not stored under it.
        const bool saved = m_form.SaveDocument();
        m_form.SetImportClaim({});
        if (!saved) {
            LeftOut << tr("Το παραστατικό %1 δεν καταχωρήθηκε: %2").arg(run).arg(m_form.SaveRefusal());
            m_form.CancelDocument();
        }
    }
    if (m_form.RecordState() == T_GenBase::fsInsert)
        m_form.CancelDocument();
    m_form.SilenceLookup(false);
    m_form.SetRunsUnattended(unattended);
    window.setWindowTitle(caption);
    m_form.ButtonPanel().setVisible(buttons);
    m_form.JobsBar().setVisible(tools);
    // Shown after the caption, buttons and marks are back, so the form behind the list is in its
    // normal state.
    if (!LeftOut.isEmpty())
        ShowErrorList(tr("Εισαγωγή παραστατικών - Κατάσταση λαθών"), LeftOut);
}

// Gives an empty claim, meaning no such check, unless the document has a number, draws none from a
// counter series and belongs to a series with DS_DOCUNIQUE set to T. It reads the header as it
// stands, so it has to be called after the lines are entered and right before the save.
TDocumentClaim TDocumentFiles::FileDocumentClaim() const
{
    const TDataSet &header = m_form.Header();
    const QString number = header.FieldByName(QStringLiteral("RC_NO")).AsString().trimmed();
    const int series = header.FieldByName(QStringLiteral("DS_ID")).AsInteger();
    if (number.isEmpty() || m_form.CounterSeriesId() >= 0)
        return {};
    const QVariant unique = fb::SelectValue(m_form.Transaction(),
                                            QStringLiteral("SELECT DS_DOCUNIQUE FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                            {{QStringLiteral("DS_ID"), series}});
    if (unique.toString().trimmed() != u"T")
        return {};
    return PartyNumberClaim(header.FieldByName(QStringLiteral("ACC_ID")).AsInteger(), series, number,
                            header.FieldByName(QStringLiteral("RC_DATE")).AsDate());
}

// The first line of a document also fills the header; later lines add only themselves, apart from
// the document discount. Standard exceptions are caught here: a failed header field leaves the
// rest of the header step undone, and a failed line is cancelled and noted, so the document
// continues without it.
void TDocumentFiles::EnterLine(const TDocumentFilePlanLine &line, bool first)
{
    const TDocumentFileRecord &record = line.Record;
    TDataSet &header = m_form.Header();
    fb::Transaction &transaction = m_form.Transaction();
    // A fixed series is taken whole: a code of seven characters is found as it stands.
    const QString seriesCode = FixedSeriesCode.trimmed().isEmpty() ? record.SeriesCode : FixedSeriesCode.trimmed();
    // A code fixed in the import dialog wins over the one in the file, for every line alike.
    const QString accountCode = FixedAccountCode.trimmed().isEmpty() ? record.AccountCode : FixedAccountCode.trimmed();
    const QString where = tr("Γραμμή %1: %2").arg(line.LineNumber).arg(record.Barcode);
    try {
        if (first) {
            header.FieldByName(QStringLiteral("RC_DATE")).SetValue(line.Date);
            if (!seriesCode.isEmpty()) {
                const QVariant series =
                    fb::SelectValue(transaction, QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_CODE = :DS_CODE"),
                                    {{QStringLiteral("DS_CODE"), seriesCode}});
                // An unknown series code leaves the series the form already had.
                if (!series.isNull())
                    header.FieldByName(QStringLiteral("DS_ID")).SetValue(series);
            }
            // Checked after the series is set, so a number the header already holds by then is
            // kept and the file's number only fills a blank.
            if (!record.Number.isEmpty() && header.FieldByName(QStringLiteral("RC_NO")).AsString().trimmed().isEmpty())
                header.FieldByName(QStringLiteral("RC_NO")).SetAsString(record.Number);
            if (!accountCode.isEmpty()) {
                // SetText enters the code as if typed, and the events are processed so that work
                // queued by it runs before the lines are entered.
                header.FieldByName(QStringLiteral("ACC_CODE")).SetText(accountCode);
                QApplication::processEvents();
            }
            if (!record.DocComment.isEmpty())
                header.FieldByName(QStringLiteral("RC_COMMENT")).SetAsString(record.DocComment);
        }
    } catch (const std::exception &) {
        // The header keeps what it could take; the save's checks tell what is missing.
    }
    // A line without a barcode can still carry header data, which has been taken above. It adds no
    // item line and is not listed as an error.
    if (record.Barcode.isEmpty())
        return;
    TDocumentLineImport *lines = m_form.LineImport();
    TFIBDataSet &strn = m_form.LinesDataSet();
    const double quantity = DocumentFileNumber(record.Quantity);
    const double price = DocumentFileNumber(record.Price);
    const double discount = DocumentFileNumber(record.LineDiscount);
    const double suggested = DocumentFileNumber(record.SuggPrice);
    const double documentDiscount = DocumentFileNumber(record.DocDiscount);
    bool entered = false;
    try {
        const bool wasImporting = m_form.ImportingLines();
        m_form.SetImportingLines(true);
        // The guard lives inside the try block, so the mark is back to its earlier value before a
        // failed line is cancelled below.
        const auto importing = qScopeGuard([this, wasImporting] { m_form.SetImportingLines(wasImporting); });
        // The barcode is tested first, so an unknown one is turned down without EnterBarcode being
        // called.
        entered = m_form.KnownBarcode(record.Barcode) && lines->EnterBarcode(record.Barcode);
        if (entered) {
            // A zero price in the file means none was given, and the price the line got from its
            // barcode stays. The discount and the suggested price follow the same rule.
            if (SignWithTolerance(price) != 0)
                lines->SetPrice(price);
            // The barcode may itself stand for several pieces, so the file's quantity multiplies
            // what EnterBarcode set: 2 in the file with 6 from the barcode gives 12. When both are
            // 1 the quantity is left alone.
            const double entryQuantity = lines->Quantity();
            if (SignWithTolerance(entryQuantity - 1) != 0 || SignWithTolerance(quantity - 1) != 0)
                lines->SetQuantity(quantity * entryQuantity);
            if (SignWithTolerance(discount) != 0)
                lines->SetDiscount(discount);
            // The suggested price is taken only for documents of type 1, the seller and the line
            // comment only for type 2.
            if (m_form.DocumentType() == 1 && SignWithTolerance(suggested) != 0)
                lines->SetSuggestedPrice(suggested);
            if (m_form.DocumentType() == 2) {
                if (!record.SellerCode.isEmpty())
                    strn.FieldByName(QStringLiteral("SL_ID"))
                        .SetValue(fb::SelectValue(transaction, QStringLiteral("SELECT SL_ID FROM SELLER WHERE SL_CODE = :CODE"),
                                                  {{QStringLiteral("CODE"), record.SellerCode}}));
                if (!record.LineComment.isEmpty())
                    lines->SetComment(record.LineComment);
            }
            strn.Post();
            // Written only once the line is posted, so a line that could not be entered does not
            // bring its document discount along.
            if (SignWithTolerance(documentDiscount) != 0)
                header.FieldByName(QStringLiteral("RC_DISCP")).SetAsFloat(documentDiscount);
        }
    } catch (const std::exception &) {
        entered = false;
    }
    // Cancelling clears the unfinished line so that the next barcode starts on a fresh one. The
    // note holds the line number in the file and the barcode.
    if (!entered) {
        lines->CancelLine();
        LeftOut << where;
    }
}

// The preselected answer is No, so pressing Enter by habit deletes nothing. DeleteListed asks no
// question of its own, which makes this the only confirmation.
void TDocumentFiles::deleteallClick()
{
    TDataSet &header = m_form.Header();
    if (!header.Active() || header.IsEmpty()
        || AskQuestion(tr("Η εργασία διαγράφει ολα τα παρ/κά της τρέχουσας λίστας\r\nΕπιβεβαίωση οριστικής διαγραφής "
                          "παραστατικών"),
                       QString(), mrNo)
               != mrYes)
        return;
    DeleteListed();
}

// Goes through the list from the first record, deleting through the form's record cycle so that
// its delete rules apply to each document. Locked and refused documents stay in the list. Both
// marks set here are restored even if an exception leaves the loop.
void TDocumentFiles::DeleteListed()
{
    TDataSet &header = m_form.Header();
    T_GenBase *cycle = m_form.RecordCycle();
    if (!cycle || !header.Active())
        return;
    const QScopedValueRollback<bool> silent(cycle->SilentDelete, true);
    const bool massBefore = m_form.MassDeleting();
    m_form.SetMassDeleting(true);
    const auto massBack = qScopeGuard([this, massBefore] { m_form.SetMassDeleting(massBefore); });
    bool noticed = false;
    header.First();
    while (!header.IsEmpty() && !header.Eof()) {
        const QDate date = header.FieldByName(QStringLiteral("RC_DATE")).AsDate();
        // The lock date itself is locked: with a lock up to 31/12, a document of 31/12 stays and
        // one of 1/1 may go. Without a valid lock date nothing is held back.
        if (m_form.LockedUntil().isValid() && date <= m_form.LockedUntil()) {
            // The notice appears once for the whole run, however many documents are locked.
            if (!noticed) {
                noticed = true;
                ShowMessageKind(tr("Η ημερομηνία είναι μικρότερη της φραγής\r\nΤα παραστατικά δεν θα διαγραφούν."),
                                QString(), MessageIcon::Information);
            }
            header.Next();
            continue;
        }
        const int before = header.RecordCount();
        bool deleted = false;
        try {
            m_form.LinesDataSet().FetchAll();
            // The action's own answer is not enough; the list must also have become shorter, for
            // example from 5 records to 4, before the document counts as deleted.
            deleted = cycle->RunAction(T_GenBase::acDelete, T_GenBase::pgKeep) && header.RecordCount() < before;
        } catch (const std::exception &) {
            deleted = false;
        }
        // After a deletion the next document has moved into the current place, so stepping on
        // would skip it. After a refusal the step is needed, or the loop would try the same
        // document for ever.
        if (!deleted)
            header.Next();
        QApplication::processEvents();
    }
}

// Lists the earlier prices of the current line's item for the party in the header, newest first.
// Joining through ITEMPRICE brings in every price entry of the item with a positive IP_ID, not
// just the one used on this line.
void TDocumentFiles::ShowLastPrices()
{
    TFIBDataSet &strn = m_form.LinesDataSet();
    if (!strn.Active() || strn.IsEmpty())
        return;
    TFIBDataSet prices(&m_form.Window());
    prices.SetTag(-1);
    prices.SetTransaction(&m_form.Transaction());
    prices.SetSelectSQL(QStringLiteral("SELECT R.RC_DATE, DS.DS_CODE, R.RC_NO, I.IS_PRICE FROM ITEM IT "
                                       "JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID AND IP.IP_ID > 0 "
                                       "JOIN ITEMSALE I ON I.IP_ID = IP.IP_ID "
                                       "JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS "
                                       "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                       "WHERE IT.IT_ID = :IT_ID AND R.ACC_ID = :ACC_ID ORDER BY R.RC_DATE DESC"));
    {
        // The inner block ends the hourglass once the query is open, before the modal list waits
        // for the user.
        const TCursorGuard hourglass;
        prices.ParamByName(QStringLiteral("IT_ID")).SetValue(strn.FieldByName(QStringLiteral("IT_ID")).Value());
        // With no party in the header the parameter is null; an SQL comparison with null matches
        // no row, so the list opens empty.
        prices.ParamByName(QStringLiteral("ACC_ID")).SetValue(m_form.Header().FieldByName(QStringLiteral("ACC_ID")).Value());
        prices.Open();
    }
    ShowPrices(prices);
}
