/*
 * Checks a list of new item rows against the database and writes them as ITEM and ITEMPRICE rows
 * in one all-or-nothing transaction. The two checks only read, in the caller's transaction; the
 * creation run opens its own and does not call them, so a caller that wants bad rows refused must
 * check first. During a run two maps carry state from row to row: the items created so far, which
 * lets rows with the same code share one item, and the codes that had to be exchanged. Failures
 * are gathered per row and decide at the end between commit and rollback.
 */
#include "ItemCreation.h"

#include <core/data/UniqueCode.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <exception>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TItemImportForm", text);
}

// 0 and -1 (none chosen) as no value.
QVariant OptionalId(int id)
{
    // An invalid QVariant is what the insert statements bind as NULL, so an unset choice does not
    // point at a row with id 0 or -1.
    return id == 0 || id == -1 ? QVariant() : QVariant(id);
}

QVariant OptionalText(const QString &text)
{
    // Only a really empty text becomes no value; a text of blanks is not trimmed here and is
    // stored as it is.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QSet<QString> BarcodesInUse(fb::Transaction &transaction, const QList<TNewItemRow> &rows)
{
    QSet<QString> used;
    fb::Query query(&transaction, QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_BARCODE = :IT_BARCODE"));
    for (const TNewItemRow &row : rows) {
        const QString barcode = row.Barcode.trimmed();
        // A barcode already found is not queried again, and one longer than 25 characters is never
        // looked up, so it is never reported as in use.
        if (barcode.isEmpty() || barcode.size() > 25 || used.contains(barcode))
            continue;
        query.setParam(QStringLiteral("IT_BARCODE"), barcode);
        query.execute();
        if (query.next())
            used.insert(barcode);
        query.close();
    }
    return used;
}

int FirstInvalidNewItem(fb::Transaction &transaction, const QList<TNewItemRow> &rows)
{
    // Only barcodes stored in ITEMPRICE are refused. Two rows of the list that share a new barcode
    // both pass.
    const QSet<QString> used = BarcodesInUse(transaction, rows);
    fb::Query vat(&transaction, QStringLiteral("SELECT VAT_CODE FROM VAT WHERE VAT_ID = :VAT_ID"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TNewItemRow &row = rows.at(i);
        vat.setParam(QStringLiteral("VAT_ID"), row.VatId);
        vat.execute();
        // A VAT row whose code is blank counts as no VAT, because the creation run copies that
        // code into ITEMPRICE.
        const bool hasVat = vat.next() && !vat.asString(0).trimmed().isEmpty();
        vat.close();
        if (row.Description.trimmed().isEmpty() || !hasVat || row.Code.trimmed().isEmpty() ||
            row.Barcode.trimmed().isEmpty() || used.contains(row.Barcode.trimmed()))
            return int(i);
    }
    return -1;
}

TItemCreationResult CreateImportedItems(fb::Connection &connection, const QList<TNewItemRow> &rows)
{
    TItemCreationResult result;
    if (rows.isEmpty())
        return result;
    fb::Transaction transaction(&connection);
    // Read committed lets the look-ups of a long run see codes and barcodes that other stations
    // commit meanwhile; a snapshot would go on showing the state at the start.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    transaction.start();
    const TCodeRule rule = ItemCodeRule();
    // Without the item codes' key, stations creating items take turns.
    LockCodeClaims(transaction, rule);
    // The items this run created, by code, and the numbered codes it had to number again.
    QHash<QString, QVariant> created;
    QHash<QString, QString> renumbered;
    fb::Query itemOfCode(&transaction, QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE=:IT_CODE"));
    fb::Query barcodeRow(&transaction,
                         QStringLiteral("SELECT IP_ID, IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"));
    fb::Query vatCode(&transaction, QStringLiteral("SELECT VAT_CODE FROM VAT WHERE VAT_ID = :VAT_ID"));
    // Runs a one-parameter query and returns the first column of its first row, or an invalid
    // value when there is no row. Closing it each time lets the same prepared query serve the next
    // row.
    const auto firstValue = [](fb::Query &query, const QString &param, const QVariant &value) {
        query.setParam(param, value);
        query.execute();
        const QVariant found = query.next() ? query.value(0) : QVariant();
        query.close();
        return found;
    };
    for (const TNewItemRow &row : rows) {
        QString code = row.Code.trimmed().left(25);
        // A code exchanged for an earlier row is exchanged here too, so later rows with the same
        // listed code stay on that one item.
        code = renumbered.value(code, code);
        const QString description = row.Description.left(39);
        const QString barcode = row.Barcode.trimmed().left(25);
        const QDateTime now = QDateTime::currentDateTime();
        QVariant itemId;
        try {
            // The run's own items are looked for first. A code that is not numbered and already
            // exists in ITEM is no failure: the row uses that item and at most adds a barcode to
            // it.
            itemId = created.contains(code) ? created.value(code) : firstValue(itemOfCode, QStringLiteral("IT_CODE"), code);
            // A numbered code that another station took since it was numbered is not
            // that station's item: the new item takes the next free code.
            const bool numbered = !row.CodePattern.isEmpty();
            if (numbered && itemId.isValid() && !created.contains(code)) {
                const QString original = code;
                code = FreeCode(transaction, rule, code, row.CodePattern, QVariant());
                renumbered.insert(original, code);
                itemId = QVariant();
            }
            // Runs only while the row has no item. Each refused numbered code leads to another
            // attempt with a new code, up to MaxCodeClaims; after that the error is passed on and
            // becomes an entry of Errors.
            for (int claim = 1; !itemId.isValid(); ++claim) {
                fb::Query insert(&transaction);
                insert.setSql(QStringLiteral(
                    "INSERT INTO ITEM (IT_ID, IT_CODE, ACC_ID, IT_DESC, IT_DESC2, IT_COMMONPRICE, SU_ID, IT_INSDATE, "
                    "REC_DATE, VAT_ID, IT_SUPCODE, IT_ACTIVE, ITT_ID, DP_NO, IGG_ID) VALUES (GEN_ID(ITEM_SEQ, 1), "
                    ":IT_CODE, :ACC_ID, :IT_DESC, :IT_DESC2, :IT_COMMONPRICE, :SU_ID, :IT_INSDATE, :REC_DATE, "
                    ":VAT_ID, :IT_SUPCODE, :IT_ACTIVE, :ITT_ID, :DP_NO, :IGG_ID)"));
                insert.setParam(QStringLiteral("IT_CODE"), code);
                insert.setParam(QStringLiteral("ACC_ID"), OptionalId(row.AccId));
                insert.setParam(QStringLiteral("IT_DESC"), description);
                insert.setParam(QStringLiteral("IT_DESC2"), description);
                insert.setParam(QStringLiteral("IT_COMMONPRICE"), OptionalText(row.CommonPrice));
                insert.setParam(QStringLiteral("SU_ID"), OptionalId(row.StockUnit));
                insert.setParam(QStringLiteral("IT_INSDATE"), now);
                insert.setParam(QStringLiteral("REC_DATE"), now);
                insert.setParam(QStringLiteral("VAT_ID"), row.VatId);
                insert.setParam(QStringLiteral("IT_SUPCODE"), OptionalText(row.SupCode.left(25)));
                insert.setParam(QStringLiteral("IT_ACTIVE"), QStringLiteral("A"));
                insert.setParam(QStringLiteral("ITT_ID"), row.ItemType);
                insert.setParam(QStringLiteral("DP_NO"), OptionalId(row.DpNo));
                insert.setParam(QStringLiteral("IGG_ID"), OptionalId(row.GlGroup));
                try {
                    insert.execute();
                } catch (const fb::DatabaseError &error) {
                    // The key refused a numbered code another station stored meanwhile.
                    if (!numbered || !IsCodeClash(error, rule) || claim >= MaxCodeClaims)
                        throw;
                    // The map must stay keyed by the code in the list, so the original is searched
                    // by its present replacement. If A5 had become A6 and A6 is refused too, the
                    // key is A5 again and the entry changes to A5 -> A7; keyed by A6, later rows
                    // with A5 would still get A6.
                    const QString original = renumbered.key(code, code);
                    code = FreeCode(transaction, rule, code, row.CodePattern, QVariant());
                    renumbered.insert(original, code);
                    continue;
                }
                // The id is drawn from the generator inside the INSERT, so it is read back through
                // the code.
                itemId = firstValue(itemOfCode, QStringLiteral("IT_CODE"), code);
                created.insert(code, itemId);
            }
        } catch (const std::exception &) {
            // The loop goes on after a failure, although the run can no longer be committed, so
            // that one run lists the failures of the other rows as well.
            result.Errors.append({code, tr("Σφάλμα κατά την εισαγωγή είδους (") + description + u')'});
            continue;
        }
        if (!itemId.isValid())
            continue;
        try {
            // A barcode that is already stored gets no second row and causes no error. This also
            // covers a barcode repeated in the list, since the transaction sees its own inserts.
            if (!firstValue(barcodeRow, QStringLiteral("IT_BARCODE"), barcode).isValid()) {
                fb::Query insert(&transaction);
                insert.setSql(QStringLiteral(
                    "INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE, "
                    "IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, ITT_ID, IP_ACTIVE, DP_NO) VALUES "
                    "(GEN_ID(ITEMPRICE_SEQ, 1), :IT_BARCODE, :IT_DESC, :IT_DESC2, :VAT_CODE, 0, :IP_DATEVALID1, "
                    ":IP_UPDATETIME, 9, :IT_ID, :ITT_ID, 'A', :DP_NO)"));
                insert.setParam(QStringLiteral("IT_BARCODE"), barcode);
                insert.setParam(QStringLiteral("IT_DESC"), description);
                insert.setParam(QStringLiteral("IT_DESC2"), description);
                // ITEM refers to VAT by id while ITEMPRICE holds the VAT code, so the code is
                // fetched here. The price is stored as 0; the row's own price is not written.
                insert.setParam(QStringLiteral("VAT_CODE"), firstValue(vatCode, QStringLiteral("VAT_ID"), row.VatId));
                insert.setParam(QStringLiteral("IP_DATEVALID1"), now.date());
                insert.setParam(QStringLiteral("IP_UPDATETIME"), now);
                insert.setParam(QStringLiteral("IT_ID"), itemId);
                insert.setParam(QStringLiteral("ITT_ID"), row.ItemType);
                insert.setParam(QStringLiteral("DP_NO"), OptionalId(row.DpNo));
                insert.execute();
            }
        } catch (const std::exception &) {
            result.Errors.append({barcode, tr("Σφάλμα κατά την εισαγωγή τιμής (") + description + u')'});
        }
    }
    // One error from either step undoes the whole run, including the rows that succeeded.
    if (!result.Errors.isEmpty()) {
        transaction.rollback();
        return result;
    }
    transaction.commit();
    result.Committed = true;
    return result;
}
