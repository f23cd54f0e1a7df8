#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// One line of a POS text report: the text (no line break) and its style, which
// only the preview shows.
struct TReportLine
{
    enum Style { Plain = 0, Heading = 1, Emphasis = 2 };
    QString Text;
    int Style = Plain;

    bool operator==(const TReportLine &) const = default;
};

using TReportLines = QList<TReportLine>;

// What a daily cash report run reads from the sales window and the station set-up.
struct TDailyReportSettings
{
    // PS_PRINTERWIDTH: columns beyond 32.
    int ExtraWidth = 0;
    // PS_PRINTERENTER: empty lines of paper feed after the footer (plus one).
    int PrinterEnter = 0;
    // PS_CALCVAT = "T": net and VAT worked out again from the gross amounts.
    bool RecalcVat = false;
    // PS_PERIODREP = "T": kind 1 ends with the progressive VAT analysis.
    bool PeriodReport = false;
    // PS_CALCLOGIN = "T": the report counts from the last log-in (LastLogin).
    bool CalcLogin = false;
    // RETAIL_LASTLOGIN; read only with CalcLogin.
    QDateTime LastLogin;
    // The working date and time of the main window.
    QDateTime WorkingDate;
    // Start of the fiscal year holding the working date; invalid when there is none.
    QDate FiscalYearStart;
    int PosNo = 0;
    // USER_ID and clerk number of the logged-in operator.
    int UserId = 0;
    int ClerkNo = 0;
    QString CompanyName;
    QString ShopNo;
    // The computer's time printed in the header.
    QDateTime Now;
    // Decimal separator of the number columns (the workstation's).
    QChar DecimalSeparator = u',';
};

// The result of a run: the kind read from its text, its file prefix (empty for
// an unknown kind, which is built but never output) and the lines.
struct TDailyReport
{
    int Kind = 0;
    QString FilePrefix;
    TReportLines Lines;

    bool Known() const { return Kind >= 1 && Kind <= 10; }
};

// The caption of the daily report's preview.
QString DailyReportCaption();

// The kind of a report request's text: empty or not a whole number gives 0.
int DailyReportKind(const QString &kindText);

// The computer's date and time as the header prints it: the program's short date
// and long time (day/month/year, hours:minutes:seconds), whatever the process's
// locale says.
QString ReportDateTimeText(const QDateTime &now);

// Builds the daily cash report of kindText on transaction: header, the kind's
// sections and footer. Database errors propagate.
TDailyReport BuildDailyCashReport(fb::Transaction &transaction, const TDailyReportSettings &settings,
                                  const QString &kindText);

// The series ids the POS uses, joined with ","; "0" when there is none.
// PS_TRANSACTION lines "code=series" of the station override the series of a
// transaction type; an override that is not a whole number is ignored.
QString GetPosSeriesIds(fb::Transaction &transaction);

// A printf-like field: text cut to precision and padded to width (left-aligned
// when left), or a number with decimals right-aligned in width.
QString ReportText(const QString &text, int width, int precision, bool left);
QString ReportNumber(double value, int width, int decimals, QChar decimalSeparator);

// text cut to width and centred with fill (the odd fill character on the right).
QString CentreReportText(const QString &text, int width, QChar fill);
