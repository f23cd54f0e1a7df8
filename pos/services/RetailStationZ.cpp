#include "RetailStationZ.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QLocale>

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

} // namespace

double TStationZTotals::Total() const
{
    double total = 0.0;
    for (std::size_t n = 0; n < Net.size(); ++n)
        total += Net[n] + Vat[n];
    return total;
}

TStationZTotals ReadStationZTotals(fb::Transaction &transaction, qint32 pos, const QDateTime &now)
{
    TStationZTotals totals;
    totals.Pos = pos;
    totals.Until = now;
    {
        fb::Query last(&transaction,
            QStringLiteral("SELECT FIRST 1 ZR_NO, ZR_DATE + ZR_TIME FROM ZREPORT "
                           "WHERE ZR_POS = :POS ORDER BY ZR_NO DESC"));
        last.setParam(QStringLiteral("POS"), pos);
        last.execute();
        if (last.next()) {
            totals.ZNo = qint32(last.asInt64(0)) + 1;
            if (!last.isNull(1))
                totals.Since = last.asDateTime(1);
        }
    }
    QString sums;
    for (int n = 1; n <= 8; ++n)
        sums += QStringLiteral(", SUM(R.RC_TOTNV%1 * DK.DK_ST_OVF * DK.DK_CANC_F), "
                               "SUM(R.RC_TOTFV%1 * DK.DK_ST_OVF * DK.DK_CANC_F)")
                    .arg(n);
    fb::Query receipts(&transaction,
        QStringLiteral("SELECT COUNT(*), MAX(R.RC_DATE + R.RC_TIME)") + sums
            + QStringLiteral(" FROM RECEIPT R "
                             "JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID "
                             "JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID "
                             "WHERE R.CA_POS = :POS AND DK.DK_TYPE = 2 AND R.RC_STATE = 0 "
                             "AND R.RC_DATE + R.RC_TIME > :SINCE"));
    receipts.setParam(QStringLiteral("POS"), pos);
    receipts.setParam(QStringLiteral("SINCE"),
        totals.Since.isValid() ? totals.Since : QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    receipts.execute();
    if (receipts.next()) {
        totals.Receipts = qint32(receipts.asInt64(0));
        // A receipt stamped by a finer clock than now is still inside the report.
        if (!receipts.isNull(1) && receipts.asDateTime(1) > totals.Until)
            totals.Until = receipts.asDateTime(1);
        for (int n = 0; n < 8; ++n) {
            totals.Net[std::size_t(n)] = receipts.isNull(2 + 2 * n) ? 0.0 : receipts.asDouble(2 + 2 * n);
            totals.Vat[std::size_t(n)] = receipts.isNull(3 + 2 * n) ? 0.0 : receipts.asDouble(3 + 2 * n);
        }
    }
    return totals;
}

void StoreStationZReport(fb::Transaction &transaction, const TStationZTotals &totals)
{
    QString columns;
    QString values;
    for (int n = 1; n <= 8; ++n) {
        columns += QStringLiteral(", ZR_TV%1, ZR_FV%1").arg(n);
        values += QStringLiteral(", :TV%1, :FV%1").arg(n);
    }
    fb::Query insert(&transaction,
        QStringLiteral("INSERT INTO ZREPORT (ZR_ID, ZR_POS, ZR_NO, ZR_DATE, ZR_TIME") + columns
            + QStringLiteral(") VALUES (GEN_ID(ZREPORT_SEQ, 1), :POS, :NO, :ZDATE, :ZTIME") + values + u')');
    insert.setParam(QStringLiteral("POS"), totals.Pos);
    insert.setParam(QStringLiteral("NO"), totals.ZNo);
    insert.setParam(QStringLiteral("ZDATE"), totals.Until.date());
    insert.setParam(QStringLiteral("ZTIME"), totals.Until.time());
    for (int n = 1; n <= 8; ++n) {
        insert.setParam(QStringLiteral("TV%1").arg(n), totals.Net[std::size_t(n - 1)]);
        insert.setParam(QStringLiteral("FV%1").arg(n), totals.Vat[std::size_t(n - 1)]);
    }
    insert.execute();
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
