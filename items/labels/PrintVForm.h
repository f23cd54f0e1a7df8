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
