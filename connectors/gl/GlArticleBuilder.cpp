/*
 * Turns sales, payment and party rows into ledger lines and customer records, appended to m_lines
 * and m_customers. BuildSales and BuildPayments walk the rows in runs that form one document, so
 * the rows of a document must be adjacent. SetCurrentRows has to point at the row in hand before a
 * mask is expanded, since ExpandGLMask and FormatDocNumber read their columns through it. Finished
 * lines go through post, which cuts their texts to the field widths.
 */
#include "GlArticleBuilder.h"

#include <QCoreApplication>
#include <QSet>

namespace {

const QString S_RC_NO = QStringLiteral("RC_NO");
const QString S_RC_ID = QStringLiteral("RC_ID");
const QString S_DK_TYPE = QStringLiteral("DK_TYPE");
const QString S_DS_CODE = QStringLiteral("DS_CODE");

// A null row reads as empty text, so a mask letter whose row is not set expands to nothing.
QString col(const TGlRow *row, const char *name)
{
    return row ? row->text(QString::fromLatin1(name)) : QString();
}

// The account column chosen by the document side and the party's VAT rate set.
QString vatAccount(const TGlRow *row, const char *purch, const char *purch2, const char *sale, const char *sale2)
{
    if (!row)
        return {};
    // A sale with flag 2 gives the sale2 column. A side or flag other than 1 and 2 falls through
    // to an empty account.
    const qint64 side = row->integer(S_DK_TYPE);
    const qint64 flag = row->integer(QStringLiteral("ACC_VATFLAG"));
    if (side == 1 && flag == 1)
        return col(row, purch);
    if (side == 1 && flag == 2)
        return col(row, purch2);
    if (side == 2 && flag == 1)
        return col(row, sale);
    if (side == 2 && flag == 2)
        return col(row, sale2);
    return {};
}

// The Latin letter of a mask field; a Greek letter counts as the Latin one on its key.
QChar maskLetter(QChar c)
{
    // The two strings are paired by position and must keep the same length: Ξ at index 7 gives J.
    // Letters not listed are only put in upper case.
    static const QString greek = QStringLiteral("ΑΒΔΕΦΗΙΞΚΝΣ");
    static const QString latin = QStringLiteral("ABDEFHIJKNS");
    const QChar upper = c.toUpper();
    const int i = greek.indexOf(upper);
    return i >= 0 ? latin.at(i) : upper;
}

// Debit and credit factor of a row: DK_AC_CF on the purchase side, DK_AC_DF on the
// sales side, 0 (zero amounts) for any other kind.
double sideFactor(const TGlRow &row)
{
    // The factor can change the sign but not the side: a value of 124 with a factor of -1 is
    // posted as -124 in the column the kind selects.
    switch (row.integer(S_DK_TYPE)) {
    case 1:
        return double(row.integer(QStringLiteral("DK_AC_CF")));
    case 2:
        return double(row.integer(QStringLiteral("DK_AC_DF")));
    default:
        return 0;
    }
}

QString kepyo(const TGlRow &row)
{
    // Only the exact text T gives 1; an empty column counts as 0.
    return row.text(QStringLiteral("DS_KEPYO")) == u"T" ? QStringLiteral("1") : QStringLiteral("0");
}

// Places the amount of a net or VAT line: debit for kind 1, credit for kind 2. Other kinds leave
// the line untouched, so callers set both amounts to 0 first.
void setSide(TGlArticleLine &line, qint64 dkType, double amount)
{
    if (dkType == 1)
        line.DEBIT = amount;
    else if (dkType == 2)
        line.CREDIT = amount;
}

// Counterpart of setSide for the party line, which balances the article: a purchase of 100 net and
// 24 VAT with factor 1 debits 100 and 24 and credits the party with 124.
void setOppositeSide(TGlArticleLine &line, qint64 dkType, double amount)
{
    if (dkType == 1)
        line.CREDIT = amount;
    else if (dkType == 2)
        line.DEBIT = amount;
}

void setCrdFlag(TGlArticleLine &line)
{
    // Has to run after the amounts are set. A line with no debit gets 1, even when its credit is
    // zero as well.
    line.CRD_FLAG = line.DEBIT.value_or(0) != 0 ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace

TGlArticleBuilder::TGlArticleBuilder(TGlFileType fileType, bool glOverall) : m_type(fileType), m_overall(glOverall) {}

// Only the pointers are kept, so the rows must stay alive and in place as long as masks are
// expanded. BuildPayments passes the stored sales row on, so this also covers the rows of an
// earlier BuildSales.
void TGlArticleBuilder::SetCurrentRows(const TGlRow *salesRow, const TGlRow *paymentRow, bool processingPayments)
{
    m_sales = salesRow;
    m_payment = paymentRow;
    m_processingPayments = processingPayments;
}

const TGlRow *TGlArticleBuilder::processedRow() const
{
    return m_processingPayments ? m_payment : m_sales;
}

// Expands one field, given with its brackets: a letter that selects a column, then an optional
// length, or a start and a length. With an account of 30.00.01, [A] gives all of it, [A,2] gives
// 30 and [A,4,2] gives 00.
QString TGlArticleBuilder::ExpandMaskField(const QString &field) const
{
    const QString inner = field.mid(1, field.size() - 2).trimmed();
    if (inner.isEmpty())
        return {};
    int start = 1;
    int count = 255;
    const QStringList parts = inner.mid(1).split(QLatin1Char(','));
    // parts[0] is what stands between the letter and the first comma.
    auto readPart = [](const QString &text, int &target) {
        // A part that is empty or not a number keeps its default, so [A,,3] still starts at the
        // first character.
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            target = value;
    };
    if (parts.size() == 2) {
        readPart(parts.at(1), count);
    } else if (parts.size() >= 3) {
        readPart(parts.at(1), start);
        readPart(parts.at(2), count);
    }
    // A length of 0 means no limit in practice, the same as leaving it out.
    if (count == 0)
        count = 255;

    const TGlRow *row = processedRow();
    QString value;
    switch (maskLetter(inner.at(0)).unicode()) {
    case 'A':
        value = col(row, "DS_GLCODE");
        break;
    case 'B':
        // The item group has one account for purchases and one for sales; any other kind leaves
        // the field empty.
        if (m_sales && m_sales->integer(S_DK_TYPE) == 1)
            value = col(m_sales, "IGG_GLPURCODE");
        else if (m_sales && m_sales->integer(S_DK_TYPE) == 2)
            value = col(m_sales, "IGG_GLSALCODE");
        break;
    case 'C':
        value = vatAccount(m_sales, "VG_PURCH", "VG_PURCH2", "VG_SALE", "VG_SALE2");
        break;
    case 'D':
        value = vatAccount(m_sales, "VG_VATPURCH", "VG_VATPURCH2", "VG_VATSALE", "VG_VATSALE2");
        break;
    case 'E':
        value = col(row, "PA_GLCODE");
        break;
    case 'F':
        value = col(m_sales, "SL_GLCODE");
        break;
    case 'G':
        value = col(m_sales, "WH_GLCODE");
        break;
    case 'H':
        value = col(m_sales, "SD_GLCODE");
        break;
    case 'I':
        value = col(m_payment, "BK_GLACC");
        break;
    case 'J':
        // The look-up is supplied from outside and may be unset, in which case the field is empty.
        if (m_sales && FirstPayModeAccount) {
            try {
                value = FirstPayModeAccount(m_sales->integer(S_RC_ID), m_sales->integer(QStringLiteral("RC_POS")));
            } catch (...) {
                value.clear(); // a failing look-up gives an empty value
            }
        }
        break;
    case 'K':
        value = col(m_sales, "CA_GLCODE");
        break;
    case 'N':
        value = col(row, "RC_NO");
        // Number 0 marks a daily row, which has no document number to show.
        if (value == u"0")
            value.clear();
        break;
    case 'S':
        value = col(row, "DS_CODE");
        break;
    // An unknown letter is not an error; its field just disappears from the result.
    default:
        break;
    }
    // Start counts from 1 in the mask but from 0 in mid, and a start below 1 is raised to 1. A
    // start beyond the end gives an empty text.
    return value.mid(qMax(start, 1) - 1, count);
}

// Copies plain text as it is and replaces each bracketed field: with an account of 5501,
// 30-[A,1,2] becomes 30-55.
QString TGlArticleBuilder::ExpandGLMask(const QString &mask) const
{
    // Left to right: once a field is replaced its value is not scanned again, so a
    // stored account holding brackets cannot make the expansion run forever.
    QString result;
    QString rest = mask;
    while (true) {
        const int f = rest.indexOf(QLatin1Char('['));
        if (f < 0)
            break;
        // The search begins at the start of the rest, so a closing bracket that stands before the
        // opening one is found first and sends the loop to the other branch.
        const int c = rest.indexOf(QLatin1Char(']'));
        result += rest.left(f);
        if (f < c) {
            result += ExpandMaskField(rest.mid(f, c - f + 1));
            rest = rest.mid(c + 1);
        } else {
            // An opening bracket with no field after it becomes a parenthesis. Dropping it from
            // the rest is what lets the loop move on.
            result += QLatin1Char('(');
            rest = rest.mid(f + 1);
        }
    }
    return result + rest;
}

// Returns exactly 9 characters, padded with blanks or shortened. Shortening removes characters
// just before the number so that its digits survive: ABCDEF12345 loses F, then E, and ends as
// ABCD12345. This relies on the mask placing the number last.
QString TGlArticleBuilder::FormatDocNumber() const
{
    QString mask = col(processedRow(), "DS_GLMASK");
    if (mask.isEmpty())
        mask = QStringLiteral("[s][n]");
    QString text = ExpandGLMask(mask);
    // The length of the number as printed. It is 0 for a daily row, and then characters are
    // removed from the end of the text.
    const int k = ExpandGLMask(QStringLiteral("[n]")).size();
    while (text.size() > 9) {
        const int position = text.size() - k; // 1-based: the character before the number
        // Nothing stands before the number any more, so the number itself is longer than 9 and is
        // cut on the right.
        if (position < 1)
            return text.left(9);
        text.remove(position - 1, 1);
    }
    return text.leftJustified(9, QLatin1Char(' '));
}

QString TGlArticleBuilder::partyText(const TGlRow &row) const
{
    QString text = row.text(QStringLiteral("ACC_NAME"));
    // A daily row has no number to tell it apart, so its date is added to the name.
    if (row.text(S_RC_NO) == u"0")
        text += QLatin1Char('(') + row.value(QStringLiteral("RC_DATE")).toDate().toString(QStringLiteral("dd/MM/yyyy")) +
                QLatin1Char(')');
    return text;
}

// Takes the line by value, so the cuts affect only the stored copy and the caller can go on using
// its own line. Each line must be stored through here to keep the field widths.
void TGlArticleBuilder::post(TGlArticleLine line)
{
    line.GTM_TRCODE.truncate(25);
    line.GTM_GLCODE.truncate(25);
    line.GTM_COMMENT.truncate(39);
    line.GTM_DOC.truncate(9);
    line.GTM_TYPE.truncate(20);
    line.GTM_KEPYO.truncate(1);
    line.GTM_GGLCODE.truncate(25);
    line.CRD_FLAG.truncate(1);
    line.CASH_FISC_NO.truncate(15);
    line.ACC_CODE.truncate(25);
    m_lines.push_back(std::move(line));
}

void TGlArticleBuilder::BuildSales(const TGlRows &salesRows)
{
    if (IsCategoryC(m_type))
        buildSalesCategoryC(salesRows);
    else
        buildSalesFirstFamily(salesRows);
}

void TGlArticleBuilder::buildSalesFirstFamily(const TGlRows &rows)
{
    // Both columns are chosen by the same switch, so net and VAT come from the same set of
    // amounts.
    const bool typeB = m_type == TGlFileType::EpsilonB;
    const QString netCol = m_overall ? QStringLiteral("IS_NETVALUE2") : QStringLiteral("IS_NETVALUE");
    const QString vatCol = m_overall ? QStringLiteral("IS_VATVALUE2") : QStringLiteral("IS_VATVALUE");
    // These outlive a single document because EpsilonB compares each document with the one before
    // it.
    QString lastDate, lastNo, lastFisc;
    qint64 lastKey = 0;
    bool haveLast = false;
    size_t i = 0;
    while (i < rows.size()) {
        const TGlRow &first = rows[i];
        // Must come before partyText and the mask calls below, as FormatDocNumber reads the row
        // set here.
        SetCurrentRows(&first, nullptr, false);
        const QString dsCode = first.text(S_DS_CODE);
        const QString rcNo = first.text(S_RC_NO);
        const qint64 dkType = first.integer(S_DK_TYPE);
        const qint64 rcId = first.integer(S_RC_ID);
        const bool g = first.text(QStringLiteral("DS_GACCFLAG")) == u"T";
        const double f = sideFactor(first);
        const QString party = partyText(first);
        const QDate date = first.value(QStringLiteral("RC_DATE")).toDate();
        const QString doc = FormatDocNumber();

        // Lines are held back one step: pending starts as the party line and later holds the VAT
        // line of the last row, and it is stored when the next row or the end of the document
        // comes.
        TGlArticleLine pending;
        pending.GTM_TRCODE = first.text(QStringLiteral("DS_GLTRCODE"));
        pending.GTM_GLCODE = first.text(QStringLiteral("ACC_GLCODE"));
        // The party's own account is used as it stands. The mask in DS_GLACC takes its place when
        // that account is empty or the flag in DS_GACCFLAG demands it.
        if (pending.GTM_GLCODE.isEmpty() || g)
            pending.GTM_GLCODE = ExpandGLMask(first.text(QStringLiteral("DS_GLACC")));
        pending.GTM_COMMENT = party;
        pending.GTM_DATE = date;
        pending.GTM_DOC = doc;
        pending.GTM_TYPE = QStringLiteral("1");
        pending.DEBIT = 0;
        pending.CREDIT = 0;
        pending.GTM_GGLCODE = first.text(QStringLiteral("ACC_GLCODE"));
        pending.CASH_FISC_NO = first.text(QStringLiteral("TMP_FISCNO"));
        pending.ACC_CODE = first.text(QStringLiteral("ACC_CODE"));
        if (dkType == 1 || dkType == 2) {
            pending.NETVAULE = first.number(netCol) * f;
            pending.VATVALUE = first.number(vatCol) * f;
            pending.ALLALUE = first.number(QStringLiteral("RC_NVALUE")) * f;
            setOppositeSide(pending, dkType, first.number(QStringLiteral("RC_VALUE")) * f);
        }

        qint64 key = rcId;
        if (typeB) {
            const QString dateText = date.toString(QStringLiteral("dd/MM/yyyy"));
            const QString fisc = first.text(QStringLiteral("TMP_FISCNO"));
            // Neighbouring documents with the same date, number and fiscal number share the id of
            // the first: with ids 501 and 502 that match, the lines of both carry 501.
            if (haveLast && dateText == lastDate && rcNo == lastNo && fisc == lastFisc) {
                key = lastKey;
            } else {
                lastDate = dateText;
                lastNo = rcNo;
                lastFisc = fisc;
                lastKey = rcId;
                haveLast = true;
            }
        }
        pending.id = key;

        bool madePair = false;
        // A numbered document takes in its following rows, while a daily row with number 0 ends
        // after one pair. The first pass always matches its own row, so i advances and the outer
        // loop cannot stall.
        while (i < rows.size() && (!madePair || rows[i].text(S_RC_NO) != u"0")) {
            const TGlRow &row = rows[i];
            if (row.text(S_DS_CODE) != dsCode || row.text(S_RC_NO) != rcNo)
                break;
            if (row.integer(S_RC_ID) != rcId || row.integer(S_DK_TYPE) != dkType)
                break;
            SetCurrentRows(&row, nullptr, false);

            TGlArticleLine net;
            // For EpsilonB two rows give net, net and the last VAT line. The other types give
            // party, net, VAT, net, VAT. The first net line of EpsilonB keeps the fiscal number of
            // the party line this way.
            if (typeB)
                net = pending; // the pending record is overwritten, keeping what the net line does not set
            else
                post(pending);
            net.GTM_TRCODE = row.text(QStringLiteral("DS_GLTRCODE"));
            // The account mask is stored in four parts and joined before expansion, so a bracketed
            // field may run across two parts.
            net.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("DS_GLTRPRT1")) + row.text(QStringLiteral("DS_GLTRPRT2")) +
                                          row.text(QStringLiteral("DS_GLTRPRT3")) + row.text(QStringLiteral("DS_GLTRPRT4")));
            net.GTM_COMMENT = party;
            net.GTM_DATE = date;
            net.GTM_DOC = doc;
            net.GTM_TYPE = QStringLiteral("1");
            net.DEBIT = 0;
            net.CREDIT = 0;
            net.GTM_GGLCODE = row.text(QStringLiteral("ACC_GLCODE"));
            net.GTM_KEPYO = kepyo(row);
            net.ACC_CODE = row.text(QStringLiteral("ACC_CODE"));
            // Other kinds keep zero amounts, and the three value fields are not set here.
            if (dkType == 1 || dkType == 2) {
                net.NETVAULE = row.number(netCol) * f;
                net.VATVALUE = row.number(vatCol) * f;
                net.ALLALUE = row.number(QStringLiteral("RC_NVALUE")) * f;
                setSide(net, dkType, row.number(netCol) * f);
            }
            net.id = typeB ? key : rcId;
            post(net);

            TGlArticleLine vat;
            vat.GTM_TRCODE = net.GTM_TRCODE;
            vat.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("DS_GLVATPRT1")) + row.text(QStringLiteral("DS_GLVATPRT2")) +
                                          row.text(QStringLiteral("DS_GLVATPRT3")) + row.text(QStringLiteral("DS_GLVATPRT4")));
            vat.GTM_COMMENT = party;
            vat.GTM_DATE = date;
            vat.GTM_DOC = doc;
            vat.GTM_TYPE = QStringLiteral("1");
            vat.DEBIT = 0;
            vat.CREDIT = 0;
            setSide(vat, dkType, row.number(vatCol) * f);
            vat.id = net.id;
            // Not stored yet: the next pass or the post after the loop decides what becomes of it.
            pending = vat;
            madePair = true;
            ++i;
        }
        // Stores the VAT line of the last row, which no further pass will pick up.
        post(pending);
    }
}

