/*
 * Turns the offer sheet into rows of the four GIFT tables. ReadOfferLines flattens the sheet into
 * joined text lines and remembers the row each value came from; ParseOfferLine splits such a line
 * again and checks its numbers; ReplaceOffers empties the tables and writes the offers one by one.
 * The field order is shared by the joining, the splitting and FieldColumns, so a change to one
 * needs the same change in the others. Values carry forward twice: empty cells while reading, and
 * unknown offer kinds while parsing.
 */
#include "OkMixMatch.h"

#include <core/workbook/PartnerWorkbook.h>
#include <partners/ordering/PartnerFileFields.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace OkMixMatch {

namespace {

// A control character is used so that commas, semicolons and quotes in a description do not act as
// field separators.
const QChar Separator(0x1E);

// The name a refusal gives the sheet column.
QString ColumnField(int column)
{
    // This text is also a key: ReplaceOffers compares it with the Field of a refusal to find the
    // row, so both sides must build it here.
    return QCoreApplication::translate("TOKMixMatchForm", "στήλη %1").arg(column);
}

// A value of the offer columns: a whole number when whole is set, at most the 15
// integer digits of NUMERIC(18,3).
double OfferNumber(const QString &text, bool whole, int column)
{
    TPartnerNumberRule rule;
    rule.IntegerDigits = 15;
    const QString field = ColumnField(column);
    const double value = RequirePartnerNumber(text, rule, field);
    // A fraction such as 2.5 is refused here rather than rounded.
    if (whole && value != std::floor(value))
        throw ERefusedField(field, QCoreApplication::translate("TOKMixMatchForm", "δεν είναι ακέραιος ")
                                       + u'«' + text.trimmed() + u'»');
    return value;
}

// The sheet column of each field of an offer line.
constexpr int FieldColumns[8] = {0, 2, 7, 8, 9, 10, 4, 5};

} // namespace

QList<TOfferLine> ReadOfferLines(TWorkbookFile &book)
{
    book.SelectSheet(1);
    const int rows = book.UsedRowCount();
    QList<TOfferLine> lines;
    // The text read last in columns 1 to 10, and its row.
    QString last[11];
    int lastRow[11] = {};
    const auto read = [&book, &last, &lastRow](int row, int column) {
        const QString text = book.Text(row, column);
        if (!text.isEmpty()) {
            last[column] = text;
            lastRow[column] = row;
        }
    };
    // The kind is carried down like the other values, so a row with an empty first column after an
    // "l" row is read as another "l" row.
    for (int row = 4; row <= rows; ++row) {
        read(row, 1);
        const QString kind = last[1].trimmed();
        if (kind == u"g") {
            for (const int column : {2, 7, 8, 9, 10})
                read(row, column);
        } else if (kind == u"l") {
            // Read before the code is tested, so a description on a row without a supplier code
            // still carries down to the rows below.
            read(row, 5);
            const QString code = book.Text(row, 4).trimmed();
            if (code.isEmpty())
                continue;
            TOfferLine line;
            line.Text = QStringList{last[2], last[7], last[8], last[9], last[10], code, last[5]}.join(Separator);
            // Field 6 is the supplier code, which is never carried down, so its row is the current
            // one; the others may come from a row further up.
            for (int field = 1; field <= 7; ++field)
                line.Rows[field] = field == 6 ? row : lastRow[FieldColumns[field]];
            lines << line;
        }
    }
    return lines;
}

TOffer ParseOfferLine(const QString &line, const TOffer &previous)
{
    // Trimming leaves 0x1E alone, since Qt does not count it as white space, so empty leading
    // fields keep their place.
    const QString text = line.trimmed();
    QString f[8];
    qsizetype pos = 0;
    for (int i = 1; i <= 7; ++i)
        NextCsvToken(pos, text, f[i], Separator);
    // Starting from a copy is what lets an unknown kind inherit type, value and quantity. On the
    // first line that means the zeros of a default TOffer.
    TOffer offer = previous;
    offer.SupplierCode = f[6];
    offer.Description = f[7];
    // Kind "1" is stored as type 4 with the value of column 8, kind "2" as type 2 with that of
    // column 9. The unused value column is not checked, so it may be empty.
    if (f[5] == u"1") {
        offer.Type = 4;
        offer.Value = OfferNumber(f[3], true, 8);
        offer.Quantity = OfferNumber(f[2], true, 7);
    } else if (f[5] == u"2") {
        offer.Type = 2;
        offer.Value = OfferNumber(f[4], false, 9);
        offer.Quantity = OfferNumber(f[2], true, 7);
    }
    return offer;
}

