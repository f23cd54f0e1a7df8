/*
 * Sends a saved document through operations held as callbacks in one shared object.
 * TransmitSavedDocument runs first, and its outcome decides whether UploadProviderFile does
 * anything: an empty provider text stops the upload. Exceptions thrown by the operations end here,
 * so the caller goes on with its document saved.
 */
#include "DocumentTransmission.h"

#include <core/data/AppInfo.h>
#include <core/text/codepages.h>

#include <QCoreApplication>

TDocumentTransmission &DocumentTransmission()
{
    // Returned by reference, so operations filled in once are seen by every later call.
    static TDocumentTransmission transmission;
    return transmission;
}

bool SendModeTransmits(int mode)
{
    return mode == SendMode::AskYes || mode == SendMode::AskNo || mode == SendMode::Always;
}

QString TransmissionNotAvailableText()
{
    return QCoreApplication::translate("TDocumentTransmission",
        "Η αποστολή του παραστατικού στην ΑΑΔΕ και στον Πάροχο δεν είναι ακόμη "
        "διαθέσιμη σε αυτή την έκδοση");
}

TTransmissionOutcome TransmitSavedDocument(const TTransmissionRequest &request)
{
    TTransmissionOutcome outcome;
    if (!SendModeTransmits(request.Mode))
        return outcome;
    const TDocumentTransmission &operations = DocumentTransmission();
    // Without the tax platform's operation the provider is not tried either, even when its own is
    // filled.
    if (!operations.SendDocumentToMyData) {
        outcome.Notice = TransmissionNotAvailableText();
        return outcome;
    }
    try {
        // If this throws, the provider is skipped and ProviderResult stays empty, which later
        // stops the upload as well.
        operations.SendDocumentToMyData(request);
        // The tax platform alone while the provider's subsystem has not filled its operation.
        if (operations.SendDocumentToProvider)
            outcome.ProviderResult = operations.SendDocumentToProvider(NewGuidKey(), request)[3];
    } catch (...) {
        // The document is saved; the operations have shown what went wrong.
    }
    return outcome;
}

void UploadProviderFile(const TTransmissionOutcome &outcome, const QString &seriesCode, const QString &number,
    int rcId, int rcPos)
{
    const TDocumentTransmission &operations = DocumentTransmission();
    if (outcome.ProviderResult.isEmpty() || !operations.ProviderUploadDocumentFile)
        return;
    const QString fileName = QString::fromLatin1(ConvertCodePage(seriesCode + number, CodePageGreekKeyboard));
    try {
        operations.ProviderUploadDocumentFile(fileName, rcId, rcPos);
    } catch (...) {
        // The upload shows its own failure message.
    }
}
