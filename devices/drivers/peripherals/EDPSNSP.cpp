/*
 * Talks to a card terminal over one TCP connection, opened in the constructor, with JSON objects
 * as requests and replies. Each request is built as text, passed to Exchange, which sends it and
 * gathers the answer on a worker thread, and the members needed are then read from the reply.
 * Payments go through Transaction, which also logs both directions and fills the error record.
 * When the outcome of a payment is in doubt, LookUpTransaction asks for it by reference number and
 * LookupVerdict weighs the answer. The socket is shared by all calls and is not reopened here, so
 * after Disconnect each exchange fails.
 */
#include "EDPSNSP.h"

#include "WorkerThread.h"

#include <core/appfolder.h>
#include <core/json/jsontext.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTcpSocket>
#include <QThread>

#include <cmath>
#include <stdexcept>

namespace edpsnsp {

// The function-local static is built on first use and holds no function until
// SetEftProviderLogSwitch stores one.
std::function<bool()> &providerLogSwitch()
{
    static std::function<bool()> on;
    return on;
}

// The files written here hold whole payment requests and replies, so other users of the machine
// get no access to them.
const QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Whether the bytes hold one whole JSON object, or data that cannot begin one
// (then waiting longer would not help).
bool ReplyComplete(const QByteArray &bytes)
{
    // Counts braces and square brackets together, without checking that the kinds match. The reply
    // is whole when the count falls back to 0; whatever follows is not looked at.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool started = false;
    for (const char c : bytes) {
        if (!started) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            // True ends the reading loop in Exchange at once, instead of letting it run to the
            // deadline.
            if (c != '{')
                return true;
            // The opening brace is not skipped: it falls through to the counting below and makes
            // the depth 1.
            started = true;
        }
        // Brackets inside a string do not count. In {"a":"}"} the first closing brace is passed
        // over and only the last one brings the depth from 1 to 0. The escaped flag keeps a quote
        // after a backslash from ending the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return true;
    }
    // Empty input, blanks alone and a cut-off object end here, so the caller goes on reading.
    return false;
}

// Expects json to start with its opening brace; the caller adds the closing one. The name goes in
// unescaped, and with quoted false so does the value, which must then be valid JSON by itself,
// such as a number.
void AddMember(QString &json, const QString &name, const QString &value, bool quoted = true)
{
    // An empty value leaves the whole member out, so optional fields can be passed without a
    // check.
    if (value.isEmpty())
        return;
    // A size of 1 is the opening brace alone, so the first member gets no comma.
    if (json.size() > 1)
        json += u',';
    json += u'"' + name + QStringLiteral("\":");
    json += quoted ? u'"' + JsonEscape(value) + u'"' : value;
}

QString MessageRequest(const QString &messageType)
{
    QString json = QStringLiteral("{");
    AddMember(json, QStringLiteral("msgType"), messageType);
    return json + u'}';
}

} // namespace edpsnsp

using namespace edpsnsp;

// Passing an empty function takes the switch away again, and DebugSwitch alone decides.
void SetEftProviderLogSwitch(std::function<bool()> providerLogOn)
{
    providerLogSwitch() = std::move(providerLogOn);
}

bool EftProviderLogOn()
{
    // The stored function is asked at each log entry, so a changed setting works at once. Calling
    // an empty std::function would throw, hence the test before it.
    return DebugSwitch() || (providerLogSwitch() && providerLogSwitch()());
}

TEDPSNSP::TEDPSNSP(const QString &host, int replyTimeoutSeconds, int port)
    : ProviderCode(QStringLiteral("019")),
      ReplyTimeoutMs(replyTimeoutSeconds * 1000),
      m_client(std::make_unique<QTcpSocket>())
{
    // Blocks for up to five seconds. A failed connection is not reported here; it shows when
    // Exchange finds the socket not connected.
    m_client->connectToHost(host, quint16(port));
    m_client->waitForConnected(5000);
}

TEDPSNSP::~TEDPSNSP() = default;

