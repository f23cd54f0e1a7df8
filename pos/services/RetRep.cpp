/*
 * Builds a till's daily cash report from the receipts in the database, as styled lines of
 * fixed-width text. BuildDailyCashReport makes a TRetRepRun, whose Run reads the kind, sets the
 * time window and the series list, and then calls the section methods of that kind, which append
 * to one shared list of lines. The sections build their SQL from that shared state, so it has to
 * be set before the first of them runs. Where and Bind work as a pair: one writes the named
 * parameters into the statement, the other fills them in. Column widths in the sections add up to
 * 32 characters plus ExtraWidth, the width the headings are centred on.
 */
#include "RetRep.h"

#include <core/data/ReturnSign.h>
#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Subtitle goes under the report's heading and Prefix becomes the FilePrefix of the result.
struct TKindInfo
{
    const char16_t *Subtitle;
    const char16_t *Prefix;
};

// Entry n - 1 belongs to report kind n, so the order must match the cases in Run: kind 4 takes
// Kinds[3], the VAT analysis. A new kind needs both an entry here and a case there.
const TKindInfo Kinds[] = {
    {u"( Σύνολα Ημέρας )", u"RCash"},     {u"( Σύνολα Πληρωμών )", u"RPaym"},
    {u"( Ανάλυση Κινήσεων )", u"RTran"},  {u"( Ανάλυση Φ.Π.Α. )", u"RFPA"},
    {u"( Ανάλυση Τμημάτων )", u"RDep"},   {u"( Σύνολα Χειριστή )", u"RClrk"},
    {u"( Σύνολα Πωλητών )", u"RSelr"},    {u"( Σύνολα Ειδών )", u"RItm"},
    {u"( Ανάλυση ανά Σειρά )", u"RDoc"},  {u"( Προοδευτική Ανάλυση Φ.Π.Α.)", u"RPer"},
};

// Indexed by the movement kind less one; PrintMovementAnalysis checks for 1 to 8 before it looks
// here, so that check must change along with the number of labels.
const char16_t *const MovementLabels[] = {u"ΑΚΥΡΩΣΕΙΣ",   u"ΕΚΠΤΩΣΕΙΣ", u"ΕΠΙΣΤΡΟΦΕΣ",     u"ΠΡΟΣΑΥΞΗΣΕΙΣ",
                                          u"ΚΟΥΠΟΝΙΑ",    u"ΕΚΠΤΩΣΕΙΣ ΣΥΝ.", u"STICKERS", u"ΔΩΡΑ"};

// GetPosSeriesIds reads these columns by position: the series' own id first, then the code that an
// override is looked up by. The condition on DK_ID drops rows the outer joins could not match.
// PrintSeriesBlocks has a query with the same joins and condition, and the two should pick the
// same series.
const QString SeriesListQuery = QStringLiteral(
    " SELECT DS.DS_ID, P.PTR_CODE FROM POSTRANSACTION P LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = P.DS_ID "
    "LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_ID IN (0,46,47,49) ORDER BY P.PTR_CODE");

// The station's "code=series" overrides; values that are not whole numbers are dropped.
QMap<QString, int> SeriesOverrides(fb::Transaction &transaction)
{
    // Only the first row is read. No row, or a null setting, gives an empty map, and every series
    // then keeps its own id.
    QMap<QString, int> overrides;
    fb::Query query(&transaction,
                    QStringLiteral("SELECT PS.PS_TRANSACTION FROM POSSETUP PS,RETAILCLIENT RC WHERE PS.PS_ID = RC.PS_ID "));
    query.execute();
    if (!query.next() || query.isNull(0))
        return overrides;
    const QStringList lines = query.asString(0).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        // The first equals sign splits the line, and a line without one, or with nothing before
        // it, is skipped. " 12 = 7 " maps code "12" to series 7, while "12=7=3" is dropped because
        // "7=3" is not a number. If a code comes twice, the later line wins.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        bool ok = false;
        const int id = line.mid(eq + 1).trimmed().toInt(&ok);
        if (ok)
            overrides.insert(line.left(eq).trimmed(), id);
    }
    return overrides;
}

// Gives the series that the setup assigns to the code, or the series' own id when there is no
// override. Both the id list and the blocks per series go through here, so they agree on the ids.
int SeriesOf(const QMap<QString, int> &overrides, const QString &code, int ownId)
{
    const auto it = overrides.constFind(code);
    return it != overrides.constEnd() ? it.value() : ownId;
}

// One run of the daily cash report.
class TRetRepRun
{
public:
    // A value line is 14 characters of label, the spacer and 18 of figure, which is where the 32
    // comes from. The settings are kept by reference and must outlive the run.
    TRetRepRun(fb::Transaction &transaction, const TDailyReportSettings &settings)
        : m_transaction(transaction), m_settings(settings), m_width(32 + settings.ExtraWidth)
    {
    }

    // Meant to be called once per object: the lines are moved out at the end, and the window and
    // operator switch keep their values.
    TDailyReport Run(const QString &kindText);

private:
    // The part of the receipts' time range that differs between runs. TimeCondition is an SQL
    // piece that starts with AND, or is empty when the report does not count from the log-in.
    // OtherDay tells Where and Bind that a second day's clause and its parameters are needed.
    struct TWindow
    {
        QString TimeCondition;
        bool OtherDay = false;
    };

