#include "RetailStationZ.h"

#include <core/data/dataseterror.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace {

QString Money(double value)
{
    return QLocale(QLocale::Greek).toString(value, 'f', 2);
}

// The label on the left, the value on the right of a line width long.
QString Row(const QString &label, const QString &value, int width)
{
    const int gap = std::max(1, width - int(label.size()) - int(value.size()));
    return label + QString(gap, u' ') + value;
}

// Below every record version: the reads of a station whose last Z report kept none.
constexpr qint64 BeforeEveryVersion = std::numeric_limits<qint32>::min();

// The station's (:POS) receipts above a record version: read by the index on the
// key of station and version (RECEIPT_INDX_POSVERSION, CA_POS x 2^32 + REC_VERSION),
// from the key of the version (:AFTERKEY) to the end of the station's keys (:ENDKEY),
// which the plan names since the engine's estimates would take the version's own
// index (every station's receipts above the version) as well. The index is one on
// that key, not on the two columns, so that no other read of a station's receipts
// (by their date, say) takes every receipt the station ever stored from it.
const QString StationVersionKey = QStringLiteral("CAST(R.CA_POS AS BIGINT) * 4294967296 + R.REC_VERSION");
const QString StationReceiptsAfter = QStringLiteral("FROM RECEIPT R WHERE R.CA_POS = :POS AND ") + StationVersionKey
    + QStringLiteral(" > :AFTERKEY AND ") + StationVersionKey
    + QStringLiteral(" < :ENDKEY PLAN (R INDEX (RECEIPT_INDX_POSVERSION))");

// The columns of those receipts the sums read.
QString StationReceiptColumns()
{
    QString columns = QStringLiteral("R.RC_ID, R.RC_POS, R.DS_ID, R.RC_STATE, R.RC_DATE, R.RC_TIME");
    for (int n = 1; n <= 8; ++n)
        columns += QStringLiteral(", R.RC_TOTNV%1, R.RC_TOTFV%1").arg(n);
    return columns;
}

// The sales receipts of the station (:POS) above its last Z's version that no Z report has counted.
const QString Uncounted = QStringLiteral(" FROM (SELECT ") + StationReceiptColumns() + u' ' + StationReceiptsAfter
    + QStringLiteral(") R "
                     "JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID "
                     "JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID "
                     "WHERE DK.DK_TYPE = 2 AND R.RC_STATE = 0 "
                     "AND NOT EXISTS (SELECT 1 FROM ZREPORTRECEIPT C WHERE C.RC_ID = R.RC_ID AND C.RC_POS = R.RC_POS)");

// The record versions of the station's receipts above its last Z's version.
const QString VersionsAfter = QStringLiteral("SELECT R.REC_VERSION ") + StationReceiptsAfter;

// The receipts the Z report :ZR counted, read by its index, which the plan names
// (the engine's estimates would read every receipt of the series instead).
const QString CountedBy = QStringLiteral(
    " FROM (SELECT C.RC_ID, C.RC_POS FROM ZREPORTRECEIPT C WHERE C.ZR_ID = :ZR "
    "PLAN (C INDEX (ZREPORTRECEIPT_INDX_ZREPORT))) C "
    "JOIN RECEIPT R ON R.RC_ID = C.RC_ID AND R.RC_POS = C.RC_POS "
    "JOIN DOCSERIES DS ON R.DS_ID + 0 = DS.DS_ID "
    "JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID");

// The count, the latest time and the sums by VAT category, with the sales
// monitors' sign factors, of the receipts that from picks.
QString SumsOf(const QString &from)
{
    QString sums;
    for (int n = 1; n <= 8; ++n)
        sums += QStringLiteral(", SUM(R.RC_TOTNV%1 * DK.DK_ST_OVF * DK.DK_CANC_F), "
                               "SUM(R.RC_TOTFV%1 * DK.DK_ST_OVF * DK.DK_CANC_F)")
                    .arg(n);
    return QStringLiteral("SELECT COUNT(*), MAX(R.RC_DATE + R.RC_TIME)") + sums + from;
}

// Reads the sums into totals; Until moves to the latest receipt when that is later.
void ReadSums(fb::Query &sums, TStationZTotals &totals)
{
    sums.execute();
    if (!sums.next())
        return;
    totals.Receipts = qint32(sums.asInt64(0));
    // A receipt stamped by a clock ahead of now is still inside the report.
    if (!sums.isNull(1) && sums.asDateTime(1) > totals.Until)
        totals.Until = sums.asDateTime(1);
    for (int n = 0; n < 8; ++n) {
        totals.Net[std::size_t(n)] = sums.isNull(2 + 2 * n) ? 0.0 : sums.asDouble(2 + 2 * n);
        totals.Vat[std::size_t(n)] = sums.isNull(3 + 2 * n) ? 0.0 : sums.asDouble(3 + 2 * n);
    }
}

