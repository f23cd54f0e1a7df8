#include "TRetailJournal.h"

#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"
#include "RetailJournalFile.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <map>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using RetailTexts::tr;

namespace {

constexpr qint32 statusSize = sizeof(TStatusRec);
constexpr qint32 saleSize = sizeof(TSalesRec);
constexpr qint32 paySize = sizeof(TPayLineRec);
constexpr qint32 linkSize = sizeof(TGiftLink);

// What a till can put into a receipt; a value beyond it is damage, not a sale.
constexpr double maxAmount = 1e9;   // prices, values, discounts, totals, payments
constexpr double maxQuantity = 1e6; // quantities of a line or a gift link
constexpr double maxPercent = 1000; // VAT and discount percents
constexpr double maxRate = 1e6;     // currency rate of a payment
constexpr double lastDay = 2958465; // 31 Dec 9999 as a day number
constexpr qint32 maxPointsPerUnit = 1000000;

bool Within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

bool AllWithin(std::initializer_list<double> values, double limit)
{
    return std::all_of(values.begin(), values.end(), [limit](double v) { return Within(v, limit); });
}

template <int N>
bool Fits(const ShortString<N> &text)
{
    return text.length <= N;
}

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

void AppendInt(QByteArray &bytes, qint32 value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T>
void AppendRecord(QByteArray &bytes, const T &record)
{
    bytes.append(reinterpret_cast<const char *>(&record), sizeof(T));
}

// Marks a state record written by a journal kept as a log of commits; the file
// format leaves the byte unused, and a journal of the older in-place layout
// holds 0 there.
constexpr quint8 commitLogMark = 1;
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

// Closes the commit that bytes holds from offset from: the state record as the
// file keeps it (no password key or salt, no memory references), marked, with
// the checksum of the commit's records and itself.
void CloseCommit(QByteArray &bytes, qint64 from, const TStatusRec &status)
{
    TStatusRec copy = status;
    std::memset(static_cast<void *>(&copy.UserKey), 0, sizeof copy.UserKey);
    std::memset(static_cast<void *>(&copy.UserSalt), 0, sizeof copy.UserSalt);
    copy.Receipt.TransTextSlot = 0;
    copy.unused702 = commitLogMark;
    std::memset(copy.unused704, 0, sizeof copy.unused704);
    AppendInt(bytes, qint32(JournalRecord::Status));
    AppendInt(bytes, statusSize);
    AppendRecord(bytes, copy);
    const quint32 sum = CommitChecksum(bytes, from, bytes.size());
    char *slot = bytes.data() + (bytes.size() - 8 - statusSize + checksumAt);
    for (int i = 0; i < 3; ++i)
        slot[i] = char((sum >> (8 * i)) & 0xFFu);
}

// A sale line's record as the file keeps it, its gift links after it.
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

// A payment's record as the file keeps it: the card number masked, no expiry.
void AppendPayment(QByteArray &bytes, const TPayLineRec &payment)
{
    TPayLineRec copy = payment;
    copy.CardNo.setText(MaskCardNumber(payment.CardNo.text()));
    std::memset(static_cast<void *>(&copy.CardExpiry), 0, sizeof copy.CardExpiry);
    AppendInt(bytes, qint32(JournalRecord::Payment));
    AppendInt(bytes, paySize);
    AppendRecord(bytes, copy);
}

// Writes the bytes of a damaged journal to "<name>-damaged-<date and time>[-n].<suffix>"
// beside it, never over another file, so they stay for inspection. The new
// file's name, or an empty text when it could not be written.
QString KeepDamagedJournal(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName() + QStringLiteral("-damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1; n < 100; ++n) {
        const QString name = stem + (n == 1 ? QString() : u'-' + QString::number(n)) + suffix;
        const QByteArray target = QFile::encodeName(info.dir().filePath(name));
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        const bool ok = RetailJournalFile::WriteAll(fd, bytes.constData(), bytes.size(), 0) && ::fsync(fd) == 0;
        ::close(fd);
        if (ok)
            return name;
        ::unlink(target.constData());
        return QString();
    }
    return QString();
}

// The add-ons file: for each committed line with add-ons, int32 the line's
// journal position, int32 the text's size, then the text. Read back up to the
// first entry that does not fit the file.
QMap<qint32, QByteArray> ParseAddOns(const QByteArray &bytes)
{
    QMap<qint32, QByteArray> entries;
    qint64 at = 0;
    while (at + 8 <= bytes.size()) {
        qint32 position = 0;
        qint32 size = 0;
        std::memcpy(&position, bytes.constData() + at, sizeof position);
        std::memcpy(&size, bytes.constData() + at + 4, sizeof size);
        if (position < statusSize + 8 || size <= 0 || size % 4 != 0 || size > bytes.size() - at - 8)
            break;
        entries.insert(position, bytes.mid(at + 8, size));
        at += 8 + size;
    }
    return entries;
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
    if (type < J::Status || type > J::GiftLinks || (expected >= 0 && size != expected)
        || (type == J::GiftLinks && (size < 1 || previous != J::SaleLine)))
        return Parsed::Damaged;
    const qint64 payload = at + 8;
    end = payload + (type == J::GiftLinks ? qint64(size) * linkSize : expected);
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
            if (quint8(bytes[at + 8 + qint64(offsetof(TStatusRec, unused702))]) != commitLogMark
                || StoredChecksum(bytes, end) != CommitChecksum(bytes, start, end))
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
                || (type == J::Payment && size == paySize)))
            continue;
        CommitSpan commit;
        if (ParseCommit(bytes, at, limit, maxLines, commit) == Parsed::Whole)
            return at;
    }
    return -1;
}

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
};