// False means that no reply byte came. m_sent then tells the two cases apart: false when the
// request was never written, true when the terminal may have received it and acted on it.
bool TEDPSNSP::Exchange(const QString &request, QString &reply)
{
    reply.clear();
    m_sent = false;
    if (m_client->state() != QAbstractSocket::ConnectedState)
        return false;
    QByteArray received;
    bool result = false;
    QThread *caller = QThread::currentThread();
    QTcpSocket *socket = m_client.get();
    const int timeoutMs = ReplyTimeoutMs;
    const QByteArray bytes = request.toUtf8();
    // A QObject can only be moved away by the thread it lives in, so the second lambda hands the
    // socket to the worker and the job's last step hands it back. The job uses this function's
    // locals by reference, so the call must not return before the job has ended.
    RunOnWorkerThread(
        [&] {
            // Bytes already waiting cannot answer a request that has not gone out. Nothing is sent
            // then, so an old reply is never taken for the answer to this request.
            if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(0)) {
                // Set before the write, so that a write that stalls or fails halfway still counts
                // as possibly sent.
                m_sent = true;
                socket->write(bytes);
                socket->waitForBytesWritten(timeoutMs);
                // One deadline covers all the pieces of the reply, so a slow trickle cannot
                // stretch the wait. It starts after the write has had its own wait: with 30
                // seconds the whole exchange can take up to about 60.
                QDeadlineTimer deadline(timeoutMs);
                while (!ReplyComplete(received)) {
                    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(int(deadline.remainingTime())))
                        break;
                    received += socket->readAll();
                    if (deadline.hasExpired())
                        break;
                }
                // One byte is enough for true; the reply may still be cut off when the deadline
                // passed or the connection closed.
                result = !received.isEmpty();
            }
            socket->moveToThread(caller);
        },
        [socket](QThread &worker) { socket->moveToThread(&worker); });
    // Decoded only once all the pieces are joined, so a Greek letter split between two reads comes
    // out right.
    reply = QString::fromUtf8(received);
    if (DebugSwitch())
        writeExchangeFile(request, reply);
    return result;
}

void TEDPSNSP::writeExchangeFile(const QString &request, const QString &reply) const
{
    // Truncated each time, so the file holds the last exchange only.
    QFile file(ProgramFolder() + QStringLiteral("/_eftpos.DBG"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnlyFile))
        return;
    // The permissions given to open count only when it creates the file; this call also narrows a
    // file that was there before.
    file.setPermissions(OwnerOnlyFile);
    QString text = request;
    if (!reply.isEmpty())
        text += QStringLiteral("\r\n") + reply;
    file.write(ConvertCodePage(text, CodePageWindowsGreek));
}

// Failures to make the folder or open the file are passed over silently, so logging cannot stop a
// payment.
void TEDPSNSP::writeDebugLog(const QString &logName, const QString &text) const
{
    if (!EftProviderLogOn())
        return;
    const QString folder = ProgramFolder() + QStringLiteral("/_debug");
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return;
        // The owner needs the execute right to enter the folder. A folder that already exists
        // keeps its permissions.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QFile file(folder + u'/' + logName + QStringLiteral(".txt"));
    // Appending lets Transaction write request and reply to one file by using the same log name
    // twice.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, OwnerOnlyFile))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss zzz")) +
                         QStringLiteral(" - ") + FormatJson(text) + QStringLiteral("\r\n");
    file.write(ConvertCodePage(line, CodePageWindowsGreek));
}

// The comparison is case-sensitive. A code not in the table gives an empty name, which
// ResultInWords leaves out.
QString TEDPSNSP::ResultName(const QString &resultCode)
{
    static const std::pair<const char *, const char *> names[] = {
        {"00", "OK"},
        {"05", "GENERIC_ERROR"},
        {"57", "TXN_NOT_PERMITTED"},
        {"58", "TXN_VALIDATION_FAILED"},
        {"59", "TXN_SIGNED_AMOUNT_ERROR"},
        {"60", "TXN_SIGNATURE_EXISTS"},
        {"61", "TXN_ECRREFNO_INVALID"},
        {"62", "TXN_SYNC_REQUIRED"},
        {"63", "PAIRING_REQUIRED"},
        {"64", "TXN_TIP_EXCEEDS_AMOUNT"},
        {"76", "TXN_NOT_FOUND"},
        {"C1", "CARD_NOT_ENTERED"},
        {"C2", "CARD_DECLINED"},
        {"C3", "CARD_EXPIRED"},
        {"C4", "TXN_ABORTED"},
        {"Z1", "HOST_CONNECT_FAILED"},
        {"Z2", "HOST_CONNECT_TIMEOUT"},
        {"Z3", "HOST_REPLY_TIMEOUT"},
        {"Z7", "ICC_REJECTED_ARPC"},
        {"Z9", "BATCH_EMPTY"},
        {"ZE", "HOST_COMM_FAILED"},
        {"P1", "PRINTER_FAILURE"},
        {"BZ", "TERMINAL_BUSY"},
        {"XX", "GENERIC_ECR_ERROR"},
    };
    for (const auto &[code, name] : names) {
        if (resultCode == QLatin1String(code))
            return QLatin1String(name);
    }
    return {};
}