// Writes one party line for each document, then a net and a VAT line for each of its rows. Unlike
// the first family it stores each line at once, so nothing is held back between rows.
void TGlArticleBuilder::buildSalesCategoryC(const TGlRows &rows)
{
    const QString netCol = m_overall ? QStringLiteral("IS_NETVALUE2") : QStringLiteral("IS_NETVALUE");
    const QString vatCol = m_overall ? QStringLiteral("IS_VATVALUE2") : QStringLiteral("IS_VATVALUE");
    size_t i = 0;
    while (i < rows.size()) {
        const TGlRow &first = rows[i];
        SetCurrentRows(&first, nullptr, false);
        const QString dsCode = first.text(S_DS_CODE);
        const QString rcNo = first.text(S_RC_NO);
        const qint64 dkType = first.integer(S_DK_TYPE);
        const qint64 rcId = first.integer(S_RC_ID);
        const bool g = first.text(QStringLiteral("DS_GACCFLAG")) == u"T";
        const double f = sideFactor(first);
        const QString party = partyText(first);
        const QDate date = first.value(QStringLiteral("RC_DATE")).toDate();
        const QString doc = FormatDocNumber();
        // The totals are read from the first row only and serve the whole document, so its rows
        // are expected to repeat them.
        const double value = first.number(QStringLiteral("RC_VALUE"));
        const double netTotal = first.number(QStringLiteral("RC_NVALUE"));
        // The net and VAT every line of the article carries: a document's totals; a
        // daily row stands for one VAT rate of the day, so its own net and the rest
        // of its gross (the documents' average net belongs to no rate).
        const double articleNet = rcNo == u"0" ? first.number(netCol) : netTotal;

        // Fields every line of the document carries.
        auto common = [&](const TGlRow &row) {
            TGlArticleLine line;
            line.GTM_TRCODE = row.text(QStringLiteral("DS_GLTRCODE"));
            line.GTM_COMMENT = party;
            line.GTM_DATE = date;
            line.GTM_DOC = doc;
            line.GTM_TYPE = QStringLiteral("0");
            line.GTM_KEPYO = kepyo(row);
            line.DEBIT = 0;
            line.CREDIT = 0;
            line.GTM_GGLCODE = row.text(QStringLiteral("ACC_CODE"));
            line.id = rcId;
            // With a value of 124 and an article net of 100, each line carries 100 and 24,
            // whatever its own row amounts to.
            if (dkType == 1 || dkType == 2) {
                line.NETVAULE = articleNet * f;
                line.VATVALUE = (value - articleNet) * f;
            }
            return line;
        };

        TGlArticleLine partyLine = common(first);
        partyLine.GTM_GLCODE = first.text(QStringLiteral("ACC_GLCODE"));
        if (partyLine.GTM_GLCODE.isEmpty() || g)
            partyLine.GTM_GLCODE = ExpandGLMask(first.text(QStringLiteral("DS_GLACC")));
        if (dkType == 1 || dkType == 2) {
            partyLine.ALLALUE = netTotal * f;
            setOppositeSide(partyLine, dkType, value * f);
        }
        // Read after the side is set, so it is the amount for a sale and 0 for a purchase.
        partyLine.ISVALUE = partyLine.DEBIT;
        partyLine.CASH_FISC_NO = first.text(QStringLiteral("TMP_FISCNO"));
        // Depends on the debit set above, so it comes just before the line is stored.
        setCrdFlag(partyLine);
        post(partyLine);

        bool madePair = false;
        // Rows with number 0 make an article each, so the loop stops after one pair for them. The
        // first pass always takes its own row, which keeps the outer loop moving.
        while (i < rows.size() && (!madePair || rows[i].text(S_RC_NO) != u"0")) {
            const TGlRow &row = rows[i];
            if (row.text(S_DS_CODE) != dsCode || row.text(S_RC_NO) != rcNo)
                break;
            if (row.integer(S_RC_ID) != rcId || row.integer(S_DK_TYPE) != dkType)
                break;
            // The masks below must see this row and not the first one, since its VAT group and
            // item accounts can differ.
            SetCurrentRows(&row, nullptr, false);

            TGlArticleLine net = common(row);
            net.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("DS_GLTRPRT1")) + row.text(QStringLiteral("DS_GLTRPRT2")) +
                                          row.text(QStringLiteral("DS_GLTRPRT3")) + row.text(QStringLiteral("DS_GLTRPRT4")));
            net.ISVALUE = row.number(QStringLiteral("IS_VALUE"));
            if (dkType == 1 || dkType == 2)
                net.ALLALUE = netTotal * f;
            // The entry amount is the row's own net, unlike the net value from common, which
            // belongs to the whole article.
            setSide(net, dkType, row.number(netCol) * f);
            setCrdFlag(net);
            post(net);

            TGlArticleLine vat = common(row);
            vat.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("DS_GLVATPRT1")) + row.text(QStringLiteral("DS_GLVATPRT2")) +
                                          row.text(QStringLiteral("DS_GLVATPRT3")) + row.text(QStringLiteral("DS_GLVATPRT4")));
            setSide(vat, dkType, row.number(vatCol) * f);
            setCrdFlag(vat);
            post(vat);
            madePair = true;
            ++i;
        }
    }
}

