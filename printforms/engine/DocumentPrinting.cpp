/*
 * Decides whether a saved document is printed, sends it to the print engine and records that it
 * was printed. The entry for a save and the one for the button both end in PrintDocumentStep,
 * which reads the receipt's head with its series' settings, picks the form kind, asks or decides
 * by mode, prints and marks. The series' further prints follow on the same transaction, whether or
 * not the main print took place, and leave the mark alone. Questions go through one replaceable
 * function, so the steps open no message box themselves.
 */
#include "DocumentPrinting.h"

#include <items/labels/PrintVForm.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

#include <exception>

namespace {

QString tr(const char *text)
{
    // The context is part of the key under which a translation is found; with another one the
    // Greek source text would be shown untranslated.
    return QCoreApplication::translate("TDocForm", text);
}

// Tested as a bit of DS_FLAG, so other flags may be set beside it: 130 is 128 + 2 and still
// selects the grouped form.
constexpr int GroupedLinesFlag = 128;

struct TDocumentHead
{
    // False when the receipt row does not exist; the other fields then keep their defaults and
    // must not be taken for stored values.
    bool Found = false;
    QString Title;
    bool Printed = false;
    QString CardNo;
    int SeriesId = 0;
    int PrintMode = 0;
    int SeriesFlags = 0;
};

TDocumentHead ReadHead(fb::Transaction &transaction, int rcId, int rcPos)
{
    TDocumentHead head;
    // The outer join keeps a receipt whose series is missing: its mode and flags then read as 0,
    // which prints nothing after a save.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT R.RC_NO, R.RC_PRINTED, R.RC_CARDNO, R.DS_ID, DS.DS_CODE, DS.DS_PRINTMODE, "
                                   "DS.DS_FLAG FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID "
                                   "WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS"));
    query.setParam(QStringLiteral("RC_ID"), rcId);
    query.setParam(QStringLiteral("RC_POS"), rcPos);
    query.execute();
    if (!query.next())
        return head;
    head.Found = true;
    head.Title = query.value(QStringLiteral("DS_CODE")).toString() + query.value(QStringLiteral("RC_NO")).toString();
    // Anything but 'F' counts as printed, an empty or NULL mark included.
    head.Printed = query.value(QStringLiteral("RC_PRINTED")).toString() != QLatin1String("F");
    head.CardNo = query.value(QStringLiteral("RC_CARDNO")).toString().trimmed();
    head.SeriesId = query.value(QStringLiteral("DS_ID")).toInt();
    head.PrintMode = query.value(QStringLiteral("DS_PRINTMODE")).toInt();
    head.SeriesFlags = query.value(QStringLiteral("DS_FLAG")).toInt();
    return head;
}

// Decides by a print mode: 1 asks with Yes focused, 2 with No focused, 3 prints.
bool DecideByMode(int mode, const QString &question)
{
    switch (mode) {
    case 1:
        return DocumentPrintAsker()(question, true);
    case 2:
        return DocumentPrintAsker()(question, false);
    case 3:
        return true;
    default:
        // Mode 4 also lands here: it prints nothing after a save, while FurtherPrints turns it
        // into a question for the print button.
        return false;
    }
}

bool CallEngine(const TDocumentPrintStep &request, int kind, const QString &title, int formId, int printerId)
{
    return PrintVForm({request.Transaction, kind, request.RcId, false, title, formId, printerId, request.RcPos});
}

// The printed mark. A failure is dropped: the document stays saved and unmarked.
void MarkPrinted(const TDocumentPrintStep &request)
{
    // Tells the handler below whether the statement ran, and so whether there is a change to take
    // back.
    bool updated = false;
    try {
        // The version the row had and the one the mark gave it, in the one statement: nothing
        // else can come between them, so the window tells its own mark from another's change.
        fb::Query update(request.Transaction,
                         QStringLiteral("UPDATE RECEIPT SET RC_PRINTED = 'T' WHERE RC_POS = :RC_POS AND RC_ID = :RC_ID "
                                        "RETURNING OLD.REC_VERSION, NEW.REC_VERSION"));
        update.setParam(QStringLiteral("RC_POS"), request.RcPos);
        update.setParam(QStringLiteral("RC_ID"), request.RcId);
        update.execute();
        updated = true;
        const bool found = update.rowsAffected() > 0 && update.columnCount() >= 2;
        // Both versions are taken from the returned row before the commit, but handed to the
        // window after it, so the window does not hear of a mark that was not committed.
        const QVariant before = found ? update.value(0) : QVariant();
        const QVariant after = found ? update.value(1) : QVariant();
        // Retaining keeps the transaction usable for the further prints that follow on it.
        request.Transaction->commitRetaining();
        if (found && request.Marked)
            request.Marked(before, after);
    } catch (const std::exception &error) {
        AddDebugTrace(QStringLiteral("DocumentPrint"), QString::fromUtf8(error.what()));
        // An update whose commit failed is not left for a later commit.
        if (!updated)
            return;
        // A rollback that fails is traced as well and goes no further, so the caller still learns
        // that the document was printed.
        try {
            if (request.Transaction->isActive())
                request.Transaction->rollbackRetaining();
        } catch (const std::exception &rollbackError) {
            AddDebugTrace(QStringLiteral("DocumentPrint"), QString::fromUtf8(rollbackError.what()));
        }
    }
}

struct TSeriesPrint
{
    QString Description;
    int Mode = 0;
    int Copies = 0;
    int FormId = 0;
    int PrinterId = 0;
};

