/*
 * Keeps in PROVIDER what came back for a document, found by RC_ID and RC_POS together. All SQL
 * here, reads included, goes through Write, which runs a piece of work in the store's single
 * transaction object and commits it. SaveResults asks FindRow first and then inserts, updates or
 * leaves the row alone; the single-column stores go straight to an UPDATE. Because Write commits
 * at its end, one Write must not run inside another: lookups such as IsPublicSector finish before
 * the writing step starts.
 */
#include "ProviderDocumentStore.h"

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QDate>
#include <QTime>

// The text must keep its "Failure_1" ending: ProviderFailureKind finds the kind by that substring,
// so this marker reads back as 1. Rows already stored hold the text as it is.
QString TransmissionFailureText()
{
    return QStringLiteral("Απώλεια Διασύνδεσης Οντότητας - Παρόχου - Transmission Failure_1");
}

// The first match wins and case counts: a text with both "TimeOut" and "Failure_1" gives 3, while
// "timeout" alone gives 0. An empty text gives 0 too.
qint32 ProviderFailureKind(const QString &text)
{
    if (text.contains(QLatin1String("TimeOut")))
        return 3;
    if (text.contains(QLatin1String("Failure_2")))
        return 2;
    if (text.contains(QLatin1String("Failure_1")))
        return 1;
    return 0;
}

namespace {

// An invalid QVariant is bound as SQL NULL, so a document without a mark has NULL in PR_MARK and
// not an empty string.
QVariant StoreTextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The publish status as stored: a number for public-sector series, else null.
QVariant PublishStatusColumn(const QString &status, bool publicSector)
{
    // Text that is no whole number also becomes NULL: for a public-sector series " 3 " is stored
    // as 3, but "" and "abc" as NULL. The ok flag keeps a failed conversion from being stored as
    // 0.
    if (!publicSector)
        return {};
    bool ok = false;
    const int value = status.trimmed().toInt(&ok);
    return ok ? QVariant(value) : QVariant();
}

// Starts with a space because it is appended directly to the statement text. Statements that use
// it must bind both parameters, through StoreRowParams or by hand.
const QString StoreRowCondition = QStringLiteral(" WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS");

QVariantMap StoreRowParams(qint32 rcId, qint32 rcPos)
{
    return {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}};
}

} // namespace

// The connection is held by reference and must outlive the store. The transaction is only prepared
// here; Write starts it when there is work.
TProviderDocumentStore::TProviderDocumentStore(fb::Connection &connection)
    : m_connection(connection)
    , m_transaction(std::make_unique<fb::Transaction>(&connection))
{
    // With nowait, a row locked by another transaction raises an error at once instead of hanging
    // the window. With rec_version, a read gets the last committed version of a row that someone
    // else is changing.
    m_transaction->setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
}

TProviderDocumentStore::~TProviderDocumentStore()
{
    if (m_transaction->isActive())
        m_transaction->rollback();
}

// Starts the transaction, runs work and commits, so locks last only as long as one step. Work
// hands its findings out through variables captured by reference; if the commit throws, the caller
// never gets to return them.
template<typename Work>
void TProviderDocumentStore::Write(Work &&work)
{
    try {
        if (!m_transaction->isActive())
            m_transaction->start();
        work();
        m_transaction->commit();
    } catch (...) {
        // An error may come before the transaction has started or after it has ended, hence the
        // test. The rollback leaves the object ready for the next Write, and the rethrow lets the
        // caller report the failure.
        if (m_transaction->isActive())
            m_transaction->rollback();
        throw;
    }
}

qint32 TProviderDocumentStore::FindRow(qint32 rcId, qint32 rcPos)
{
    if (rcId == 0 || rcPos == 0)
        return -1;
    // Stays -1 when the query finds nothing, so "no row" is an ordinary answer and not an error; a
    // database failure raises instead.
    qint32 row = -1;
    Write([&] {
        const QVariant id = fb::SelectValue(*m_transaction, QStringLiteral("SELECT PR_ID FROM PROVIDER") + StoreRowCondition,
                                            StoreRowParams(rcId, rcPos));
        if (id.isValid() && !id.isNull())
            row = id.toInt();
    });
    return row;
}

