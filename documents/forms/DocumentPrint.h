#pragma once

#include <QVariant>

#include <functional>

class QWidget;

// One document to print: the saved document (RC_ID, RC_POS) of its series, from
// the window that holds it.
struct TDocumentPrintRequest
{
    int RcId = 0;
    int RcPos = 0;
    int DsId = 0;
    // Printing that follows the save of a new document (by the series' print
    // mode); false for the window's print button.
    bool AfterSave = false;
    QWidget *Parent = nullptr;
    // Told, once the print has marked the document printed and committed the mark, the header's
    // REC_VERSION before and after the mark: the window takes its own print's mark as its own,
    // never as another station's change.
    std::function<void(const QVariant &before, const QVariant &after)> Marked = {};
};

// The printing of documents, filled by the print-form engine at start-up. Until
// then nothing prints: the print button of the document windows says that
// printing is not available, and a save prints nothing.
using TDocumentPrintHandler = std::function<void(const TDocumentPrintRequest &request)>;
TDocumentPrintHandler &DocumentPrintHandler();

// Prints through the handler; without one, the print button's request says that
// printing is not available and a request after a save does nothing.
void PrintDocument(const TDocumentPrintRequest &request);