    void AddLine(const QString &text, int style = TReportLine::Plain) { m_lines.append({text, style}); }
    void AddCentred(const QString &text, QChar fill, int style) { AddLine(CentreReportText(text, m_width, fill), style); }
    // Empty text centred with a fill character comes out as a rule across the full report width.
    void AddDashes() { AddCentred(QString(), u'-', TReportLine::Plain); }
    void AddTitle(const QString &title)
    {
        AddLine(title, TReportLine::Heading);
        AddDashes();
    }
    // Goes between label and figure, so that extra width widens the gap and the figures stay at
    // the right edge.
    QString Spacer() const { return m_settings.ExtraWidth > 0 ? QString(m_settings.ExtraWidth, u' ') : QString(); }
    QString Num(double value, int width) const
    {
        return ReportNumber(value, width, 2, m_settings.DecimalSeparator);
    }
    // "%-14.14s" + spacer + "%18.2f"
    void AddValueLine(const QString &label, double value, int style = TReportLine::Plain)
    {
        AddLine(ReportText(label, 14, 14, true) + Spacer() + Num(value, 18), style);
    }

    // Adds the :USER parameter only when the report is limited to one operator. It starts with
    // AND, so it must follow another condition.
    QString OperatorCondition() const
    {
        return m_allOperators ? QString() : QStringLiteral(" AND R.RC_OPERATOR = :USER");
    }
    // The main condition of a section (filters + this POS on the working date, time
    // condition) and, when the window spans two days, the other day's clause with
    // the same filters.
    QString Where(const QString &filters) const
    {
        // The filters are repeated inside both bracketed branches. Left out of the second, they
        // would let receipts of other kinds or states in for the other day, because OR joins the
        // two branches as they stand.
        QString sql = QStringLiteral(" WHERE ( ") + filters + QStringLiteral(" AND R.RC_POS  = :POS AND R.RC_DATE = :DATE1")
                      + m_window.TimeCondition + QStringLiteral(")");
        if (m_window.OtherDay)
            sql += QStringLiteral(" OR( ") + filters
                   + QStringLiteral(" AND R.RC_POS  = :POS AND R.RC_DATE = :DATE2 AND R.RC_TIME > :TIME2)");
        return sql;
    }
    void Bind(fb::Query &query) const;
    // Relies on m_seriesIds never being empty, since an empty IN list is not valid SQL;
    // GetPosSeriesIds returns "0" when it finds no series.
    QString SeriesIn() const { return QStringLiteral(" AND DS.DS_ID IN (") + m_seriesIds + QStringLiteral(")"); }

    // Rows of label and amount under title, then their total.
    void PrintAmountList(fb::Query &query, const QString &title, const QString &nullLabel);
    void PrintPaymentTotals();
    void PrintMovementAnalysis();
    // Prints its own line and returns the count and amount, so that the caller can add them to its
    // total.
    std::pair<int, double> PrintTotalDiscounts();
    void PrintSellerTotals();
    void PrintItemTotals();
    void PrintSeriesReport();
    void PrintVatAnalysis();
    void PrintProgressiveVatAnalysis();
    void PrintDepartmentAnalysis();
    void PrintSeriesBlocks(bool progressive);
    // Adds to recalculatedNet only when VAT is recalculated; the caller starts it at zero for each
    // series.
    void PrintCategoryBlocks(const fb::Query &query, double &recalculatedNet);
    double GetVatFactor(int category);

    fb::Transaction &m_transaction;
    const TDailyReportSettings &m_settings;
    // Line width in characters, used for centring and rules.
    const int m_width;
    bool m_allOperators = true;
    TWindow m_window;
    // Comma-separated ids placed directly into the SQL text; they come from integers turned into
    // text.
    QString m_seriesIds;
    // Empty until the rates are first needed. An engaged but empty list means that the table was
    // read and had no rows, so it is not read again.
    std::optional<QList<double>> m_vatRates;
    TReportLines m_lines;
};

void TRetRepRun::Bind(fb::Query &query) const
{
    // The sections share this method but not all of their statements name every parameter, so a
    // value is set only where the statement has a place for it. Statements without the operator
    // condition, for example, have no :USER.
    const auto bind = [&query](const QString &name, const QVariant &value) {
        if (query.hasParam(name))
            query.setParam(name, value);
    };
    bind(QStringLiteral("DATE1"), m_settings.WorkingDate.date());
    bind(QStringLiteral("POS"), m_settings.PosNo);
    bind(QStringLiteral("USER"), m_settings.UserId);
    if (!m_settings.CalcLogin)
        return;
    // TIME1 changes its meaning with the window. With a log-in on Monday at 18:00 and a working
    // time of Tuesday 02:00, DATE1 is Tuesday and TIME1 02:00 is an upper limit, while DATE2 is
    // Monday and TIME2 18:00 a lower one. With both on the same day, TIME1 is the log-in time and
    // a lower limit. The comparison signs set in Run must match this.
    if (m_window.OtherDay) {
        bind(QStringLiteral("TIME1"), m_settings.WorkingDate.time());
        bind(QStringLiteral("DATE2"), m_settings.LastLogin.date());
        bind(QStringLiteral("TIME2"), m_settings.LastLogin.time());
    } else {
        bind(QStringLiteral("TIME1"), m_settings.LastLogin.time());
    }
}