// Every line of a payment takes its transaction code from the pay mode, and the
// files need an integer there: the pay modes that lack one are named all at once.
void TGlArticleBuilder::checkPaymentSettings(const TGlRows &rows)
{
    QStringList problems;
    QSet<QString> named;
    for (const TGlRow &row : rows) {
        // The code may itself be a mask, so the row has to be current before it is expanded.
        SetCurrentRows(m_sales, &row, true);
        // Cut to the same 25 characters as in post, so the check judges the code that would be
        // stored.
        const QString code = ExpandGLMask(row.text(QStringLiteral("PM_GLTRCODE"))).left(25);
        if (IsGlTransactionCode(code))
            continue;
        const QString payMode = row.text(QStringLiteral("PM_CODE"));
        const QString description = row.text(QStringLiteral("PM_DESC"));
        // Many payments can share one pay mode, which is reported once. The line break between
        // code and description keeps pairs such as 1 with 23 and 12 with 3 apart.
        if (named.contains(payMode + QLatin1Char('\n') + description))
            continue;
        named.insert(payMode + QLatin1Char('\n') + description);
        // A blank code and a code that is not an integer get different messages, because the user
        // has to correct them differently.
        if (code.trimmed().isEmpty())
            problems << QCoreApplication::translate("TArticlePrintForm",
                                                    "Ο τρόπος πληρωμής %1 '%2' έχει λογαριασμό λογιστικής αλλά του λείπει "
                                                    "ο κωδικός κίνησης")
                            .arg(payMode, description);
        else
            problems << QCoreApplication::translate("TArticlePrintForm",
                                                    "Ο κωδικός κίνησης '%1' του τρόπου πληρωμής %2 '%3' δεν είναι "
                                                    "ακέραιος αριθμός")
                            .arg(code, payMode, description);
    }
    // Thrown only after all rows are read, so a single attempt lists each pay mode that needs
    // attention.
    if (!problems.isEmpty())
        throw TGlSettingsError(QCoreApplication::translate("TArticlePrintForm",
                                                           "Δεν γράφτηκε κανένα αρχείο. Διορθώστε τις ρυθμίσεις "
                                                           "λογιστικής:") +
                               QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
}

// Writes two lines for each payment row, one for the party and one for the means of payment, with
// equal amounts on opposite sides. A purchase payment of 50 with factor 1 debits the party with 50
// and credits the means with 50.
void TGlArticleBuilder::BuildPayments(const TGlRows &rows)
{
    // Runs before the first payment line is stored, so a settings error leaves no partial set of
    // payments behind.
    checkPaymentSettings(rows);
    const bool categoryC = IsCategoryC(m_type);
    size_t i = 0;
    while (i < rows.size()) {
        const QString rcNo = rows[i].text(S_RC_NO);
        const qint64 dkType = rows[i].integer(S_DK_TYPE);
        // Read once from the first row, so it decides the party account for the whole run.
        const bool g = rows[i].text(QStringLiteral("DS_GACCFLAG")) == u"T";
        // Numbers the payments within a run, starting again at 2 for each new document; the sales
        // lines use 0 or 1 as their type.
        int k = 2;
        while (i < rows.size() && rows[i].text(S_RC_NO) == rcNo && rows[i].integer(S_DK_TYPE) == dkType) {
            const TGlRow &row = rows[i];
            // The sales row is passed on unchanged, so mask letters that read it see the row set
            // last.
            SetCurrentRows(m_sales, &row, true);
            const double value = row.number(QStringLiteral("PT_VALUE"));
            // Kinds 1 and 2 are multiplied by their factor; other kinds keep the plain value.
            double amount = value;
            if (dkType == 1)
                amount = value * double(row.integer(QStringLiteral("DK_AC_CF")));
            else if (dkType == 2)
                amount = value * double(row.integer(QStringLiteral("DK_AC_DF")));

            TGlArticleLine line;
            line.GTM_TRCODE = ExpandGLMask(row.text(QStringLiteral("PM_GLTRCODE")));
            line.GTM_COMMENT = partyText(row);
            line.GTM_DATE = row.value(QStringLiteral("RC_DATE")).toDate();
            line.GTM_DOC = FormatDocNumber();
            line.GTM_TYPE = QString::number(k);
            line.DEBIT = 0;
            line.CREDIT = 0;
            line.id = row.integer(S_RC_ID);
            if (categoryC) {
                line.GTM_GGLCODE = row.text(QStringLiteral("ACC_CODE"));
                line.GTM_KEPYO = kepyo(row);
                line.NETVAULE = 0;
                line.VATVALUE = 0;
            }

            // Both lines start from the same base, so they share the type number, document, date
            // and id.
            TGlArticleLine partyLine = line;
            if (g) {
                partyLine.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("DS_GLACC")));
            } else {
                // Here the party's account is expanded as a mask, whereas the sales lines take it
                // as it stands. The pay mode's PM_GLACC is used when the result is empty.
                partyLine.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("ACC_GLCODE")));
                if (partyLine.GTM_GLCODE.isEmpty())
                    partyLine.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("PM_GLACC")));
            }
            // Kinds 1 and 3 debit the party, 2 and 4 credit it; the means line takes the other side.
            const bool partyDebit = dkType == 1 || dkType == 3;
            // An unknown kind still stores both lines, with zero amounts.
            const bool known = dkType >= 1 && dkType <= 4;
            if (known)
                (partyDebit ? partyLine.DEBIT : partyLine.CREDIT) = amount;
            if (categoryC)
                setCrdFlag(partyLine);
            post(partyLine);

            TGlArticleLine means = line;
            means.GTM_GLCODE = ExpandGLMask(row.text(QStringLiteral("PM_GLCODE")));
            if (known)
                (partyDebit ? means.CREDIT : means.DEBIT) = amount;
            if (categoryC)
                setCrdFlag(means);
            post(means);

            ++i;
            // The type stays a single digit: eight payments use 2 to 9 and the ninth gets 2 again.
            k = k == 9 ? 2 : k + 1;
        }
    }
}

