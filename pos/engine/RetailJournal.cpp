#include "TRetailJournal.h"

#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"
#include "RetailJournalFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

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

// What a journal's bytes hold, read up to limit: the last state record, the lines
// and payments before it, and where reading stopped.
struct ReadBack
{
    bool haveStatus = false;
    bool log = false;     // written as a log of commits (the state record's mark)
    bool damaged = false; // a record that fails its checks, with bytes after it
    bool cutOff = false;  // the last commit runs past the end of the file: it never happened
    qint64 goodEnd = 0;   // the end of what is recovered
    TStatusRec status{};
    std::vector<std::unique_ptr<TSaleLine>> sales;
    std::vector<TPayLineRec> payments;
};

// Every record is checked before it is used; the first one that fails ends the
// reading, and only what was recovered before it counts. In a log, that is the
// commits closed before it; in the older in-place layout, the records before it.
ReadBack ReadJournalBytes(const QByteArray &bytes, qint64 limit)
{
    ReadBack r;
    const qint64 maxLines = bytes.size() / (8 + std::min(saleSize, paySize));
    const auto readInt = [&](qint64 offset) {
        qint32 value = 0;
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
        return value;
    };
    std::optional<JournalRecord> lastType;
    TSaleLine *lastSale = nullptr;
    QHash<qint32, std::size_t> salesAt;    // journal position -> line
    QHash<qint32, std::size_t> paymentsAt; // journal position -> payment
    qint64 commitStart = 0;
    qint64 at = 0;
    r.damaged = limit == 0; // a journal always starts with the state record
    const auto fail = [&](qint64 needed) {
        // A record that runs past the end is a write cut off; anything else is damage.
        if (needed > limit && r.log)
            r.cutOff = true;
        else
            r.damaged = true;
    };
    while (at < limit) {
        if (at + 8 > limit) {
            fail(at + 8);
            break;
        }
        using J = JournalRecord;
        const J type = J(readInt(at));
        const qint32 size = readInt(at + 4);
        const qint64 payload = at + 8;
        const qint64 expected = type == J::Status ? statusSize
            : type == J::SaleLine                ? saleSize
            : type == J::Payment                 ? paySize
                                                 : -1;
        // The state record first (in a log also closing every commit), gift links
        // only right after their sale line.
        const bool statusFits = at == 0 || r.log;
        if ((at == 0 && type != J::Status) || (type == J::Status && !statusFits)
            || (type == J::GiftLinks && lastType != J::SaleLine) || (expected >= 0 && size != expected)
            || (type == J::GiftLinks && size < 1) || type < J::Status || type > J::GiftLinks) {
            r.damaged = true;
            break;
        }
        const qint64 end = payload + (type == J::GiftLinks ? qint64(size) * linkSize : expected);
        if (end > limit) {
            fail(end);
            break;
        }
        if (type == J::Status) {
            TStatusRec status;
            std::memcpy(static_cast<void *>(&status), bytes.constData() + payload, statusSize);
            if (at == 0)
                r.log = status.unused702 == commitLogMark;
            if (!StatusPlausible(status, maxLines)
                || (r.log && StoredChecksum(bytes, end) != CommitChecksum(bytes, commitStart, end))) {
                r.damaged = true;
                break;
            }
            r.status = status;
            r.haveStatus = true;
            commitStart = end;
        } else if (type == J::SaleLine) {
            auto line = std::make_unique<TSaleLine>();
            std::memcpy(static_cast<void *>(&line->rec), bytes.constData() + payload, saleSize);
            // A record at a new place is a new line; in a log, one that names the
            // place of an earlier line takes that line's place.
            const qint32 place = line->rec.JournalPos;
            const bool replaces = place != at && r.log && salesAt.contains(place);
            if ((place != at && !replaces) || !SalePlausible(line->rec, place, maxLines)) {
                r.damaged = true;
                break;
            }
            line->rec.GiftLinksSlot = 0;
            line->rec.Text5Slot = 0;
            line->rec.ColorSlot = 0;
            line->rec.SizeSlot = 0;
            line->rec.ComponentsSlot = 0;
            if (replaces) {
                r.sales[salesAt.value(place)] = std::move(line);
            } else {
                salesAt.insert(place, r.sales.size());
                r.sales.push_back(std::move(line));
            }
            lastSale = r.sales[salesAt.value(place)].get();
        } else if (type == J::Payment) {
            TPayLineRec payment;
            std::memcpy(static_cast<void *>(&payment), bytes.constData() + payload, paySize);
            const qint32 place = payment.JournalPos;
            const bool replaces = place != at && r.log && paymentsAt.contains(place);
            if ((place != at && !replaces) || !PaymentPlausible(payment, place)) {
                r.damaged = true;
                break;
            }
            if (replaces) {
                r.payments[paymentsAt.value(place)] = payment;
            } else {
                paymentsAt.insert(place, r.payments.size());
                r.payments.push_back(payment);
            }
        } else {
            QList<TGiftLink> links;
            bool plausible = true;
            for (qint32 i = 0; i < size && plausible; ++i) {
                TGiftLink link;
                std::memcpy(static_cast<void *>(&link), bytes.constData() + payload + qint64(i) * linkSize, linkSize);
                plausible = LinkPlausible(link, maxLines);
                links.append(link);
            }
            if (!plausible) {
                r.damaged = true;
                break;
            }
            lastSale->giftLinks = links;
        }
        lastType = type;
        at = end;
        if (!r.log || type == J::Status)
            r.goodEnd = at;
    }
    // Records after the last state record of a log are a commit that was never closed.
    if (r.log && !r.damaged && r.goodEnd < limit)
        r.cutOff = true;
    return r;
}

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
    if (!QFile::exists(Path)) {
        // A new receipt's journal: add-ons of an earlier one are no longer its.
        QFile::remove(AddOnsJournalPath());
        m_state.SetAddOns({});
        return RewriteJournal();
    }
    if (m_state.Behind())
        return RewriteJournal();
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
    if (!file.Append(bytes, end)) {
        JournalWriteFailed(file.ErrorText());
        return false;
    }
    return true;
}