TDailyReport TRetRepRun::Run(const QString &kindText)
{
    TDailyReport report;
    report.Kind = DailyReportKind(kindText);
    m_allOperators = true;
    // A log-in on the working date needs one clause, for receipts after it. With a different date,
    // the main clause takes the working date up to the working time, and OtherDay brings in the
    // log-in day after the log-in time. Without CalcLogin the condition stays empty and the whole
    // working date counts.
    if (m_settings.CalcLogin) {
        if (m_settings.LastLogin.date() == m_settings.WorkingDate.date()) {
            m_window.TimeCondition = QStringLiteral(" AND R.RC_TIME > :TIME1");
        } else {
            m_window.TimeCondition = QStringLiteral(" AND R.RC_TIME < :TIME1");
            m_window.OtherDay = true;
        }
    }
    // Must come before the sections, which put this list into their conditions.
    m_seriesIds = GetPosSeriesIds(m_transaction);

    // Kinds count from one and the table from zero. An unknown kind leaves this null: the heading
    // and closing lines are still printed, with a blank subtitle, and no file prefix is set.
    const TKindInfo *info = report.Known() ? &Kinds[report.Kind - 1] : nullptr;
    AddLine(QString());
    AddCentred(QStringLiteral("ORVANTA KESTRANO"), u'*', TReportLine::Emphasis);
    AddCentred(QStringLiteral("* * * ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ * * *"), u' ', TReportLine::Emphasis);
    AddCentred(QStringLiteral("ΗΜΕΡΗΣΙΑ ΑΝΑΦΟΡΑ ΤΑΜΕΙΟΥ"), u' ', TReportLine::Heading);
    AddCentred(info ? QString::fromUtf16(info->Subtitle) : QString(), u' ', TReportLine::Heading);
    AddCentred(QString(), u' ', TReportLine::Heading);
    AddCentred(QStringLiteral("------------------------"), u' ', TReportLine::Plain);
    AddCentred(m_settings.CompanyName + QStringLiteral(" - ") + m_settings.ShopNo, u' ', TReportLine::Emphasis);
    AddLine(QString());
    AddLine(QStringLiteral("ΗΜ./ ΩΡΑ : ") + ReportDateTimeText(m_settings.Now));
    // Padded to fixed widths: till 3 prints as four blanks and a 3, and clerk 7 on the next line
    // as 0007.
    AddLine(QStringLiteral("ΤΑΜΕΙΟ   : ") + QString::number(m_settings.PosNo).rightJustified(5, u' '));
    AddLine(QStringLiteral("ΧΕΙΡΙΣΤΗΣ: ") + QString::number(m_settings.ClerkNo).rightJustified(4, u'0'));
    AddLine(QString());

    switch (report.Kind) {
    case 1:
        PrintPaymentTotals();
        PrintMovementAnalysis();
        PrintVatAnalysis();
        PrintDepartmentAnalysis();
        PrintSellerTotals();
        PrintSeriesReport();
        // The progressive part is optional in the full report, but kind 10 prints it whatever this
        // setting says.
        if (m_settings.PeriodReport)
            PrintProgressiveVatAnalysis();
        break;
    case 2:
        PrintPaymentTotals();
        break;
    case 3:
        PrintMovementAnalysis();
        break;
    case 4:
        PrintVatAnalysis();
        break;
    case 5:
        PrintDepartmentAnalysis();
        break;
    case 6:
        // Must be set before the sections are called, because they build their conditions as they
        // run. From here on OperatorCondition limits them to UserId.
        m_allOperators = false;
        PrintPaymentTotals();
        PrintMovementAnalysis();
        PrintVatAnalysis();
        PrintDepartmentAnalysis();
        break;
    case 7:
        PrintSellerTotals();
        break;
    case 8:
        PrintItemTotals();
        PrintVatAnalysis();
        PrintDepartmentAnalysis();
        break;
    case 9:
        PrintSeriesReport();
        break;
    case 10:
        PrintProgressiveVatAnalysis();
        break;
    default:
        break;
    }

    AddCentred(QStringLiteral("* * * ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ * * *"), u' ', TReportLine::Emphasis);
    AddCentred(QString(), u'*', TReportLine::Emphasis);
    // Feeds one line more than PrinterEnter says: a value of 4 gives five blank lines, and 0 still
    // gives one.
    for (int n = 0; n <= m_settings.PrinterEnter; ++n)
        AddLine(QString());

    if (info)
        report.FilePrefix = QString::fromUtf16(info->Prefix);
    report.Lines = std::move(m_lines);
    return report;
}

// Lists the takings by payment description, so payment modes with the same description share one
// line. Payments are matched on receipt id and till number together. The condition on PK_TYPE also
// drops receipts without a payment, although the join itself would keep them.
void TRetRepRun::PrintPaymentTotals()
{
    // Cash paid back on a return counts against the takings, under whichever pay
    // kind it was stored (PaymentDirectionSql).
    fb::Query query(&m_transaction,
                    QStringLiteral(" SELECT PM.PM_DESC, SUM(P.PT_VALUE * %1) AS PTVAL  FROM RECEIPT R JOIN DOCKIND DK "
                                   "ON R.RC_KIND = DK.DK_ID LEFT OUTER JOIN USERS U ON R.RC_OPERATOR = U.USER_ID LEFT OUTER "
                                   "JOIN PAYMENT P ON P.RC_ID = R.RC_ID AND R.RC_POS = P.PT_POS LEFT OUTER JOIN PAYKIND PK ON "
                                   "PK.PK_ID = P.PK_ID LEFT OUTER JOIN PAYMODE PM ON P.PM_ID = PM.PM_ID")
                            .arg(PaymentDirectionSql(QStringLiteral("DK"), QStringLiteral("PK")))
                        + Where(QStringLiteral("PK.PK_TYPE = 2") + OperatorCondition()
                                + QStringLiteral(" AND DK.DK_ST_OVF<>0 AND R.RC_STATE IN (0)"))
                        + QStringLiteral(" GROUP BY PM.PM_DESC"));
    // An empty null label means no replacement: a payment without a description is printed with
    // the text the query returns for it.
    PrintAmountList(query, QStringLiteral("ΑΝΑΛΥΣΗ TAMEIOY"), QString());
}

