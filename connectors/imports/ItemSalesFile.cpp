/*
 * Turns sales receipts from the database into fixed-width text, one receipt at a time, and marks
 * the lines it has written. DateFrom and DateTo must be set before Write runs, by the caller or by
 * DefaultPeriod. Write first places files left waiting by an earlier run; otherwise it reads the
 * lines in receipt order, formats them through HeaderLine and SalesLine, and stores the marks in
 * the same transaction as the file's journal record. The new file is published after that commit,
 * so a failed publish leaves it waiting for the next run.
 */
#include "ItemSalesFile.h"

#include <core/data/ExportJournal.h>
#include <core/data/ReturnSign.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <exception>
#include <stdexcept>

namespace ItemSalesFileFormat {

// Ten characters with the trailing blank; it opens a header line and follows the item code in a
// sales line.
const QString Marker = QStringLiteral("ΔΔ0000000 ");

// Cuts long text as well as padding short text, so the result is exactly width + 1 characters:
// "AB" at width 4 gives "AB" and three blanks.
QString Fixed(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true) + u' ';
}

// "%10.2f " with the program's decimal comma.
QString Amount(double value)
{
    return QString::asprintf("%10.2f ", value).replace(u'.', u',');
}

// Eight characters, the width the line builders reserve. An invalid date gives an empty text,
// which Fixed turns into blanks, so the columns after it stay in place.
QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd-MM-yy"));
}

} // namespace ItemSalesFileFormat

TItemSalesTextFile::TItemSalesTextFile(fb::Connection &database) : m_database(database) {}

// Looks at the first character alone. The cases are Greek capitals, so a Latin A or B, though it
// looks the same, gives the blank.
QString TItemSalesTextFile::VatCodeDigit(const QString &vatCode)
{
    switch (vatCode.isEmpty() ? u' ' : vatCode.at(0).unicode()) {
    case u'Α':
        return QStringLiteral("3");
    case u'Β':
        return QStringLiteral("1");
    case u'Γ':
        return QStringLiteral("2");
    case u'Δ':
        return QStringLiteral("4");
    case u'Ε':
        return QStringLiteral("0");
    default:
        return QStringLiteral(" ");
    }
}

QString TItemSalesTextFile::HeaderLine(const QDate &date, const QString &desk, int house)
{
    using namespace ItemSalesFileFormat;
    return Marker + Fixed(DateText(date), 8) + Fixed(desk, 13) + QString::asprintf("%2d ", house);
}

QString TItemSalesTextFile::SalesLine(const QString &itemCode, const QDate &date, double quantity, double value,
                                      const QString &vatCode)
{
    using namespace ItemSalesFileFormat;
    // Quantity 0 gives unit price 0 instead of a division by zero. In a return the two signs
    // cancel: quantity -2 and value -5 give a price of 2,50.
    const double unitPrice = quantity == 0 ? 0 : value / quantity;
    return Fixed(itemCode, 13) + Marker + Fixed(DateText(date), 8) + QStringLiteral("56 ") + Amount(quantity) +
           Amount(unitPrice) + Amount(value) + VatCodeDigit(vatCode);
}

// Both queries share one short transaction and the test for unmarked lines that Write applies when
// IncludeExported is false.
void TItemSalesTextFile::DefaultPeriod()
{
    fb::Transaction transaction(&m_database);
    transaction.start();
    const QString from = QStringLiteral(" FROM RECEIPT R, ITEMSALE I WHERE R.RC_POS = I.IS_POS AND   R.RC_ID  = "
                                        "I.RC_ID AND   IS_UPDTIME IS NULL");
    DateFrom = fb::SelectValue(transaction, QStringLiteral("SELECT MIN(RC_DATE)") + from).toDate();
    DateTo = fb::SelectValue(transaction, QStringLiteral("SELECT MAX(RC_DATE)") + from).toDate();
    transaction.commit();
}

