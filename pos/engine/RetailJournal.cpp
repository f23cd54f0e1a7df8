#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The state record as the file keeps it: no password key or salt, no memory references.
QByteArray HeaderBytes(const TStatusRec &status)
{
    TStatusRec copy = status;
    std::memset(static_cast<void *>(&copy.UserKey), 0, sizeof copy.UserKey);
    std::memset(static_cast<void *>(&copy.UserSalt), 0, sizeof copy.UserSalt);
    copy.Receipt.TransTextSlot = 0;
    QByteArray bytes;
    AppendInt(bytes, qint32(JournalRecord::Status));
    AppendInt(bytes, statusSize);
    AppendRecord(bytes, copy);
    return bytes;
}

bool WriteAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// A new journal holding only the header, written beside it and renamed into place.
bool CreateJournal(const QString &path, const QByteArray &header)
{
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, header.constData(), header.size(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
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
        const bool ok = WriteAll(fd, bytes.constData(), bytes.size(), 0) && ::fsync(fd) == 0;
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

} // namespace

QString T_Retail::AddOnsJournalPath() const
{
    if (JournalPath.isEmpty())
        return QString();
    const QFileInfo info(JournalPath);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-addons") + suffix);
}

void T_Retail::WriteJournalAddOns()
{
    if (JournalPath.isEmpty())
        return;
    QByteArray bytes;
    for (const auto &line : SaleLines) {
        if (!line->rec.Committed || line->rec.JournalPos <= 0 || line->addOns.isEmpty())
            continue;
        AppendInt(bytes, line->rec.JournalPos);
        AppendInt(bytes, qint32(line->addOns.size()));
        bytes.append(line->addOns);
    }
    if (bytes == m_journaledAddOns)
        return;
    const QString path = AddOnsJournalPath();
    // Written beside and renamed into place: the file is always one whole version.
    if (bytes.isEmpty() ? (QFile::remove(path) || !QFile::exists(path)) : CreateJournal(path, bytes))
        m_journaledAddOns = bytes;
}

void T_Retail::WriteJournal(JournalRecord type, qint32 index, qint32 position)
{
    if (JournalPath.isEmpty())
        return;
    const QByteArray encoded = QFile::encodeName(JournalPath);
    int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // A new receipt's journal: add-ons of an earlier one are no longer its.
        QFile::remove(AddOnsJournalPath());
        m_journaledAddOns.clear();
        if (!CreateJournal(JournalPath, HeaderBytes(Status)))
            return;
        fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return;
    }
    QByteArray record;
    qint64 at = position;
    if (at < 0) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        at = end < statusSize + 8 ? statusSize + 8 : end;
    }
    if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < SaleLines.size()) {
        TSaleLine &line = *SaleLines[std::size_t(index)];
        line.rec.JournalPos = qint32(at);
        TSalesRec copy = line.rec;
        copy.GiftLinksSlot = 0;
        copy.Text5Slot = 0;
        copy.ColorSlot = 0;
        copy.SizeSlot = 0;
        copy.ComponentsSlot = 0;
        // The line's add-ons go beside the journal before the line itself: a line
        // in the journal never lacks the add-ons it was committed with.
        if (!line.addOns.isEmpty() || !m_journaledAddOns.isEmpty())
            WriteJournalAddOns();
        AppendInt(record, qint32(JournalRecord::SaleLine));
        AppendInt(record, saleSize);
        AppendRecord(record, copy);
        if (!line.giftLinks.isEmpty()) {
            AppendInt(record, qint32(JournalRecord::GiftLinks));
            AppendInt(record, qint32(line.giftLinks.size()));
            for (const TGiftLink &link : std::as_const(line.giftLinks))
                AppendRecord(record, link);
        }
    } else if (type == JournalRecord::Payment && index >= 0 && std::size_t(index) < PaymentLines.size()) {
        TPayLineRec &payment = PaymentLines[std::size_t(index)];
        payment.JournalPos = qint32(at);
        TPayLineRec copy = payment;
        copy.CardNo.setText(MaskCardNumber(payment.CardNo.text()));
        std::memset(static_cast<void *>(&copy.CardExpiry), 0, sizeof copy.CardExpiry);
        AppendInt(record, qint32(JournalRecord::Payment));
        AppendInt(record, paySize);
        AppendRecord(record, copy);
    }
    // The record first, the header after it: a crash in between leaves a complete
    // line the old header does not yet count, never a header pointing past the data.
    if (!record.isEmpty())
        WriteAll(fd, record.constData(), record.size(), at);
    const QByteArray header = HeaderBytes(Status);
    WriteAll(fd, header.constData(), header.size(), 0);
    ::fdatasync(fd);
    ::close(fd);
}