// The older in-place layout: the state record, then every line and payment at
// its own place. The first record that fails ends the reading; the records
// before it are recovered.
ReadBack ReadInPlaceLayout(const QByteArray &bytes, qint64 maxLines)
{
    using J = JournalRecord;
    ReadBack r;
    const qint64 limit = bytes.size();
    r.damaged = limit == 0; // a journal always starts with the state record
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
                        paid += entry.second.Committed ? entry.second.Amount : 0.0;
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

    RenumberAround(sales, r.lostSales);
    for (auto &entry : sales)
        r.sales.push_back(std::move(entry.second));
    for (const auto &entry : payments)
        r.payments.push_back(entry.second);
    return r;
}

// Every record is checked before it is used. A journal is a log of commits when
// its first commit is (or, with that commit damaged, when a whole commit follows);
// else it is of the older in-place layout.
ReadBack ReadJournalBytes(const QByteArray &bytes)
{
    const qint64 limit = bytes.size();
    const qint64 maxLines = limit / (8 + std::min(saleSize, paySize));
    CommitSpan first;
    bool log = limit > 0 && ParseCommit(bytes, 0, limit, maxLines, first) == Parsed::Whole;
    if (!log && limit >= firstRecordAt && IntAt(bytes, 0) == qint32(JournalRecord::Status)
        && IntAt(bytes, 4) == statusSize)
        log = quint8(bytes[8 + qint64(offsetof(TStatusRec, unused702))]) == commitLogMark
            || FindCommit(bytes, 1, limit, maxLines) >= 0;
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

// While the journal writes the line or payment numbered index as committed, the
// receipt shows it so: the line or payment committed (a new line without the
// gift links that come with its commit), the state its commit leads to, the
// amount paid counting it. The receipt is put back as it was after.
class CommittedView
{
public:
    CommittedView(T_Retail &engine, JournalRecord type, qint32 index, RetailState after)
        : m_engine(engine)
        , m_state(engine.Receipt.Status.State)
        , m_paid(engine.Receipt.Status.Receipt.Paid)
    {
        if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < engine.Receipt.SaleLines.size()) {
            TSaleLine &line = *engine.Receipt.SaleLines[std::size_t(index)];
            m_flag = &line.rec.Committed;
            if (!line.rec.Committed) {
                m_links = &line.giftLinks;
                std::swap(m_savedLinks, line.giftLinks);
            }
        } else if (type == JournalRecord::Payment && index >= 0
                   && std::size_t(index) < engine.Receipt.PaymentLines.size()) {
            m_flag = &engine.Receipt.PaymentLines[std::size_t(index)].Committed;
        }
        if (m_flag) {
            m_committed = *m_flag;
            *m_flag = 1;
        }
        engine.Receipt.Status.State = after;
        if (type == JournalRecord::Payment && m_flag)
            engine.Payments.RecalcPaid();
    }
    ~CommittedView()
    {
        if (m_links)
            std::swap(*m_links, m_savedLinks);
        if (m_flag)
            *m_flag = m_committed;
        m_engine.Receipt.Status.State = m_state;
        m_engine.Receipt.Status.Receipt.Paid = m_paid;
    }
    CommittedView(const CommittedView &) = delete;
    CommittedView &operator=(const CommittedView &) = delete;

private:
    T_Retail &m_engine;
    const RetailState m_state;
    const double m_paid;
    quint8 *m_flag = nullptr;
    quint8 m_committed = 0;
    QList<TGiftLink> *m_links = nullptr;
    QList<TGiftLink> m_savedLinks;
};

} // namespace

