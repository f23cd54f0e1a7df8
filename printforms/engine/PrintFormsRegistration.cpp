/*
 * Connects the print hooks that other layers call to the print-form engine and the document
 * printing step. Each hook is assigned a lambda that captures nothing and unpacks its request when
 * called, so installing prints nothing and a second call only assigns the same handlers again.
 * Begin, print and End reach the same engine instance.
 */
#include "PrintFormsRegistration.h"

#include "DocumentPrinting.h"
#include "PrintFormEngine.h"

#include <documents/forms/DocumentPrint.h>
#include <items/labels/PrintVForm.h>

#include <core/data/DataMod.h>

void InstallPrintFormsHooks()
{
    PrintVFormHandler() = [](const TPrintVFormRequest &request) {
        return TPrintFormEngine::Instance().Print(request.Transaction, request.Kind, request.RecordId,
                                                  request.Position, request.PrinterId, request.FormId, request.Title,
                                                  request.Prepared);
    };
    BeginVFormPrintHandler() = [](const TVFormPrintRun &run) {
        return TPrintFormEngine::Instance().Begin(run.Transaction, run.Kind, run.PrinterId, run.FormId, run.Title,
                                                  run.LoadNow);
    };
    EndVFormPrintHandler() = [] { TPrintFormEngine::Instance().End(); };
    // The document windows print through the printing step, on the database's
    // default transaction; the window's type is its series' document type.
    DocumentPrintHandler() = [](const TDocumentPrintRequest &request) {
        // Checked at each print, not at installation; without the data module the request is
        // dropped silently, as this hook returns no result.
        if (!DataMod)
            return;
        TDocumentPrintStep step;
        step.Transaction = &DataMod->IBTransaction;
        // Needs step.Transaction set above, since the series is looked up through it.
        step.DocType = DocumentTypeOfSeries(*step.Transaction, request.DsId);
        step.RcId = request.RcId;
        step.RcPos = request.RcPos;
        step.Marked = request.Marked;
        // Both branches get the same filled step; only the occasion of the print differs.
        if (request.AfterSave)
            PrintDocumentAfterSave(step, true);
        else
            PrintDocumentFromButton(step);
    };
    PrintVFormForFeatureHandler() = [](const TPrintVFormRequest &request, int featureId, const QString &featureField) {
        return TPrintFormEngine::Instance().PrintForFeature(request.Transaction, request.Kind, request.RecordId,
                                                            request.Position, request.PrinterId, request.FormId,
                                                            request.Title, featureId, featureField);
    };
}