bool T_Retail::JournalThenSend(JournalRecord type, qint32 index, RetailRequest request)
{
    const bool isLine = type == JournalRecord::SaleLine;
    TSaleLine *line = isLine && index >= 0 && std::size_t(index) < SaleLines.size() ? SaleLines[std::size_t(index)].get()
                                                                                    : nullptr;
    TPayLineRec *payment = !isLine && index >= 0 && std::size_t(index) < PaymentLines.size()
        ? &PaymentLines[std::size_t(index)]
        : nullptr;
    const auto send = [&] { return line ? FiscalRequest(request, line->rec) : FiscalRequest(request); };
    m_journaledAhead = {};
    if (JournalPath.isEmpty() || !FiscalModeSends(request) || (!line && !payment))
        return send();
    const QFileInfo before(JournalPath);
    const bool existed = before.exists();
    const qint64 size = existed ? before.size() : 0;

    // Written as the device will have it: committed, in the state it leads to.
    const RetailState state = Status.State;
    Status.State = StateAfterCommit(type);
    quint8 &committed = line ? line->rec.Committed : payment->Committed;
    const quint8 wasCommitted = committed;
    committed = 1;
    QList<TGiftLink> links;
    if (line)
        std::swap(links, line->giftLinks); // a new line's links are written with its commit
    WriteJournal(type, index, -1);
    if (line)
        std::swap(links, line->giftLinks);
    committed = wasCommitted;
    Status.State = state;
    m_journaledAhead = {type, index, line ? line->rec.JournalPos : payment->JournalPos};

    if (send())
        return true;
    // Refused: the record goes again, and the state record is the one before.
    m_journaledAhead = {};
    if (!existed) {
        DeleteJournal();
        return false;
    }
    const QByteArray encoded = QFile::encodeName(JournalPath);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray header = HeaderBytes(Status);
    if (::ftruncate(fd, size) == 0)
        WriteAll(fd, header.constData(), header.size(), 0);
    ::fdatasync(fd);
    ::close(fd);
    WriteJournalAddOns();
    return false;
}

RetailState T_Retail::StateAfterCommit(JournalRecord type) const
{
    const RetailState state = Status.State;
    if (type == JournalRecord::SaleLine && state == RetailState::Free)
        return RetailState::Sales;
    if (type == JournalRecord::Payment && state == RetailState::Subtotal)
        return RetailState::Payment;
    return state;
}

void T_Retail::WriteCommitted(JournalRecord type, qint32 index, qint32 position)
{
    const RetailState state = Status.State;
    Status.State = StateAfterCommit(type);
    WriteJournal(type, index, position);
    Status.State = state;
}

qint32 T_Retail::TakeJournaledPosition(JournalRecord type, qint32 index)
{
    const JournaledAhead ahead = std::exchange(m_journaledAhead, JournaledAhead());
    return ahead.type == type && ahead.index == index ? ahead.position : -1;
}