QString TRetailJournal::AddOnsJournalPath() const
{
    if (Path.isEmpty())
        return QString();
    const QFileInfo info(Path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-addons") + suffix);
}

void TRetailJournal::WriteJournalAddOns()
{
    if (Path.isEmpty())
        return;
    QByteArray bytes;
    for (const auto &line : m_engine.Receipt.SaleLines) {
        if (!line->rec.Committed || line->rec.JournalPos <= 0 || line->addOns.isEmpty())
            continue;
        AppendInt(bytes, line->rec.JournalPos);
        AppendInt(bytes, qint32(line->addOns.size()));
        bytes.append(line->addOns);
    }
    if (bytes == m_state.AddOns())
        return;
    const QString path = AddOnsJournalPath();
    // Written beside and renamed into place: the file is always one whole version.
    if (bytes.isEmpty() ? (QFile::remove(path) || !QFile::exists(path)) : RetailJournalFile(path).Replace(bytes))
        m_state.SetAddOns(bytes);
}

// The journal is a log of commits. It starts with a state record; each commit
// after it is the records it adds (a sale line with its gift links, a payment,
// or a record that takes the place of an earlier one with the same journal
// position) closed by the state record it leads to, written at the end in one
// write. A commit counts only once its closing state record is whole and its
// checksum right: a commit cut off by a stop is not in the journal, and the
// state in the file is always the one its records lead to.
bool TRetailJournal::WriteJournal(JournalRecord type, qint32 index, qint32 position)
{
    if (Path.isEmpty())
        return true;
    // While a line or payment written ahead waits for its commit (a dialog's
    // state popped while the terminal charges), every commit shows it committed,
    // in the state it leads to.
    std::optional<CommittedView> ahead;
    if (m_state.HasAhead())
        ahead.emplace(m_engine, m_state.AheadType(), m_state.AheadIndex(), StateAfterCommit(m_state.AheadType()));
    if (!QFile::exists(Path)) {
        // A new receipt's journal: add-ons of an earlier one are no longer its.
        QFile::remove(AddOnsJournalPath());
        m_state.SetAddOns({});
        return RewriteJournal();
    }
    QString error;
    if (m_state.Behind())
        return WriteWhole(error) || StepFailed(type, error);
    RetailJournalFile file(Path);
    const qint64 end = file.Size();
    if (end < statusSize + 8) {
        if (end >= 0)
            return RewriteJournal();
        JournalWriteFailed(file.ErrorText());
        return false;
    }
    QByteArray bytes;
    const qint32 at = position >= 0 ? position : qint32(end);
    if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < m_engine.Receipt.SaleLines.size()) {
        TSaleLine &line = *m_engine.Receipt.SaleLines[std::size_t(index)];
        line.rec.JournalPos = at;
        // The line's add-ons go beside the journal before the line itself: a line
        // in the journal never lacks the add-ons it was committed with.
        if (!line.addOns.isEmpty() || !m_state.AddOns().isEmpty())
            WriteJournalAddOns();
        AppendSaleLine(bytes, line);
    } else if (type == JournalRecord::Payment && index >= 0 && std::size_t(index) < m_engine.Receipt.PaymentLines.size()) {
        TPayLineRec &payment = m_engine.Receipt.PaymentLines[std::size_t(index)];
        payment.JournalPos = at;
        AppendPayment(bytes, payment);
    }
    CloseCommit(bytes, 0, m_engine.Receipt.Status);
    if (!file.Append(bytes, end))
        return StepFailed(type, file.ErrorText());
    return true;
}

bool TRetailJournal::StepFailed(JournalRecord type, const QString &error)
{
    // A state alone needs no room the file does not have: it takes the place of
    // the last state record, so that a receipt's end reaches the journal on a
    // full disk or under a size limit.
    if (type == JournalRecord::Status && OverwriteLastState())
        return true;
    JournalWriteFailed(error);
    return false;
}

bool TRetailJournal::OverwriteLastState()
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const ReadBack read = ReadJournalBytes(bytes);
    if (!read.log || read.damaged || read.cutOff || !read.haveStatus || read.goodEnd != bytes.size()
        || !HoldsReceipt(read.sales, read.payments))
        return false;
    // The last commit closed by the new state record, its checksum over the
    // commit's records and that record; only the state record's bytes change.
    const qint64 stateAt = read.goodEnd - 8 - statusSize;
    QByteArray commit = bytes.mid(read.lastCommitAt, stateAt - read.lastCommitAt);
    const qint64 records = commit.size();
    CloseCommit(commit, 0, m_engine.Receipt.Status);
    if (!RetailJournalFile(Path).Overwrite(commit.mid(records), stateAt))
        return false;
    m_state.Written();
    return true;
}

