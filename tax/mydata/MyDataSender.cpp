#include "MyDataSender.h"

#include "EMyDataError.h"
#include "MyDataLib.h"

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

// The operations the journal records.
const QString OpSend = QStringLiteral("send");
const QString OpCancel = QStringLiteral("cancel");
const QString OpClassification = QStringLiteral("classification");
const QString OpRejection = QStringLiteral("rejection");

// The journal's field names.
const QString FieldRcId = QStringLiteral("RC_ID");
const QString FieldRcPos = QStringLiteral("RC_POS");
const QString FieldUser = QStringLiteral("USER_ID");
const QString FieldSeries = QStringLiteral("SERIES");
const QString FieldNumber = QStringLiteral("NUMBER");
const QString FieldDate = QStringLiteral("DATE");
const QString FieldType = QStringLiteral("TYPE");
const QString FieldIssuer = QStringLiteral("ISSUER_AFM");
const QString FieldLastMark = QStringLiteral("LAST_MARK");
const QString FieldMark = QStringLiteral("MARK");
const QString FieldUid = QStringLiteral("UID");

QString Tr(const char *text)
{
    return QCoreApplication::translate("MyDataSend", text);
}

TMyDataAnswer AnswerOf(const TResponseXML &response)
{
    return {response.InvoiceMark,      response.InvoiceUid,         response.QrUrl,
            response.CancellationMark, response.ClassificationMark, response.CancellationDate};
}

QVariant TextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The status of an exchange before an answer gave one.
constexpr qint32 MyDataNoStatus = -1;

// What an exchange's answer tells of its document.
enum class TFate {
    Accepted, // the platform took it and said so with its mark
    Refused, // the platform said no: the document was not taken
    Unknown, // nothing can be concluded: the platform may have taken it
    Untied, // the platform took a document, but its answer does not tie the mark to this one
};

// An exchange settles its document only with the mark its answer carries: a send
// with the invoice's mark, tied to the invoice by its uid and by its position in
// the batch sent (one invoice: 1); a cancellation with the cancellation mark, a
// classification with the classification mark. An answer without statusCode or
// without that mark tells nothing.
TFate FateOf(const TResponseXML &response, const QString &operation, const QString &uid)
{
    if (response.Status == MyDataNoStatus)
        return TFate::Unknown;
    if (response.Status != MyDataSuccess)
        return TFate::Refused;
    if (operation == OpSend) {
        if (response.InvoiceMark.trimmed().isEmpty())
            return TFate::Unknown;
        const bool tied = !uid.isEmpty() && response.InvoiceUid.trimmed().compare(uid, Qt::CaseInsensitive) == 0
            && (response.Index.isEmpty() || response.Index == QLatin1String("1"));
        return tied ? TFate::Accepted : TFate::Untied;
    }
    const QString &mark = operation == OpCancel ? response.CancellationMark : response.ClassificationMark;
    return mark.trimmed().isEmpty() ? TFate::Unknown : TFate::Accepted;
}

// The unique key that keeps a platform mark on one document only.
const QString MarkKey = QStringLiteral("UNQ_MYDATA_MARK");

// The engine refused a row because another document holds its mark.
bool IsMarkHeld(const fb::DatabaseError &error)
{
    constexpr long uniqueKeyViolation = 335544665; // isc_unique_key_violation
    constexpr long noDuplicates = 335544349; // isc_no_dup
    return (error.gdsCode() == uniqueKeyViolation || error.gdsCode() == noDuplicates)
        && error.message().contains(MarkKey, Qt::CaseInsensitive);
}