// Gives a sentence for the cashier with the code in brackets: C2 with its name ends in [C2
// CARD_DECLINED], and an empty code ends in [999].
QString TEDPSNSP::ResultInWords(const QString &resultCode, const QString &resultName)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("TEftForm", text); };
    QString words;
    // Transaction sets 999 itself when no reply came, so it shares its wording with an empty code.
    if (resultCode == u"999" || resultCode.isEmpty())
        words = tr("το τερματικό καρτών δεν απάντησε");
    else if (resultCode == u"C1")
        words = tr("δεν δόθηκε κάρτα στο τερματικό");
    else if (resultCode == u"C2")
        words = tr("η κάρτα απορρίφθηκε");
    else if (resultCode == u"C3")
        words = tr("η κάρτα έχει λήξει");
    else if (resultCode == u"C4")
        words = tr("η συναλλαγή διακόπηκε στο τερματικό");
    else if (resultCode == u"BZ")
        words = tr("το τερματικό καρτών είναι απασχολημένο");
    else if (resultCode == u"Z1" || resultCode == u"Z2" || resultCode == u"Z3" || resultCode == u"ZE")
        words = tr("το τερματικό καρτών δεν επικοινώνησε με την τράπεζα");
    else if (resultCode == u"62" || resultCode == u"63")
        words = tr("το τερματικό καρτών χρειάζεται συγχρονισμό ή σύζευξη με το ταμείο");
    else
        words = tr("το τερματικό καρτών δεν έκανε τη συναλλαγή");
    QString code = resultCode.isEmpty() ? QStringLiteral("999") : resultCode;
    if (!resultName.isEmpty())
        code += u' ' + resultName;
    return words + QStringLiteral(" [") + code + u']';
}

// Gives a firm verdict only when the reply proves it. A wrong Taken would book money that never
// came, and a wrong NotTaken could charge the card twice, so every doubt ends as Unknown.
TEftLookup TEDPSNSP::LookupVerdict(const QString &reply, const QString &referenceNumber, double amount)
{
    // Read as the terminal wrote it, member by member: a text inside another
    // member never passes for one.
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    // An empty reply, which is how transactionLookup reports no answer, and a cut-off one stop
    // here.
    if (!document.isObject())
        return TEftLookup::Unknown;
    const QJsonObject object = document.object();
    const QString resultCode = object.value(QStringLiteral("rc")).toString();
    // The reference the reply names, as an integer (the terminal was sent it as one); -1 none.
    const QJsonValue reference = object.value(QStringLiteral("ecrRefNo"));
    qlonglong named = -1;
    bool ok = false;
    if (reference.isString()) {
        // Comparing as integers makes "000123" and "123" the same reference. Text that is no
        // integer leaves -1, which matches nothing.
        const qlonglong number = reference.toString().trimmed().toLongLong(&ok);
        named = ok ? number : -1;
    } else if (reference.isDouble() && std::floor(reference.toDouble()) == reference.toDouble()) {
        named = qlonglong(reference.toDouble());
    }
    // From here ok tells whether the asked reference is an integer; a blank one can never be ours.
    const qlonglong asked = referenceNumber.trimmed().toLongLong(&ok);
    const bool ours = ok && named >= 0 && named == asked;
    if (resultCode == u"00") {
        const QJsonValue value = object.value(QStringLiteral("amount"));
        ok = value.isDouble();
        const double hundredths = value.isString() ? value.toString().trimmed().toDouble(&ok) : value.toDouble();
        // The reply counts in hundredths: 12.34 asked is compared as 1234. The tolerance only
        // absorbs the rounding of the product, so a reply of 1235 does not match.
        const bool sameAmount = ok && std::isfinite(hundredths) && std::abs(hundredths - amount * 100) < 0.005;
        return ours && sameAmount ? TEftLookup::Taken : TEftLookup::Unknown;
    }
    if (resultCode == u"76")
        return ours || reference.isUndefined() ? TEftLookup::NotTaken : TEftLookup::Unknown;
    // A refusal must name our reference, since it could otherwise belong to another transaction.
    static const char *const refusals[] = {"C1", "C2", "C3", "C4"};
    for (const char *code : refusals) {
        if (resultCode == QLatin1String(code))
            return ours ? TEftLookup::NotTaken : TEftLookup::Unknown;
    }
    // Codes such as a busy terminal or a host time-out leave open whether the card was charged.
    return TEftLookup::Unknown;
}