// Expects a query that has not been run, with the label in the first column and the amount in the
// second. The parameters are bound here, so callers only build the statement.
void TRetRepRun::PrintAmountList(fb::Query &query, const QString &title, const QString &nullLabel)
{
    Bind(query);
    query.execute();
    double total = 0;
    bool any = false;
    while (query.next()) {
        // The title waits for the first row, so a section without rows leaves no trace in the
        // report.
        if (!any)
            AddTitle(title);
        any = true;
        // The replacement is used only when the column is null and the caller gave one; an empty
        // but non-null description is left as it is.
        const QString label = query.isNull(0) && !nullLabel.isEmpty() ? nullLabel : query.asString(0);
        const double value = query.asDouble(1);
        total += value;
        AddLine(ReportText(label, 12, 12, true) + Spacer() + Num(value, 20));
    }
    if (!any)
        return;
    AddLine(ReportText(QStringLiteral("ΣΥΝΟΛΟ"), 12, 12, true) + Spacer() + Num(total, 20), TReportLine::Emphasis);
    AddLine(QString());
}

// Counts and sums the sale lines with a movement kind other than zero, one report line per kind,
// then adds the receipt-level discounts and the total of both.
void TRetRepRun::PrintMovementAnalysis()
{
    fb::Query query(&m_transaction,
                    QStringLiteral(" SELECT ITK.IK_ID, COUNT(*) AS CNT, SUM(ITS.IS_VALUE) AS V1 FROM RECEIPT R LEFT OUTER JOIN "
                                   "ITEMSALE ITS ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS LEFT OUTER JOIN ITEMSALEKIND "
                                   "ITK ON ITS.IS_KIND = ITK.IK_ID LEFT OUTER JOIN DOCKIND DK ON R.RC_KIND = DK.DK_ID LEFT OUTER "
                                   "JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID")
                        + Where(QStringLiteral("DK.DK_TYPE = 2") + OperatorCondition()
                                + QStringLiteral(" AND R.RC_STATE IN (0)") + SeriesIn()
                                + QStringLiteral(" AND DK.DK_ST_OVF <> 0 AND ITS.IS_KIND <> 0"))
                        + QStringLiteral(" GROUP BY ITK.IK_ID"));
    Bind(query);
    query.execute();
    int count = 0;
    double total = 0;
    bool any = false;
    while (query.next()) {
        if (!any)
            AddTitle(QStringLiteral("ΑΝΑΛΥΣΗ ΚΙΝΗΣΕΩΝ"));
        any = true;
        const int kind = int(query.asInt64(0));
        // Kinds without a label are shown by number, so kind 9 is still listed and the lines keep
        // adding up to the total.
        const QString label = kind >= 1 && kind <= 8 ? QString::fromUtf16(MovementLabels[kind - 1])
                                                     : QStringLiteral("ΚΙΝΗΣΗ ") + QString::number(kind);
        const int cnt = int(query.asInt64(1));
        // Signs are dropped, because the label tells the direction. The total is therefore a sum
        // of sizes, not a balance: -5.00 and 3.00 add up to 8.00.
        const double value = std::abs(query.asDouble(2));
        count += cnt;
        total += value;
        AddLine(ReportText(label, 18, 18, true) + Spacer() + ReportText(QString::number(cnt), 4, 4, false)
                + Num(value, 10));
    }
    if (!any)
        return;
    // Called after the rows and before the total, since it appends its own line at this point. It
    // is reached only if there was a movement, so the discount line always stands under the title.
    const auto [discountCount, discountValue] = PrintTotalDiscounts();
    AddLine(ReportText(QStringLiteral("ΣΥΝΟΛΟ"), 18, 18, true) + Spacer()
                + QString::number(count + discountCount).rightJustified(4, u' ') + Num(total + discountValue, 10),
            TReportLine::Emphasis);
    AddLine(QString());
}

// Handles discounts given on a whole receipt, which are stored on the receipt and not among its
// sale lines. It prints no title and relies on its caller for that.
std::pair<int, double> TRetRepRun::PrintTotalDiscounts()
{
    fb::Query query(&m_transaction,
                    QStringLiteral(" SELECT COUNT(*) AS CNT, SUM(R.RC_DISC) V1 FROM RECEIPT R JOIN DOCKIND DK ON R.RC_KIND = "
                                   "DK.DK_ID LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID")
                        + Where(QStringLiteral("R.RC_DISC > 0 ") + OperatorCondition() + SeriesIn()
                                + QStringLiteral(" AND DK.DK_TYPE = 2 AND R.RC_STATE IN (0)")));
    Bind(query);
    query.execute();
    // Without GROUP BY the query returns a row even when nothing matches, so it is the count that
    // shows whether there were discounts. Nothing is printed then, and the zeros leave the
    // caller's total unchanged.
    if (!query.next() || query.asInt64(0) <= 0)
        return {0, 0.0};
    const int count = int(query.asInt64(0));
    const double value = query.asDouble(1);
    AddLine(ReportText(QStringLiteral("ΕΚΠΤΩΣΕΙΣ ΣΥΝΟΛΟΥ"), 18, 18, true) + Spacer()
            + ReportText(QString::number(count), 4, 4, false) + Num(value, 10));
    return {count, value};
}

// Sums payments by seller description, limited to the till's series. The operator condition is not
// applied here, so the figures cover all operators even if m_allOperators is off.
void TRetRepRun::PrintSellerTotals()
{
    // A seller's takings: a return's cash counts against them, as in the payments.
    fb::Query query(&m_transaction,
                    QStringLiteral(" SELECT S.SL_DESC, SUM(P.PT_VALUE * %1) AS V1 FROM RECEIPT R JOIN DOCKIND DK ON R.RC_KIND = "
                                   "DK.DK_ID LEFT OUTER JOIN USERS U ON R.RC_OPERATOR = U.USER_ID LEFT OUTER JOIN SELLER S ON "
                                   "R.SL_ID = S.SL_ID LEFT OUTER JOIN PAYMENT P ON P.RC_ID = R.RC_ID AND R.RC_POS = P.PT_POS "
                                   "LEFT OUTER JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID LEFT OUTER JOIN PAYMODE PM ON P.PM_ID = "
                                   "PM.PM_ID LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID")
                            .arg(PaymentDirectionSql(QStringLiteral("DK"), QStringLiteral("PK")))
                        + Where(QStringLiteral("PK.PK_TYPE = 2") + SeriesIn()
                                + QStringLiteral(" AND DK.DK_ST_OVF<>0 AND R.RC_STATE IN (0)"))
                        + QStringLiteral(" GROUP BY S.SL_DESC"));
    // Receipts without a seller have a null description and fall into one group, which gets this
    // label.
    PrintAmountList(query, QStringLiteral("ΑΝΑΛΥΣΗ ΠΩΛΗΣΕΩΝ ΠΩΛΗΤΩΝ"), QStringLiteral("ΠΩΛΗΤΗΣ 0"));
}

