#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace fb {
class Transaction;
}

// The printing step of a document window: after a new document is saved (by
// its series' DS_PRINTMODE) and from the print button. The main print goes
// through the series' print form and printer and marks the document printed
// (RC_PRINTED 'T'); the series' further prints (DOCSERIESPRINT) follow.

// Puts a yes/no question to the user, the focus on Yes or on No; true for Yes.
// The default asks through the program's message box; tests replace it.
using TDocumentPrintAsker = std::function<bool(const QString &question, bool yesFocused)>;
TDocumentPrintAsker &DocumentPrintAsker();

struct TDocumentPrintStep
{
    // The database's default transaction: the engine prints on it and the
    // printed mark is committed on it.
    fb::Transaction *Transaction = nullptr;
    // The window's document type: 1 purchases, 2 sales, 3 supplier payments,
    // 4 customer receipts, 11 stock documents; any other prints nothing.
    int DocType = 0;
    int RcId = 0;
    int RcPos = 0;
    // Asked for by the print button rather than by the save.
    bool PrintButton = false;
    // Told the header's REC_VERSION before and after the printed mark, once it is committed.
    std::function<void(const QVariant &before, const QVariant &after)> Marked = {};
};

// The document type of a series: the DK_TYPE of its document kind, as the
// document windows are opened by it; 0 for an unknown series.
int DocumentTypeOfSeries(fb::Transaction &transaction, int seriesId);

// The print-form kind of the main print of a document type and series flags;
// 0 for a type that prints nothing.
int DocumentPrintKind(int docType, int seriesFlags);

// The printing step. Returns whether the main print printed.
bool PrintDocumentStep(const TDocumentPrintStep &request);

// The automatic print after a save: only a document that was new is printed;
// an edited one is not printed again. Returns whether the main print printed.
bool PrintDocumentAfterSave(const TDocumentPrintStep &request, bool newDocument);

// The print button: a printed document asks "Το παραστατικό έχει εκτυπωθεί.
// Επιβεβαίωση επανεκτύπωσης" (No focused) first; then the printing step with
// PrintButton set. Returns whether the main print printed.
bool PrintDocumentFromButton(TDocumentPrintStep request);
