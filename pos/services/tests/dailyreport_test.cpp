/*
 * Checks the daily cash report line by line against one fixture day whose figures are small enough
 * to add up by hand. SetUp stores the receipts, sale lines and payments and fills the settings; a
 * test then changes data or settings, builds the report and compares its lines with golden
 * sections or single texts. Settings have to be changed before the build, since the report is made
 * from them in one call. The last test covers the text helpers and needs no database.
 */
#include "servicesfixture.h"

#include <pos/services/RetRep.h>
#include <pos/services/RetailDailyReport.h>
#include <pos/services/RetailReportOutput.h>

#include <framework/printing/printers/PrinterDataRecord.h>

#include <core/appfolder.h>

#include "dailyreport_golden.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Fixed, so that the date in the header and the choice of receipts do not depend on the day of the
// run.
const QDate Day(2026, 5, 11);

// One fixture day of POS 7: two series of the POS (sales 901 "ΑΛΠ", returns 902
// "ΑΠΕ"), receipts with items of two departments at 24 % and 13 %, cash and card
// payments, a return, a voided receipt and a receipt of another POS.
class DailyReportTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Transactions and the overrides in POSSETUP decide which series belong to the POS. Both
        // are emptied first, so that only series 901 and 902 added below count.
        Exec(u"DELETE FROM POSTRANSACTION"_s);
        Exec(u"UPDATE POSSETUP SET PS_TRANSACTION = NULL"_s);
        // The rates are stored anew as 24 and 13 because every net and VAT figure expected below
        // is worked out from them.
        Exec(u"DELETE FROM VAT WHERE VAT_ID > 0"_s);
        Exec(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 24)"_s);
        Exec(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, '2', 13, 13)"_s);
        Exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (901, 'ΑΛΠ', 'Αποδείξεις', 46)"_s);
        Exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (902, 'ΑΠΕ', 'Επιστροφές', 47)"_s);
        // Code 1 leads to series 901 and code 2 to 902. The test of the series overrides refers to
        // these codes.
        for (const auto &[id, code, series] : {std::tuple{901, 1, 901}, std::tuple{902, 2, 902}})
            Exec(u"INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, PTR_REQDISC) "
                 "VALUES (:ID, :CODE, 'Κίνηση', 'T', :DS, 0, 'F')"_s,
                 {{u"ID"_s, id}, {u"CODE"_s, code}, {u"DS"_s, series}});
        Exec(u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (902, 2, 'Κάρτα', 1, 42)"_s);
        Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC) VALUES (901, 'S1', 'Γιάννης')"_s);
        Exec(u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC) VALUES (901, 1, 'Τρόφιμα')"_s);
        Exec(u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC) VALUES (902, 2, 'Οικιακά είδη χρήσης')"_s);
        AddItem(1, u"Γάλα"_s, u"1"_s, 1);
        AddItem(2, u"Σφουγγάρι"_s, u"2"_s, 2);

        // 10:00 two milks, paid 100 cash and 24 by card, seller Γιάννης.
        AddReceipt(1, 7, Day, u"10:00:00"_s, 46, 901, 1, 901, 0, u"000001"_s, 124, {100, 24, 0, 0}, 0);
        // 124 gross at 24 % is 100 net and 24 VAT, as in the totals of the receipt.
        AddLine(1, 7, 0, 1, 2, 124, 100);
        AddPayment(1, 7, 1, 41, 100);
        AddPayment(1, 7, 902, 42, 24);
        // 11:00 a sponge with a voided sponge line and a total discount, cash 10.
        AddReceipt(2, 7, Day, u"11:00:00"_s, 46, 901, 1, 0, 0, u"000002"_s, 10, {0, 0, 8.85, 1.15}, 0.5);
        AddLine(2, 7, 0, 2, 1, 10, 8.85);
        // A voided line has kind 1 and negative figures. The report shows it under ΑΚΥΡΩΣΕΙΣ as 1
        // and 4,00.
        AddLine(2, 7, 1, 2, -1, -4, -3.54);
        AddPayment(2, 7, 1, 41, 10);
        // 11:30 a milk returned by another operator, 5 paid back in cash.
        AddReceipt(3, 7, Day, u"11:30:00"_s, 47, 902, 2, 0, 0, u"000001"_s, 5, {4.03, 0.97, 0, 0}, 0);
        AddLine(3, 7, 0, 1, 1, 5, 4.03);
        // The amount paid back is stored as a positive 5; its kind 47 makes it count against the
        // cash: 100 + 10 - 5 = 105.
        AddPayment(3, 7, 1, 47, 5);
        // 11:45 a voided receipt and a receipt of POS 8.
        AddReceipt(4, 7, Day, u"11:45:00"_s, 46, 901, 1, 0, 1, u"000003"_s, 50, {40.32, 9.68, 0, 0}, 0);
        AddLine(4, 7, 0, 1, 1, 50, 40.32);
        AddPayment(4, 7, 1, 41, 50);
        AddReceipt(5, 8, Day, u"11:50:00"_s, 46, 901, 1, 0, 0, u"000001"_s, 70, {56.45, 13.55, 0, 0}, 0);
        AddLine(5, 8, 0, 1, 1, 70, 56.45);
        AddPayment(5, 8, 1, 41, 70);

        // The hour matters to the test that counts from the last log-in: a receipt of 13:00 is
        // later than this and must stay out.
        settings.WorkingDate = QDateTime(Day, QTime(12, 0));
        settings.PosNo = 7;
        settings.UserId = 1;
        settings.ClerkNo = 3;
        settings.CompanyName = u"Κατάστημα"_s;
        settings.ShopNo = u"02"_s;
        // The moment printed in the header, separate from the working date.
        settings.Now = QDateTime(Day, QTime(18, 45, 10));
        settings.DecimalSeparator = u',';
    }

    // Item 1 becomes ITEM and ITEMPRICE 901 with barcode B1. The VAT code of the price row is the
    // one set from the argument, while the item itself keeps VAT_ID 1.
    static void AddItem(int id, const QString &name, const QString &vat, int department)
    {
        Exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (:ID, :CODE, :NAME, :NAME, 1, "
             "CURRENT_DATE)"_s,
             {{u"ID"_s, 900 + id}, {u"CODE"_s, u"I%1"_s.arg(id)}, {u"NAME"_s, name}});
        Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, VAT_CODE, DP_NO, IP_DATEVALID1) "
             "VALUES (:ID, :ID, :CODE, :NAME, 1, :VAT, :DP, CURRENT_DATE)"_s,
             {{u"ID"_s, 900 + id}, {u"CODE"_s, u"B%1"_s.arg(id)}, {u"NAME"_s, name}, {u"VAT"_s, vat},
              {u"DP"_s, department}});
    }

    // The list of totals must hold four values, net and VAT of the first rate and then of the
    // second; they are read by index without a check. The six remaining rates are stored as 0. A
    // seller of 0 is stored as NULL, a receipt without a seller.
    static void AddReceipt(int id, int pos, const QDate &date, const QString &time, int kind, int series, int user,
                           int seller, int state, const QString &number, double value, QList<double> totals,
                           double discount)
    {
        Exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
             "RC_PRINTED, PA_ID, RC_OPERATOR, SL_ID, RC_NO, RC_VALUE, RC_TOTNV1, RC_TOTFV1, RC_TOTNV2, RC_TOTFV2, "
             "RC_TOTNV3, RC_TOTFV3, RC_TOTNV4, RC_TOTFV4, RC_TOTNV5, RC_TOTFV5, RC_TOTNV6, RC_TOTFV6, RC_TOTNV7, RC_TOTFV7, "
             "RC_TOTNV8, RC_TOTFV8, RC_DISC) VALUES (:ID, :POS, :POS, :D, :T, :KIND, :DS, 50, :STATE, 1, 'T', 0, :USR, :SL, "
             ":NO, :V, :N1, :F1, :N2, :F2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :DISC)"_s,
             {{u"ID"_s, id}, {u"POS"_s, pos}, {u"D"_s, date}, {u"T"_s, QTime::fromString(time)}, {u"KIND"_s, kind},
              {u"DS"_s, series}, {u"STATE"_s, state}, {u"USR"_s, user},
              {u"SL"_s, seller ? QVariant(seller) : QVariant()}, {u"NO"_s, number}, {u"V"_s, value},
              {u"N1"_s, totals[0]}, {u"F1"_s, totals[1]}, {u"N2"_s, totals[2]}, {u"F2"_s, totals[3]},
              {u"DISC"_s, discount}});
    }

    static void AddLine(int receipt, int pos, int kind, int item, double quantity, double value, double net)
    {
        // Static, so the ids go on from test to test and do not repeat within a run. AddPayment
        // counts in the same way.
        static int next = 1;
        // The line carries the current date, not that of its receipt, and so do the payments. A
        // report for a past day has to choose them by the date of the receipt.
        Exec(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_NETVALUE, IS_DATE, "
             "IS_TIME, ACC_ID) VALUES (:ID, :RC, :POS, :KIND, :IP, :Q, :V, :N, CURRENT_DATE, CURRENT_TIME, 50)"_s,
             {{u"ID"_s, next++}, {u"RC"_s, receipt}, {u"POS"_s, pos}, {u"KIND"_s, kind}, {u"IP"_s, 900 + item},
              {u"Q"_s, quantity}, {u"V"_s, value}, {u"N"_s, net}});
    }

    static void AddPayment(int receipt, int pos, int mode, int kind, double value)
    {
        static int next = 1;
        Exec(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) VALUES (:ID, "
             ":RC, :POS, :PK, :PM, :V, CURRENT_DATE, CURRENT_TIME, 50)"_s,
             {{u"ID"_s, next++}, {u"RC"_s, receipt}, {u"POS"_s, pos}, {u"PK"_s, kind}, {u"PM"_s, mode},
              {u"V"_s, value}});
    }

    QString Build(const QString &kind)
    {
        const TDailyReport report = BuildDailyCashReport(Tr(), settings, kind);
        QStringList texts;
        for (const TReportLine &line : report.Lines)
            texts.append(line.Text);
        return texts.join(u'\n');
    }

    // Filled by SetUp for each test, which may change single values before it builds the report.
    TDailyReportSettings settings;
};