bool TItemSalesTextFile::Write(const QString &path)
{
    Documents = 0;
    Error.clear();
    const auto tell = [this](const QString &step) {
        if (Step)
            Step(step);
    };
    // A file an earlier run of this computer marked but did not put in place goes
    // first; the run ends there, since its new file would replace that one.
    Placed.clear();
    const QStringList waiting = PlacePendingExportFiles(m_database, &Placed);
    if (!waiting.isEmpty()) {
        Error = waiting.join(u'\n');
        return false;
    }
    // Success without a new file: Documents stays 0, and a caller must look at Placed to tell this
    // outcome from a written file.
    if (!Placed.isEmpty())
        return true;
    // Opened before the transaction starts, so a failure here has nothing to roll back.
    TExportFile file(path);
    if (!file.Open()) {
        Error = file.Error();
        return false;
    }
    fb::Transaction transaction(&m_database);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    transaction.start();
    try {
        QVariantMap params{{QStringLiteral("DATE_FROM"), DateFrom}, {QStringLiteral("DATE_TO"), DateTo}};
        // The file names no kind: a line tells a sale, or by its sign a return, as
        // the totals count it (a till return's line and a credit note's alike).
        const QString direction = LineDirectionSql(QStringLiteral("HK"), QStringLiteral("LK"));
        // The left joins keep a sales line whose desk, item or kind row is missing. The loop below
        // starts a new header whenever the receipt changes, so it relies on the ORDER BY to keep a
        // receipt's lines together.
        const auto rows = fb::SelectRows(
            transaction,
            QStringLiteral("SELECT R.RC_POS, R.RC_ID, R.RC_DATE, C.CA_NO, C.CA_HOUSE, IT.IT_CODE, I.IS_QUANT * %1, "
                           "I.IS_VALUE * %1, I.VAT_CODE FROM RECEIPT R JOIN ITEMSALE I ON R.RC_POS = I.IS_POS AND "
                           "R.RC_ID = I.RC_ID LEFT JOIN CASH C ON C.CA_POS = I.IS_POS LEFT JOIN ITEMPRICE IP ON "
                           "IP.IP_ID = I.IP_ID LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID LEFT JOIN DOCKIND HK ON "
                           "HK.DK_ID = R.RC_KIND LEFT JOIN DOCKIND LK ON LK.DK_ID = I.IS_KIND WHERE R.RC_DATE >= "
                           ":DATE_FROM AND R.RC_DATE <= :DATE_TO")
                    .arg(direction) +
                (IncludeExported ? QString() : QStringLiteral(" AND I.IS_UPDTIME IS NULL")) +
                QStringLiteral(" ORDER BY R.RC_DATE, C.CA_NO, R.RC_POS, R.RC_ID"),
            params);
        fb::Query mark(&transaction, QStringLiteral("UPDATE ITEMSALE SET IS_UPDTIME = :dt WHERE RC_ID      = :RC_ID "
                                                    "     AND   IS_POS     = :IS_POS    "));
        QString document;
        QVariant currentId, currentPos;
        bool open = false;
        // Writes the buffered receipt, then marks it. It runs when the next receipt begins and
        // once more after the last row; the open flag makes it do nothing before the first receipt
        // or when no rows came.
        const auto finish = [&] {
            if (!open)
                return;
            document += QStringLiteral("\r\n");
            if (!file.Write(ConvertCodePage(document, CodePageDosGreek)))
                throw std::runtime_error(file.Error().toStdString());
            document.clear();
            ++Documents;
            // A mark that fails ends the run: the file holds only marked lines.
            mark.setParam(QStringLiteral("dt"), Now());
            mark.setParam(QStringLiteral("RC_ID"), currentId);
            mark.setParam(QStringLiteral("IS_POS"), currentPos);
            mark.execute();
            tell(QStringLiteral("receipt %1").arg(Documents));
        };
        while (rows->next()) {
            const QVariant id = rows->value(1), pos = rows->value(0);
            const QDate date = rows->asDate(2);
            // The key is the pair of RC_ID and RC_POS: rows (7, 1), (7, 1), (7, 2) give two
            // headers, the first with two sales lines.
            if (!open || id != currentId || pos != currentPos) {
                finish();
                currentId = id;
                currentPos = pos;
                open = true;
                document += HeaderLine(date, rows->isNull(3) ? QString() : rows->asString(3),
                                       rows->isNull(4) ? 0 : int(rows->asInt64(4))) +
                            QStringLiteral("\r\n");
            }
            document += SalesLine(rows->asString(5), date, rows->asDouble(6), rows->asDouble(7), rows->asString(8)) +
                        QStringLiteral("\r\n");
        }
        finish();
        rows->close();
        if (!file.Finish())
            throw std::runtime_error(file.Error().toStdString());
        // Uses the transaction that holds the marks, so the record and the marks are committed
        // together or not at all.
        const QString record =
            RecordExportFiles(transaction, QJsonArray{file.Record()}, QStringLiteral("TUpdate2Form"));
        tell(QStringLiteral("recorded"));
        transaction.commit();
        tell(QStringLiteral("committed"));
        // The marks are already committed here, so a file that cannot take its name is released
        // and not discarded: discarding it would lose lines that count as exported.
        if (!file.Publish()) {
            file.Release();
            Error = file.Error()
                    + QCoreApplication::translate("TUpdate2Form", "\nΟι γραμμές σημειώθηκαν ως ενημερωμένες· το αρχείο "
                                                                  "περιμένει δίπλα στη θέση του και μπαίνει σε αυτή "
                                                                  "πριν από την επόμενη ενημέρωση.");
            return false;
        }
        tell(QStringLiteral("published"));
        ForgetExportFiles(m_database, record);
    } catch (const std::exception &failure) {
        // Before the commit, this takes back the marks and the journal record together, so the
        // same receipts are selected again by the next run.
        if (transaction.isActive())
            transaction.rollback();
        file.Discard();
        Documents = 0;
        Error = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}