void TEDPSNSP::DecodeResult(const QString &reply, TPOSErrorRec &error)
{
    error.ResultCode = JsonValue(reply, QStringLiteral("rc"));
    error.ResultName = ResultName(error.ResultCode);
    error.Reply = reply;
}

// Throws std::invalid_argument when the reference is neither blank nor an integer. A blank one
// leaves ecrRefNo out.
QString TEDPSNSP::TransactionRequest(const QString &referenceNumber, const QString &transactionType, double amount,
                                     const QString &signature, const QString &input) const
{
    QString reference;
    if (!referenceNumber.trimmed().isEmpty()) {
        bool ok = false;
        const qlonglong number = referenceNumber.trimmed().toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument("the reference number is not an integer");
        // Written back from the number, so "000123" goes out as "123".
        reference = QString::number(number);
    }
    QString json = QStringLiteral("{");
    AddMember(json, QStringLiteral("msgType"), QStringLiteral("TransactionRequest"));
    AddMember(json, QStringLiteral("ecrRefNo"), reference);
    AddMember(json, QStringLiteral("txnType"), transactionType);
    // Sent in hundredths as a bare number. Fifteen significant digits drop the binary noise of the
    // product: 1.1 * 100 is slightly over 110 as a double but goes out as 110.
    AddMember(json, QStringLiteral("amount"), QString::number(amount * 100, 'g', 15), false);
    AddMember(json, QStringLiteral("tipAmount"), QStringLiteral("0"), false);
    AddMember(json, QStringLiteral("installments"), QStringLiteral("01"));
    AddMember(json, QStringLiteral("cashier"), QStringLiteral("1"));
    AddMember(json, QStringLiteral("lpr"), QStringLiteral("F"));
    AddMember(json, QStringLiteral("token"), QString());
    AddMember(json, QStringLiteral("providerId"), ProviderCode);
    AddMember(json, QStringLiteral("input"), input);
    AddMember(json, QStringLiteral("signature"), signature);
    return json + u'}';
}

// True only for result code 00, and only then is reply filled; after a refusal the terminal's text
// is in error.Reply.
bool TEDPSNSP::Transaction(const QString &referenceNumber, const QString &transactionType, double amount,
                           const QString &signature, const QString &input, QString &reply, TPOSErrorRec &error)
{
    reply.clear();
    // Built before anything is logged or sent, so a bad reference throws with no trace left. It
    // also means that the unchecked conversion below cannot fail.
    const QString request = TransactionRequest(referenceNumber, transactionType, amount, signature, input);
    const QString written = referenceNumber.trimmed().isEmpty()
                                ? QString()
                                : QString::number(referenceNumber.trimmed().toLongLong());
    const QString logName =
        QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyy-hhmmsszzz-")) + written;
    writeDebugLog(logName, request);
    QString received;
    if (!Exchange(request, received)) {
        writeDebugLog(logName, QStringLiteral("error-999"));
        error.ResultCode = QStringLiteral("999");
        error.ResultName.clear();
        return false;
    }
    writeDebugLog(logName, received);
    DecodeResult(received, error);
    if (error.ResultCode != u"00")
        return false;
    reply = received;
    return true;
}

// True means that a reply came; its result code is not looked at. Without a reply both terminalId
// and TerminalId keep their values.
bool TEDPSNSP::SendPairingRequest(QString &terminalId)
{
    QString json = QStringLiteral("{");
    AddMember(json, QStringLiteral("msgType"), QStringLiteral("PairingRequest"));
    AddMember(json, QStringLiteral("ecrId"), CashRegisterId);
    AddMember(json, QStringLiteral("isProvider"), ProviderCode);
    json += u'}';
    QString reply;
    if (!Exchange(json, reply))
        return false;
    terminalId = JsonValue(reply, QStringLiteral("tid"));
    TerminalId = terminalId;
    return true;
}