bool TRetailJournal::HoldsReceipt(const std::vector<std::unique_ptr<TSaleLine>> &sales,
                                  const std::vector<TPayLineRec> &payments) const
{
    const auto inJournal = [this](JournalRecord type, std::size_t index, quint8 committed) {
        return committed || m_state.AheadAt(type, qint32(index)) >= 0;
    };
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_engine.Receipt.SaleLines.size(); ++i) {
        const TSalesRec &mine = m_engine.Receipt.SaleLines[i]->rec;
        if (!inJournal(JournalRecord::SaleLine, i, mine.Committed))
            continue;
        if (n >= sales.size())
            return false;
        const TSalesRec &kept = sales[n++]->rec;
        if (kept.Kind != mine.Kind || kept.PriceId != mine.PriceId || kept.Quantity != mine.Quantity
            || kept.Value != mine.Value)
            return false;
    }
    if (n != sales.size())
        return false;
    n = 0;
    for (std::size_t i = 0; i < m_engine.Receipt.PaymentLines.size(); ++i) {
        const TPayLineRec &mine = m_engine.Receipt.PaymentLines[i];
        if (!inJournal(JournalRecord::Payment, i, mine.Committed))
            continue;
        if (n >= payments.size())
            return false;
        const TPayLineRec &kept = payments[n++];
        if (kept.PmCode != mine.PmCode || kept.Amount != mine.Amount)
            return false;
    }
    return n == payments.size();
}

bool TRetailJournal::RewriteJournal()
{
    QString error;
    if (WriteWhole(error))
        return true;
    JournalWriteFailed(error);
    return false;
}

bool TRetailJournal::WriteWhole(QString &error)
{
    if (Path.isEmpty())
        return true;
    // The line or payment written ahead is in the journal as committed.
    std::optional<CommittedView> ahead;
    if (m_state.HasAhead())
        ahead.emplace(m_engine, m_state.AheadType(), m_state.AheadIndex(), StateAfterCommit(m_state.AheadType()));
    // The state record first, then one commit of every committed line and
    // payment in the receipt's order, each record at its new journal position.
    QByteArray bytes;
    CloseCommit(bytes, 0, m_engine.Receipt.Status);
    const qint64 first = bytes.size();
    for (const auto &line : m_engine.Receipt.SaleLines) {
        if (!line->rec.Committed)
            continue;
        line->rec.JournalPos = qint32(bytes.size());
        AppendSaleLine(bytes, *line);
    }
    for (TPayLineRec &payment : m_engine.Receipt.PaymentLines) {
        if (!payment.Committed)
            continue;
        payment.JournalPos = qint32(bytes.size());
        AppendPayment(bytes, payment);
    }
    if (bytes.size() > first)
        CloseCommit(bytes, first, m_engine.Receipt.Status);
    ahead.reset();
    WriteJournalAddOns();
    RetailJournalFile file(Path);
    if (!file.Replace(bytes)) {
        error = file.ErrorText();
        return false;
    }
    m_state.Written();
    if (m_state.HasAhead()) {
        const qint32 index = m_state.AheadIndex();
        const bool sale = m_state.AheadType() == JournalRecord::SaleLine;
        if (sale && std::size_t(index) < m_engine.Receipt.SaleLines.size())
            m_state.MovedAhead(m_engine.Receipt.SaleLines[std::size_t(index)]->rec.JournalPos);
        else if (!sale && std::size_t(index) < m_engine.Receipt.PaymentLines.size())
            m_state.MovedAhead(m_engine.Receipt.PaymentLines[std::size_t(index)].JournalPos);
        m_state.RewroteAhead();
    }
    return true;
}

void TRetailJournal::JournalWriteFailed(const QString &error)
{
    if (m_state.Failed(tr("Το αρχείο ανάκτησης της απόδειξης %1 δεν γράφεται: %2").arg(Path, error))) {
        m_engine.Notify(m_state.Error() + QStringLiteral("\r\n") + tr("Η απόδειξη δεν θα ανακτηθεί αν σταματήσει το ταμείο."),
            tr("ΣΦΑΛΜΑ ΑΡΧΕΙΟΥ"), tr("ΑΝΑΚΤΗΣΗΣ"), 2);
    }
}