// The uid element of a fetched invoice's XML.
QString UidOf(const QString &sourceXml)
{
    static const QRegularExpression uid(QStringLiteral("<(?:\\w+:)?uid>\\s*([^<\\s]+)\\s*</"));
    const QRegularExpressionMatch match = uid.match(sourceXml);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

TMyDataSettings TMyDataSettings::Read()
{
    TMyDataSettings settings;
    settings.UserName = GetAppInfoValue(QStringLiteral("MYDATA_USERNAME"), QString());
    settings.Key = KeyFromStored(GetAppInfoValue(QStringLiteral("MYDATA_KEY"), QString()));
    settings.Url = GetAppInfoValue(QStringLiteral("MYDATA_URL"), QLatin1String(MyDataDefaultUrl));
    settings.AllowedPcs = GetAppInfoData(QStringLiteral("MYDATAPC"), QString());
    return settings;
}

QString TMyDataSettings::StoredKey(const QString &key)
{
    return ScrambledPasswordText(key);
}

QString TMyDataSettings::KeyFromStored(const QString &stored)
{
    try {
        return PasswordFromScrambledText(stored);
    } catch (const EConvertError &) {
        // A key stored by hand in clear is no scrambled text: it is no key.
        return {};
    }
}

bool MyDataPcAllowed(const QString &allowedPcs, const QString &pcName)
{
    const QString name = pcName.trimmed();
    if (name.isEmpty())
        return false;
    const QStringList names = allowedPcs.split(QLatin1Char(','));
    return std::any_of(names.begin(), names.end(), [&name](const QString &entry) {
        return entry.trimmed().compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString MyDataNoRightsText()
{
    return Tr("Δεν υπάρχουν δικαιώματα αποστολής γι αυτόν τον υπολογιστή.");
}

struct TMyDataSender::Private
{
    Private(const TMyDataSettings &settings, fb::Connection &c)
        : client(settings.UserName, settings.Key), connection(c),
          journal(QDir(ProgramFolder()).filePath(JournalFileName()))
    {
        client.BaseUrl = settings.Url.isEmpty() ? QLatin1String(MyDataDefaultUrl) : settings.Url;
        if (!client.BaseUrl.endsWith(QLatin1Char('/')))
            client.BaseUrl += QLatin1Char('/');
    }

    // Runs one exchange with its journal line: begun before the request, the answer
    // recorded when one arrives. A definite refusal (a statusCode other than
    // Success, an HTTP 4xx) closes the line; a line whose outcome is unknown (no
    // answer, a server error, an unreadable answer, an answer without statusCode)
    // stays, and so does an answered one until its caller has stored it.
    template<typename Call>
    TFate Exchange(const QString &operation, const QString &key, const QMap<QString, QString> &fields,
        QString &entryId, Call call)
    {
        try {
            entryId = journal.Begin(operation, key, fields);
        } catch (const std::exception &e) {
            // Nothing goes out that the journal could not record.
            client.ClearResponse();
            client.HandleError(QString::fromUtf8(e.what()), 0);
            return TFate::Refused;
        }
        int httpStatus = 0;
        client.AnswerArrived = [this, &entryId, &httpStatus](int status, const QByteArray &body) {
            httpStatus = status;
            if (status > 0 && status < 500 && !body.isEmpty())
                journal.RecordAnswer(entryId, body);
        };
        bool ok = false;
        // The status a previous answer left must not stand for this one.
        client.Response.Status = MyDataNoStatus;
        try {
            ok = call();
        } catch (...) {
            client.AnswerArrived = nullptr;
            throw;
        }
        client.AnswerArrived = nullptr;
        TFate fate = TFate::Unknown;
        if (!ok)
            fate = httpStatus >= 400 && httpStatus < 500 ? TFate::Refused : TFate::Unknown;
        else
            fate = FateOf(client.Response, operation, fields.value(FieldUid));
        if (fate == TFate::Refused)
            journal.Finish(entryId);
        else if (fate == TFate::Unknown && ok)
            TellFailure(Tr("Η απάντηση της ΑΑΔΕ δεν έχει κατάσταση ή Μ.ΑΡ.Κ.: δεν είναι γνωστό αν "
                           "έγινε δεκτό."));
        return fate;
    }

    // Shows an exchange that was refused before it went out, or whose outcome is
    // not known, as a failure with the reason.
    void TellFailure(const QString &reason)
    {
        client.Response.Status = MyDataTechnicalError;
        client.Response.StatusText = QStringLiteral("Technical Error");
        client.Response.InvoiceMark.clear();
        client.Response.InvoiceUid.clear();
        client.Response.QrUrl.clear();
        TError error;
        error.Code = QStringLiteral("999");
        error.Message = reason;
        client.Response.Errors = { error };
    }

    // The document whose MYDATA row holds the mark, as its series and number
    // ("ΑΛΠ 12"), else its key; empty when no row holds it. A row of the document
    // rcId/rcPos (when given) does not count.
    QString HolderOf(const QString &mark, int rcId = 0, int rcPos = 0)
    {
        fb::Transaction transaction(&connection);
        transaction.setParams({ QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("read"), QStringLiteral("nowait") });
        const bool skipOwn = rcId != 0 || rcPos != 0;
        QVariantMap params{ { QStringLiteral("MY_MARK"), mark } };
        if (skipOwn) {
            params.insert(QStringLiteral("RC_ID"), rcId);
            params.insert(QStringLiteral("RC_POS"), rcPos);
        }
        auto row = fb::SelectRows(transaction,
            QStringLiteral("SELECT FIRST 1 M.RC_ID, M.RC_POS, DS.DS_CODE, R.RC_NO FROM MYDATA M"
                           " LEFT JOIN RECEIPT R ON R.RC_ID = M.RC_ID AND R.RC_POS = M.RC_POS"
                           " LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID WHERE M.MY_MARK = :MY_MARK")
                + (skipOwn ? QStringLiteral(" AND (M.RC_ID IS DISTINCT FROM :RC_ID OR M.RC_POS IS DISTINCT FROM :RC_POS)")
                           : QString()),
            params);
        QString holder;
        if (row->next()) {
            holder = QString(row->asString(2).trimmed() + QLatin1Char(' ') + row->asString(3).trimmed()).trimmed();
            if (holder.isEmpty())
                holder = TMyDataSender::DocumentKey(int(row->asInt64(0)), int(row->asInt64(1)));
        }
        row->close();
        transaction.commit();
        return holder;
    }

    // The mark the document's MYDATA row holds, empty when none.
    QString StoredMark(int rcId, int rcPos)
    {
        fb::Transaction transaction(&connection);
        transaction.setParams({ QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("read"), QStringLiteral("nowait") });
        const QVariant mark = fb::SelectValue(transaction,
            QStringLiteral("SELECT FIRST 1 MY_MARK FROM MYDATA WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
            { { QStringLiteral("RC_ID"), rcId }, { QStringLiteral("RC_POS"), rcPos } });
        transaction.commit();
        return mark.isValid() && !mark.isNull() ? mark.toString().trimmed() : QString();
    }

    TMyData client;
    fb::Connection &connection;
    TAnswerJournal journal;
};

TMyDataSender::TMyDataSender(const TMyDataSettings &settings, fb::Connection &connection, const QString &pcName)
    : d(std::make_unique<Private>(settings, connection)), m_sendAllowed(MyDataPcAllowed(settings.AllowedPcs, pcName))
{
}

TMyDataSender::~TMyDataSender() = default;

TMyData &TMyDataSender::Client()
{
    return d->client;
}

const TResponseXML &TMyDataSender::Response() const
{
    return d->client.Response;
}

TAnswerJournal &TMyDataSender::Journal()
{
    return d->journal;
}

QString TMyDataSender::JournalFileName()
{
    return QStringLiteral("MYDATA.JOURNAL");
}

QString TMyDataSender::DocumentKey(int rcId, int rcPos)
{
    return QStringLiteral("%1/%2").arg(rcId).arg(rcPos);
}

bool TMyDataSender::SendInvoice(const QByteArray &xml, int rcId, int userId, int rcPos)
{
    SentMark.clear();
    SentQrUrl.clear();
    StoreError.clear();
    if (!m_sendAllowed)
        return false;
    const QString key = DocumentKey(rcId, rcPos);
    // A send of this document whose answer was lost may have reached the platform:
    // it goes again only once the platform has said that it holds no such document.
    if (!d->journal.PendingFor(key).empty()) {
        const QStringList marks = SettleJournal(key, true);
        if (!marks.isEmpty())
            return ShowAsSent(marks.last()); // the platform holds the document
        if (!d->journal.PendingFor(key).empty()) {
            d->client.ClearResponse();
            d->TellFailure(!StoreError.isEmpty()
                    ? StoreError
                    : Tr("Δεν είναι γνωστό αν η ΑΑΔΕ έλαβε την προηγούμενη αποστολή του παραστατικού και "
                         "η αναζήτησή του δεν ολοκληρώθηκε. Το παραστατικό δεν στέλνεται ξανά πριν "
                         "απαντήσει η αναζήτηση."));
            return false;
        }
    }

    // The document is the first invoice of the batch: the answer must carry its uid.
    QMap<QString, QString> fields{{FieldRcId, QString::number(rcId)},
                                  {FieldRcPos, QString::number(rcPos)},
                                  {FieldUser, QString::number(userId)},
                                  {FieldUid, TResponseXML::SentInvoiceUids(xml).value(0)}};
    {
        fb::Transaction transaction(&d->connection);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read"),
                               QStringLiteral("nowait")});
        auto row = fb::SelectRows(
            transaction,
            QStringLiteral("SELECT DS.DS_CODE, R.RC_NO, R.RC_DATE, DS.INV_CODE,"
                           " CASE WHEN DS.INV_CODE = '14.1' THEN A.ACC_AFM"
                           " ELSE (SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'COMPANY_AFM') END,"
                           " (SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LAST_MARK')"
                           " FROM RECEIPT R LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID"
                           " LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS"),
            {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}});
        if (row->next()) {
            fields.insert(FieldSeries, row->asString(0).trimmed());
            fields.insert(FieldNumber, row->asString(1).trimmed());
            fields.insert(FieldDate, row->asDate(2).toString(Qt::ISODate));
            fields.insert(FieldType, row->asString(3).trimmed());
            fields.insert(FieldIssuer, row->asString(4).trimmed());
            fields.insert(FieldLastMark, row->asString(5).trimmed());
        }
        row->close();
        transaction.commit();
    }

    QString entryId;
    const TFate fate
        = d->Exchange(OpSend, key, fields, entryId, [this, &xml] { return d->client.SendInvoices(xml); });
    if (fate != TFate::Accepted && fate != TFate::Untied)
        return false;
    const TMyDataAnswer answer = AnswerOf(d->client.Response);
    QString unsettled;
    if (fate == TFate::Accepted) {
        const TStored stored = Store(answer, rcId, rcPos, userId, false);
        if (stored != TStored::MarkHeld) {
            AddDebugTrace(QStringLiteral("mdSendInvoice"), QStringLiteral("Success"));
            SentMark = answer.InvoiceMark;
            SentQrUrl = answer.QrUrl;
            if (stored == TStored::Stored)
                d->journal.Finish(entryId);
            return true;
        }
        unsettled = StoreError;
    } else {
        AddDebugTrace(QStringLiteral("mdSendInvoice"),
            QStringLiteral("Answer %1 / %2 not tied to %3").arg(answer.InvoiceUid, answer.InvoiceMark, key));
        unsettled = Tr("Η απάντηση της ΑΑΔΕ (UID %1, Μ.ΑΡ.Κ. %2) ανήκει σε άλλο παραστατικό. Το παραστατικό "
                       "θα αναζητηθεί στην ΑΑΔΕ πριν σταλεί ξανά.")
                        .arg(answer.InvoiceUid, answer.InvoiceMark);
    }
    // The platform took a document but its mark is not this one's for certain (the
    // answer does not tie it, or the database keeps it on another document): only
    // the platform's list of this user's documents settles it.
    const QStringList marks = SettleJournal(key, true);
    if (!marks.isEmpty())
        return ShowAsSent(marks.last());
    d->client.ClearResponse();
    d->TellFailure(unsettled);
    return false;
}

bool TMyDataSender::ShowAsSent(const QString &mark)
{
    SentMark = mark;
    d->client.ClearResponse();
    d->client.Response.Status = MyDataSuccess;
    d->client.Response.StatusText = QStringLiteral("Success");
    d->client.Response.InvoiceMark = SentMark;
    return true;
}

QString TMyDataSender::CancelRefusal(const QString &mark, int rcPos, int rcId)
{
    const QString given = mark.trimmed();
    if (given.isEmpty())
        return Tr("Δεν δόθηκε Μ.ΑΡ.Κ. για την ακύρωση: η ακύρωση δεν στάλθηκε.");
    const QString holder = d->HolderOf(given, rcId, rcPos);
    if (!holder.isEmpty())
        return Tr("Η Μ.ΑΡ.Κ. %1 ανήκει στο παραστατικό %2: η ακύρωση δεν στάλθηκε.").arg(given, holder);
    const QString own = d->StoredMark(rcId, rcPos);
    if (!own.isEmpty() && own != given)
        return Tr("Η Μ.ΑΡ.Κ. του παραστατικού είναι %1, όχι %2: η ακύρωση δεν στάλθηκε.").arg(own, given);
    return {};
}

bool TMyDataSender::CancelInvoice(const QString &mark, int rcPos, int rcId)
{
    StoreError.clear();
    if (!m_sendAllowed)
        return false;
    // Only the document's own mark is cancelled: a cancellation the platform accepts
    // is recorded on the document given, so another document's mark would cancel
    // that one and mark this one cancelled. A look-up that fails sends nothing either.
    QString refusal;
    try {
        refusal = CancelRefusal(mark, rcPos, rcId);
    } catch (const std::exception &error) {
        refusal = Tr("Ο έλεγχος της Μ.ΑΡ.Κ. δεν ολοκληρώθηκε (%1): η ακύρωση δεν στάλθηκε.")
                      .arg(QString::fromUtf8(error.what()));
    }
    if (!refusal.isEmpty()) {
        d->client.ClearResponse();
        d->TellFailure(refusal);
        return false;
    }
    const QString key = DocumentKey(rcId, rcPos);
    if (!d->journal.PendingFor(key).empty())
        SettleJournal(key, true);
    QString entryId;
    const bool accepted = TFate::Accepted
        == d->Exchange(OpCancel, key,
            { { FieldRcId, QString::number(rcId) }, { FieldRcPos, QString::number(rcPos) },
                { FieldUser, QString::number(LoggedUserId) }, { FieldMark, mark } },
            entryId, [this, &mark] { return d->client.CancelInvoice(mark); });
    if (!accepted)
        return false;
    TMyDataAnswer answer = AnswerOf(d->client.Response);
    if (answer.InvoiceMark.isEmpty())
        answer.InvoiceMark = mark;
    if (StoreResult(answer, rcId, rcPos, 0, true))
        d->journal.Finish(entryId);
    return true;
}

QString TMyDataSender::SendExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos,
                                                  int rcId)
{
    return Classification(xml, invoiceMark, rcPos, rcId, false);
}

QString TMyDataSender::RejectExpensesClassification(const QByteArray &xml, const QString &invoiceMark, int rcPos,
                                                    int rcId)
{
    return Classification(xml, invoiceMark, rcPos, rcId, true);
}

QString TMyDataSender::Classification(const QByteArray &xml, const QString &invoiceMark, int rcPos, int rcId,
                                      bool reject)
{
    StoreError.clear();
    if (!m_sendAllowed)
        return {};
    const QString key = DocumentKey(rcId, rcPos);
    if (!d->journal.PendingFor(key).empty())
        SettleJournal(key, true);
    QString entryId;
    const bool accepted = TFate::Accepted
        == d->Exchange(reject ? OpRejection : OpClassification, key,
            { { FieldRcId, QString::number(rcId) }, { FieldRcPos, QString::number(rcPos) },
                { FieldUser, QStringLiteral("0") }, { FieldMark, invoiceMark } },
            entryId, [this, &xml] { return d->client.SendExpensesClassification(xml); });
    // The stored row carries the purchase document's platform mark.
    d->client.Response.InvoiceMark = invoiceMark;
    if (!accepted)
        return {};
    if (StoreResult(AnswerOf(d->client.Response), rcId, rcPos, 0, reject))
        d->journal.Finish(entryId);
    return d->client.Response.ClassificationMark;
}

namespace {

// A fetch: the output emptied, the paging of a new mark reset, the reader run on status 0.
template<typename Result, typename Request, typename Reader>
Result MyDataFetch(TMyData &client, bool allowed, bool &hasMore, Request request, Reader reader)
{
    hasMore = false;
    if (!allowed)
        return {};
    client.Response.HasMore = false;
    client.Response.Status = MyDataSuccess;
    if (!request() || client.Response.Status != MyDataSuccess)
        return {};
    Result result = reader(client.Response);
    hasMore = client.Response.HasMore;
    return result;
}

} // namespace

TInvoices TMyDataSender::FetchTransmittedInvoices(const QString &mark)
{
    if (mark.isEmpty()) {
        HasMore = false;
        return {};
    }
    return MyDataFetch<TInvoices>(
        d->client, m_sendAllowed, HasMore, [&] { return d->client.RequestTransmittedDocs(mark); },
        [](const TResponseXML &r) { return r.ParseInvoices(); });
}

TInvoices TMyDataSender::FetchInvoices(const QString &mark)
{
    return MyDataFetch<TInvoices>(
        d->client, m_sendAllowed, HasMore, [&] { return d->client.RequestDocs(mark); },
        [](const TResponseXML &r) { return r.ParseInvoices(); });
}

TCancels TMyDataSender::FetchCancelledInvoices(const QString &mark)
{
    return MyDataFetch<TCancels>(
        d->client, m_sendAllowed, HasMore, [&] { return d->client.RequestTransmittedDocs(mark); },
        [](const TResponseXML &r) { return r.ParseCancelledInvoices(); });
}

TInvoiceExpensesClassifications TMyDataSender::FetchExpensesClassifications(const QString &mark)
{
    return MyDataFetch<TInvoiceExpensesClassifications>(
        d->client, m_sendAllowed, HasMore, [&] { return d->client.RequestDocs(mark); },
        [](const TResponseXML &r) { return r.ParseExpensesClassifications(); });
}

TInvoiceIncomeClassifications TMyDataSender::FetchIncomeClassifications(const QString &mark)
{
    return MyDataFetch<TInvoiceIncomeClassifications>(
        d->client, m_sendAllowed, HasMore, [&] { return d->client.RequestTransmittedDocs(mark); },
        [](const TResponseXML &r) { return r.ParseIncomeClassifications(); });
}

bool TMyDataSender::StoreResult(const TMyDataAnswer &answer, int rcId, int rcPos, int userId, bool cancelMode)
{
    return Store(answer, rcId, rcPos, userId, cancelMode) == TStored::Stored;
}

TMyDataSender::TStored TMyDataSender::Store(const TMyDataAnswer &answer, int rcId, int rcPos, int userId,
    bool cancelMode)
{
    fb::Transaction transaction(&d->connection);
    QStringList params{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("write")};
    if (LockTimeoutSeconds > 0)
        params << QStringLiteral("wait") << QStringLiteral("lock_timeout=%1").arg(LockTimeoutSeconds);
    else
        params << QStringLiteral("nowait");
    transaction.setParams(params);
    QString trace = QStringLiteral("mdInsert");
    try {
        // FindRow. A received invoice that matches no document of ours (no key) has
        // the row that holds its mark: a mark is kept on one row only.
        QVariant myId;
        if (rcId != 0 && rcPos != 0)
            myId = fb::SelectValue(transaction,
                                   QStringLiteral("SELECT FIRST 1 MY_ID FROM MYDATA WHERE RC_ID = :RC_ID AND "
                                                  "RC_POS = :RC_POS"),
                                   {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}});
        else if (!answer.InvoiceMark.trimmed().isEmpty())
            myId = fb::SelectValue(transaction,
                                   QStringLiteral("SELECT FIRST 1 MY_ID FROM MYDATA WHERE MY_MARK = :MY_MARK"),
                                   {{QStringLiteral("MY_MARK"), answer.InvoiceMark}});
        const QDateTime now = QDateTime::currentDateTime();
        if (!myId.isValid() || myId.isNull()) {
            AddDebugTrace(QStringLiteral("mdInsert"), answer.InvoiceMark);
            fb::Query insert(&transaction,
                             QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, USER_ID, RC_ID, RC_POS, "
                                            "MY_MARK, MY_UID, MY_CANCELATIONMARK, MY_CANCELATIONDATE, MY_METHOD, "
                                            "MY_CLASSIFICATIONMARK, MY_CANCELATIONUSER, MY_QRURL) VALUES "
                                            "(GEN_ID(MYDATA_SEQ, 1), :MY_DATE, :MY_TIME, :USER_ID, :RC_ID, :RC_POS, "
                                            ":MY_MARK, :MY_UID, :MY_CANCELATIONMARK, :MY_CANCELATIONDATE, :MY_METHOD, "
                                            ":MY_CLASSIFICATIONMARK, NULL, :MY_QRURL)"));
            insert.setParam(QStringLiteral("MY_DATE"), now.date());
            insert.setParam(QStringLiteral("MY_TIME"), now.time());
            // No user (a classification's row) is written as none: USERS has no id 0.
            insert.setParam(QStringLiteral("USER_ID"), userId > 0 ? QVariant(userId) : QVariant());
            insert.setParam(QStringLiteral("RC_ID"), rcId);
            insert.setParam(QStringLiteral("RC_POS"), rcPos);
            insert.setParam(QStringLiteral("MY_MARK"), TextOrNull(answer.InvoiceMark));
            insert.setParam(QStringLiteral("MY_UID"), TextOrNull(answer.InvoiceUid));
            insert.setParam(QStringLiteral("MY_CANCELATIONMARK"), TextOrNull(answer.CancellationMark));
            const QDate cancelled = XmlToDate(answer.CancellationDate);
            insert.setParam(QStringLiteral("MY_CANCELATIONDATE"), cancelled.isValid() ? QVariant(cancelled) : QVariant());
            insert.setParam(QStringLiteral("MY_METHOD"), cancelMode ? 1 : 0);
            insert.setParam(QStringLiteral("MY_CLASSIFICATIONMARK"), TextOrNull(answer.ClassificationMark));
            insert.setParam(QStringLiteral("MY_QRURL"), answer.QrUrl);
            insert.execute();
        } else if (cancelMode) {
            trace = QStringLiteral("mdUpdate");
            AddDebugTrace(trace, answer.CancellationMark);
            fb::Query update(&transaction,
                             QStringLiteral("UPDATE MYDATA SET MY_CANCELATIONMARK = :MY_CANCELATIONMARK, "
                                            "MY_CANCELATIONDATE = :MY_CANCELATIONDATE, MY_CANCELATIONUSER = :USER_ID "
                                            "WHERE MY_ID = :MY_ID"));
            update.setParam(QStringLiteral("MY_CANCELATIONMARK"), answer.CancellationMark);
            update.setParam(QStringLiteral("MY_CANCELATIONDATE"), now.date());
            update.setParam(QStringLiteral("USER_ID"), LoggedUserId > 0 ? QVariant(LoggedUserId) : QVariant());
            update.setParam(QStringLiteral("MY_ID"), myId);
            update.execute();
        } else {
            trace = QStringLiteral("mdUpdate");
            AddDebugTrace(trace, answer.InvoiceMark);
            fb::Query update(&transaction,
                             QStringLiteral("UPDATE MYDATA SET MY_DATE = :MY_DATE, MY_TIME = :MY_TIME, "
                                            "USER_ID = :USER_ID, MY_MARK = :MY_MARK, MY_UID = :MY_UID, "
                                            "MY_CLASSIFICATIONMARK = :MY_CLASSIFICATIONMARK, MY_METHOD = 0, "
                                            "MY_QRURL = :MY_QRURL WHERE MY_ID = :MY_ID"));
            update.setParam(QStringLiteral("MY_DATE"), now.date());
            update.setParam(QStringLiteral("MY_TIME"), now.time());
            update.setParam(QStringLiteral("USER_ID"), LoggedUserId > 0 ? QVariant(LoggedUserId) : QVariant());
            update.setParam(QStringLiteral("MY_MARK"), TextOrNull(answer.InvoiceMark));
            update.setParam(QStringLiteral("MY_UID"), TextOrNull(answer.InvoiceUid));
            update.setParam(QStringLiteral("MY_CLASSIFICATIONMARK"), TextOrNull(answer.ClassificationMark));
            update.setParam(QStringLiteral("MY_QRURL"), answer.QrUrl);
            update.setParam(QStringLiteral("MY_ID"), myId);
            update.execute();
        }
        if (!cancelMode && !answer.InvoiceUid.isEmpty()) {
            fb::Query lastMark(&transaction,
                               QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) "
                                              "VALUES ('LAST_MARK', :MARK) MATCHING (PRM_NAME)"));
            lastMark.setParam(QStringLiteral("MARK"), answer.InvoiceMark);
            lastMark.execute();
        }
        transaction.commit();
        return TStored::Stored;
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        AddDebugTrace(trace, message);
        if (transaction.isActive())
            transaction.rollback();
        const auto *refusal = dynamic_cast<const fb::DatabaseError *>(&e);
        if (refusal && IsMarkHeld(*refusal)) {
            // Another document holds the mark: the database keeps it there, and this
            // document's mark is settled by the platform's list, never by storing.
            StoreError = Tr("Η Μ.ΑΡ.Κ. %1 είναι ήδη αποθηκευμένη στο παραστατικό %2 και δεν αποθηκεύτηκε "
                            "σε αυτό. Το παραστατικό θα αναζητηθεί στην ΑΑΔΕ.")
                             .arg(answer.InvoiceMark, d->HolderOf(answer.InvoiceMark));
            return TStored::MarkHeld;
        }
        const QString mark = cancelMode ? answer.CancellationMark : answer.InvoiceMark;
        StoreError = Tr("Η ΑΑΔΕ δέχτηκε το παραστατικό με Μ.ΑΡ.Κ. %1, αλλά η αποθήκευσή του απέτυχε:\n%2\n"
                        "Το αποτέλεσμα κρατήθηκε και θα αποθηκευτεί στην επόμενη εκκίνηση.")
                         .arg(mark, message);
        return TStored::Failed;
    }
}