// Sums the quantities sold by item description, so items that share a description share one line.
// The figures are pieces, not money, though they are printed with two decimals.
void TRetRepRun::PrintItemTotals()
{
    // The kind of a line (DK) picks the sales; the quantity is signed by the line's
    // rule over its receipt's kind (HK), so a return's lines count against the sales.
    fb::Query query(&m_transaction,
                    QStringLiteral(" SELECT IP.IT_DESC, SUM(ITS.IS_QUANT * DK.DK_ST_OQF * %1) AS V1 FROM RECEIPT R "
                                   "LEFT OUTER JOIN ITEMSALE ITS ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS LEFT OUTER "
                                   "JOIN DOCKIND DK ON ITS.IS_KIND = DK.DK_ID LEFT OUTER JOIN DOCKIND HK ON HK.DK_ID = "
                                   "R.RC_KIND LEFT OUTER JOIN ITEMPRICE IP ON ITS.IP_ID = IP.IP_ID LEFT OUTER JOIN CASH CA "
                                   "ON R.CA_POS = CA.CA_POS LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID")
                            .arg(LineSignSql(QStringLiteral("HK"), QStringLiteral("DK")))
                        + Where(QStringLiteral("DK.DK_TYPE = 2") + SeriesIn()
                                + QStringLiteral(" AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0"))
                        + QStringLiteral(" GROUP BY IP.IT_DESC"));
    Bind(query);
    query.execute();
    double total = 0;
    bool any = false;
    while (query.next()) {
        if (!any)
            AddTitle(QStringLiteral("ΑΝΑΛΥΣΗ ΠΩΛΗΣΕΩΝ ΕΙΔΩΝ"));
        any = true;
        const double quantity = query.asDouble(1);
        total += quantity;
        // Label and figure take 24 and 8 characters here, and 12 and 20 in the total line; both
        // add up to the same 32, so the right edge stays straight.
        AddLine(ReportText(query.asString(0), 24, 24, true) + Spacer() + Num(quantity, 8));
    }
    if (!any)
        return;
    AddLine(ReportText(QStringLiteral("ΤΕΜΑΧΙΑ"), 12, 12, true) + Spacer() + Num(total, 20), TReportLine::Emphasis);
    AddLine(QString());
}

// Prints two lines for each group: the series with its count and value, then the range of receipt
// numbers. Groups are formed by series, operator and seller, so one series can appear several
// times, each with its own range.
void TRetRepRun::PrintSeriesReport()
{
    // The main condition counts every receipt of a POS series; the other day's
    // clause only valid sales.
    QString sql = QStringLiteral(
        " SELECT COUNT(*) AS CNT, DS.DS_CODE, U.USER_NAME, SL.SL_DESC, MIN(RC_NO) AS MN, MAX(RC_NO) AS MX, "
        "SUM(R.RC_VALUE * DK.DK_CANC_F) AS RC_VALUE FROM RECEIPT R LEFT OUTER JOIN USERS U ON R.RC_OPERATOR = "
        "U.USER_ID LEFT OUTER JOIN SELLER SL ON R.SL_ID = SL.SL_ID LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID "
        "LEFT OUTER JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID WHERE ( DK.DK_TYPE = 2 AND R.RC_POS  = :POS AND "
        "R.RC_DATE = :DATE1");
    // The two branches have different conditions, so the clause is put together here instead of in
    // Where. The parameter names must stay the same, as Bind fills them in.
    sql += m_window.TimeCondition + QStringLiteral(")");
    if (m_window.OtherDay)
        sql += QStringLiteral(" OR(DK.DK_TYPE = 2 AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0 AND R.RC_POS  = :POS AND "
                              "R.RC_DATE = :DATE2 AND R.RC_TIME > :TIME2)");
    sql += QStringLiteral(" GROUP BY DS.DS_CODE, U.USER_NAME, SL.SL_DESC");
    fb::Query query(&m_transaction, sql);
    Bind(query);
    query.execute();
    double total = 0;
    bool any = false;
    while (query.next()) {
        if (!any)
            AddTitle(QStringLiteral("ΑΝΑΦΟΡΑ ΠΩΛΗΣΕΩΝ ΑΝΑ ΣΕΙΡΑ"));
        any = true;
        const double value = query.asDouble(6);
        total += value;
        // Columns are read by position: 0 is the count, 1 the series code, 4 and 5 the lowest and
        // highest number, 6 the value. The widths 7, 11, 4 and 10 make up the usual 32.
        AddLine(ReportText(query.asString(1), 7, 7, true) + Spacer() + QStringLiteral("           ")
                + ReportText(query.asString(0), 4, 4, false) + Num(value, 10));
        AddLine(QStringLiteral(" (") + ReportText(query.asString(4), 6, 6, false) + u'-'
                + ReportText(query.asString(5), 6, 6, false) + u')');
    }
    if (!any)
        return;
    AddDashes();
    AddLine(ReportText(QStringLiteral("ΣΥΝΟΛΟ ΠΑΡΑΣΤΑΤΙΚΩΝ:"), 20, 20, true) + Spacer() + Num(total, 12),
            TReportLine::Emphasis);
    AddLine(QString());
    AddDashes();
}