bool TRetailJournal::JournalReady()
{
    if (Path.isEmpty() || !m_state.Behind())
        return true;
    if (RewriteJournal())
        return true;
    m_engine.Notify(m_state.Error() + QStringLiteral("\r\n")
            + tr("Δεν γίνεται δεκτή γραμμή ή πληρωμή μέχρι να γράφεται ξανά το αρχείο."),
        tr("ΣΦΑΛΜΑ ΑΡΧΕΙΟΥ"), tr("ΑΝΑΚΤΗΣΗΣ"), 2);
    return false;
}

bool TRetailJournal::JournalThenSend(JournalRecord type, qint32 index, RetailRequest request)
{
    const bool isLine = type == JournalRecord::SaleLine;
    TSaleLine *line = isLine && index >= 0 && std::size_t(index) < m_engine.Receipt.SaleLines.size() ? m_engine.Receipt.SaleLines[std::size_t(index)].get()
                                                                                    : nullptr;
    TPayLineRec *payment = !isLine && index >= 0 && std::size_t(index) < m_engine.Receipt.PaymentLines.size()
        ? &m_engine.Receipt.PaymentLines[std::size_t(index)]
        : nullptr;
    const auto send = [&] {
        if (line)
            return m_engine.Fiscal.FiscalRequest(request, line->rec);
        return payment ? m_engine.Fiscal.FiscalRequest(request, *payment) : m_engine.Fiscal.FiscalRequest(request);
    };
    // A record written ahead of another line or payment is no longer that line's.
    if (m_state.AheadAt(type, index) < 0)
        m_state.ForgetAhead();
    if (Path.isEmpty() || !m_engine.Fiscal.FiscalModeSends(request) || (!line && !payment))
        return send();
    return JournalAhead(type, index, send);
}

bool TRetailJournal::JournalThenTake(JournalRecord type, qint32 index, const std::function<bool()> &take)
{
    if (m_state.AheadAt(type, index) < 0)
        m_state.ForgetAhead();
    if (Path.isEmpty())
        return take();
    return JournalAhead(type, index, take);
}

bool TRetailJournal::JournalAhead(JournalRecord type, qint32 index, const std::function<bool()> &act)
{
    const bool valid = index >= 0
        && (type == JournalRecord::SaleLine ? std::size_t(index) < m_engine.Receipt.SaleLines.size()
                                            : std::size_t(index) < m_engine.Receipt.PaymentLines.size());
    if (!valid)
        return act();
    const qint32 earlier = m_state.AheadAt(type, index);
    const QFileInfo before(Path);
    const bool existed = before.exists();
    const qint64 size = existed ? before.size() : 0;
    const bool rewritten = m_state.Behind();
    bool journaled = false;
    {
        // Written as the device will have it: committed, in the state it leads to.
        CommittedView view(m_engine, type, index, StateAfterCommit(type));
        journaled = WriteJournal(type, index, earlier);
    }
    if (!journaled) {
        // What the journal cannot keep never reaches the device nor takes money;
        // a line or payment it keeps already, from a write before this one, goes on.
        return earlier >= 0 && act();
    }
    const qint32 position = type == JournalRecord::SaleLine ? m_engine.Receipt.SaleLines[std::size_t(index)]->rec.JournalPos
                                                             : m_engine.Receipt.PaymentLines[std::size_t(index)].JournalPos;
    if (earlier < 0)
        m_state.WrittenAhead(type, index, position, existed, rewritten ? -1 : size);
    else
        m_state.MovedAhead(position);
    if (act())
        return true;
    // Refused: the journal goes back to what it held before the record. A record
    // written ahead once before stays until its line or payment is dropped.
    if (earlier < 0)
        UndoAhead();
    return false;
}

void TRetailJournal::UndoAhead()
{
    if (!m_state.HasAhead())
        return;
    const bool existed = m_state.AheadExisted();
    const qint64 size = m_state.AheadSizeBefore();
    m_state.ForgetAhead();
    if (!existed) {
        DeleteJournal();
        return;
    }
    if (size < 0 || m_state.Behind()) {
        RewriteJournal();
    } else if (RetailJournalFile file(Path); !file.Truncate(size)) {
        JournalWriteFailed(file.ErrorText());
    }
    WriteJournalAddOns();
}

bool TRetailJournal::HoldsAhead(JournalRecord type, qint32 index) const
{
    return m_state.AheadAt(type, index) >= 0;
}

void TRetailJournal::DropAhead(JournalRecord type, qint32 index)
{
    if (m_state.AheadAt(type, index) >= 0)
        UndoAhead();
}

RetailState TRetailJournal::StateAfterCommit(JournalRecord type) const
{
    const RetailState state = m_engine.Receipt.Status.State;
    if (type == JournalRecord::SaleLine && state == RetailState::Free)
        return RetailState::Sales;
    if (type == JournalRecord::Payment && state == RetailState::Subtotal)
        return RetailState::Payment;
    return state;
}