TMyDataSender::TLookup TMyDataSender::LookUpSend(const TAnswerJournal::TEntry &entry, TInvoice &found)
{
    QString lastMark = entry.Fields.value(FieldLastMark).trimmed();
    if (lastMark.isEmpty())
        lastMark = QStringLiteral("0");
    TResponseXML &response = d->client.Response;
    response.NextPartitionKey.clear();
    response.NextRowKey.clear();
    const QDateTime deadline = Clock().addSecs(LookupSeconds);
    TLookup result = TLookup::Unknown;
    for (int page = 0; page < LookupPageLimit; ++page) {
        const QString partition = response.NextPartitionKey, row = response.NextRowKey;
        response.HasMore = false;
        TInvoices invoices;
        try {
            // A list carries no statusCode; one that does must say Success.
            response.Status = MyDataNoStatus;
            if (!d->client.RequestTransmittedDocs(lastMark)
                || (response.Status != MyDataNoStatus && response.Status != MyDataSuccess))
                break;
            // Only the platform's list of documents says what it holds: an empty or
            // foreign answer says nothing.
            if (response.RootName() != QLatin1String("RequestedDoc"))
                break;
            invoices = response.ParseInvoices();
        } catch (const std::exception &) {
            break;
        }
        const auto match = std::find_if(invoices.begin(), invoices.end(), [&entry](const TInvoice &invoice) {
            return !invoice.mark.isEmpty() && invoice.issuer.vatNumber == entry.Fields.value(FieldIssuer)
                && invoice.invoiceHeader.series == entry.Fields.value(FieldSeries)
                && invoice.invoiceHeader.aa == entry.Fields.value(FieldNumber)
                && invoice.invoiceHeader.issueDate == entry.Fields.value(FieldDate)
                && invoice.invoiceHeader.invoiceType == entry.Fields.value(FieldType);
        });
        if (match != invoices.end()) {
            found = *match;
            result = TLookup::Found;
            break;
        }
        if (!response.HasMore) {
            result = TLookup::Absent;
            break;
        }
        // A platform that keeps saying "more" (the same page again, or past the
        // bounds) has not answered: the document's fate stays unknown.
        if (response.NextPartitionKey == partition && response.NextRowKey == row)
            break;
        if (Clock() >= deadline)
            break;
    }
    response.NextPartitionKey.clear();
    response.NextRowKey.clear();
    response.HasMore = false;
    return result;
}

