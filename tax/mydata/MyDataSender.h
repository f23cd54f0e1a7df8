#pragma once

#include "AnswerJournal.h"
#include "MyDataTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TMyData;
class TResponseXML;

namespace fb {
class Connection;
}

// The settings of the platform's exchanges (APPINFO).
struct TMyDataSettings
{
    QString UserName;   // MYDATA_USERNAME
    QString Key;        // MYDATA_KEY, unscrambled
    QString Url;        // MYDATA_URL
    QString AllowedPcs; // MYDATAPC, the comma list of computers allowed to send

    // Reads the settings through the parameter accessors of the main database.
    static TMyDataSettings Read();
    // Stores the key as the hexadecimal text of its scrambled bytes, and reads it back.
    static QString StoredKey(const QString &key);
    static QString KeyFromStored(const QString &stored);
};

// Whether the computer is one of the comma list (case ignored, blanks around names ignored).
bool MyDataPcAllowed(const QString &allowedPcs, const QString &pcName);
// "Δεν υπάρχουν δικαιώματα αποστολής γι αυτόν τον υπολογιστή."
QString MyDataNoRightsText();

// What an answer leaves to store in MYDATA.
struct TMyDataAnswer
{
    QString InvoiceMark, InvoiceUid, QrUrl, CancellationMark, ClassificationMark, CancellationDate;
};

// The exchanges with the tax platform and the storing of their outcome in MYDATA:
// the engine of the send window. Every exchange is recorded in the answer journal
// before the request goes out and its line removed once MYDATA holds the result, so
// a mark the platform gave is never lost. Everything runs on the caller's thread.
class TMyDataSender final
{
public:
    // connection: the database the results are stored in (its own transaction).
    TMyDataSender(const TMyDataSettings &settings, fb::Connection &connection, const QString &pcName);
    ~TMyDataSender();
    TMyDataSender(const TMyDataSender &) = delete;
    TMyDataSender &operator=(const TMyDataSender &) = delete;

    // This computer is in MYDATAPC; otherwise every operation returns at once.
    bool SendAllowed() const { return m_sendAllowed; }
    TMyData &Client();
    const TResponseXML &Response() const;

    // The logged-in user: USER_ID of an updated row, MY_CANCELATIONUSER.
    int LoggedUserId = 0;
    // Seconds a store waits for a row another connection holds; 0 does not wait.
    int LockTimeoutSeconds = 10;
    // The bounds of the look-up of a send without answer: pages and seconds. A
    // look-up that reaches either has found nothing certain.
    int LookupPageLimit = 200;
    int LookupSeconds = 120;
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTimeUtc(); };

    // Sends the invoice (UTF-8) of the document; stores mark, uid and QR address on
    // success. True when the platform accepted it (SentMark is set): only an answer
    // with statusCode Success and a mark the platform ties to this invoice (its uid,
    // its position 1 in the batch) does; a mark it does not tie, or one the database
    // keeps on another document, is settled by the look-up at once. A document whose
    // earlier send has no known outcome is looked up first and not sent while the
    // look-up cannot tell that the platform lacks it.
    bool SendInvoice(const QByteArray &xml, int rcId, int userId, int rcPos);
    // Cancels the document's invoice at the platform and records the cancellation on
    // it. Refused (nothing sent, the reason in the response's errors) for an empty
    // mark, a mark the database keeps on another document, or one other than the
    // mark the document's own row keeps, and while the database cannot be asked.
    bool CancelInvoice(const QString &mark, int rcPos, int rcId);
    // Send (or reject) the expense classification of a purchase document; the
    // classification mark, empty on failure.
    QString SendExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos, int rcId);
    QString RejectExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos, int rcId);

    // Fetches (paged: call again while HasMore).
    TInvoices FetchTransmittedInvoices(const QString &mark);
    TInvoices FetchInvoices(const QString &mark);
    TCancels FetchCancelledInvoices(const QString &mark);
    TInvoiceExpensesClassifications FetchExpensesClassifications(const QString &mark);
    TInvoiceIncomeClassifications FetchIncomeClassifications(const QString &mark);
    bool HasMore = false;

    QString SentMark, SentQrUrl;
    // Set when the platform accepted but MYDATA could not be written: the text to
    // tell the user, with the mark (the journal keeps the answer for the next start).
    QString StoreError;

    // Stores the answer for the document as the send (or, in cancel mode, the
    // cancellation) of the current operation: updates the document's MYDATA row or
    // inserts one (a row without document key is the one holding the mark). False,
    // with StoreError, when the write failed or another document holds the mark.
    bool StoreResult(const TMyDataAnswer &answer, int rcId, int rcPos, int userId, bool cancelMode);

    // The journal of this program's exchanges ("MYDATA.JOURNAL" in the program folder).
    TAnswerJournal &Journal();
    static QString JournalFileName();
    // Settles the left-over lines: those of one document (documentKey non-empty) or
    // all. An answer that settles its document is stored as StoreResult would;
    // without network (start-up) only such lines are settled. A send without a
    // usable answer is looked up with RequestTransmittedDocs from its recorded
    // LAST_MARK and its mark stored when found and the document holds no mark yet;
    // it is dropped when the platform's list lacks it, kept while the look-up
    // cannot tell. A cancellation or classification without answer is dropped.
    // Returns the marks the settled sends left on their documents.
    QStringList SettleJournal(const QString &documentKey, bool network);
    static QString DocumentKey(int rcId, int rcPos);

private:
    enum class TLookup { Found, Absent, Unknown };
    // Why the mark may not be cancelled as the document's; empty when it may.
    QString CancelRefusal(const QString &mark, int rcPos, int rcId);
    // How a store ended: written, failed (the answer is kept), or refused because
    // another document holds the mark.
    enum class TStored { Stored, Failed, MarkHeld };
    TStored Store(const TMyDataAnswer &answer, int rcId, int rcPos, int userId, bool cancelMode);
    // The window shows the document as sent with the mark the platform holds for it.
    bool ShowAsSent(const QString &mark);
    // Looks the send of a journal line up among the documents the platform holds.
    TLookup LookUpSend(const TAnswerJournal::TEntry &entry, TInvoice &found);
    QString Classification(const QByteArray &xml, const QString &invoiceMark, int rcPos, int rcId, bool reject);

    struct Private;
    std::unique_ptr<Private> d;
    bool m_sendAllowed = false;
};
