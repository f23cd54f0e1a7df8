/*
 * Converts the settings of a POS group between the form the window works with and the form that is
 * stored: check boxes to bit flags or a digit text, and transaction series to lines of text. The
 * conversions come in pairs, one writing and one reading, and both halves must agree on bit,
 * position and separator. The functions keep no state and touch no database. The last one supplies
 * the column values a new group starts with.
 */
#include "PosGroupRules.h"

#include <QStringList>

namespace PosGroupRules {

// The bits are inverted: a set bit means the box is off, so flag 0 has all three on. Operator on,
// till lock off and drawer on give 0 | 2 | 0 = 2.
int PrintFlagOf(bool operatorInOut, bool tillLock, bool drawerOpen)
{
    return (operatorInOut ? 0 : 1) | (tillLock ? 0 : 2) | (drawerOpen ? 0 : 4);
}

// Reads the same inverted bits, so 2 gives back on, off, on. Higher bits are ignored here, and
// PrintFlagOf does not carry them over.
void PrintBoxesOf(int flag, bool &operatorInOut, bool &tillLock, bool &drawerOpen)
{
    operatorInOut = (flag & 1) == 0;
    tillLock = (flag & 2) == 0;
    drawerOpen = (flag & 4) == 0;
}

// Inverted like the print flag: zero price allowed and marked not allowed give 0 | 2 = 2, the
// value new groups start with.
int PriceFlagOf(bool zeroPriceAllowed, bool markedAllowed)
{
    return (zeroPriceAllowed ? 0 : 1) | (markedAllowed ? 0 : 2);
}

void PriceBoxesOf(int flag, bool &zeroPriceAllowed, bool &markedAllowed)
{
    zeroPriceAllowed = (flag & 1) == 0;
    markedAllowed = (flag & 2) == 0;
}

QString BarcodeCheckOf(bool ean13, bool ean8, bool ean14)
{
    QString text;
    // The order in this list fixes the digit positions that BarcodeChecksOf reads: EAN13 on, EAN8
    // off and EAN14 on give "101".
    for (const bool on : {ean13, ean8, ean14})
        text += on ? u'1' : u'0';
    return text;
}

// The length is tested before each character, so a short or empty text is valid and its missing
// positions count as off: "1" switches on EAN13 alone.
void BarcodeChecksOf(const QString &text, bool &ean13, bool &ean8, bool &ean14)
{
    ean13 = text.size() > 0 && text.at(0) == u'1';
    ean8 = text.size() > 1 && text.at(1) == u'1';
    ean14 = text.size() > 2 && text.at(2) == u'1';
}

QString TransactionSeriesText(const QList<TTransactionSeries> &rows)
{
    QStringList lines;
    for (const TTransactionSeries &row : rows) {
        // A null series means none was chosen, and the code gets no line at all. Zero is a valid
        // series and is written; negative or non-numeric values are skipped. Series 5 for A, null
        // for B and 0 for C give "A=5" and "C=0", with no line break after the last.
        if (row.SeriesId.isNull())
            continue;
        bool ok = false;
        const qint32 series = row.SeriesId.toInt(&ok);
        if (ok && series >= 0)
            lines << QStringLiteral("%1=%2").arg(row.Code).arg(series);
    }
    return lines.join(QStringLiteral("\r\n"));
}

QMap<QString, qint32> ParseTransactionSeries(const QString &text)
{
    QMap<QString, qint32> series;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Splitting at the line feed and dropping a carriage return accepts both kinds of line
        // ending.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without an equals sign (-1) and those with an empty code (0).
        if (equals <= 0)
            continue;
        bool ok = false;
        const qint32 id = line.mid(equals + 1).trimmed().toInt(&ok);
        // Spaces around the number are tolerated, but the code is kept exactly as written. If a
        // code occurs twice, the later line wins.
        if (ok)
            series.insert(line.left(equals), id);
    }
    return series;
}