// Makes one customer for each run of equal ACC_ID values. Only neighbours are compared, so the
// rows must be grouped by that column: ids 7, 7, 9, 7 give three customers.
void TGlArticleBuilder::BuildParties(const TGlRows &rows)
{
    // Lets the first row through even when its ACC_ID is 0, the starting value of previous.
    bool first = true;
    qint64 previous = 0;
    for (const TGlRow &row : rows) {
        const qint64 accId = row.integer(QStringLiteral("ACC_ID"));
        if (!first && accId == previous)
            continue;
        first = false;
        previous = accId;
        TGlCustomer c;
        // The customer texts are cut here because they do not pass through post.
        c.CODE = row.text(QStringLiteral("ACC_CODE")).left(15);
        c.NAME = row.text(QStringLiteral("ACC_NAME")).left(39);
        c.AFM = row.text(QStringLiteral("ACC_AFM")).left(9);
        c.KEPYO = QStringLiteral("1");
        c.YPOXR = QStringLiteral("1");
        c.ADDRESS = row.text(QStringLiteral("ACC_ADDR1")).left(39);
        c.CITY = row.text(QStringLiteral("ACC_AREA")).left(19);
        c.ZIP = row.text(QStringLiteral("ACC_ZIP")).left(6);
        c.PHONE = row.text(QStringLiteral("ACC_PHONE1")).left(15);
        c.FAX = row.text(QStringLiteral("ACC_FAX")).left(15);
        m_customers.push_back(c);
    }
}