// Returns the number that a gross amount is divided by to get the net: a rate of 24 gives 1.24.
// The category is a position in the list ordered by VAT_CODE, not the code itself, so the order in
// the query matters.
double TRetRepRun::GetVatFactor(int category)
{
    if (!m_vatRates) {
        // The list is created before the query runs, so the rows have somewhere to go and the
        // table is read once per run at most.
        m_vatRates.emplace();
        fb::Query query(&m_transaction, QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_ID>0 ORDER BY VAT_CODE"));
        query.execute();
        while (query.next())
            m_vatRates->append(query.asDouble(0));
    }
    // A category without a rate gets factor 1, which makes net equal to gross and the VAT zero.
    if (category < 1 || category > m_vatRates->size())
        return 1.0;
    return m_vatRates->at(category - 1) / 100.0 + 1.0;
}

void TRetRepRun::PrintCategoryBlocks(const fb::Query &query, double &recalculatedNet)
{
    for (int k = 1; k <= 5; ++k) {
        // Columns are found by name because the two statements differ: the plain one starts with
        // DK_TYPE, which moves the positions by one against the progressive one.
        const double net = query.asDouble(query.columnIndex(QStringLiteral("NV%1").arg(k)));
        const double vat = query.asDouble(query.columnIndex(QStringLiteral("V%1").arg(k)));
        const double gross = net + vat;
        AddLine(QStringLiteral("ΚΑΤΗΓΟΡΙΑ ΦΠΑ - %1").arg(k));
        AddValueLine(QStringLiteral("ΜΙΚΤΑ "), gross);
        if (m_settings.RecalcVat) {
            // Each net amount is rounded before it is summed, so the total matches the printed
            // lines. A gross of 10.00 at 24 per cent gives 8.06, and the VAT is the remainder,
            // 1.94, so the two always add up to the gross.
            const double recomputed = RoundDecimals(2, gross / GetVatFactor(k));
            recalculatedNet += recomputed;
            AddValueLine(QStringLiteral("ΚΑΘΑΡΑ"), recomputed);
            AddValueLine(QStringLiteral("ΦΠΑ   "), gross - recomputed);
        } else {
            AddValueLine(QStringLiteral("ΚΑΘΑΡΑ"), net);
            AddValueLine(QStringLiteral("ΦΠΑ   "), vat);
        }
    }
}

// Prints one block per series of the till, either for the report's time window or, when
// progressive, for the longer period. The statement is built once and run again for each series
// with a different :DSID. The factors from DOCKIND give each receipt's amounts their sign.
void TRetRepRun::PrintSeriesBlocks(bool progressive)
{
    QString select;
    if (!progressive)
        select = QStringLiteral(" SELECT DK.DK_TYPE, ");
    else
        select = QStringLiteral(" SELECT ");
    // One arg call replaces every %1 in the text: for k = 3 it sums RC_TOTNV3 as NV3 and RC_TOTFV3
    // as V3, the names that PrintCategoryBlocks looks for.
    for (int k = 1; k <= 5; ++k)
        select += QStringLiteral("SUM(R.RC_TOTNV%1*DK.DK_ST_OVF*DK.DK_CANC_F) AS NV%1, "
                                 "SUM(R.RC_TOTFV%1*DK.DK_ST_OVF*DK.DK_CANC_F) AS V%1, ")
                      .arg(k);
    select += QStringLiteral(
        "SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE, SUM((R.RC_TOTNV1+R.RC_TOTNV2+R.RC_TOTNV3+"
        "R.RC_TOTNV4+R.RC_TOTNV5+R.RC_TOTNV6+R.RC_TOTNV7+R.RC_TOTNV8)*DK.DK_ST_OVF*DK.DK_CANC_F) AS  NTOT_VALUE "
        "FROM RECEIPT R JOIN DOCKIND DK ON R.RC_KIND = DK.DK_ID LEFT OUTER JOIN CASH CA ON R.CA_POS = CA.CA_POS LEFT "
        "OUTER JOIN USERS U ON R.RC_OPERATOR = U.USER_ID LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID =DS.DS_ID LEFT OUTER "
        "JOIN SELLER SLR ON R.SL_ID = SLR.SL_ID");
    const QString filters = QStringLiteral("DK.DK_TYPE = 2") + OperatorCondition()
                            + QStringLiteral(" AND R.RC_STATE IN (0) AND DS.DS_ID = :DSID AND DK.DK_ST_OVF <> 0");
    QString sql = select;
    if (!progressive) {
        // The grouping decides what an idle series does. With it, no matching receipts means no
        // row, and the series is skipped below. The progressive statement has no GROUP BY, so it
        // returns a row for a series without receipts too, and its block is printed.
        sql += Where(filters) + QStringLiteral(" GROUP BY DK.DK_TYPE");
    } else {
        // From the start of the fiscal year (or the log-in day when the window
        // spans two days) to the working date.
        sql += QStringLiteral(" WHERE ( ") + filters
               + QStringLiteral(" AND R.RC_POS  = :POS AND R.RC_DATE >= :DATE2 AND R.RC_DATE <= :DATE1")
               + m_window.TimeCondition + QStringLiteral(")");
        if (m_window.OtherDay)
            sql += QStringLiteral(" OR( ") + filters
                   + QStringLiteral(" AND R.RC_POS  = :POS AND R.RC_DATE = :DATE2 AND R.RC_TIME > :TIME2)");
    }

    // Read once for all series. The code in the third column of the series query is the key into
    // this map.
    const QMap<QString, int> overrides = SeriesOverrides(m_transaction);
    fb::Query series(&m_transaction,
                     (progressive ? QStringLiteral(" SELECT DS.DS_ID, DS.DS_CODE, P.PTR_CODE")
                                  : QStringLiteral(" SELECT DISTINCT(DS.DS_ID), DS.DS_CODE, P.PTR_CODE"))
                         + QStringLiteral(" FROM POSTRANSACTION P LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = P.DS_ID "
                                          "LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_ID IN "
                                          "(0,46,47,49) ORDER BY P.PTR_CODE"));
    series.execute();
    while (series.next()) {
        const int seriesId = SeriesOf(overrides, series.asString(2), int(series.asInt64(0)));
        const QString code = series.asString(1);
        fb::Query query(&m_transaction, sql);
        Bind(query);
        query.setParam(QStringLiteral("DSID"), seriesId);
        // DATE2 has two uses. With a window over two days, Bind has already set it to the log-in
        // date and it must be left alone. Otherwise it is the start of the period, and without a
        // valid fiscal year start a very early date stands in, so that the lower limit shuts
        // nothing out in practice.
        if (progressive && !m_window.OtherDay)
            query.setParam(QStringLiteral("DATE2"), m_settings.FiscalYearStart.isValid()
                                                        ? QVariant(m_settings.FiscalYearStart)
                                                        : QVariant(QDate(1899, 12, 30)));
        query.execute();
        // Skips a series that returned no row, before its heading is written.
        if (!query.next())
            continue;
        AddLine(progressive ? QStringLiteral("ΠΡΟΟΔ. ΑΝΑΛΥΣΗ ΠΩΛ./ΦΠΑ -") + code
                            : QStringLiteral("ΑΝΑΛΥΣΗ ΠΩΛΗΣΕΩΝ ΑΝΑ ΦΠΑ - ") + code,
                TReportLine::Heading);
        AddDashes();
        double recalculatedNet = 0;
        PrintCategoryBlocks(query, recalculatedNet);
        const double gross = query.asDouble(query.columnIndex(QStringLiteral("TOT_VALUE")));
        // When VAT is recalculated, the net total is the sum of the rounded category amounts, so
        // it agrees with the blocks above it.
        const double net =
            m_settings.RecalcVat ? recalculatedNet : query.asDouble(query.columnIndex(QStringLiteral("NTOT_VALUE")));
        AddValueLine(QStringLiteral("ΣΥΝΟΛΟ ΜΙΚΤΑ"), gross, TReportLine::Emphasis);
        AddValueLine(QStringLiteral("ΣΥΝΟΛΟ ΚΑΘΑΡΑ"), net, TReportLine::Emphasis);
        // Taken as a difference, so the three totals always agree with each other.
        AddValueLine(QStringLiteral("ΣΥΝΟΛΟ ΦΠΑ"), gross - net, TReportLine::Emphasis);
        AddLine(QString());
    }
}

void TRetRepRun::PrintVatAnalysis()
{
    PrintSeriesBlocks(false);
}

void TRetRepRun::PrintProgressiveVatAnalysis()
{
    PrintSeriesBlocks(true);
}

// Prints a block for each department and VAT rate, so a department whose items have two rates
// appears twice. The totals follow at the end. Columns are read by position: number, description,
// rate, gross, net, VAT and quantity.
void TRetRepRun::PrintDepartmentAnalysis()
{
    fb::Query query(
        &m_transaction,
        QStringLiteral(
            " SELECT DP.DP_NO, DP.DP_DESC, V.VAT_DATA, SUM(ITS.IS_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS V1, "
            "SUM(ITS.IS_NETVALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS V2, SUM((ITS.IS_VALUE-ITS.IS_NETVALUE)*DK.DK_ST_OVF*"
            "DK.DK_CANC_F) AS V3, SUM(ITS.IS_QUANT * DK.DK_ST_OQF * DK.DK_CANC_F) AS V4 FROM RECEIPT R JOIN DOCKIND DK "
            "ON R.RC_KIND = DK.DK_ID LEFT OUTER JOIN ITEMSALE ITS ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS LEFT "
            "OUTER JOIN DOCSERIES DS ON R.DS_ID =  DS.DS_ID LEFT OUTER JOIN ITEMPRICE IP ON ITS.IP_ID = IP.IP_ID LEFT "
            "OUTER JOIN VAT V ON IP.VAT_CODE = V.VAT_CODE LEFT OUTER JOIN DEPARTMENT DP ON  IP.DP_NO = DP.DP_NO LEFT "
            "OUTER JOIN USERS U ON R.RC_OPERATOR = U.USER_ID")
            + Where(QStringLiteral("DK.DK_TYPE = 2") + OperatorCondition() + SeriesIn()
                    + QStringLiteral(" AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0"))
            + QStringLiteral(" GROUP BY DP.DP_NO,DP.DP_DESC,V.VAT_CODE,V.VAT_DATA ORDER BY DP.DP_NO"));
    Bind(query);
    query.execute();
    double sumGross = 0;
    double sumNet = 0;
    double sumVat = 0;
    double sumRecalculated = 0;
    qint64 sumQuantity = 0;
    bool any = false;
    const QLocale c = QLocale::c();
    while (query.next()) {
        if (!any)
            AddTitle(QStringLiteral("ΑΝΑΛΥΣΗ ΠΩΛΗΣΕΩΝ ΦΟΡ. ΤΜΗΜΑΤΩΝ"));
        any = true;
        // Written with up to 12 significant digits and no trailing zeros, so 24 stays "24" and
        // 13.5 becomes "13,5" when the separator is a comma. A null rate leaves blanks before the
        // percent sign.
        const QString rate = query.isNull(2) ? QString()
                                             : c.toString(query.asDouble(2), 'g', 12).replace(u'.', m_settings.DecimalSeparator);
        // Width 4 with precision 14 means that short text is padded to 4 characters while longer
        // text is kept up to 14, so this line has no fixed length.
        AddLine(QStringLiteral("ΤΜΗΜΑ ") + ReportText(query.asString(0), 2, 2, true) + QStringLiteral("- ")
                + ReportText(query.asString(1), 4, 14, false) + ReportText(rate, 4, 14, false) + u'%');
        const double gross = query.asDouble(3);
        AddValueLine(QStringLiteral("ΜΙΚΤΑ "), gross);
        if (m_settings.RecalcVat) {
            // Uses the rate in the row itself, not GetVatFactor, because the rows are not numbered
            // by category. Without a rate, net equals gross and the VAT is zero.
            const double factor = query.isNull(2) ? 1.0 : query.asDouble(2) / 100.0 + 1.0;
            const double net = RoundDecimals(2, gross / factor);
            sumRecalculated += net;
            AddValueLine(QStringLiteral("ΚΑΘΑΡΑ"), net);
            AddValueLine(QStringLiteral("ΦΠΑ   "), gross - net);
        } else {
            AddValueLine(QStringLiteral("ΚΑΘΑΡΑ"), query.asDouble(4));
            AddValueLine(QStringLiteral("ΦΠΑ   "), query.asDouble(5));
        }
        const double quantity = query.asDouble(6);
        AddValueLine(QStringLiteral("ΤΕΜΑΧΙΑ"), quantity);
        sumGross += gross;
        sumNet += query.asDouble(4);
        sumVat += query.asDouble(5);
        // Rounded to whole pieces row by row, with halves away from zero: a quantity of 2.4 counts
        // as 2 in the total, while its own line shows 2.40.
        sumQuantity += std::llround(quantity);
    }
    if (!any)
        return;
    AddValueLine(QStringLiteral("ΣΥΝΟΛΟ ΜΙΚΤΑ"), sumGross, TReportLine::Emphasis);
    // This total and the next switch together. In the recalculated case the VAT is gross less the
    // rounded nets; otherwise both are the sums of the stored amounts.
    AddValueLine(QStringLiteral("ΣΥΝΟΛΟ ΚΑΘΑΡΑ"), m_settings.RecalcVat ? sumRecalculated : sumNet,
                 TReportLine::Emphasis);
    AddValueLine(QStringLiteral("ΣΥΝΟΛΟ ΦΠΑ"), m_settings.RecalcVat ? sumGross - sumRecalculated : sumVat,
                 TReportLine::Emphasis);
    AddLine(ReportText(QStringLiteral("ΤΕΜΑΧΙΑ"), 14, 14, true) + Spacer()
                + QString::number(sumQuantity).rightJustified(18, u' '),
            TReportLine::Emphasis);
    AddLine(QString());
}

} // namespace