// The lines between the header (13 lines) and the footer (2 lines and the feed).
QString Body(const TDailyReport &report, int printerEnter)
{
    QStringList texts;
    // The feed takes PrinterEnter + 1 lines, or none when that is negative. With PrinterEnter 2
    // the last five lines are left out: two of the footer and three empty ones.
    const qsizetype end = report.Lines.size() - 2 - qMax(0, printerEnter + 1);
    for (qsizetype n = 13; n < end; ++n)
        texts.append(report.Lines.at(n).Text);
    return texts.join(u'\n');
}

// One case of the parameterised test: the number of the report, the prefix of its file and its
// sections in the order in which they are printed.
struct TGoldenKind
{
    int Kind;
    const char *Prefix;
    std::vector<QString> Sections;
};

// The progressive analysis of the fixture day holds the same figures as the day's VAT analysis.
QString Progressive(const QString &vatSection, const QString &series)
{
    // Only the heading changes. If the section did not contain it, the text would come back
    // unchanged and the comparison with the report would fail.
    QString text = vatSection;
    return text.replace(u"ΑΝΑΛΥΣΗ ΠΩΛΗΣΕΩΝ ΑΝΑ ΦΠΑ - "_s + series, u"ΠΡΟΟΔ. ΑΝΑΛΥΣΗ ΠΩΛ./ΦΠΑ -"_s + series);
}