void TRetailJournal::WriteCommitted(JournalRecord type, qint32 index, qint32 position)
{
    CommittedView view(m_engine, type, index, StateAfterCommit(type));
    WriteJournal(type, index, position);
}

qint32 TRetailJournal::TakeJournaledPosition(JournalRecord type, qint32 index)
{
    return m_state.TakeAhead(type, index);
}

bool TRetailJournal::ReadJournal()
{
    QFile file(Path);
    if (Path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    const bool wasRecovering = m_engine.Recovering;
    m_engine.Recovering = true;
    m_state.SetLostLines(0);
    ReadBack read = ReadJournalBytes(bytes);
    const bool damaged = read.damaged;
    const bool haveStatus = read.haveStatus;
    bool obsolete = false;
    if (haveStatus) {
        m_engine.Receipt.Status = read.status;
        m_engine.Receipt.Status.unused702 = 0;
        std::memset(m_engine.Receipt.Status.unused704, 0, sizeof m_engine.Receipt.Status.unused704);
        m_engine.Receipt.Status.Receipt.TransTextSlot = 0;
        obsolete = m_engine.Request(RetailRequest::RecoveredReceiptStored) > 0;
    }
    m_engine.Recovering = wasRecovering;
    if (obsolete) {
        DeleteJournal();
        ClearRecord(m_engine.Receipt.Status);
        m_engine.Receipt.SaleLines.clear();
        m_engine.Receipt.PaymentLines.clear();
        m_engine.SetState(RetailState::Closed);
        return false;
    }
    // A damaged journal is copied aside for inspection. Once the copy is safe, the
    // journal keeps only what was recovered: a log is written again whole from the
    // receipt recovered, a journal of the older layout keeps its records before
    // the damage byte for byte; a journal without a state record goes. A commit
    // cut off at the end is no damage: it is cut away.
    QString keptAs;
    bool writeWhole = false;
    if (damaged) {
        keptAs = KeepDamagedJournal(Path, bytes);
        if (!keptAs.isEmpty()) {
            if (!haveStatus)
                DeleteJournal();
            else if (read.log)
                writeWhole = true;
            else if (RetailJournalFile kept(Path); !kept.Replace(bytes.left(read.goodEnd)))
                m_state.MarkBehind();
        }
    } else if (read.cutOff) {
        if (RetailJournalFile kept(Path); !kept.Truncate(read.goodEnd))
            m_state.MarkBehind();
    }
    const auto tellDamage = [&](const QString &consequence) {
        QString text = tr("Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο.") + QStringLiteral("\r\n")
            + consequence;
        if (!keptAs.isEmpty())
            text += QStringLiteral("\r\n") + tr("Το αρχείο φυλάχθηκε ως %1").arg(keptAs);
        m_engine.Notify(text, tr("ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΑΡΧΕΙΟ"), tr("ΑΝΑΚΤΗΣΗΣ ΑΠΟΔΕΙΞΗΣ"), 1);
    };
    if (!haveStatus) {
        if (!damaged)
            DeleteJournal();
        ClearRecord(m_engine.Receipt.Status);
        m_engine.Receipt.SaleLines.clear();
        m_engine.Receipt.PaymentLines.clear();
        m_engine.SetState(RetailState::Closed);
        if (damaged)
            tellDamage(tr("Η απόδειξη δεν ανακτήθηκε."));
        return false;
    }
    m_engine.Receipt.SaleLines = std::move(read.sales);
    m_engine.Receipt.PaymentLines = std::move(read.payments);
    const QString told = damaged && read.log ? RecoverAroundDamage(read.lostSales, read.lostPayments, read.unreadable,
                                                                   read.paidBeyond, read.damageAt)
                                             : QString();
    // A journal of the older in-place layout is written again as a log before
    // the receipt's next commit follows it.
    if (!read.log && (!damaged || !keptAs.isEmpty()))
        m_state.MarkBehind();
    // The add-ons of the lines recovered; an entry of a line that never reached
    // the journal is dropped from the file.
    m_state.SetAddOns({});
    QFile addOnsFile(AddOnsJournalPath());
    if (addOnsFile.open(QIODevice::ReadOnly)) {
        m_state.SetAddOns(addOnsFile.readAll());
        addOnsFile.close();
        const QMap<qint32, QByteArray> addOns = ParseAddOns(m_state.AddOns());
        for (const auto &line : m_engine.Receipt.SaleLines)
            line->addOns = addOns.value(line->rec.JournalPos);
    }
    m_engine.Receipt.Status.Receipt.SaleCount = qint32(m_engine.Receipt.SaleLines.size());
    m_engine.Receipt.Status.Receipt.PaymentCount = qint32(m_engine.Receipt.PaymentLines.size());
    m_engine.LockedAtRecovery = m_engine.Receipt.Status.State == RetailState::Locked;
    m_engine.NoReceipt = false;
    m_engine.RecalcReceiptTotals();
    // What was paid is what the payment lines recovered hold, whatever amount
    // the state record was written with.
    m_engine.Payments.RecalcPaid();
    ReloadOperatorSecrets();
    // Written whole quietly: a failure leaves the journal behind, and the next
    // line or payment tells the cashier.
    QString error;
    if (!writeWhole)
        WriteJournalAddOns();
    else if (!WriteWhole(error)) {
        m_state.MarkBehind();
        WriteJournalAddOns();
    }
    if (damaged)
        tellDamage(read.log ? told : tr("Ανακτήθηκαν μόνο οι γραμμές πριν από τη βλάβη."));
    return true;
}

QString TRetailJournal::RecoverAroundDamage(const std::map<qint32, TSalesRec> &lostSales,
                                            const std::map<qint32, TPayLineRec> &lostPayments, bool unreadable,
                                            double paidBeyond, qint32 damageAt)
{
    const auto amount = [this](double value) { return m_engine.FormatAmount(value).trimmed(); };
    QStringList lost;
    for (const auto &[place, line] : lostSales) {
        if (Fits(line.Description) && AllWithin({line.Quantity}, maxQuantity)
            && AllWithin({line.Price, line.Value}, maxAmount))
            lost << tr("γραμμή \"%1\" %2 x %3 = %4")
                        .arg(line.Description.text().trimmed(), QString::number(line.Quantity), amount(line.Price),
                             amount(line.Value));
        else
            lost << tr("μια γραμμή που δεν διαβάζεται");
    }
    // The pay mode of a payment record read through damage: the station's pay mode
    // on which at least two of its code, id and name agree.
    const auto payModeOf = [this](const TPayLineRec &payment) -> const TPayModeRec * {
        for (const TPayModeRec &mode : m_engine.Payments.PayModes) {
            const int votes = int(payment.PmCode == mode.Code) + int(payment.PmId == mode.Id)
                + int(Fits(payment.Name) && payment.Name.text() == mode.Name);
            if (votes >= 2)
                return &mode;
        }
        return nullptr;
    };
    // A payment whose record was lost, though a whole commit after it counts it
    // as paid, is paid: it is put back with that amount and the pay mode its
    // record still tells, so the till never asks for it again.
    const double missing = RoundToDigits(m_engine.CurrencyDecimals, paidBeyond);
    QString restored;
    const TPayLineRec *only = lostPayments.size() == 1 ? &lostPayments.begin()->second : nullptr;
    for (const auto &[place, payment] : lostPayments) {
        if (missing > 0 && &payment == only)
            continue;
        const TPayModeRec *mode = payModeOf(payment);
        const QString name = mode ? mode->Name : Fits(payment.Name) ? payment.Name.text().trimmed() : QString();
        if (!name.isEmpty() && Within(payment.Amount, maxAmount))
            lost << tr("πληρωμή %1 %2").arg(name, amount(payment.Amount));
        else
            lost << tr("μια πληρωμή που δεν διαβάζεται");
    }
    if (missing > 0) {
        TPayLineRec payment;
        ClearRecord(payment);
        const TPayModeRec *mode = only ? payModeOf(*only) : nullptr;
        const TPayModeRec *cash = m_engine.Payments.FindPayMode(-1);
        m_engine.Payments.ApplyPayMode(payment, mode ? mode->Code : cash ? cash->Code : 0);
        payment.Committed = 1;
        payment.Amount = missing;
        payment.CurrencyAmount = RoundToDigits(m_engine.CurrencyDecimals, missing * payment.Rate);
        double counted = 0;
        for (const TPayLineRec &p : m_engine.Receipt.PaymentLines)
            counted += p.Committed ? p.Value : 0.0;
        payment.Value = std::min(missing, std::max(0.0, m_engine.Receipt.Status.Receipt.Total - counted));
        payment.JournalPos = only ? lostPayments.begin()->first : damageAt;
        auto &payments = m_engine.Receipt.PaymentLines;
        const auto at = std::find_if(payments.begin(), payments.end(),
            [&payment](const TPayLineRec &p) { return p.JournalPos > payment.JournalPos; });
        payments.insert(at, payment);
        restored = tr("Η πληρωμή %1 %2 μετρά ως εισπραγμένη: τη μετρά νεότερη εγγραφή του αρχείου.")
                       .arg(payment.Name.text(), amount(missing));
        if (!mode)
            restored += QStringLiteral(" ") + tr("Ο τρόπος πληρωμής της δεν διαβάζεται· καταχωρείται ως %1.")
                                                  .arg(payment.Name.text());
    }
    m_state.SetLostLines(qint32(lostSales.size()));

    QStringList text;
    if (!lost.isEmpty())
        text << tr("Χάθηκαν με τη βλάβη:") << lost;
    if (unreadable)
        text << tr("Μέρος του αρχείου δεν διαβάζεται.");
    if (lost.isEmpty() && !unreadable)
        text << tr("Δεν χάθηκε γραμμή ή πληρωμή.");
    if (!restored.isEmpty())
        text << restored;
    if (!lostSales.empty())
        text << tr("Οι γραμμές που χάθηκαν δεν είναι στην απόδειξη· η απόδειξη δεν κλείνει μόνη της.");
    text << tr("Ανακτήθηκαν οι γραμμές και οι πληρωμές πριν και μετά από τη βλάβη.");
    return text.join(QStringLiteral("\r\n"));
}

bool TRetailJournal::ReloadOperatorSecrets()
{
    m_engine.Receipt.Status.UserKey.setText(QString());
    m_engine.Receipt.Status.UserSalt.setText(QString());
    QString key;
    QString salt;
    if (m_engine.Receipt.Status.UserId == 0 || !m_engine.Host().LoadUserSecrets(m_engine.Receipt.Status.UserId, key, salt))
        return false;
    m_engine.Receipt.Status.UserKey.setText(key);
    m_engine.Receipt.Status.UserSalt.setText(salt);
    return true;
}

void TRetailJournal::DeleteJournal()
{
    if (Path.isEmpty())
        return;
    QFile::remove(Path);
    QFile::remove(AddOnsJournalPath());
    // No receipt left for the journal to lag behind. A journal that could not be
    // deleted (a read-only folder) holds a receipt that is not the next one's:
    // the next receipt writes it whole, never after it.
    m_state.Clear();
    if (QFile::exists(Path))
        m_state.MarkBehind();
}

namespace {

// "process <pid> (<name>)" as the system names it, or "process <pid>".
QString ProcessText(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return name.isEmpty() ? tr("διεργασία %1").arg(pid) : tr("διεργασία %1 (%2)").arg(pid).arg(name);
}

} // namespace

bool TRetailJournal::Claim()
{
    m_refusal.clear();
    if (Path.isEmpty())
        return true;
    if (m_lock.Held())
        return true; // this till's already
    const QString refused = tr("Το ταμείο δεν ξεκινά.");
    if (!m_lock.Take(Path)) {
        // Held by another till, in this process or in another one.
        if (m_lock.Error() == 0) {
            m_refusal = HeldText(m_lock.Holder());
        } else {
            m_refusal = tr("Το αρχείο ανάκτησης της απόδειξης %1 δεν κλειδώνεται: %2")
                            .arg(Path, QString::fromLocal8Bit(std::strerror(m_lock.Error())))
                + QStringLiteral("\r\n") + refused;
        }
        return false;
    }
    // A journal left by a stop is resolved only where what its recovery does
    // can be written down; else the receipt it holds would be resolved again at
    // the next start.
    if (RetailJournalFile file(Path); QFile::exists(Path) && !file.Writable()) {
        m_refusal = tr("Το αρχείο ανάκτησης της απόδειξης %1 δεν γράφεται: %2").arg(Path, file.ErrorText())
            + QStringLiteral("\r\n") + tr("Η απόδειξη που κρατά θα ανακτηθεί όταν γράφεται ξανά.") + QStringLiteral(" ")
            + refused;
        m_lock.Release();
        return false;
    }
    return true;
}

QString TRetailJournal::HeldText(qint64 holder) const
{
    return (holder > 0 ? tr("Το αρχείο ανάκτησης της απόδειξης %1 το κρατά άλλο ταμείο: %2.").arg(Path, ProcessText(holder))
                       : tr("Το αρχείο ανάκτησης της απόδειξης %1 το κρατά άλλο ταμείο.").arg(Path))
        + QStringLiteral("\r\n") + tr("Το ταμείο δεν ξεκινά.");
}

void TRetailJournal::ReleaseClaim()
{
    m_lock.Release();
}

bool TRetailJournal::Claimed() const
{
    return m_lock.Held();
}