bool T_Retail::ReadJournal()
{
    QFile file(JournalPath);
    if (JournalPath.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    // Every record is checked before it is used; the first one that fails ends
    // the reading (damaged), and only the records before it are recovered.
    const bool wasRecovering = Recovering;
    Recovering = true;
    bool obsolete = false;
    bool haveStatus = false;
    qint64 goodEnd = 0; // the end of the last record recovered
    std::optional<JournalRecord> lastType;
    std::vector<std::unique_ptr<TSaleLine>> sales;
    std::vector<TPayLineRec> payments;
    const qint64 maxLines = bytes.size() / (8 + std::min(saleSize, paySize));
    qint64 at = 0;
    const auto readInt = [&](qint64 offset) {
        qint32 value = 0;
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
        return value;
    };
    bool damaged = bytes.isEmpty(); // a journal always starts with the state record
    while (at < bytes.size()) {
        if (at + 8 > bytes.size()) {
            damaged = true;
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
        // The state record only first, a record of any other kind only after it,
        // gift links only right after their sale line.
        if ((at == 0) != (type == J::Status) || (type == J::GiftLinks && lastType != J::SaleLine)
            || (expected >= 0 && size != expected)
            || (type == J::GiftLinks && (size < 1 || size > (bytes.size() - payload) / linkSize))
            || type < J::Status || type > J::GiftLinks
            || payload + (type == J::GiftLinks ? qint64(size) * linkSize : expected) > bytes.size()) {
            damaged = true;
            break;
        }
        if (type == J::Status) {
            TStatusRec status;
            std::memcpy(static_cast<void *>(&status), bytes.constData() + payload, statusSize);
            if (!StatusPlausible(status, maxLines)) {
                damaged = true;
                break;
            }
            Status = status;
            Status.Receipt.TransTextSlot = 0;
            haveStatus = true;
            if (Request(RetailRequest::RecoveredReceiptStored) > 0) {
                obsolete = true;
                break;
            }
            at = payload + statusSize;
        } else if (type == J::SaleLine) {
            auto line = std::make_unique<TSaleLine>();
            std::memcpy(static_cast<void *>(&line->rec), bytes.constData() + payload, saleSize);
            if (!SalePlausible(line->rec, at, maxLines)) {
                damaged = true;
                break;
            }
            line->rec.GiftLinksSlot = 0;
            line->rec.Text5Slot = 0;
            line->rec.ColorSlot = 0;
            line->rec.SizeSlot = 0;
            line->rec.ComponentsSlot = 0;
            sales.push_back(std::move(line));
            at = payload + saleSize;
        } else if (type == J::Payment) {
            TPayLineRec payment;
            std::memcpy(static_cast<void *>(&payment), bytes.constData() + payload, paySize);
            if (!PaymentPlausible(payment, at)) {
                damaged = true;
                break;
            }
            payments.push_back(payment);
            at = payload + paySize;
        } else {
            QList<TGiftLink> links;
            for (qint32 i = 0; i < size && !damaged; ++i) {
                TGiftLink link;
                std::memcpy(static_cast<void *>(&link), bytes.constData() + payload + qint64(i) * linkSize, linkSize);
                damaged = !LinkPlausible(link, maxLines);
                links.append(link);
            }
            if (damaged)
                break;
            sales.back()->giftLinks = links;
            at = payload + qint64(size) * linkSize;
        }
        lastType = type;
        goodEnd = at;
    }
    Recovering = wasRecovering;
    if (obsolete) {
        DeleteJournal();
        ClearRecord(Status);
        SaleLines.clear();
        PaymentLines.clear();
        SetState(RetailState::Closed);
        return false;
    }
    // A damaged journal is copied aside for inspection. Once the copy is safe, the
    // journal keeps only the records recovered, byte for byte, so that the
    // receipt's further lines follow them; a journal without them goes.
    QString keptAs;
    if (damaged) {
        keptAs = KeepDamagedJournal(JournalPath, bytes);
        if (!keptAs.isEmpty()) {
            if (haveStatus)
                CreateJournal(JournalPath, bytes.left(goodEnd));
            else
                DeleteJournal();
        }
    }
    const auto tellDamage = [&](const QString &consequence) {
        QString text = tr("Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο.") + QStringLiteral("\r\n")
            + consequence;
        if (!keptAs.isEmpty())
            text += QStringLiteral("\r\n") + tr("Το αρχείο φυλάχθηκε ως %1").arg(keptAs);
        Notify(text, tr("ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΑΡΧΕΙΟ"), tr("ΑΝΑΚΤΗΣΗΣ ΑΠΟΔΕΙΞΗΣ"), 1);
    };
    if (!haveStatus) {
        if (!damaged)
            DeleteJournal();
        ClearRecord(Status);
        SaleLines.clear();
        PaymentLines.clear();
        SetState(RetailState::Closed);
        if (damaged)
            tellDamage(tr("Η απόδειξη δεν ανακτήθηκε."));
        return false;
    }
    SaleLines = std::move(sales);
    PaymentLines = std::move(payments);
    // The add-ons of the lines recovered; an entry of a line that never reached
    // the journal is dropped from the file.
    m_journaledAddOns.clear();
    QFile addOnsFile(AddOnsJournalPath());
    if (addOnsFile.open(QIODevice::ReadOnly)) {
        m_journaledAddOns = addOnsFile.readAll();
        addOnsFile.close();
        const QMap<qint32, QByteArray> addOns = ParseAddOns(m_journaledAddOns);
        for (const auto &line : SaleLines)
            line->addOns = addOns.value(line->rec.JournalPos);
    }
    WriteJournalAddOns();
    Status.Receipt.SaleCount = qint32(SaleLines.size());
    Status.Receipt.PaymentCount = qint32(PaymentLines.size());
    LockedAtRecovery = Status.State == RetailState::Locked;
    NoReceipt = false;
    RecalcReceiptTotals();
    // What was paid is what the payment lines recovered hold, whatever amount
    // the state record was written with.
    RecalcPaid();
    ReloadOperatorSecrets();
    if (damaged)
        tellDamage(tr("Ανακτήθηκαν μόνο οι γραμμές πριν από τη βλάβη."));
    return true;
}

bool T_Retail::ReloadOperatorSecrets()
{
    Status.UserKey.setText(QString());
    Status.UserSalt.setText(QString());
    QString key;
    QString salt;
    if (!OnLoadUserSecrets || Status.UserId == 0 || !OnLoadUserSecrets(Status.UserId, key, salt))
        return false;
    Status.UserKey.setText(key);
    Status.UserSalt.setText(salt);
    return true;
}

void T_Retail::DeleteJournal()
{
    if (JournalPath.isEmpty())
        return;
    QFile::remove(JournalPath);
    QFile::remove(AddOnsJournalPath());
    m_journaledAddOns.clear();
}
