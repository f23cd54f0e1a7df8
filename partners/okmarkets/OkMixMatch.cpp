#include "OkMixMatch.h"

#include <core/workbook/PartnerWorkbook.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>
#include <core/text/textparsers.h>

namespace OkMixMatch {

namespace {

const QChar Separator(0x1E);

int IntegerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

QStringList ReadOfferLines(TWorkbookFile &book)
{
    book.SelectSheet(1);
    const int rows = book.UsedRowCount();
    QStringList lines;
    // The text read last in columns 1 to 10.
    QString last[11];
    const auto read = [&book, &last](int row, int column) {
        const QString text = book.Text(row, column);
        if (!text.isEmpty())
            last[column] = text;
    };
    for (int row = 4; row <= rows; ++row) {
        read(row, 1);
        const QString kind = last[1].trimmed();
        if (kind == u"g") {
            for (const int column : {2, 7, 8, 9, 10})
                read(row, column);
        } else if (kind == u"l") {
            read(row, 5);
            const QString code = book.Text(row, 4).trimmed();
            if (!code.isEmpty())
                lines << QStringList{last[2], last[7], last[8], last[9], last[10], code, last[5]}.join(Separator);
        }
    }
    return lines;
}

TOffer ParseOfferLine(const QString &line, const TOffer &previous)
{
    const QString text = line.trimmed();
    QString f[8];
    qsizetype pos = 0;
    for (int i = 1; i <= 7; ++i)
        NextCsvToken(pos, text, f[i], Separator);
    TOffer offer = previous;
    offer.SupplierCode = f[6];
    offer.Description = f[7];
    if (f[5] == u"1") {
        offer.Type = 4;
        offer.Value = IntegerOr(f[3], 0);
        offer.Quantity = IntegerOr(f[2], 1);
    } else if (f[5] == u"2") {
        offer.Type = 2;
        offer.Value = TextToFloat(f[4]);
        offer.Quantity = IntegerOr(f[2], 1);
    }
    return offer;
}

void ReplaceOffers(fb::Transaction &transaction, const QStringList &lines, const QDateTime &now,
                   const std::function<void(const QString &)> &log)
{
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
    for (const QString &line : lines) {
        const TOffer offer = ParseOfferLine(line, previous);
        previous = offer;
        const QString desc = offer.Description.left(19);
        const qint64 groupId = fb::GeneratorValue(transaction, QStringLiteral("GIFTGROUP_SEQ"));
        group.setParam(QStringLiteral("GG"), groupId);
        group.setParam(QStringLiteral("DESCR"), desc);
        group.execute();
        barcodes.setParam(QStringLiteral("SCODE"), offer.SupplierCode);
        barcodes.execute();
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
        transaction.commitRetaining();
    }
}

int ImportWorkbook(fb::Transaction &transaction, const QString &fileName, const QDateTime &now,
                   const std::function<void(const QString &)> &log)
{
    QStringList lines;
    {
        TWorkbookFile book(fileName);
        lines = ReadOfferLines(book);
    }
    ReplaceOffers(transaction, lines, now, log);
    return static_cast<int>(lines.size());
}

} // namespace OkMixMatch
