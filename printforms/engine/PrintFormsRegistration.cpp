#include "PrintFormsRegistration.h"

#include "PrintFormEngine.h"

#include <items/labels/PrintVForm.h>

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
    PrintVFormForFeatureHandler() = [](const TPrintVFormRequest &request, int featureId, const QString &featureField) {
        return TPrintFormEngine::Instance().PrintForFeature(request.Transaction, request.Kind, request.RecordId,
                                                            request.Position, request.PrinterId, request.FormId,
                                                            request.Title, featureId, featureField);
    };
}