std::vector<TSeriesPrint> ReadSeriesPrints(fb::Transaction &transaction, int seriesId)
{
    // The rows are collected before anything is printed, so this query is finished by the time
    // questions are open and the engine works on the same transaction.
    std::vector<TSeriesPrint> prints;
    fb::Query query(&transaction, QStringLiteral(" SELECT * FROM DOCSERIESPRINT WHERE DS_ID =:DSID  ORDER BY DSP_NO"));
    query.setParam(QStringLiteral("DSID"), seriesId);
    query.execute();
    while (query.next()) {
        TSeriesPrint print;
        print.Description = query.value(QStringLiteral("DSP_DESC")).toString();
        print.Mode = query.value(QStringLiteral("DSP_PRINTMODE")).toInt();
        print.Copies = query.value(QStringLiteral("DSP_COPIES")).toInt();
        print.FormId = query.value(QStringLiteral("VF_ID")).toInt();
        print.PrinterId = query.value(QStringLiteral("PR_ID")).toInt();
        prints.push_back(print);
    }
    return prints;
}

void FurtherPrints(const TDocumentPrintStep &request, const TDocumentHead &head, int mainKind)
{
    // Stock documents (11) have a main print but no further ones.
    if (request.DocType != 1 && request.DocType != 2 && request.DocType != 3 && request.DocType != 4)
        return;
    for (const TSeriesPrint &print : ReadSeriesPrints(*request.Transaction, head.SeriesId)) {
        int kind = mainKind;
        // Purchases and sales look up the family of each form, since a loyalty form needs another
        // kind; payments and receipts keep the kind of the main print.
        if (request.DocType == 1 || request.DocType == 2) {
            const QVariant family = fb::SelectValue(*request.Transaction,
                                                    QStringLiteral("SELECT DK_ID FROM VFORM WHERE VF_ID = :ID"),
                                                    {{QStringLiteral("ID"), print.FormId}});
            if (family.toInt() == 7) {
                // A loyalty-card form on a document without a card: nothing
                // asked, nothing printed.
                if (head.CardNo.isEmpty())
                    continue;
                kind = 7;
            }
        }
        // With the button nothing further is printed unasked: mode 3 becomes a question with Yes
        // focused, and mode 4 one with No focused.
        int mode = print.Mode;
        if (request.PrintButton)
            mode = mode == 3 ? 1 : mode == 4 ? 2 : mode;
        const bool printIt =
            DecideByMode(mode, tr("Να εκτυπωθεί το παραστατικό (") + print.Description + QStringLiteral(");"));
        if (!printIt)
            continue;
        // One answer covers the whole set of copies; a count of 0 prints nothing even after a Yes.
        for (int copy = 0; copy < print.Copies; ++copy)
            CallEngine(request, kind, head.Title, print.FormId, print.PrinterId);
    }
}

} // namespace

TDocumentPrintAsker &DocumentPrintAsker()
{
    // Returned by reference, so assigning to the result replaces the asker for the whole program.
    static TDocumentPrintAsker asker = [](const QString &question, bool yesFocused) {
        // Closing the box in another way than Yes counts as No.
        return AskQuestion(question, QString(), yesFocused ? mrYes : mrNo) == mrYes;
    };
    return asker;
}

int DocumentTypeOfSeries(fb::Transaction &transaction, int seriesId)
{
    return fb::SelectValue(transaction,
                           QStringLiteral("SELECT DK.DK_TYPE FROM DOCSERIES DS JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                          "WHERE DS.DS_ID = :DS_ID"),
                           {{QStringLiteral("DS_ID"), seriesId}})
        .toInt();
}

int DocumentPrintKind(int docType, int seriesFlags)
{
    switch (docType) {
    case 1:
    case 2:
    case 11:
        return (seriesFlags & GroupedLinesFlag) ? 5 : 1;
    case 3:
    case 4:
        return 4;
    default:
        return 0;
    }
}

bool PrintDocumentStep(const TDocumentPrintStep &request)
{
    if (!request.Transaction)
        return false;
    const TDocumentHead head = ReadHead(*request.Transaction, request.RcId, request.RcPos);
    const int kind = DocumentPrintKind(request.DocType, head.SeriesFlags);
    if (kind == 0 || !head.Found)
        return false;
    bool printIt = false;
    // A printed document coming from PrintDocumentFromButton has already had its reprint
    // confirmed, so Yes is focused; an unprinted one has No focused.
    if (request.PrintButton)
        printIt = DocumentPrintAsker()(tr("Να εκτυπωθεί το παραστατικό ;"), head.Printed);
    else
        printIt = DecideByMode(head.PrintMode, tr("Να εκτυπωθεί το παραστατικό ;"));
    bool printed = false;
    // The order matters: the engine runs only after a yes, and the mark is set only when the
    // engine reports success. Form and printer 0 mean that none is chosen here.
    if (printIt && CallEngine(request, kind, head.Title, 0, 0)) {
        printed = true;
        MarkPrinted(request);
    }
    FurtherPrints(request, head, kind);
    return printed;
}

bool PrintDocumentAfterSave(const TDocumentPrintStep &request, bool newDocument)
{
    if (!newDocument)
        return false;
    // A copy with the button flag cleared, so the series' mode decides even if the caller had set
    // it.
    TDocumentPrintStep automatic = request;
    automatic.PrintButton = false;
    return PrintDocumentStep(automatic);
}

bool PrintDocumentFromButton(TDocumentPrintStep request)
{
    if (!request.Transaction)
        return false;
    // A document that is not found passes on without a question; PrintDocumentStep reads the head
    // again and returns false for it.
    const TDocumentHead head = ReadHead(*request.Transaction, request.RcId, request.RcPos);
    if (head.Found && head.Printed
        && !DocumentPrintAsker()(tr("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση επανεκτύπωσης"), false))
        return false;
    request.PrintButton = true;
    return PrintDocumentStep(request);
}