class DailyReportKindTest : public DailyReportTest, public ::testing::WithParamInterface<TGoldenKind>
{
};

TEST_P(DailyReportKindTest, PrintsTheSectionsOfItsKind)
{
    const TGoldenKind &golden = GetParam();
    // The kind is passed as text, the form in which the builder takes it.
    const TDailyReport report = BuildDailyCashReport(Tr(), settings, QString::number(golden.Kind));
    EXPECT_EQ(report.Kind, golden.Kind);
    EXPECT_EQ(report.FilePrefix, QString::fromLatin1(golden.Prefix));
    QStringList expected;
    for (const QString &section : golden.Sections)
        expected.append(section);
    // Compared as one text, so a section that is missing, added or out of order fails as well as a
    // wrong figure.
    EXPECT_EQ(Body(report, settings.PrinterEnter), expected.join(u'\n'));
}

// Kind 6 is limited to the operator of the settings, user 1, for payments and departments. The
// return was made by user 2, which is why kind 6 has no section for ΑΠΕ while kinds 1, 4, 8 and 10
// do.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DailyReportKindTest,
    ::testing::Values(
        TGoldenKind{1, "RCash",
                    {GoldenPayments, GoldenMovements, GoldenVatAlp, GoldenVatApe, GoldenDepartments, GoldenSellers,
                     GoldenSeries}},
        TGoldenKind{2, "RPaym", {GoldenPayments}}, TGoldenKind{3, "RTran", {GoldenMovements}},
        TGoldenKind{4, "RFPA", {GoldenVatAlp, GoldenVatApe}}, TGoldenKind{5, "RDep", {GoldenDepartments}},
        TGoldenKind{6, "RClrk", {GoldenPaymentsOperator, GoldenMovements, GoldenVatAlp, GoldenDepartmentsOperator}},
        TGoldenKind{7, "RSelr", {GoldenSellers}},
        TGoldenKind{8, "RItm", {GoldenItems, GoldenVatAlp, GoldenVatApe, GoldenDepartments}},
        TGoldenKind{9, "RDoc", {GoldenSeries}}, TGoldenKind{10, "RPer", {Progressive(GoldenVatAlp, u"ΑΛΠ"_s), Progressive(GoldenVatApe, u"ΑΠΕ"_s)}}));