// The Z report row's time and values, as parameters of a statement naming them.
void BindTotals(fb::Query &statement, const TStationZTotals &totals)
{
    statement.setParam(QStringLiteral("ZDATE"), totals.Until.date());
    statement.setParam(QStringLiteral("ZTIME"), totals.Until.time());
    for (int n = 1; n <= 8; ++n) {
        statement.setParam(QStringLiteral("TV%1").arg(n), totals.Net[std::size_t(n - 1)]);
        statement.setParam(QStringLiteral("FV%1").arg(n), totals.Vat[std::size_t(n - 1)]);
    }
}

// What a second Z report of the station meets: its number taken, a receipt another
// one counted, or their rows while that one is still open.
bool TakenMeanwhile(const fb::DatabaseError &error)
{
    constexpr long uniqueKeyViolation = 335544665; // isc_unique_key_violation
    if (error.holds(uniqueKeyViolation))
        return error.message().contains(QLatin1String("UNQ_ZREPORT_NO"))
            || error.message().contains(QLatin1String("PK_ZREPORTRECEIPT"));
    return IsLockConflict(error);
}

// Binds the station and the lower bound of its reads.
void BindStation(fb::Query &query, const TStationZTotals &totals)
{
    query.setParam(QStringLiteral("POS"), totals.Pos);
    // A record version is an INTEGER: each station's keys lie within 2^31 of its 2^32 multiple.
    const qint64 station = qint64(totals.Pos) * (qint64(1) << 32);
    query.setParam(QStringLiteral("AFTERKEY"), station + totals.CountedVersion.value_or(BeforeEveryVersion));
    query.setParam(QStringLiteral("ENDKEY"), station + (qint64(1) << 31));
}

// The station's record versions above its last Z report's, ascending, as committed
// now, read in a transaction of their own that does not pass over a row another
// transaction is still writing; none when it met one (the station then stays
// where it was).
std::optional<std::vector<qint64>> SettledVersions(fb::Transaction &transaction, const TStationZTotals &totals)
{
    fb::Transaction own(transaction.connection());
    own.setParams({QStringLiteral("read_committed"), QStringLiteral("no_rec_version"), QStringLiteral("nowait"),
                   QStringLiteral("read")});
    own.start();
    std::vector<qint64> versions;
    try {
        fb::Query query(&own, VersionsAfter);
        BindStation(query, totals);
        query.execute();
        while (query.next())
            versions.push_back(query.asInt64(0));
    } catch (const fb::DatabaseError &error) {
        own.rollback();
        if (IsLockConflict(error))
            return std::nullopt;
        throw;
    }
    own.rollback();
    std::sort(versions.begin(), versions.end());
    return versions;
}

// The record version up to which the Z report in the transaction counted every
// receipt of the station: the highest of the settled versions below which each one
// is also the version the transaction sees its receipt at (one committed after
// the transaction began, or changed since, it does not see so).
std::optional<qint64> CountedUpTo(fb::Transaction &transaction, const TStationZTotals &totals,
                                  const std::vector<qint64> &settled)
{
    std::unordered_set<qint64> seen;
    fb::Query query(&transaction, VersionsAfter);
    BindStation(query, totals);
    query.execute();
    while (query.next())
        seen.insert(query.asInt64(0));
    query.close();
    std::optional<qint64> upTo = totals.CountedVersion;
    for (const qint64 version : settled) {
        if (!seen.contains(version))
            break;
        upTo = version;
    }
    return upTo;
}

} // namespace

double TStationZTotals::Total() const
{
    double total = 0.0;
    for (std::size_t n = 0; n < Net.size(); ++n)
        total += Net[n] + Vat[n];
    return total;
}

EStationZTaken::EStationZTaken(qint32 pos)
    : std::runtime_error(QCoreApplication::translate("RetailStationZ",
                             "Την ίδια στιγμή εκδόθηκε άλλο Z για το ταμείο %1. Αυτό το Z δεν καταχωρήθηκε.")
                             .arg(pos)
                             .toStdString())
{
}

TStationZTotals ReadStationZStart(fb::Transaction &transaction, qint32 pos, const QDateTime &now)
{
    TStationZTotals totals;
    totals.Pos = pos;
    totals.Until = now;
    fb::Query last(&transaction,
        QStringLiteral("SELECT FIRST 1 ZR_NO, ZR_DATE + ZR_TIME, ZR_RCVERSION FROM ZREPORT "
                       "WHERE ZR_POS = :POS ORDER BY ZR_NO DESC"));
    last.setParam(QStringLiteral("POS"), pos);
    last.execute();
    if (last.next()) {
        totals.ZNo = qint32(last.asInt64(0)) + 1;
        if (!last.isNull(1))
            totals.Since = last.asDateTime(1);
        if (!last.isNull(2))
            totals.CountedVersion = last.asInt64(2);
    }
    return totals;
}