// Pairs of column name and value. Yes and no are stored as the letters T and F and not as
// booleans, while modes, limits and flags are numbers.
QList<QPair<QString, QVariant>> NewGroupDefaults()
{
    const QString no = QStringLiteral("F");
    const QString yes = QStringLiteral("T");
    return {{QStringLiteral("PS_SCROLLMESSAGE"), QStringLiteral("*** KESTRANO *** ORVANTA Retail Applications ")},
            {QStringLiteral("PS_DISPLAYTIMER"), 30},
            {QStringLiteral("PS_INPUTDESC"), no},
            {QStringLiteral("PS_INPUTPRICE"), no},
            {QStringLiteral("PS_INPUTQUANT"), no},
            {QStringLiteral("PS_LINEQUANTLIMIT"), 0},
            {QStringLiteral("PS_LINEDEBITLIMIT"), 0},
            {QStringLiteral("PS_ZEROITEMVALUE"), no},
            {QStringLiteral("PS_ZEROTOTALCLOSE"), no},
            {QStringLiteral("PS_MAXCANCEL"), 0},
            {QStringLiteral("PS_AUTODRAWER"), yes},
            {QStringLiteral("PS_DRAWERMODE"), 1},
            {QStringLiteral("PS_TOUCHSCREEN"), no},
            {QStringLiteral("PS_BARCODECHECK"), QString()},
            {QStringLiteral("PS_PRINTMODE"), 0},
            {QStringLiteral("PS_EUROMODE"), 2},
            {QStringLiteral("PS_TRACE"), no},
            {QStringLiteral("PS_SWEEP1"), yes},
            {QStringLiteral("PS_SWEEP2"), yes},
            {QStringLiteral("PS_SWEEPDAYS"), 14},
            {QStringLiteral("PS_BONUSMODE"), 0},
            {QStringLiteral("PS_KEYBOARD"), 0},
            {QStringLiteral("PS_TOUCHMODE"), 0},
            {QStringLiteral("PS_PRICEFLAG"), 2},
            {QStringLiteral("PS_PRINTFLAG"), 0},
            {QStringLiteral("PS_TYPE"), 0},
            {QStringLiteral("PS_BEEPONSCAN"), no},
            {QStringLiteral("PS_OPERXREPORT"), no},
            {QStringLiteral("PS_DAILY"), no},
            {QStringLiteral("PS_DAILYPRINT"), 0},
            {QStringLiteral("PS_AUTODREPORTPRINT"), no},
            {QStringLiteral("PS_CALCLOGIN"), no},
            {QStringLiteral("PS_NOLOYONFOOTER2"), no},
            {QStringLiteral("PS_WAITONREC"), no},
            {QStringLiteral("PS_AUTOPOPUPMATERIAL"), no},
            {QStringLiteral("PS_AUTOCREATEPRODUCTDOC"), no},
            {QStringLiteral("PS_ABUYPRICE"), no},
            {QStringLiteral("PS_MATERIALPACKING"), no},
            {QStringLiteral("PS_REPLACEMATERIALPRODUCT"), no},
            {QStringLiteral("PS_AUTODISCOUNTMATERIAL"), no},
            {QStringLiteral("PS_CALCVAT"), no},
            {QStringLiteral("PS_ZEROPAY"), no},
            {QStringLiteral("PS_GRAPHMODE"), no},
            {QStringLiteral("PS_ASKDISCOUNT"), no},
            {QStringLiteral("PS_MODESTOTAL"), no},
            {QStringLiteral("PS_PRINTERWIDTH"), 1},
            {QStringLiteral("PS_PRINTERENTER"), 1},
            {QStringLiteral("PS_PERIODREP"), no},
            {QStringLiteral("PS_ORDERLIMIT"), 0},
            {QStringLiteral("PS_FONTSIZE"), 3},
            {QStringLiteral("PS_COUPONPRINT"), 0},
            {QStringLiteral("PS_CGRAPHMODE"), no},
            {QStringLiteral("PS_SHOWSELLER"), no},
            {QStringLiteral("PS_SHOWPOINTS"), no}};
}

} // namespace PosGroupRules