QStringList TMyDataSender::SettleJournal(const QString &documentKey, bool network)
{
    QStringList marks;
    const std::vector<TAnswerJournal::TEntry> entries =
        documentKey.isEmpty() ? d->journal.Pending() : d->journal.PendingFor(documentKey);
    for (const TAnswerJournal::TEntry &entry : entries) {
        const int rcId = entry.Fields.value(FieldRcId).toInt();
        const int rcPos = entry.Fields.value(FieldRcPos).toInt();
        const int userId = entry.Fields.value(FieldUser).toInt();
        const bool cancel = entry.Operation == OpCancel || entry.Operation == OpRejection;
        TFate fate = TFate::Unknown;
        TResponseXML answer;
        if (entry.Answered) {
            try {
                answer.LoadXml(entry.Answer);
                answer.Status = MyDataNoStatus;
                answer.ParseResponse();
                fate = FateOf(answer, entry.Operation, entry.Fields.value(FieldUid));
            } catch (const EMyDataError &) {
            }
        }
        if (fate == TFate::Refused) {
            d->journal.Finish(entry.Id);
            continue;
        }
        if (fate == TFate::Accepted) {
            TMyDataAnswer stored = AnswerOf(answer);
            if (entry.Operation == OpClassification || entry.Operation == OpRejection
                || (entry.Operation == OpCancel && stored.InvoiceMark.isEmpty()))
                stored.InvoiceMark = entry.Fields.value(FieldMark);
            const TStored result = Store(stored, rcId, rcPos, userId, cancel);
            if (result == TStored::Stored) {
                d->journal.Finish(entry.Id);
                if (entry.Operation == OpSend)
                    marks << stored.InvoiceMark;
            }
            // A send whose mark another document holds is settled by the look-up.
            if (result != TStored::MarkHeld || entry.Operation != OpSend)
                continue;
        }
        if (!network)
            continue;
        if (entry.Operation != OpSend) {
            // The user repeats a cancellation or classification whose answer was lost.
            d->journal.Finish(entry.Id);
            continue;
        }
        // A send without a usable answer: did the platform take it? Look among this
        // user's documents from the last mark stored before it.
        TInvoice match;
        const TLookup lookup = LookUpSend(entry, match);
        if (lookup == TLookup::Unknown)
            continue; // the platform could not be asked: the line waits for the next time
        if (lookup == TLookup::Absent) {
            d->journal.Finish(entry.Id);
            continue;
        }
        // The document may meanwhile hold the mark of another submission (another
        // station's send): that mark stays, and this line only closes.
        const QString current = d->StoredMark(rcId, rcPos);
        if (!current.isEmpty()) {
            if (current != match.mark)
                AddDebugTrace(QStringLiteral("mdSettle"),
                    QStringLiteral("%1 keeps %2, not %3").arg(entry.DocumentKey, current, match.mark));
            d->journal.Finish(entry.Id);
            marks << current;
            continue;
        }
        // A mark the database keeps on another document leaves this one open.
        TMyDataAnswer stored;
        stored.InvoiceMark = match.mark;
        stored.InvoiceUid = UidOf(match.sourceXml);
        if (Store(stored, rcId, rcPos, userId, false) == TStored::Stored) {
            d->journal.Finish(entry.Id);
            marks << stored.InvoiceMark;
        }
    }
    return marks;
}
