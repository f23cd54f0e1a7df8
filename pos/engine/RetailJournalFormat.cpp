#include "RetailJournalFormat.h"

#include "RetailConvert.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>
#include <zlib.h>

namespace RetailJournalFormat {

namespace {

// What else a till can put into a receipt.
constexpr double maxPercent = 1000; // VAT and discount percents
constexpr double maxRate = 1e6;     // currency rate of a payment
constexpr double lastDay = 2958465; // 31 Dec 9999 as a day number
constexpr qint32 maxPointsPerUnit = 1000000;

bool IsFlag(quint8 value)
{
    return value <= 1;
}

// The state record read back: texts within their lengths, amounts finite and in
// range, line counts no larger than a file that holds at most maxLines lines.
bool StatusPlausible(const TStatusRec &s, qint64 maxLines)
{
    const TReceiptRec &r = s.Receipt;
    for (int i = 0; i < 8; ++i) {
        if (!Within(r.GrossByVat[i], maxAmount) || !Within(r.NetByVat[i], maxAmount))
            return false;
    }
    return Fits(s.ClerkCode) && Fits(s.ClerkName) && Fits(s.UserKey) && Fits(s.UserSalt) && Fits(r.ReceiptNo)
        && Fits(r.TransName) && Fits(r.TransCustomerAfm) && IsFlag(r.VoidMark) && IsFlag(s.DeviceReceiptOpen)
        && static_cast<int>(s.State) <= 31 && s.FiscalMode <= ReceiptFiscalMode::NoDevice
        && s.EndKind <= ReceiptEndKind::Voided
        && AllWithin({ r.Total, r.ItemCount, r.Paid, r.SubtotalDiscount }, maxAmount)
        && Within(r.CustomerDiscount, maxPercent) && std::isfinite(r.ReceiptDate) && r.ReceiptDate >= 0
        && r.ReceiptDate <= lastDay + 1 && r.SaleCount >= 0 && r.SaleCount <= maxLines && r.PaymentCount >= 0
        && r.PaymentCount <= maxLines;
}

bool KindPlausible(SaleLineKind kind)
{
    return (kind >= SaleLineKind::PendingGiftDiscount && kind <= SaleLineKind::GiftDiscount)
        || IsVoidedDiscountKind(kind);
}

// A sale line read back at offset at of a file that holds at most maxLines lines.
bool SalePlausible(const TSalesRec &l, qint64 at, qint64 maxLines)
{
    return l.JournalPos == at && IsFlag(l.Committed) && KindPlausible(l.Kind) && IsFlag(l.IsPercent)
        && IsFlag(l.IsGiftLine) && Fits(l.Code) && Fits(l.Text1) && Fits(l.Description) && Fits(l.Text2)
        && Fits(l.VexCode) && Fits(l.FctCode) && Fits(l.CouponCode) && Fits(l.Text3) && Fits(l.Text4)
        && AllWithin({l.StickerPrice, l.Price, l.Value, l.Amount, l.NetDiscount, l.NetAmount, l.ShownDiscountPercent,
                      l.DiscountAmount, l.DiscountedValue, l.DiscountCheck, l.OrderLimit},
                     maxAmount)
        && AllWithin({l.Quantity, l.SignedQuantity, l.VoidedQuantity, l.VoidingQuantity, l.VoidCheck,
                      l.SecondQuantity},
                     maxQuantity)
        && Within(l.VatRate, maxPercent) && Within(l.DiscountPercent, maxPercent)
        && l.PointsPerUnit >= -maxPointsPerUnit && l.PointsPerUnit <= maxPointsPerUnit && l.VoidOf >= 0
        && l.VoidOf <= maxLines && l.DiscountOf >= 0 && l.DiscountOf <= maxLines;
}

bool PaymentPlausible(const TPayLineRec &p, qint64 at)
{
    return p.JournalPos == at && IsFlag(p.Committed) && Fits(p.Name) && Fits(p.CardNo) && Fits(p.CardName)
        && Fits(p.CardExpiry) && AllWithin({p.Amount, p.CurrencyAmount, p.Value}, maxAmount)
        && Within(p.Rate, maxRate);
}

bool LinkPlausible(const TGiftLink &link, qint64 maxLines)
{
    return Within(link.Quantity, maxQuantity) && IsFlag(link.Used) && link.LineIndex >= 0
        && link.LineIndex <= maxLines;
}

// A note's bytes: UTF-8 text without NUL characters.
bool NotePlausible(const QByteArray &bytes)
{
    return !bytes.contains('\0') && QString::fromUtf8(bytes).toUtf8() == bytes;
}

template <typename T>
void AppendRecord(QByteArray &bytes, const T &record)
{
    bytes.append(reinterpret_cast<const char *>(&record), sizeof(T));
}

// Marks a state record written by a journal kept as a log of commits; the file
// format leaves the byte unused, and a journal of the older in-place layout
// holds 0 there. The first logs marked 1; since their state records declare
// what the journal holds (TJournalCounts, in bytes the format leaves unused)
// they mark 2; 3 is such a record whose commit the note of an earlier recovery
// follows in a commit of its own, so that a note lost to damage is noticed.
constexpr quint8 commitLogMark = 1;
constexpr quint8 countedLogMark = 2;
constexpr quint8 notedLogMark = 3;

bool IsLogMark(quint8 mark)
{
    return mark == commitLogMark || mark == countedLogMark || mark == notedLogMark;
}

bool IsCountedMark(quint8 mark)
{
    return mark == countedLogMark || mark == notedLogMark;
}

quint8 MarkOf(const QByteArray &bytes, qint64 statusAt)
{
    return quint8(bytes[statusAt + 8 + qint64(offsetof(TStatusRec, unused702))]);
}
constexpr qint64 checksumAt = 8 + offsetof(TStatusRec, unused704); // within the state record's bytes

// The check of the commit bytes[from, to), which ends with its state record:
// CRC-32 of its bytes with the checksum's own as 0, cut to the three unused
// bytes of that state record.
quint32 CommitChecksum(const QByteArray &bytes, qint64 from, qint64 to)
{
    QByteArray commit = bytes.mid(from, to - from);
    std::memset(commit.data() + (commit.size() - 8 - statusSize + checksumAt), 0, 3);
    return quint32(::crc32(0L, reinterpret_cast<const Bytef *>(commit.constData()), uInt(commit.size()))) & 0xFFFFFFu;
}

quint32 StoredChecksum(const QByteArray &bytes, qint64 statusEnd)
{
    const auto *slot = reinterpret_cast<const quint8 *>(bytes.constData() + (statusEnd - 8 - statusSize + checksumAt));
    return quint32(slot[0]) | (quint32(slot[1]) << 8) | (quint32(slot[2]) << 16);
}

qint32 IntAt(const QByteArray &bytes, qint64 offset)
{
    qint32 value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

template <typename T>
T RecordAt(const QByteArray &bytes, qint64 payload)
{
    T record;
    std::memcpy(static_cast<void *>(&record), bytes.constData() + payload, sizeof(T));
    return record;
}

// Where the first record after the state record at the start of a journal is.
constexpr qint64 firstRecordAt = 8 + statusSize;

// A record of a journal: its kind and where its type field is.
struct RecordSpan
{
    JournalRecord type = JournalRecord::Status;
    qint64 at = 0;
    qint32 size = 0;
};

// A commit of a log read whole: its records, the last of them the state record
// that closes it.
struct CommitSpan
{
    qint64 start = 0;
    qint64 end = 0;
    std::vector<RecordSpan> records;
};

enum class Parsed {
    Whole,       // read and checked
    RunsPastEnd, // the bytes end before it does: a write cut off, or a size that is damage
    Damaged,
};

// Checks the record at `at` of a file read up to limit: its kind and size, then
// its payload. Gift links come only right after their sale line (previous);
// in a log a sale line or payment may take the place of an earlier one.
Parsed CheckRecord(const QByteArray &bytes, qint64 at, qint64 limit, qint64 maxLines,
                   std::optional<JournalRecord> previous, bool log, RecordSpan &record, qint64 &end)
{
    using J = JournalRecord;
    if (at + 8 > limit)
        return Parsed::RunsPastEnd;
    const J type = J(IntAt(bytes, at));
    const qint32 size = IntAt(bytes, at + 4);
    const qint64 expected = type == J::Status ? statusSize
        : type == J::SaleLine                ? saleSize
        : type == J::Payment                 ? paySize
                                             : -1;
    if (type < J::Status || type > J::RecoveryNote || (type == J::RecoveryNote && !log)
        || (expected >= 0 && size != expected) || (type == J::GiftLinks && (size < 1 || previous != J::SaleLine))
        || (type == J::RecoveryNote && (size < 1 || size > maxNoteSize)))
        return Parsed::Damaged;
    const qint64 payload = at + 8;
    end = payload + (type == J::GiftLinks ? qint64(size) * linkSize : type == J::RecoveryNote ? size : expected);
    if (end > limit)
        return Parsed::RunsPastEnd;
    const auto placeFits = [&](qint32 place) {
        return place == at || (log && place >= firstRecordAt && place < at);
    };
    switch (type) {
    case J::Status:
        if (!StatusPlausible(RecordAt<TStatusRec>(bytes, payload), maxLines))
            return Parsed::Damaged;
        break;
    case J::SaleLine: {
        const TSalesRec line = RecordAt<TSalesRec>(bytes, payload);
        if (!placeFits(line.JournalPos) || !SalePlausible(line, line.JournalPos, maxLines))
            return Parsed::Damaged;
        break;
    }
    case J::Payment: {
        const TPayLineRec payment = RecordAt<TPayLineRec>(bytes, payload);
        if (!placeFits(payment.JournalPos) || !PaymentPlausible(payment, payment.JournalPos))
            return Parsed::Damaged;
        break;
    }
    case J::GiftLinks:
        for (qint32 i = 0; i < size; ++i) {
            if (!LinkPlausible(RecordAt<TGiftLink>(bytes, payload + qint64(i) * linkSize), maxLines))
                return Parsed::Damaged;
        }
        break;
    case J::RecoveryNote:
        if (!NotePlausible(bytes.mid(payload, size)))
            return Parsed::Damaged;
        break;
    }
    record = {type, at, size};
    return Parsed::Whole;
}

// Reads the commit of a log that starts at start: its records, each checked, up
// to the marked state record that closes it, whose checksum must be right.
Parsed ParseCommit(const QByteArray &bytes, qint64 start, qint64 limit, qint64 maxLines, CommitSpan &commit)
{
    commit = CommitSpan{start, start, {}};
    std::optional<JournalRecord> previous;
    for (qint64 at = start;;) {
        RecordSpan record;
        qint64 end = 0;
        const Parsed parsed = CheckRecord(bytes, at, limit, maxLines, previous, true, record, end);
        if (parsed != Parsed::Whole)
            return parsed;
        commit.records.push_back(record);
        if (record.type == JournalRecord::Status) {
            if (!IsLogMark(MarkOf(bytes, at)) || StoredChecksum(bytes, end) != CommitChecksum(bytes, start, end))
                return Parsed::Damaged;
            commit.end = end;
            return Parsed::Whole;
        }
        previous = record.type;
        at = end;
    }
}

// The first offset from `from` on where a whole commit starts; -1 when none does.
// Only a commit whose checksum is right counts, so damage never passes for one.
qint64 FindCommit(const QByteArray &bytes, qint64 from, qint64 limit, qint64 maxLines)
{
    using J = JournalRecord;
    for (qint64 at = from; at + 8 <= limit; ++at) {
        const J type = J(IntAt(bytes, at));
        const qint32 size = IntAt(bytes, at + 4);
        if (!((type == J::Status && size == statusSize) || (type == J::SaleLine && size == saleSize)
                || (type == J::Payment && size == paySize)
                || (type == J::RecoveryNote && size >= 1 && size <= maxNoteSize)))
            continue;
        CommitSpan commit;
        if (ParseCommit(bytes, at, limit, maxLines, commit) == Parsed::Whole)
            return at;
    }
    return -1;
}

// The older in-place layout: the state record, then every line and payment at
// its own place. The first record that fails ends the reading; the records
// before it are recovered.
ReadBack ReadInPlaceLayout(const QByteArray &bytes, qint64 maxLines)
{
    using J = JournalRecord;
    ReadBack r;
    const qint64 limit = bytes.size();
    r.damaged = limit == 0; // a journal always starts with the state record
    r.whole = !r.damaged;
    std::optional<JournalRecord> previous;
    TSaleLine *lastSale = nullptr;
    for (qint64 at = 0; at < limit;) {
        RecordSpan record;
        qint64 end = 0;
        if (CheckRecord(bytes, at, limit, maxLines, previous, false, record, end) != Parsed::Whole
            || (at == 0) != (record.type == J::Status)) {
            r.damaged = true;
            break;
        }
        const qint64 payload = at + 8;
        if (record.type == J::Status) {
            r.status = RecordAt<TStatusRec>(bytes, payload);
            r.haveStatus = true;
        } else if (record.type == J::SaleLine) {
            auto line = std::make_unique<TSaleLine>();
            line->rec = RecordAt<TSalesRec>(bytes, payload);
            lastSale = line.get();
            r.sales.push_back(std::move(line));
        } else if (record.type == J::Payment) {
            r.payments.push_back(RecordAt<TPayLineRec>(bytes, payload));
        } else {
            for (qint32 i = 0; i < record.size; ++i)
                lastSale->giftLinks.append(RecordAt<TGiftLink>(bytes, payload + qint64(i) * linkSize));
        }
        previous = record.type;
        at = end;
        r.goodEnd = at;
    }
    r.whole = !r.damaged;
    return r;
}

// A sale line of a commit taken whole: a record at a new place is a new line,
// one that names the place of an earlier line takes that line's place.
void TakeSaleLine(std::map<qint32, std::unique_ptr<TSaleLine>> &sales, const TSalesRec &rec, TSaleLine *&last)
{
    auto line = std::make_unique<TSaleLine>();
    line->rec = rec;
    last = line.get();
    sales[rec.JournalPos] = std::move(line);
}

// The lines recovered after lines were lost: the numbers by which a line names
// another (the line it voids or discounts, from 1; the line a gift link points
// at, from 0) count the lost lines too, and are counted again without them.
// A line that named a lost one names none.
void RenumberAround(std::map<qint32, std::unique_ptr<TSaleLine>> &sales, const std::map<qint32, TSalesRec> &lost)
{
    if (lost.empty())
        return;
    std::vector<qint32> places;
    for (const auto &entry : sales)
        places.push_back(entry.first);
    for (const auto &entry : lost)
        places.push_back(entry.first);
    std::sort(places.begin(), places.end());
    QHash<qint32, qint32> renumbered; // old number from 1 -> new number from 1, 0 for a lost line
    qint32 kept = 0;
    for (std::size_t i = 0; i < places.size(); ++i)
        renumbered.insert(qint32(i + 1), sales.count(places[i]) ? ++kept : 0);
    const auto renumber = [&](qint32 n) { return n > 0 ? renumbered.value(n, 0) : n; };
    for (auto &entry : sales) {
        TSalesRec &rec = entry.second->rec;
        rec.VoidOf = renumber(rec.VoidOf);
        rec.DiscountOf = renumber(rec.DiscountOf);
        QList<TGiftLink> links;
        for (TGiftLink link : std::as_const(entry.second->giftLinks)) {
            const qint32 n = renumber(link.LineIndex + 1);
            if (n == 0)
                continue;
            link.LineIndex = n - 1;
            links.append(link);
        }
        entry.second->giftLinks = links;
    }
}

// A log of commits. Every commit is read whole or not at all: a commit that
// fails its checks is damage, and the reading goes on at the next commit that
// is whole (found by its checksum), so that the commits after damage are kept
// as well as those before it. A commit cut off at the end never happened.
ReadBack ReadLog(const QByteArray &bytes, qint64 maxLines)
{
    using J = JournalRecord;
    ReadBack r;
    r.log = true;
    const qint64 limit = bytes.size();
    std::vector<CommitSpan> commits;
    std::vector<std::pair<qint64, qint64>> damage;
    for (qint64 at = 0; at < limit;) {
        CommitSpan commit;
        const Parsed parsed = ParseCommit(bytes, at, limit, maxLines, commit);
        if (parsed == Parsed::Whole) {
            at = commit.end;
            commits.push_back(std::move(commit));
            continue;
        }
        const qint64 next = FindCommit(bytes, at + 1, limit, maxLines);
        if (next >= 0) {
            damage.emplace_back(at, next);
            at = next;
            continue;
        }
        if (parsed == Parsed::RunsPastEnd)
            r.cutOff = true;
        else
            damage.emplace_back(at, limit);
        break;
    }
    r.damaged = !damage.empty();
    r.goodEnd = commits.empty() ? 0 : commits.back().end;
    r.lastCommitAt = commits.empty() ? 0 : commits.back().start;
    r.damageAt = damage.empty() ? -1 : qint32(damage.front().first);

    std::map<qint32, std::unique_ptr<TSaleLine>> sales;
    std::map<qint32, TPayLineRec> payments;
    for (const CommitSpan &commit : commits) {
        TSaleLine *last = nullptr;
        for (const RecordSpan &record : commit.records) {
            const qint64 payload = record.at + 8;
            switch (record.type) {
            case J::Status:
                r.status = RecordAt<TStatusRec>(bytes, payload);
                r.haveStatus = true;
                if (r.damageAt >= 0 && commit.start > r.damageAt) {
                    double paid = 0;
                    for (const auto &entry : payments)
                        paid += entry.second.Committed && entry.second.AskedAt == 0 ? entry.second.Amount : 0.0;
                    r.paidBeyond = std::max(r.paidBeyond, r.status.Receipt.Paid - paid);
                }
                break;
            case J::SaleLine:
                TakeSaleLine(sales, RecordAt<TSalesRec>(bytes, payload), last);
                break;
            case J::GiftLinks:
                last->giftLinks.clear();
                for (qint32 i = 0; i < record.size; ++i)
                    last->giftLinks.append(RecordAt<TGiftLink>(bytes, payload + qint64(i) * linkSize));
                break;
            case J::Payment: {
                const TPayLineRec payment = RecordAt<TPayLineRec>(bytes, payload);
                payments[payment.JournalPos] = payment;
                break;
            }
            case J::RecoveryNote:
                r.note = QString::fromUtf8(bytes.mid(payload, record.size));
                break;
            }
        }
    }

    // What the damaged commits held, record by record as far as their kinds and
    // sizes can be read; a line or payment that a whole commit holds at its
    // place is not lost.
    for (const auto &[from, to] : damage) {
        qint64 at = from;
        while (at < to) {
            if (at + 8 > to) {
                r.unreadable = true;
                break;
            }
            const J type = J(IntAt(bytes, at));
            const qint32 size = IntAt(bytes, at + 4);
            const qint64 length = type == J::Status && size == statusSize ? statusSize
                : type == J::SaleLine && size == saleSize                 ? saleSize
                : type == J::Payment && size == paySize                   ? paySize
                : type == J::GiftLinks && size >= 1 && size <= maxLines   ? qint64(size) * linkSize
                : type == J::RecoveryNote && size >= 1 && size <= maxNoteSize ? qint64(size)
                                                                          : -1;
            if (length < 0 || at + 8 + length > to) {
                r.unreadable = true;
                break;
            }
            const auto placeOf = [&](qint32 named) {
                return named >= firstRecordAt && named <= at ? named : qint32(at);
            };
            if (type == J::SaleLine) {
                const TSalesRec line = RecordAt<TSalesRec>(bytes, at + 8);
                const qint32 place = placeOf(line.JournalPos);
                if (!sales.count(place))
                    r.lostSales[place] = line;
            } else if (type == J::Payment) {
                const TPayLineRec payment = RecordAt<TPayLineRec>(bytes, at + 8);
                const qint32 place = placeOf(payment.JournalPos);
                if (!payments.count(place))
                    r.lostPayments[place] = payment;
            }
            at += 8 + length;
        }
    }

    // A note of an earlier recovery that a whole commit says follows it, and none read.
    const bool noteDeclared = std::any_of(commits.cbegin(), commits.cend(), [&bytes](const CommitSpan &commit) {
        return MarkOf(bytes, commit.end - 8 - statusSize) == notedLogMark;
    });
    r.noteLost = noteDeclared && r.note.isEmpty();
    if (!commits.empty() && IsCountedMark(MarkOf(bytes, commits.back().end - 8 - statusSize)))
        r.declared = TJournalCounts{r.status.Receipt.JournalLines, r.status.Receipt.JournalPayments};
    if (r.declared) {
        r.unreadLines = std::max(0, r.declared->lines - qint32(sales.size() + r.lostSales.size()));
        r.unreadPayments = std::max(0, r.declared->payments - qint32(payments.size() + r.lostPayments.size()));
    }
    r.tailUnread = !damage.empty() && damage.back().second == limit;
    r.whole = r.haveStatus && !r.tailUnread && !r.noteLost
        && (r.declared ? r.declared->lines == qint32(sales.size()) && r.declared->payments == qint32(payments.size())
                       : !r.damaged);

    RenumberAround(sales, r.lostSales);
    for (auto &entry : sales)
        r.sales.push_back(std::move(entry.second));
    for (const auto &entry : payments)
        r.payments.push_back(entry.second);
    return r;
}

} // namespace

bool Within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

bool AllWithin(std::initializer_list<double> values, double limit)
{
    return std::all_of(values.begin(), values.end(), [limit](double v) { return Within(v, limit); });
}

void AppendInt(QByteArray &bytes, qint32 value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void CloseCommit(QByteArray &bytes, qint64 from, const TStatusRec &status, TJournalCounts holds, bool noteFollows)
{
    TStatusRec copy = status;
    std::memset(static_cast<void *>(&copy.UserKey), 0, sizeof copy.UserKey);
    std::memset(static_cast<void *>(&copy.UserSalt), 0, sizeof copy.UserSalt);
    copy.Receipt.TransTextSlot = 0;
    copy.Receipt.JournalLines = holds.lines;
    copy.Receipt.JournalPayments = holds.payments;
    copy.unused702 = noteFollows ? notedLogMark : countedLogMark;
    std::memset(copy.unused704, 0, sizeof copy.unused704);
    AppendInt(bytes, qint32(JournalRecord::Status));
    AppendInt(bytes, statusSize);
    AppendRecord(bytes, copy);
    const quint32 sum = CommitChecksum(bytes, from, bytes.size());
    char *slot = bytes.data() + (bytes.size() - 8 - statusSize + checksumAt);
    for (int i = 0; i < 3; ++i)
        slot[i] = char((sum >> (8 * i)) & 0xFFu);
}

void AppendSaleLine(QByteArray &bytes, const TSaleLine &line)
{
    TSalesRec copy = line.rec;
    copy.GiftLinksSlot = 0;
    copy.Text5Slot = 0;
    copy.ColorSlot = 0;
    copy.SizeSlot = 0;
    copy.ComponentsSlot = 0;
    AppendInt(bytes, qint32(JournalRecord::SaleLine));
    AppendInt(bytes, saleSize);
    AppendRecord(bytes, copy);
    if (!line.giftLinks.isEmpty()) {
        AppendInt(bytes, qint32(JournalRecord::GiftLinks));
        AppendInt(bytes, qint32(line.giftLinks.size()));
        for (const TGiftLink &link : std::as_const(line.giftLinks))
            AppendRecord(bytes, link);
    }
}

void AppendPayment(QByteArray &bytes, const TPayLineRec &payment)
{
    TPayLineRec copy = payment;
    copy.CardNo.setText(MaskCardNumber(payment.CardNo.text()));
    std::memset(static_cast<void *>(&copy.CardExpiry), 0, sizeof copy.CardExpiry);
    AppendInt(bytes, qint32(JournalRecord::Payment));
    AppendInt(bytes, paySize);
    AppendRecord(bytes, copy);
}

void AppendRecoveryNote(QByteArray &bytes, const QString &note)
{
    QString kept = note;
    while (kept.toUtf8().size() > maxNoteSize)
        kept.chop(1);
    const QByteArray text = kept.toUtf8();
    if (text.isEmpty())
        return;
    AppendInt(bytes, qint32(JournalRecord::RecoveryNote));
    AppendInt(bytes, qint32(text.size()));
    bytes.append(text);
}

ReadBack ReadJournalBytes(const QByteArray &bytes)
{
    const qint64 limit = bytes.size();
    const qint64 maxLines = limit / (8 + std::min(saleSize, paySize));
    CommitSpan first;
    bool log = limit > 0 && ParseCommit(bytes, 0, limit, maxLines, first) == Parsed::Whole;
    if (!log && limit >= firstRecordAt && IntAt(bytes, 0) == qint32(JournalRecord::Status)
        && IntAt(bytes, 4) == statusSize)
        log = IsLogMark(MarkOf(bytes, 0)) || FindCommit(bytes, 1, limit, maxLines) >= 0;
    else if (!log && limit > 0)
        log = FindCommit(bytes, 1, limit, maxLines) >= 0;
    ReadBack read = log ? ReadLog(bytes, maxLines) : ReadInPlaceLayout(bytes, maxLines);
    for (const auto &line : read.sales) {
        line->rec.GiftLinksSlot = 0;
        line->rec.Text5Slot = 0;
        line->rec.ColorSlot = 0;
        line->rec.SizeSlot = 0;
        line->rec.ComponentsSlot = 0;
    }
    return read;
}

} // namespace RetailJournalFormat