QString DailyReportCaption()
{
    return QStringLiteral("Ημερήσια Αναφορά Ταμείου");
}

// Text that is not a whole number, including empty text, gives 0, and " 4 " gives 4. The range is
// not checked here: 99 is returned as it is, and Run then prints no section for it.
int DailyReportKind(const QString &kindText)
{
    bool ok = false;
    const int kind = kindText.trimmed().toInt(&ok);
    return ok ? kind : 0;
}

QString ReportDateTimeText(const QDateTime &now)
{
    return DateToStr(now.date()) + u' ' + TimeToStr(now.time());
}

// Works like a printf text field: precision cuts first, then width pads, and text longer than the
// width is not shortened to it. With 12, 12 and left set, "ΣΥΝΟΛΟ" becomes its six letters and six
// blanks.
QString ReportText(const QString &text, int width, int precision, bool left)
{
    const QString cut = text.left(precision);
    return left ? cut.leftJustified(width, u' ') : cut.rightJustified(width, u' ');
}

QString ReportNumber(double value, int width, int decimals, QChar decimalSeparator)
{
    // Tests whether the value would round to zero at this precision: -0.004 with two decimals
    // scales to -0.4 and rounds to zero, so it prints as "0.00".
    const double scale = std::pow(10.0, decimals);
    if (std::round(value * scale) == 0.0)
        value = 0.0; // no "-0.00"
    // The number is formatted with a point and without thousands separators, so replacing the
    // point is enough. A figure longer than the width is printed in full and makes the line
    // longer.
    QString text = QString::number(value, 'f', decimals);
    text.replace(u'.', decimalSeparator);
    return text.rightJustified(width, u' ');
}

