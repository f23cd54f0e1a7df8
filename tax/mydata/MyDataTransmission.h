#pragma once

#include <QString>

#include <functional>

class TMyDataSender;
struct TMyDataSettings;

namespace fb {
class Connection;
}

// The send modes of a series (DS_SENDMODE) that reach the platform.
namespace MyDataSendMode {
constexpr int AskYes = 1;
constexpr int AskNo = 2;
constexpr int Always = 3;
} // namespace MyDataSendMode

// What the road from a saved document to a stored mark needs from its caller:
// where it runs and how it talks to the user.
struct TMyDataSendContext
{
    fb::Connection *Connection = nullptr;
    QString PcName;
    int LoggedUserId = 0;
    // Seconds a store waits for a MYDATA row another connection holds (0: none).
    int LockTimeoutSeconds = 10;
    // "Created by " + this name in the invoice.
    QString UserName;
    // Asks "Να αποσταλεί το παραστατικό στην ΑΑΔΕ;" with Yes (or No) as the
    // default button; true sends.
    std::function<bool(bool yesDefault)> Ask;
    // Shows the failed send (the sender holds the answer and its errors).
    std::function<void(TMyDataSender &sender)> ShowFailure;
    // The platform accepted but MYDATA could not be written: tells the user the mark.
    std::function<void(const QString &text)> ShowStoreError;
    // Tells the user what the settings lack for a send (one message).
    std::function<void(const QString &text)> ShowMissingSettings;
    // Tells the user why the document's invoice cannot be sent (the builder's
    // Refusal); nothing is asked or sent.
    std::function<void(const QString &text)> ShowRefusal;
};

struct TMyDataSendOutcome
{
    QString Mark, QrUrl;
    // Why nothing was sent: the invoice the platform would refuse (the builder's Refusal).
    QString Refusal;
};

// Builds the document's invoice and sends it as the mode says (1 ask with Yes, 2
// ask with No, 3 without asking, anything else nothing); the mark and QR address
// of an accepted send. The document's left-over journal lines are settled first:
// a mark found there is returned instead of a second send. An invoice the
// platform would refuse (a negative amount) is not asked about nor sent: the
// outcome carries the reason, told through ShowRefusal when showFailure is set
// and traced otherwise. A failure is shown through ShowFailure only when
// showFailure is set. An answer that is not XML raises EMyDataError.
TMyDataSendOutcome SendDocumentToMyData(int rcId, int rcPos, int userId, bool showFailure, int mode,
                                        const TMyDataSendContext &context);

// What the platform's send needs of the settings and does not find (the user name
// and the subscription key), said in one text that names the settings window; empty
// when nothing is missing.
QString MyDataMissingSettingsText(const TMyDataSettings &settings);

// The send after a save. A computer that is not in MYDATAPC does not use the
// platform: nothing is built, asked or shown. A computer that is, but whose settings
// lack what a send needs, is told so once (ShowMissingSettings, when showFailure)
// and nothing is built. Otherwise SendDocumentToMyData.
TMyDataSendOutcome SendSavedDocumentToMyData(int rcId, int rcPos, int userId, bool showFailure, int mode,
                                             const TMyDataSendContext &context);
