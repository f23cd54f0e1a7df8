#pragma once

#include <QString>

#include <functional>

namespace fb {
class Transaction;
}

// One record to print through a VFORM print form.
struct TPrintVFormRequest
{
    fb::Transaction *Transaction = nullptr;
    // Record kind: 2 an item's current price row (RecordId = IP_ID), 1 a document, ...
    int Kind = 0;
    int RecordId = 0;
    // The engine was opened by the caller for a run of records.
    bool Prepared = false;
    QString Title;
    // Print form (VF_ID) and printer (PR_ID); 0 lets the engine choose.
    int FormId = 0;
    int PrinterId = 0;
    int Position = 0;
};

// The print-form engine's entry point, filled by the print-forms subsystem at
// start-up; answers true when the record was printed.
using TPrintVFormHandler = std::function<bool(const TPrintVFormRequest &request)>;
TPrintVFormHandler &PrintVFormHandler();

// Prints one record through the engine; until the engine is there, says that no
// print form is defined ("Δεν έχει ορισθεί φόρμα εκτύπωσης") and answers false.
bool PrintVForm(const TPrintVFormRequest &request);

// A run of records printed with one form: BeginVFormPrint opens the engine once
// (with loadNow and both ids it also reads the form and the printer), each
// record is printed with Prepared set, and EndVFormPrint closes the engine.
struct TVFormPrintRun
{
    fb::Transaction *Transaction = nullptr;
    int Kind = 0;
    int PrinterId = 0;
    int FormId = 0;
    QString Title;
    bool LoadNow = false;
};
using TBeginVFormPrintHandler = std::function<bool(const TVFormPrintRun &run)>;
TBeginVFormPrintHandler &BeginVFormPrintHandler();
using TEndVFormPrintHandler = std::function<void()>;
TEndVFormPrintHandler &EndVFormPrintHandler();

// False (with the message of PrintVForm) until the engine is there.
bool BeginVFormPrint(fb::Transaction *transaction, int kind, int printerId, int formId, const QString &title,
                     bool loadNow);
void EndVFormPrint();

// Prints only the document lines of one item feature (kind 3): the lines whose
// item field featureField ("IF14_ID" or "IF15_ID") holds featureId. The
// kitchen order tickets of the waiter terminals print this way.
using TPrintVFormForFeatureHandler =
    std::function<bool(const TPrintVFormRequest &request, int featureId, const QString &featureField)>;
TPrintVFormForFeatureHandler &PrintVFormForFeatureHandler();
bool PrintVFormForFeature(const TPrintVFormRequest &request, int featureId, const QString &featureField);