int ReplaceOffers(fb::Transaction &transaction, const QList<TOfferLine> &lines, const QString &fileName,
                  const QDateTime &now, const std::function<void(const QString &)> &log)
{
    // Rows that refer to a group or gift go before the rows they refer to. Each delete is
    // committed, so a later database error does not bring the old offers back.
    for (const char *table : {"GIFTITEM", "GIFTDETAIL", "GIFT", "GIFTGROUP"}) {
        fb::Query empty(&transaction, QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        empty.execute();
        transaction.commitRetaining();
    }
    fb::Query group(&transaction, QStringLiteral("INSERT INTO GIFTGROUP (GG_ID, GG_DESC) VALUES (:GG, :DESCR)"));
    fb::Query barcodes(&transaction, QStringLiteral("SELECT DISTINCT IP.IT_BARCODE FROM ITEM IT LEFT JOIN ITEMPRICE IP "
                                                    "ON IP.IT_ID = IT.IT_ID WHERE IT.IT_SUPCODE = :SCODE"));
    fb::Query item(&transaction, QStringLiteral("INSERT INTO GIFTITEM (GI_ID, GG_ID, GI_BARCODE) VALUES (:GI, :GG, :BC)"));
    fb::Query gift(&transaction, QStringLiteral("INSERT INTO GIFT (GF_ID, GF_DESC, GF_TYPE, GF_VAL1, GF_VAL2, "
                                                "GF_DATESTART, GF_DATEEND, GG_ID) VALUES (:GF, :DESCR, :TYPE, :VAL1, 0, "
                                                ":START, :FINISH, :GG)"));
    fb::Query detail(&transaction, QStringLiteral("INSERT INTO GIFTDETAIL (GD_ID, GF_ID, GG_ID, GD_QUANT) VALUES (:GD, "
                                                  ":GF, :GG, :QUANT)"));
    TOffer previous;
    int stored = 0;
    for (const TOfferLine &line : lines) {
        TOffer offer;
        try {
            offer = ParseOfferLine(line.Text, previous);
        } catch (const ERefusedField &refused) {
            // The row of the refused cell, which may be the offer's "g" row.
            int row = line.Rows[6];
            // The default is the product row. A refusal of column 8 matches field 3 and gives
            // Rows[3], normally the "g" row that holds the cell.
            for (int field = 1; field <= 7; ++field) {
                if (refused.Field == ColumnField(FieldColumns[field]))
                    row = line.Rows[field];
            }
            if (log)
                log(RefusedLineText(fileName, row, refused.Field, refused.Refusal));
            // Skips before a key is drawn or a row written, and leaves previous at the last
            // accepted offer.
            continue;
        }
        previous = offer;
        // The shortened text goes to both the group and the gift; the log line below shows the
        // description whole.
        const QString desc = offer.Description.left(19);
        const qint64 groupId = fb::GeneratorValue(transaction, QStringLiteral("GIFTGROUP_SEQ"));
        group.setParam(QStringLiteral("GG"), groupId);
        group.setParam(QStringLiteral("DESCR"), desc);
        group.execute();
        barcodes.setParam(QStringLiteral("SCODE"), offer.SupplierCode);
        barcodes.execute();
        // The barcodes are collected first, so the select has been read to its end before the
        // inserts start.
        QList<QVariant> found;
        while (barcodes.next())
            found << barcodes.value(0);
        for (const QVariant &barcode : std::as_const(found)) {
            item.setParam(QStringLiteral("GI"), fb::GeneratorValue(transaction, QStringLiteral("GIFTITEM_SEQ")));
            item.setParam(QStringLiteral("GG"), groupId);
            item.setParam(QStringLiteral("BC"), barcode);
            item.execute();
        }
        const qint64 giftId = fb::GeneratorValue(transaction, QStringLiteral("GIFT_SEQ"));
        gift.setParam(QStringLiteral("GF"), giftId);
        gift.setParam(QStringLiteral("DESCR"), desc);
        gift.setParam(QStringLiteral("TYPE"), offer.Type);
        gift.setParam(QStringLiteral("VAL1"), offer.Value);
        gift.setParam(QStringLiteral("START"), now);
        // The time of day is kept: a run on 3 May at 10:00 ends its offers on 18 May at 10:00.
        gift.setParam(QStringLiteral("FINISH"), now.addDays(15));
        gift.setParam(QStringLiteral("GG"), groupId);
        gift.execute();
        detail.setParam(QStringLiteral("GD"), fb::GeneratorValue(transaction, QStringLiteral("GIFTDETAIL_SEQ")));
        detail.setParam(QStringLiteral("GF"), giftId);
        detail.setParam(QStringLiteral("GG"), groupId);
        detail.setParam(QStringLiteral("QUANT"), offer.Quantity);
        detail.execute();
        if (log)
            log(u' ' + offer.SupplierCode + QStringLiteral(" - ") + offer.Description);
        // Committed only once group, items, gift and detail are all written, so an offer is not
        // kept in part.
        transaction.commitRetaining();
        ++stored;
    }
    return stored;
}

int ImportWorkbook(fb::Transaction &transaction, const QString &fileName, const QDateTime &now,
                   const std::function<void(const QString &)> &log)
{
    QList<TOfferLine> lines;
    {
        // The inner block destroys the workbook object before the database work starts; only the
        // lines live on.
        TWorkbookFile book(fileName);
        lines = ReadOfferLines(book);
    }
    return ReplaceOffers(transaction, lines, QFileInfo(fileName).fileName(), now, log);
}

} // namespace OkMixMatch