TEST_F(DailyReportTest, HeaderAndFooterFrameTheReport)
{
    // Two gives three empty lines at the end, which the last loop checks.
    settings.PrinterEnter = 2;
    const TDailyReport report = BuildDailyCashReport(Tr(), settings, u"2"_s);
    const QStringList head = {
        QString(),
        u"********ORVANTA KESTRANO********"_s,
        u" * * * ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ * * *  "_s,
        u"    ΗΜΕΡΗΣΙΑ ΑΝΑΦΟΡΑ ΤΑΜΕΙΟΥ    "_s,
        u"      ( Σύνολα Πληρωμών )       "_s,
        QString(32, u' '),
        u"    ------------------------    "_s,
        u"         Κατάστημα - 02         "_s,
        QString(),
        u"ΗΜ./ ΩΡΑ : 11/05/2026 18:45:10"_s,
        u"ΤΑΜΕΙΟ   :     7"_s,
        u"ΧΕΙΡΙΣΤΗΣ: 0003"_s,
        QString(),
    };
    // One style for each line of the header, in the same order as the texts.
    const QList<int> headStyles = {0, 2, 2, 1, 1, 1, 0, 2, 0, 0, 0, 0, 0};
    // Guards the lines read by index below, as reading past the end of the list would stop the
    // whole run.
    ASSERT_GT(report.Lines.size(), 20);
    for (int n = 0; n < head.size(); ++n) {
        EXPECT_EQ(report.Lines.at(n).Text, head.at(n)) << n;
        EXPECT_EQ(report.Lines.at(n).Style, headStyles.at(n)) << n;
    }
    // Directly after the 13 lines of the header the first section starts with its heading.
    EXPECT_EQ(report.Lines.at(13).Style, TReportLine::Heading);
    const qsizetype size = report.Lines.size();
    EXPECT_EQ(report.Lines.at(size - 5), (TReportLine{u" * * * ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ * * *  "_s, 2}));
    EXPECT_EQ(report.Lines.at(size - 4), (TReportLine{QString(32, u'*'), 2}));
    for (qsizetype n = size - 3; n < size; ++n)
        EXPECT_EQ(report.Lines.at(n), TReportLine{});
}

