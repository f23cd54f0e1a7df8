#pragma once

#include <functional>

namespace fb {
class Transaction;
}

// Opening and closing periods of fiscal years, and the year-end closings that
// carry the balances of the current year into the opening rows of the next.

// The opening period of a year: its monthly period (FP_TYPE 1) with the earliest
// FP_DATE1; the closing period: the one with the latest; 0 when it has none.
int OpeningPeriodOf(fb::Transaction &transaction, int fyId);
int ClosingPeriodOf(fb::Transaction &transaction, int fyId);

// The year that follows fyId: the FISCALYEAR row whose range holds the day after
// fyId's last day (the latest-starting when several do); 0 for none.
int NextFiscalYearOf(fb::Transaction &transaction, int fyId);

// What a closing did.
enum class TClosingResult
{
    Closed,
    NoYear,     // the current or the next year is 0, or they are the same: nothing written
    NoPeriod,   // either year has no monthly period: nothing written
    NoCostMode, // COST_MODE is not 0, 1 or 2: nothing written
};

// A closing of the current year into the next, run as one unit on its transaction:
// the current year's closing rows (type -1) and the next year's opening rows
// (type 0) are replaced together and committed once; any failure rolls all of it
// back and is thrown on (fb::DatabaseError), so both years stay as they were.
// Running it again gives the same rows.
class TYearClosing
{
public:
    TYearClosing(fb::Transaction &transaction, int currentYearId, int nextYearId);

    // Called after each of the four steps (1..4); a window advances its progress bar.
    std::function<void(int step)> StepDone;

    // ITEMPTOTAL: per variant and warehouse of the current year's monthly rows of
    // types 0 and 1 a closing row ITL_Q1 = out - in, ITL_V1 = that x the unit cost by
    // costMode (a missing cost 0), and the next year's opening row with the opposite
    // figures (the value rounded to 2 decimals). The rows come out as deleting and
    // inserting them would leave them, but one that already holds its figures is not
    // written again, so a run repeated over unchanged totals writes nothing.
    TClosingResult CloseStock(int costMode);

    // ACCOUNTTOTAL, every account type: per account a closing row of minus the
    // year's whole debit and credit (opening included), and the next year's opening
    // row with the whole debit and credit.
    TClosingResult CloseAccounts();

private:
    TClosingResult periods(int &closingPeriod, int &openingPeriod);
    void step(int number);

    fb::Transaction &m_transaction;
    int m_currentYearId;
    int m_nextYearId;
};