bool TRetailJournal::RewriteJournal()
{
    if (Path.isEmpty())
        return true;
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
    WriteJournalAddOns();
    RetailJournalFile file(Path);
    if (!file.Replace(bytes)) {
        JournalWriteFailed(file.ErrorText());
        return false;
    }
    m_state.Written();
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
    m_state.ForgetAhead();
    if (Path.isEmpty() || !m_engine.Fiscal.FiscalModeSends(request) || (!line && !payment))
        return send();
    const QFileInfo before(Path);
    const bool existed = before.exists();
    const qint64 size = existed ? before.size() : 0;
    const bool rewritten = m_state.Behind();

    // Written as the device will have it: committed, in the state it leads to.
    const RetailState state = m_engine.Receipt.Status.State;
    m_engine.Receipt.Status.State = StateAfterCommit(type);
    quint8 &committed = line ? line->rec.Committed : payment->Committed;
    const quint8 wasCommitted = committed;
    committed = 1;
    QList<TGiftLink> links;
    if (line)
        std::swap(links, line->giftLinks); // a new line's links are written with its commit
    const bool journaled = WriteJournal(type, index, -1);
    if (line)
        std::swap(links, line->giftLinks);
    committed = wasCommitted;
    m_engine.Receipt.Status.State = state;
    // What the journal cannot keep never reaches the device.
    if (!journaled)
        return false;
    m_state.WrittenAhead(type, index, line ? line->rec.JournalPos : payment->JournalPos);

    if (send())
        return true;
    // Refused: the journal goes back to what it held before the record.
    m_state.ForgetAhead();
    if (!existed) {
        DeleteJournal();
        return false;
    }
    if (rewritten) {
        RewriteJournal();
    } else if (RetailJournalFile file(Path); !file.Truncate(size)) {
        JournalWriteFailed(file.ErrorText());
    }
    WriteJournalAddOns();
    return false;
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
    const RetailState state = m_engine.Receipt.Status.State;
    m_engine.Receipt.Status.State = StateAfterCommit(type);
    WriteJournal(type, index, position);
    m_engine.Receipt.Status.State = state;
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
    ReadBack read = ReadJournalBytes(bytes, bytes.size());
    if (read.goodEnd < bytes.size() && read.log) {
        // Read again up to the last commit closed: what a commit that never closed
        // changed of the lines before it does not count.
        ReadBack closed = ReadJournalBytes(bytes, read.goodEnd);
        closed.damaged = read.damaged;
        closed.cutOff = read.cutOff;
        read = std::move(closed);
    }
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
    // journal keeps only what was recovered, byte for byte, so that the receipt's
    // further commits follow it; a journal without it goes. A commit cut off at
    // the end is no damage: it is cut away.
    QString keptAs;
    if (damaged) {
        keptAs = KeepDamagedJournal(Path, bytes);
        if (!keptAs.isEmpty()) {
            if (!haveStatus)
                DeleteJournal();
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
    WriteJournalAddOns();
    m_engine.Receipt.Status.Receipt.SaleCount = qint32(m_engine.Receipt.SaleLines.size());
    m_engine.Receipt.Status.Receipt.PaymentCount = qint32(m_engine.Receipt.PaymentLines.size());
    m_engine.LockedAtRecovery = m_engine.Receipt.Status.State == RetailState::Locked;
    m_engine.NoReceipt = false;
    m_engine.RecalcReceiptTotals();
    // What was paid is what the payment lines recovered hold, whatever amount
    // the state record was written with.
    m_engine.Payments.RecalcPaid();
    ReloadOperatorSecrets();
    if (damaged)
        tellDamage(tr("Ανακτήθηκαν μόνο οι γραμμές πριν από τη βλάβη."));
    return true;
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
    // No receipt left for the journal to lag behind.
    m_state.Clear();
}
