#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The rules behind the promotion editors (loyalty cards, bonus rules, presents,
// mix-and-match groups), without windows.

// A range of loyalty-card codes to create. In EAN mode the numbers are the
// codes without their check digit.
struct TCardRange
{
    qint64 First = 0;
    qint64 Last = 0;
    bool Ean = false;

    // Last - First + 1; zero or less when the last code is below the first.
    qint64 Count() const { return Last - First + 1; }
    // The card code of a number: in EAN mode the number with leading zeros to 12
    // digits and its check digit, otherwise the number without leading zeros.
    QString Code(qint64 number) const;
};

// Reads the two codes typed. In EAN mode each is cut to its first 12 characters
// and read as the 12 digits of an EAN-13 code (padded on the right with "0");
// otherwise each is read as a 64-bit integer. Nothing, with the code that is not
// a number in badCode, when one cannot be read.
std::optional<TCardRange> ReadCardRange(const QString &from, const QString &to, bool ean, QString &badCode);

// The weekday numbers of BN_DAYS: 1 Sunday, 2 Monday ... 7 Saturday.
QSet<int> BonusDayNumbers(const QString &days);
// BN_DAYS of the ticked weekdays, in the order of the boxes (Monday ... Saturday, Sunday).
QString BonusDaysText(const QSet<int> &ticked);
// The order of the weekday boxes by their weekday number.
QList<int> BonusDayBoxOrder();

// The fields and pages of the bonus editor shown for a mode and type.
struct TBonusVisibility
{
    bool Value = false;         // "Αξία"
    bool Data = false;          // "Δεδομένα"
    bool Operator = false;      // "Τελεστής"
    bool ExceptionBox = false;  // the check box "Εξαιρέσεις Ειδών"
    bool ExceptionPage = false; // the page "Εξαιρέσεις Ειδών"
    bool PeriodPage = false;    // "Περιοδικότητα"
    bool CategoryPage = false;  // "Κατηγορίες Ειδών"
    bool CardPage = false;      // "Κατηγορίες Καρτών"

    bool operator==(const TBonusVisibility &) const = default;
};
TBonusVisibility BonusVisibility(int mode, int type, bool exceptionTicked);

// The read-only summary "Τύπος / Λογική" of a bonus rule.
QString BonusSummary(int mode, int type, int op, double value, double data, const QString &description);
// The read-only summary of a present.
QString PresentSummary(int type, int mode, double threshold, double value, const QString &description);

// A number as the summaries write "%f" and "%.2f": two decimals, decimal comma.
QString SummaryNumber(double value, int decimals = 2);

// The barcode of an import line: the line trimmed, its first field up to a blank
// (a field may be quoted); empty for an empty line.
QString ImportLineBarcode(const QString &line);
// The offer price of a mix-and-match import line: its second field with every ","
// and "." read as the decimal mark; 0 unless it is a number with at most one mark.
double ImportLinePrice(const QString &line);

// A promotion rule runs from its first to its last day, both inclusive; a
// missing day bounds nothing. The editors grey the rules not valid today.
bool IsRuleValidOn(const QDate &first, const QDate &last, const QDate &day);