TStationZTotals ReadStationZTotals(fb::Transaction &transaction, qint32 pos, const QDateTime &now)
{
    TStationZTotals totals = ReadStationZStart(transaction, pos, now);
    fb::Query receipts(&transaction, SumsOf(Uncounted));
    BindStation(receipts, totals);
    ReadSums(receipts, totals);
    return totals;
}

void StoreStationZReport(fb::Transaction &transaction, TStationZTotals &totals)
{
    try {
        // The number first: a second Z report of the station waits here for the first.
        const qint64 id = fb::GeneratorValue(transaction, QStringLiteral("ZREPORT_SEQ"));
        QString columns;
        QString values;
        QString assignments;
        for (int n = 1; n <= 8; ++n) {
            columns += QStringLiteral(", ZR_TV%1, ZR_FV%1").arg(n);
            values += QStringLiteral(", :TV%1, :FV%1").arg(n);
            assignments += QStringLiteral(", ZR_TV%1 = :TV%1, ZR_FV%1 = :FV%1").arg(n);
        }
        fb::Query insert(&transaction,
            QStringLiteral("INSERT INTO ZREPORT (ZR_ID, ZR_POS, ZR_NO, ZR_DATE, ZR_TIME") + columns
                + QStringLiteral(") VALUES (:ZR, :POS, :NO, :ZDATE, :ZTIME") + values + u')');
        insert.setParam(QStringLiteral("ZR"), id);
        insert.setParam(QStringLiteral("POS"), totals.Pos);
        insert.setParam(QStringLiteral("NO"), totals.ZNo);
        BindTotals(insert, totals);
        insert.execute();

        // What has settled is read before the count, so that the count sees it all.
        const std::optional<std::vector<qint64>> settled = SettledVersions(transaction, totals);
        fb::Query count(&transaction,
            QStringLiteral("INSERT INTO ZREPORTRECEIPT (RC_ID, RC_POS, ZR_ID) SELECT R.RC_ID, R.RC_POS, :ZR")
                + Uncounted);
        count.setParam(QStringLiteral("ZR"), id);
        BindStation(count, totals);
        count.execute();
        const std::optional<qint64> countedUpTo
            = settled ? CountedUpTo(transaction, totals, *settled) : totals.CountedVersion;

        fb::Query counted(&transaction, SumsOf(CountedBy));
        counted.setParam(QStringLiteral("ZR"), id);
        ReadSums(counted, totals);
        counted.close();

        fb::Query update(&transaction,
            QStringLiteral("UPDATE ZREPORT SET ZR_DATE = :ZDATE, ZR_TIME = :ZTIME, ZR_RCVERSION = :RCVERSION")
                + assignments + QStringLiteral(" WHERE ZR_ID = :ZR"));
        update.setParam(QStringLiteral("ZR"), id);
        BindTotals(update, totals);
        update.setParam(QStringLiteral("RCVERSION"), countedUpTo ? QVariant(*countedUpTo) : QVariant());
        update.execute();
    } catch (const fb::DatabaseError &error) {
        if (TakenMeanwhile(error))
            throw EStationZTaken(totals.Pos);
        throw;
    }
}

TReportLines StationZReportLines(const TStationZTotals &totals, bool zReport, int width)
{
    const QString stamp = QStringLiteral("dd/MM/yyyy hh:mm");
    TReportLines lines;
    lines.append({ zReport ? QStringLiteral("Z-Report") : QStringLiteral("X-Report"), TReportLine::Heading });
    lines.append({ Row(QStringLiteral("ΤΑΜΕΙΟ:"), QString::number(totals.Pos), width) });
    lines.append({ Row(QStringLiteral("Z:"), QString::number(totals.ZNo), width) });
    if (totals.Since.isValid())
        lines.append({ Row(QStringLiteral("ΑΠΟ:"), totals.Since.toString(stamp), width) });
    lines.append({ Row(QStringLiteral("ΕΩΣ:"), totals.Until.toString(stamp), width) });
    lines.append({ Row(QStringLiteral("ΑΠΟΔΕΙΞΕΙΣ:"), QString::number(totals.Receipts), width) });
    for (std::size_t n = 0; n < totals.Net.size(); ++n) {
        if (totals.Net[n] == 0.0 && totals.Vat[n] == 0.0)
            continue;
        const QString category = QStringLiteral("ΦΠΑ %1").arg(n + 1);
        lines.append({ Row(category + QStringLiteral(" ΚΑΘ.ΑΞΙΑ:"), Money(totals.Net[n]), width) });
        lines.append({ Row(category + QStringLiteral(" ΠΟΣΟ:"), Money(totals.Vat[n]), width) });
    }
    lines.append({ Row(QStringLiteral("ΣΥΝΟΛΟ:"), Money(totals.Total()), width), TReportLine::Emphasis });
    return lines;
}
