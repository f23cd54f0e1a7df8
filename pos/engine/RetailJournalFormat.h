#pragma once

#include "RetailRecords.h"

#include <QByteArray>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The sale lines and payments a journal holds: the places of their records,
// each counted once however often it was written again. Every state record of
// a log declares them for the journal its commit closes.
struct TJournalCounts
{
    qint32 lines = 0;
    qint32 payments = 0;
};

// The recovery journal's bytes: a commit is its records closed by a marked state
// record that carries the commit's checksum; a journal is read back record by
// record, each checked before it is used, commit by commit in a log of commits,
// in the older in-place layout up to its first damage.
namespace RetailJournalFormat {

constexpr qint32 statusSize = sizeof(TStatusRec);
constexpr qint32 saleSize = sizeof(TSalesRec);
constexpr qint32 paySize = sizeof(TPayLineRec);
constexpr qint32 linkSize = sizeof(TGiftLink);

// What a till can put into a receipt; a value beyond it is damage, not a sale.
constexpr double maxAmount = 1e9;   // prices, values, discounts, totals, payments
constexpr double maxQuantity = 1e6; // quantities of a line or a gift link

// A finite value no further from 0 than limit.
bool Within(double value, double limit);
bool AllWithin(std::initializer_list<double> values, double limit);

// A text whose length byte fits its field.
template <int N>
bool Fits(const ShortString<N> &text)
{
    return text.length <= N;
}

void AppendInt(QByteArray &bytes, qint32 value);
// Closes the commit that bytes holds from offset from: the state record as the
// file keeps it (no password key or salt, no memory references), marked, with
// what the journal holds once the commit is in it and the checksum of the
// commit's records and itself. noteFollows: the note of an earlier recovery follows
// in the next commit (a reader that finds the one and not the other knows it was lost).
void CloseCommit(QByteArray &bytes, qint64 from, const TStatusRec &status, TJournalCounts holds,
                 bool noteFollows = false);
// A sale line's record as the file keeps it, its gift links after it.
void AppendSaleLine(QByteArray &bytes, const TSaleLine &line);
// A payment's record as the file keeps it: the card number masked, no expiry.
void AppendPayment(QByteArray &bytes, const TPayLineRec &payment);
// The note of what a recovery could not read (a record of kind RecoveryNote);
// nothing for an empty note.
void AppendRecoveryNote(QByteArray &bytes, const QString &note);
// The longest note a journal keeps, in bytes.
constexpr qint32 maxNoteSize = 65536;

// What a journal's bytes hold: the last state record, the lines and payments,
// and, for damage, what was lost with it.
struct ReadBack
{
    bool haveStatus = false;
    bool log = false;     // written as a log of commits (the state record's mark)
    bool damaged = false; // a record that fails its checks, with bytes after it
    bool cutOff = false;  // the last commit runs past the end of the file: it never happened
    qint64 goodEnd = 0;   // the end of what is recovered (a log: of its last whole commit)
    qint64 lastCommitAt = 0; // a log: where its last whole commit starts
    TStatusRec status{};
    std::vector<std::unique_ptr<TSaleLine>> sales;
    std::vector<TPayLineRec> payments;
    // What the damaged commits of a log held that no whole commit holds, as far
    // as their records can be read, by journal position.
    std::map<qint32, TSalesRec> lostSales;
    std::map<qint32, TPayLineRec> lostPayments;
    bool unreadable = false; // a damaged commit whose records cannot even be told apart
    qint32 damageAt = -1;     // where the first damage starts
    // The amount a whole commit after the damage counts as paid beyond the
    // payments recovered: paid, though its payment record was lost.
    double paidBeyond = 0;
    // What the last whole state record of a log declares the journal holds;
    // none in a log of the first layout (its records declare nothing).
    std::optional<TJournalCounts> declared;
    // Of what it declares, the lines and payments neither read nor named by the
    // damaged records: their records could not be read at all.
    qint32 unreadLines = 0;
    qint32 unreadPayments = 0;
    bool tailUnread = false; // damage after the last whole commit: what it held is not known
    // The lines and payments read are all the journal held: no damage, or damage
    // before a whole commit that declares what was read.
    bool whole = false;
    // The note of a whole commit (the last one that holds one): an earlier
    // recovery could not read everything and the cashier has not answered yet.
    QString note;
    // A whole commit says the note follows it, and it was not read (damage or a
    // cut took it): what the earlier recovery could not read is not known now.
    bool noteLost = false;
};

// Reads a journal's bytes. A journal is a log of commits when its first commit
// is (or, with that commit damaged, when a whole commit follows); else it is of
// the older in-place layout.
ReadBack ReadJournalBytes(const QByteArray &bytes);

} // namespace RetailJournalFormat