QString CentreReportText(const QString &text, int width, QChar fill)
{
    // The cut keeps the number of fill characters from going below zero. An odd remainder goes to
    // the right: 5 characters in a width of 32 get 13 before and 14 after.
    QString line = text.left(width);
    line.prepend(QString((width - line.size()) / 2, fill));
    return line.leftJustified(width, fill);
}

// Lists the till's series after overrides, such as "3,5". An id can come twice if two codes lead
// to the same series, which makes no difference in an IN list.
QString GetPosSeriesIds(fb::Transaction &transaction)
{
    const QMap<QString, int> overrides = SeriesOverrides(transaction);
    QStringList ids;
    fb::Query query(&transaction, SeriesListQuery);
    query.execute();
    while (query.next())
        ids.append(QString::number(SeriesOf(overrides, query.asString(1), int(query.asInt64(0)))));
    // An empty list becomes "0", so that the text can always be placed between the brackets of an
    // IN condition.
    return ids.isEmpty() ? QStringLiteral("0") : ids.join(u',');
}

// Uses a new run object for every report, so no window, operator limit or cached VAT rate carries
// over to the next. The settings only need to last for this call, and the lines are moved into the
// result.
TDailyReport BuildDailyCashReport(fb::Transaction &transaction, const TDailyReportSettings &settings,
                                  const QString &kindText)
{
    TRetRepRun run(transaction, settings);
    return run.Run(kindText);
}