// Without a reply resultCode stays as it was, so the caller should set it beforehand to recognise
// that case.
void TEDPSNSP::simpleRequest(const QString &messageType, QString &resultCode)
{
    QString reply;
    if (Exchange(MessageRequest(messageType), reply))
        resultCode = JsonValue(reply, QStringLiteral("rc"));
}

void TEDPSNSP::Disconnect()
{
    if (m_client->state() != QAbstractSocket::ConnectedState)
        return;
    // Unread bytes are dropped, as no later call will want them.
    m_client->readAll();
    m_client->disconnectFromHost();
    // The socket may already be closed after the call above, and waiting on an unconnected socket
    // is an error in Qt.
    if (m_client->state() != QAbstractSocket::UnconnectedState)
        m_client->waitForDisconnected(1000);
}

void TEDPSNSP::Ping(QString &resultCode)
{
    simpleRequest(QStringLiteral("PingRequest"), resultCode);
}

void TEDPSNSP::CurrentBatchTotals(QString &resultCode)
{
    simpleRequest(QStringLiteral("CurrentBatchTotals"), resultCode);
}

void TEDPSNSP::BatchClose(QString &resultCode)
{
    simpleRequest(QStringLiteral("BatchClose"), resultCode);
}

void TEDPSNSP::SyncRequest(QString &resultCode)
{
    simpleRequest(QStringLiteral("SyncRequest"), resultCode);
}

QString TEDPSNSP::transactionLookup(const QString &referenceNumber)
{
    QString json = QStringLiteral("{");
    AddMember(json, QStringLiteral("msgType"), QStringLiteral("GetTxnRequest"));
    AddMember(json, QStringLiteral("ecrRefNo"), referenceNumber);
    json += u'}';
    QString reply;
    if (!Exchange(json, reply))
        reply.clear();
    return reply;
}

// As with simpleRequest, resultCode is left alone when the terminal does not answer.
void TEDPSNSP::GetTransaction(const QString &referenceNumber, QString &resultCode)
{
    const QString reply = transactionLookup(referenceNumber);
    if (!reply.isEmpty())
        resultCode = JsonValue(reply, QStringLiteral("rc"));
}

TEftLookup TEDPSNSP::LookUpTransaction(const QString &referenceNumber, double amount)
{
    return LookupVerdict(transactionLookup(referenceNumber), referenceNumber, amount);
}

// Pass a reference that can be used again: LookUpTransaction needs the same reference and amount
// to settle a payment whose reply was lost.
bool TEDPSNSP::Payment(const QString &referenceNumber, const QString &signature, double amount, const QString &input,
                       QString &reply, TPOSErrorRec &error)
{
    return Transaction(referenceNumber, QStringLiteral("1"), amount, signature, input, reply, error);
}

bool TEDPSNSP::TransactionType9(const QString &referenceNumber, const QString &signature, double amount,
                                const QString &input, QString &reply, TPOSErrorRec &error)
{
    return Transaction(referenceNumber, QStringLiteral("9"), amount, signature, input, reply, error);
}

// This call and those below send no reference and no input, so both members are missing from the
// request and the log name ends in its dash. Such a transaction cannot be confirmed through
// LookUpTransaction.
bool TEDPSNSP::TransactionType2(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("2"), amount, signature, QString(), reply, error);
}

bool TEDPSNSP::TransactionType4(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("4"), amount, signature, QString(), reply, error);
}

bool TEDPSNSP::TransactionType6(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("6"), amount, signature, QString(), reply, error);
}

bool TEDPSNSP::TransactionType7(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("7"), amount, signature, QString(), reply, error);
}

bool TEDPSNSP::TransactionType8(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("8"), amount, signature, QString(), reply, error);
}

bool TEDPSNSP::TransactionTypeA(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("A"), amount, signature, QString(), reply, error);
}

// Here, as in the other calls without a reference, reply comes before amount, unlike in Payment.
bool TEDPSNSP::TransactionTypeL(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return Transaction(QString(), QStringLiteral("L"), amount, signature, QString(), reply, error);
}