TEST_F(DailyReportTest, UnknownKindIsBuiltButNotOutput)
{
    settings.PrinterEnter = -1;
    // Neither text without a number, nor an empty text, nor a number past the ten kinds names a
    // report.
    for (const QString &kind : {u"abc"_s, QString(), u"11"_s}) {
        const TDailyReport report = BuildDailyCashReport(Tr(), settings, kind);
        EXPECT_FALSE(report.Known());
        EXPECT_TRUE(report.FilePrefix.isEmpty());
        // The line that names the kind in a known report is blank here but keeps its width.
        EXPECT_EQ(report.Lines.at(4).Text, QString(32, u' '));
        // Header and footer only; a negative feed adds no empty line.
        EXPECT_EQ(report.Lines.size(), 15);
    }
    TDailyReportStation station;
    station.Report = settings;
    station.DailyReport = true;
    station.DailyPrintMode = 1;
    // Even with printing switched on, an unknown kind returns 255 and leaves no text file in the
    // program folder.
    EXPECT_EQ(PrintDailyCashReport(Tr(), station, u"abc"_s), 255);
    EXPECT_TRUE(QDir(ProgramFolder()).entryList({u"*.txt"_s}).isEmpty());
}

TEST_F(DailyReportTest, ExtraWidthWidensCentredAndTwoColumnLines)
{
    settings.ExtraWidth = 8;
    const TDailyReport report = BuildDailyCashReport(Tr(), settings, u"1"_s);
    // 32 columns and 8 more are 40. These are the centred lines of the header; the left-aligned
    // ones after them do not grow.
    for (int n : {1, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(report.Lines.at(n).Text.size(), 40) << n;
    const QStringList lines = [&] {
        QStringList texts;
        for (const TReportLine &line : report.Lines)
            texts.append(line.Text);
        return texts;
    }();
    // In lines of two columns the extra eight spaces go between the label and the amount, so the
    // amounts stay aligned at the right edge.
    EXPECT_TRUE(lines.contains(u"Μετρητά     "_s + QString(8, u' ') + u"              105,00"_s));
    EXPECT_TRUE(lines.contains(u"ΑΚΥΡΩΣΕΙΣ         "_s + QString(8, u' ') + u"   1      4,00"_s));
    EXPECT_TRUE(lines.contains(QString(40, u'-')));
    // 189 is 124 + 10 + 5 + 50: the sum of the documents adds the return and includes the voided
    // receipt, but not the 70 of POS 8.
    EXPECT_TRUE(lines.contains(u"ΣΥΝΟΛΟ ΠΑΡΑΣΤΑΤΙΚΩΝ:"_s + QString(8, u' ') + u"      189,00"_s));
}

TEST_F(DailyReportTest, RecomputedVatFollowsTheRateTable)
{
    // Gross 124.00 at 24 % gives 100.00 / 24.00; a receipt of gross 10.00 at 24 % 8.06 / 1.94.
    Exec(u"UPDATE RECEIPT SET RC_TOTNV2 = 0, RC_TOTFV2 = 0, RC_TOTNV1 = 9, RC_TOTFV1 = 1 WHERE RC_ID = 2"_s);
    // Item 902 moves to the 24 % rate. The totals stored for receipt 2 are now 9 and 1, which is
    // no 24 % split, so the expected 8.06 and 1.94 can only come from recomputing.
    Exec(u"UPDATE ITEMPRICE SET VAT_CODE = '1' WHERE IP_ID = 902"_s);
    settings.RecalcVat = true;
    const TDailyReport report = BuildDailyCashReport(Tr(), settings, u"4"_s);
    QStringList texts;
    for (const TReportLine &line : report.Lines)
        texts.append(line.Text);
    const QString body = texts.join(u'\n');
    // Gross 124 + 10 = 134, net 100 + 8.06 = 108.06 and VAT 24 + 1.94 = 25.94.
    EXPECT_TRUE(body.contains(u"ΚΑΤΗΓΟΡΙΑ ΦΠΑ - 1\n"
                              "ΜΙΚΤΑ                     134,00\n"
                              "ΚΑΘΑΡΑ                    108,06\n"
                              "ΦΠΑ                        25,94\n"_s))
        << qPrintable(body);
    EXPECT_TRUE(body.contains(u"ΣΥΝΟΛΟ ΜΙΚΤΑ              134,00\n"
                              "ΣΥΝΟΛΟ ΚΑΘΑΡΑ             108,06\n"
                              "ΣΥΝΟΛΟ ΦΠΑ                 25,94\n"_s));

    // Leaves one receipt with one valid line, so the department figures are those of 10.00 gross
    // alone.
    Exec(u"DELETE FROM RECEIPT WHERE RC_ID <> 2"_s);
    Exec(u"DELETE FROM ITEMSALE WHERE IS_KIND <> 0"_s);
    const TDailyReport departments = BuildDailyCashReport(Tr(), settings, u"5"_s);
    texts.clear();
    for (const TReportLine &line : departments.Lines)
        texts.append(line.Text);
    EXPECT_TRUE(texts.join(u'\n').contains(u"ΜΙΚΤΑ                      10,00\n"
                                           "ΚΑΘΑΡΑ                      8,06\n"
                                           "ΦΠΑ                         1,94\n"_s))
        << qPrintable(texts.join(u'\n'));
}

TEST_F(DailyReportTest, CountingFromTheLastLogInOfTheDayBefore)
{
    const QDate before = Day.addDays(-1);
    // 22:30 the day before: a voided receipt; 23:00 a valid one; 13:00 of the
    // working date lies after the current time.
    AddReceipt(11, 7, before, u"22:30:00"_s, 46, 901, 1, 901, 1, u"000011"_s, 1000, {806.45, 193.55, 0, 0}, 7);
    AddLine(11, 7, 1, 1, -1, -1000, -806.45);
    AddPayment(11, 7, 1, 41, 1000);
    AddReceipt(12, 7, before, u"23:00:00"_s, 46, 901, 1, 901, 0, u"000012"_s, 12.4, {10, 2.4, 0, 0}, 0);
    AddLine(12, 7, 0, 1, 0.1, 12.4, 10);
    AddPayment(12, 7, 1, 41, 12.4);
    AddReceipt(13, 7, Day, u"13:00:00"_s, 46, 901, 1, 901, 0, u"000013"_s, 300, {241.94, 58.06, 0, 0}, 0);
    AddPayment(13, 7, 1, 41, 300);
    // The period runs from the log-in at 22:00 to 12:00 of the working date. Receipt 11 lies
    // within it but is voided, 12 counts and 13 comes too late.
    settings.CalcLogin = true;
    settings.LastLogin = QDateTime(before, QTime(22, 0));
    // All ten kinds are built, since each gathers its figures in its own sections and any of them
    // could let an excluded receipt in.
    for (int kind = 1; kind <= 10; ++kind) {
        const TDailyReport report = BuildDailyCashReport(Tr(), settings, QString::number(kind));
        QStringList texts;
        for (const TReportLine &line : report.Lines)
            texts.append(line.Text);
        const QString body = texts.join(u'\n');
        // These texts come only from the receipts to be left out: 1000, 806 and 000011 from number
        // 11, and 300,00 from number 13.
        for (const QString &excluded : {u"1000"_s, u"300,00"_s, u"806"_s, u"000011"_s})
            EXPECT_FALSE(body.contains(excluded)) << kind << " " << qPrintable(excluded) << "\n" << qPrintable(body);
        if (kind == 2) {
            // The 105,00 of the fixture day and the 12,40 of receipt 12.
            EXPECT_TRUE(body.contains(u"Μετρητά                   117,40"_s)) << qPrintable(body);
        }
        if (kind == 4) {
            // 124 + 10 + 12.40; the return belongs to the other series and is not part of this
            // sum.
            EXPECT_TRUE(body.contains(u"ΣΥΝΟΛΟ ΜΙΚΤΑ              146,40"_s)) << qPrintable(body);
        }
    }
}

// The cash analysis the fiscal device prints (every receipt of the POS that day,
// the voided one too): cash paid back on a return counts against the takings,
// stored under the paying kind (the fixture's 5) or by the till under the
// receiving one (3 more here).
TEST_F(DailyReportTest, TheDevicesCashAnalysisCountsCashPaidBackAgainstTheTakings)
{
    AddReceipt(6, 7, Day, u"11:40:00"_s, 47, 902, 2, 0, 0, u"000002"_s, 3, {2.42, 0.58, 0, 0}, 0);
    AddLine(6, 7, 0, 1, 1, 3, 2.42);
    // Kind 41 is normally money received. Only the kind of its receipt, 47, shows that these 3
    // were paid out.
    AddPayment(6, 7, 1, 41, 3);
    QStringList lines = DayReportLines(Tr(), Day, 7);
    // Sorted because the order of the lines is not part of this check.
    lines.sort();
    // Cash is 100 + 10 + 50 - 5 - 3 = 152, with the 50 from the voided receipt. The 70 of POS 8
    // are left out.
    EXPECT_EQ(lines, (QStringList{u"ΑΝΑΛΥΣΗ TAMEIOY"_s, u"Κάρτα                            24.00"_s,
                                  u"Μετρητά                         152.00"_s}));
}

TEST_F(DailyReportTest, SeriesOverridesHoldWholeNumbersOnly)
{
    EXPECT_EQ(GetPosSeriesIds(Tr()), u"901,902"_s);
    // Each line of the override reads code=series. The first is not a whole number after the sign,
    // so code 1 keeps 901; the second is valid and moves code 2 from 902 to 901.
    Exec(u"UPDATE POSSETUP SET PS_TRANSACTION = :T"_s, {{u"T"_s, u"1=5 OR 1=1\r\n2=901"_s}});
    EXPECT_EQ(GetPosSeriesIds(Tr()), u"901,901"_s);
    Exec(u"DELETE FROM POSTRANSACTION"_s);
    // Without transactions the list is 0 and not empty. No series of the fixture has this id, so
    // the report has a header and a footer with nothing between them.
    EXPECT_EQ(GetPosSeriesIds(Tr()), u"0"_s);
    const TDailyReport report = BuildDailyCashReport(Tr(), settings, u"3"_s);
    EXPECT_EQ(Body(report, 0), QString());
}

TEST(ReportText, CentresCutsAndFormats)
{
    // Five places are free: two go to the left and the odd one to the right.
    EXPECT_EQ(CentreReportText(u"ABC"_s, 8, u'*'), u"**ABC***"_s);
    EXPECT_EQ(CentreReportText(u"ABCDEFGHIJ"_s, 8, u' '), u"ABCDEFGH"_s);
    // The two numbers are the least and the greatest width: longer text is cut to 14, shorter text
    // is filled with spaces on the left up to 4.
    EXPECT_EQ(ReportText(u"ΠΕΡΙΓΡΑΦΗ ΜΑΚΡΙΑ"_s, 4, 14, false), u"ΠΕΡΙΓΡΑΦΗ ΜΑΚΡ"_s);
    EXPECT_EQ(ReportText(u"AB"_s, 4, 14, false), u"  AB"_s);
    // A value that rounds to zero is printed without a minus sign.
    EXPECT_EQ(ReportNumber(-0.001, 6, 2, u','), u"  0,00"_s);
    // The width is a minimum: a number that needs seven places is printed in full and not cut to
    // four.
    EXPECT_EQ(ReportNumber(1234.5, 4, 2, u'.'), u"1234.50"_s);
    // Spaces around the number are ignored, while any other text gives 0, the unknown kind.
    EXPECT_EQ(DailyReportKind(u" 7 "_s), 7);
    EXPECT_EQ(DailyReportKind(u"x7"_s), 0);
}

} // namespace