bool TProviderDocumentStore::IsPublicSector(qint32 rcId, qint32 rcPos)
{
    bool publicSector = false;
    Write([&] {
        const QVariant b2g = fb::SelectValue(*m_transaction,
            QStringLiteral("SELECT DS.DS_B2G FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                           "WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS"),
            StoreRowParams(rcId, rcPos));
        // Only an exact "T" counts. A document without a receipt or series, or with a NULL flag,
        // is treated as not public-sector, and its publish status is then stored as NULL.
        publicSector = b2g.toString() == QLatin1String("T");
    });
    return publicSector;
}

// A first answer without a mark inserts a row holding the failure marker; a second one without a
// mark changes nothing; a later one with a mark overwrites the marker through UpdateResults.
void TProviderDocumentStore::SaveResults(const TResponseRec &response, qint32 rcId, qint32 rcPos, qint32 userId)
{
    const qint32 row = FindRow(rcId, rcPos);
    if (row >= 0) {
        if (!response.Mark.isEmpty())
            UpdateResults(response, rcId, rcPos);
        return;
    }
    // FindRow gives -1 both for a missing row and for a zero id. This test separates the two, so
    // that no row is inserted for a document without a full key.
    if (rcId == 0 || rcPos == 0)
        return;
    // Read before the insert's Write begins, since it runs a Write of its own that would commit
    // the outer one halfway.
    const bool publicSector = IsPublicSector(rcId, rcPos);
    Write([&] {
        fb::Query insert(m_transaction.get(),
            QStringLiteral("INSERT INTO PROVIDER (PR_ID, PR_DATE, PR_TIME, USER_ID, RC_ID, RC_POS, PR_AUTHENTICATION_CODE, "
                           "PR_QRCODE, PR_PDFFILEURL, PR_UID, PR_MARK, PR_PROCESSID, PR_EXTERNAL_SYSTEMID, PR_PUBLISH_STATUS) "
                           "VALUES (GEN_ID(PROVIDER_SEQ, 1), :PR_DATE, :PR_TIME, :USER_ID, :RC_ID, :RC_POS, :AUTH, :QR, "
                           ":PDF, :UID, :MARK, :PROCESSID, :EXTID, :PUBLISH)"));
        // Taken once, so that date and time belong to the same moment even around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        insert.setParam(QStringLiteral("PR_DATE"), now.date());
        insert.setParam(QStringLiteral("PR_TIME"), now.time());
        // A user id of 0 or below means no known user and is stored as NULL.
        insert.setParam(QStringLiteral("USER_ID"), userId > 0 ? QVariant(userId) : QVariant());
        insert.setParam(QStringLiteral("RC_ID"), rcId);
        insert.setParam(QStringLiteral("RC_POS"), rcPos);
        insert.setParam(QStringLiteral("AUTH"), response.AuthenticationCode);
        insert.setParam(QStringLiteral("QR"), response.QrCode);
        insert.setParam(QStringLiteral("PDF"), response.PdfFileUrl);
        insert.setParam(QStringLiteral("UID"), response.Uid);
        insert.setParam(QStringLiteral("MARK"), StoreTextOrNull(response.Mark));
        insert.setParam(QStringLiteral("PROCESSID"), response.ProcessId);
        insert.setParam(QStringLiteral("EXTID"), response.ExternalSystemId);
        insert.setParam(QStringLiteral("PUBLISH"), PublishStatusColumn(response.PublishStatus, publicSector));
        insert.execute();
    });
}

// Replaces all the result columns together, so an empty field in response wipes the stored value.
// PR_STATUS is cleared, while the date, time, user, file name and cancellation mark stay. Without
// a row for the document the UPDATE matches nothing.
void TProviderDocumentStore::UpdateResults(const TResponseRec &response, qint32 rcId, qint32 rcPos)
{
    const bool publicSector = IsPublicSector(rcId, rcPos);
    Write([&] {
        fb::Query update(m_transaction.get(),
            QStringLiteral("UPDATE PROVIDER SET PR_MARK = :MARK, PR_AUTHENTICATION_CODE = :AUTH, PR_UID = :UID, "
                           "PR_PROCESSID = :PROCESSID, PR_EXTERNAL_SYSTEMID = :EXTID, PR_PUBLISH_STATUS = :PUBLISH, "
                           "PR_QRCODE = :QR, PR_PDFFILEURL = :PDF, PR_STATUS = NULL")
                + StoreRowCondition);
        update.setParam(QStringLiteral("MARK"), StoreTextOrNull(response.Mark));
        update.setParam(QStringLiteral("AUTH"), response.AuthenticationCode);
        update.setParam(QStringLiteral("UID"), response.Uid);
        update.setParam(QStringLiteral("PROCESSID"), response.ProcessId);
        update.setParam(QStringLiteral("EXTID"), response.ExternalSystemId);
        update.setParam(QStringLiteral("PUBLISH"), PublishStatusColumn(response.PublishStatus, publicSector));
        update.setParam(QStringLiteral("QR"), response.QrCode);
        update.setParam(QStringLiteral("PDF"), response.PdfFileUrl);
        update.setParam(QStringLiteral("RC_ID"), rcId);
        update.setParam(QStringLiteral("RC_POS"), rcPos);
        update.execute();
    });
}

namespace {

// The column name becomes part of the SQL text, as an identifier can't be a bound parameter. Pass
// only literals from this code, never outside input; the value itself is bound. Call it inside
// Write, which supplies the transaction and commits.
void StoreOneColumn(fb::Transaction &transaction, const QString &column, const QVariant &value, qint32 rcId,
                     qint32 rcPos)
{
    fb::Query update(&transaction, QStringLiteral("UPDATE PROVIDER SET ") + column + QStringLiteral(" = :VALUE")
                                       + StoreRowCondition);
    update.setParam(QStringLiteral("VALUE"), value);
    update.setParam(QStringLiteral("RC_ID"), rcId);
    update.setParam(QStringLiteral("RC_POS"), rcPos);
    update.execute();
}

} // namespace

void TProviderDocumentStore::StoreFileName(const QString &fileName, qint32 rcId, qint32 rcPos)
{
    Write([&] { StoreOneColumn(*m_transaction, QStringLiteral("PR_FILENAME"), fileName, rcId, rcPos); });
}

void TProviderDocumentStore::StorePublishStatus(qint32 status, qint32 rcId, qint32 rcPos)
{
    Write([&] { StoreOneColumn(*m_transaction, QStringLiteral("PR_PUBLISH_STATUS"), status, rcId, rcPos); });
}

void TProviderDocumentStore::StoreCancellationMark(const QString &mark, qint32 rcId, qint32 rcPos)
{
    Write([&] { StoreOneColumn(*m_transaction, QStringLiteral("PR_CANCELLATIONMARK"), mark, rcId, rcPos); });
}

// The two reads are independent: a document not yet sent still gets its series' PdfAutoOpen, while
// RowId stays -1 and the texts stay empty.
TProviderDocumentInfo TProviderDocumentStore::DocumentInfo(qint32 rcId, qint32 rcPos)
{
    TProviderDocumentInfo info;
    Write([&] {
        auto series = fb::SelectRows(*m_transaction,
            QStringLiteral("SELECT DS.DS_PDFAUTOOPEN FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                           "WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS"),
            StoreRowParams(rcId, rcPos));
        if (series->next())
            info.PdfAutoOpen = series->asString(0) == QLatin1String("T");
        // Each result set is closed before the next query and before Write commits the transaction
        // they read in.
        series->close();
        auto row = fb::SelectRows(*m_transaction,
            QStringLiteral("SELECT PR_ID, PR_FILENAME, PR_EXTERNAL_SYSTEMID, PR_MARK, PR_AUTHENTICATION_CODE "
                           "FROM PROVIDER")
                + StoreRowCondition,
            StoreRowParams(rcId, rcPos));
        if (row->next()) {
            info.RowId = static_cast<qint32>(row->asInt64(0));
            info.FileName = row->asString(1);
            info.ExternalSystemId = row->asString(2);
            info.Mark = row->asString(3);
            info.AuthenticationCode = row->asString(4);
        }
        row->close();
    });
    return info;
}
