#pragma once

#include <QString>

#include <array>
#include <functional>

// Transmission of a saved document to the tax platform and to the e-invoicing
// provider, and the upload of the provider's file. The operations belong to the
// tax-platform subsystem, which fills DocumentTransmission() at start-up; the
// document windows call them after a save through TransmitSavedDocument and
// UploadProviderFile.

// Send modes of a series (DS_SENDMODE).
namespace SendMode {
constexpr int None = 0;
constexpr int AskYes = 1; // ask, Yes as default
constexpr int AskNo = 2; // ask, No as default
constexpr int Always = 3; // send without asking
constexpr int Never = 4;
} // namespace SendMode

// One saved document to transmit.
struct TTransmissionRequest
{
    int RcId = 0;
    int RcPos = 0;
    // The id (USER_ID) of the user who saved the document; the operations store it
    // as the sender.
    int UserId = 0;
    // The operations show their own failure messages.
    bool ShowFailures = true;
    // The series' DS_SENDMODE.
    int Mode = SendMode::None;
};

// The result texts of the tax platform.
struct TMyDataResult
{
    QString Text1;
    QString Text2;
};

// The four result texts of the provider; the fourth is not empty when the
// provider accepted the document.
using TProviderResult = std::array<QString, 4>;

// The operations of the tax-platform subsystem; each asks by the mode, shows its
// own messages and may throw.
struct TDocumentTransmission
{
    std::function<TMyDataResult(const TTransmissionRequest &request)> SendDocumentToMyData;
    // key: a new unique key of the sending.
    std::function<TProviderResult(const QString &key, const TTransmissionRequest &request)>
        SendDocumentToProvider;
    std::function<void(const QString &fileName, int rcId, int rcPos)> ProviderUploadDocumentFile;
};

// Empty until the tax-platform subsystem fills it.
TDocumentTransmission &DocumentTransmission();

// Does the send mode ask to transmit (1 to 3)?
bool SendModeTransmits(int mode);

// What the transmission after a save leaves.
struct TTransmissionOutcome
{
    // To tell the user: the transmission the series asks for is not available.
    QString Notice;
    // The provider's fourth result text: the file upload follows when not empty.
    QString ProviderResult;
};

// The transmission after a save: nothing when the mode does not ask to send;
// otherwise the tax platform, then the provider with a new key. Their errors never
// undo the save: they are swallowed here (the operations show their own messages).
// While the operations are not available the outcome's notice says so instead, and
// nothing counts as sent.
TTransmissionOutcome TransmitSavedDocument(const TTransmissionRequest &request);

// The upload of the provider's file of the document once it is printed: only when
// the provider accepted it; the file name is the series code and the number in the
// Latin keys of the Greek letters. Errors are swallowed.
void UploadProviderFile(const TTransmissionOutcome &outcome, const QString &seriesCode, const QString &number,
    int rcId, int rcPos);

// "Η αποστολή ... δεν είναι διαθέσιμη ...".
QString TransmissionNotAvailableText();
