/*
 * Turns stored receipts into upload records, posts them one at a time and keeps the outcome in the
 * receipt row. UploadReceiptToCloud checks the settings, then lets one module object read and post
 * the receipt and afterwards mark it, both on the same transaction. The select and the record
 * builder belong together: the builder asks for columns by the names the select gives them. The
 * CSV functions write the same record as text lines for a file.
 */
#include "KCloudDBDM.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/settings/MainState.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/text/exportfiles.h>

#include <core/settings/CloudDefaults.h>

#include <exception>

namespace {

// The payment sums are null when a receipt has no payment of that kind, because SUM over no rows
// yields null.
double AmountOrZero(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

QString CloudReceiptSelect(const QString &condition, const QString &order)
{
    // One correlated subquery per pay kind, tied to the receipt by both RC_ID and RC_POS, so that
    // several payments of a kind add up without multiplying the receipt rows.
    const auto paySum = [](int kind) {
        return QStringLiteral("(SELECT SUM(P.PT_VALUE) FROM PAYMENT P WHERE P.RC_ID = R.RC_ID AND P.PT_POS = R.RC_POS "
                              "AND P.PK_ID = %1)")
            .arg(kind);
    };
    // The condition lands directly behind the WHERE clause, so it must start with AND, and an OR
    // in it needs parentheses or it would bypass the kind and state filter.
    return QStringLiteral("SELECT R.RC_DATE, R.RC_TIME, R.RC_ID, R.RC_POS, R.CA_POS, R.RC_NO, "
                          "CAST(CASE WHEN R.RC_KIND IN (42, 43) THEN '1' ELSE '0' END AS CHAR(1)) AS RC_KIND, "
                          "R.RC_VALUE, R.RC_TOTNV1, R.RC_TOTNV2, R.RC_TOTNV3, R.RC_TOTNV4, R.RC_TOTNV5, "
                          "R.RC_TOTFV1, R.RC_TOTFV2, R.RC_TOTFV3, R.RC_TOTFV4, R.RC_TOTFV5, ")
           + paySum(41) + QStringLiteral(" AS PAYMENT_CASH_VALUE, ") + paySum(42)
           + QStringLiteral(" AS PAYMENT_CARD_VALUE, ") + paySum(44)
           + QStringLiteral(" AS PAYMENT_COUPON_VALUE, R.RC_CARDNO, R.RC_PTDEB, R.RC_PTCRED "
                            "FROM RECEIPT R WHERE R.RC_KIND IN (0, 42, 43, 46) AND R.RC_STATE = 0 ")
           + condition + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
}

TCloudReceiptRecord CloudReceiptRecord(const std::function<QVariant(const QString &column)> &value, bool withCard)
{
    TCloudReceiptRecord record;
    record.RcDate = value(QStringLiteral("RC_DATE")).toDate();
    record.RcTime = value(QStringLiteral("RC_TIME")).toTime();
    record.RcId = value(QStringLiteral("RC_ID")).toInt();
    record.SiteNumber = MainState().SiteNumber;
    record.CaPos = value(QStringLiteral("CA_POS")).toInt();
    record.RcNo = value(QStringLiteral("RC_NO")).toString();
    // The select yields only '1' for kinds 42 and 43 and '0' otherwise; trimming keeps padding of
    // the CHAR column from spoiling the comparison.
    record.Kind = value(QStringLiteral("RC_KIND")).toString().trimmed() == u"1" ? 1 : 0;
    record.TotalValue = AmountOrZero(value(QStringLiteral("RC_VALUE")));
    // The array index is 0-based, the columns 1-based: Net[0] comes from RC_TOTNV1, Vat[4] from
    // RC_TOTFV5.
    for (int n = 0; n < 5; ++n) {
        record.Net[n] = AmountOrZero(value(QStringLiteral("RC_TOTNV%1").arg(n + 1)));
        record.Vat[n] = AmountOrZero(value(QStringLiteral("RC_TOTFV%1").arg(n + 1)));
    }
    record.CashValue = AmountOrZero(value(QStringLiteral("PAYMENT_CASH_VALUE")));
    record.CardValue = AmountOrZero(value(QStringLiteral("PAYMENT_CARD_VALUE")));
    record.CouponValue = AmountOrZero(value(QStringLiteral("PAYMENT_COUPON_VALUE")));
    // Without the card the number stays empty and both points stay 0. The conversion to whole
    // points cuts off decimals, so 12.9 becomes 12.
    if (withCard) {
        record.CardNo = value(QStringLiteral("RC_CARDNO")).toString();
        record.PointsDebited = qint32(AmountOrZero(value(QStringLiteral("RC_PTDEB"))));
        record.PointsCredited = qint32(AmountOrZero(value(QStringLiteral("RC_PTCRED"))));
    }
    return record;
}

QString CloudSalesCsvLine(const QString &id, const TCloudReceiptRecord &r)
{
    // The field order is the file's column order: all five net amounts come before the five VAT
    // amounts, the reverse of the form post. A semicolon inside the id or the receipt number would
    // shift the columns after it, as no field is quoted.
    QStringList fields = {id,
                          CloudDateText(r.RcDate),
                          CloudTimeText(r.RcTime),
                          QString::number(r.RcId),
                          QString::number(r.CaPos),
                          r.RcNo,
                          QString::number(r.Kind),
                          CloudAmountText(r.TotalValue)};
    for (const double net : r.Net)
        fields.append(CloudAmountText(net));
    for (const double vat : r.Vat)
        fields.append(CloudAmountText(vat));
    fields << CloudAmountText(r.CashValue) << CloudAmountText(r.CardValue) << CloudAmountText(r.CouponValue);
    return fields.join(u';');
}

bool WriteCloudSalesCsv(const QString &fileName, const QStringList &lines, QString *error)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QString words;
    const bool written = WriteExportFile(fileName, ConvertCodePage(text, CodePageWindowsGreek), words);
    // The words are handed over on success as well, so the return value, not the text, tells
    // whether the file was written.
    if (error)
        *error = words;
    return written;
}

QStringList CloudPcEntries(const QString &list)
{
    // The comma text of a string list: blanks and commas separate, double quotes
    // hold an entry together ("" inside stands for one quote).
    QStringList entries;
    // Upper-casing the whole list up front lets the caller compare with an upper-cased computer
    // name. For example, pc1, "front desk" gives PC1 and FRONT DESK.
    const QString text = list.toUpper();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        // Every character up to the space counts as blank, so tabs and line breaks separate
        // entries too.
        while (i < text.size() && text.at(i) <= u' ')
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        QString entry;
        if (text.at(i) == u'"') {
            ++i;
            while (i < text.size()) {
                if (text.at(i) == u'"') {
                    // A doubled quote adds one quote and the entry goes on; a single one closes
                    // it. An entry whose closing quote is absent runs to the end of the list.
                    if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            while (i < text.size() && text.at(i) > u' ' && text.at(i) != u',')
                entry += text.at(i++);
        }
        // Added even when empty: "A,,B" gives three entries, the middle one empty. A comma at the
        // end adds none, since the loop stops there.
        entries.append(entry);
        skipBlanks();
        // Taking at most one comma per round also moves the scan on when the entry was empty;
        // without it the loop would stand still on a comma.
        if (i < text.size() && text.at(i) == u',') {
            ++i;
            skipBlanks();
        }
    }
    return entries;
}

TKestranoCloudDatabaseDM::TKestranoCloudDatabaseDM()
    : m_transaction(std::make_unique<fb::Transaction>(&DataMod->IBase))
{
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    // Work that was not committed is dropped; MarkUploaded therefore commits explicitly.
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
}

TKestranoCloudDatabaseDM::~TKestranoCloudDatabaseDM()
{
    // An exception leaving a destructor would end the program, above all while a read error is
    // already unwinding through UploadReceiptToCloud.
    try {
        if (m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception &) {
    }
}

bool TKestranoCloudDatabaseDM::PostReceipt(qint32 rcId, qint32 rcPos, bool withCard)
{
    TCloudReceiptRecord record;
    {
        // The block ends the query before the post starts, so no cursor stays open during the
        // network wait. A receipt marked 0 is selected again, which is what allows another attempt
        // after a failure.
        const auto receipt = fb::SelectRows(
            *m_transaction,
            CloudReceiptSelect(QStringLiteral("AND R.RC_ID = :RCID AND R.RC_POS = :RCPOS "
                                              "AND (R.RC_UPLOADED IS NULL OR R.RC_UPLOADED = 0)")),
            {{QStringLiteral("RCID"), rcId}, {QStringLiteral("RCPOS"), rcPos}});
        if (!receipt->next())
            return false;
        record = CloudReceiptRecord([&receipt](const QString &column) { return receipt->value(column); }, withCard);
    }
    TKestranoCloudDM http;
    http.User = GetAppInfoValue(QStringLiteral("CLOUD_USER"), DefaultCloudUser());
    http.Password = PasswordFromScrambledText(GetAppInfoValue(QStringLiteral("CLOUD_KEY"), DefaultCloudKey()));
    // The path is appended as it is, so the configured address must end with a slash.
    http.Url = GetAppInfoValue(QStringLiteral("CLOUD_URL"), DefaultCloudUrl()) + QStringLiteral("receipts/");
    http.ConnectMs = CloudTimeouts().ConnectMs;
    http.ReadMs = CloudTimeouts().ReadMs;
    return http.SendReceipt(record);
}

void TKestranoCloudDatabaseDM::MarkUploaded(qint32 rcId, qint32 rcPos, bool uploaded)
{
    try {
        // The NULL test is needed because NULL <> 1 is not true in SQL. Excluding 1 means a later
        // failure cannot undo an accepted upload.
        fb::Query update(m_transaction.get(),
                         QStringLiteral("UPDATE RECEIPT SET RC_UPLOADED = :UPLOADED WHERE RC_ID = :RCID AND "
                                        "RC_POS = :RCPOS AND (RC_UPLOADED IS NULL OR RC_UPLOADED <> 1)"));
        update.setParam(QStringLiteral("UPLOADED"), uploaded ? 1 : 0);
        update.setParam(QStringLiteral("RCID"), rcId);
        update.setParam(QStringLiteral("RCPOS"), rcPos);
        update.execute();
        // The retaining forms keep the transaction context open, so the module can go on using it.
        m_transaction->commitRetaining();
    } catch (const std::exception &) {
        try {
            m_transaction->rollbackRetaining();
        } catch (const std::exception &) {
        }
    }
}

TCloudTimeouts &CloudTimeouts()
{
    // One shared object for the whole program: a change through the reference applies to posts
    // started afterwards.
    static TCloudTimeouts timeouts;
    return timeouts;
}

bool UploadReceiptToCloud(qint32 rcId, qint32 rcPos, const QString &computer)
{
    if (GetAppInfoValue(QStringLiteral("CLOUD_ENABLED"), QStringLiteral("F")) != u"T")
        return false;
    const bool withCard = GetAppInfoValue(QStringLiteral("CLOUD_CARD_ENABLED"), QStringLiteral("F")) == u"T";
    // The list holds upper-cased entries, so the name is upper-cased too; the match is on the
    // whole entry, not on a part.
    if (!CloudPcEntries(GetAppInfoData(QStringLiteral("CLOUD_PC"), QString())).contains(computer.toUpper()))
        return false;
    TKestranoCloudDatabaseDM module;
    bool uploaded = false;
    try {
        uploaded = module.PostReceipt(rcId, rcPos, withCard);
    } catch (...) {
        // MarkUploaded swallows its own standard exceptions, so the rethrow passes on the original
        // read error.
        module.MarkUploaded(rcId, rcPos, false);
        throw;
    }
    // Also runs when PostReceipt found nothing to send; an already accepted receipt keeps its 1
    // through the condition of the update.
    module.MarkUploaded(rcId, rcPos, uploaded);
    return uploaded;
}

bool UploadReceiptToCloud(qint32 rcId, qint32 rcPos)
{
    return UploadReceiptToCloud(rcId, rcPos, GetPCName());
}
