#include "T_Retail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint32 statusSize = sizeof(TStatusRec);
constexpr qint32 saleSize = sizeof(TSalesRec);
constexpr qint32 paySize = sizeof(TPayLineRec);
constexpr qint32 linkSize = sizeof(TGiftLink);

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
    AppendInt(bytes, 0);
    AppendInt(bytes, statusSize);
    AppendRecord(bytes, copy);
    return bytes;
}

QString MaskCardNumber(const QString &number)
{
    if (number.size() <= 10)
        return number;
    return number.left(6) + QString(number.size() - 10, u'*') + number.right(4);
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

} // namespace

void T_Retail::WriteJournal(qint32 type, qint32 index, qint32 position)
{
    if (JournalPath.isEmpty())
        return;
    const QByteArray encoded = QFile::encodeName(JournalPath);
    int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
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
    if (type == 1 && index >= 0 && std::size_t(index) < SaleLines.size()) {
        TSaleLine &line = *SaleLines[std::size_t(index)];
        line.rec.JournalPos = qint32(at);
        TSalesRec copy = line.rec;
        copy.GiftLinksSlot = 0;
        copy.Text5Slot = 0;
        copy.ColorSlot = 0;
        copy.SizeSlot = 0;
        copy.ComponentsSlot = 0;
        AppendInt(record, 1);
        AppendInt(record, saleSize);
        AppendRecord(record, copy);
        if (!line.giftLinks.isEmpty()) {
            AppendInt(record, 3);
            AppendInt(record, qint32(line.giftLinks.size()));
            for (const TGiftLink &link : std::as_const(line.giftLinks))
                AppendRecord(record, link);
        }
    } else if (type == 2 && index >= 0 && std::size_t(index) < PaymentLines.size()) {
        TPayLineRec &payment = PaymentLines[std::size_t(index)];
        payment.JournalPos = qint32(at);
        TPayLineRec copy = payment;
        copy.CardNo.setText(MaskCardNumber(payment.CardNo.text()));
        std::memset(static_cast<void *>(&copy.CardExpiry), 0, sizeof copy.CardExpiry);
        AppendInt(record, 2);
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

bool T_Retail::ReadJournal()
{
    QFile file(JournalPath);
    if (JournalPath.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    const bool wasRecovering = Recovering;
    Recovering = true;
    bool obsolete = false;
    bool haveStatus = false;
    std::vector<std::unique_ptr<TSaleLine>> sales;
    std::vector<TPayLineRec> payments;
    qint64 at = 0;
    const auto readInt = [&](qint64 offset) {
        qint32 value = 0;
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
        return value;
    };
    while (at + 8 <= bytes.size()) {
        const qint32 type = readInt(at);
        const qint32 size = readInt(at + 4);
        const qint64 payload = at + 8;
        if (type == 0) {
            if (payload + statusSize > bytes.size())
                break;
            std::memcpy(static_cast<void *>(&Status), bytes.constData() + payload, statusSize);
            Status.Receipt.TransTextSlot = 0;
            haveStatus = true;
            if (Request(RetailRequest::RecoveredReceiptStored) > 0) {
                obsolete = true;
                break;
            }
            at = payload + statusSize;
        } else if (type == 1) {
            if (payload + saleSize > bytes.size())
                break;
            auto line = std::make_unique<TSaleLine>();
            std::memcpy(static_cast<void *>(&line->rec), bytes.constData() + payload, saleSize);
            line->rec.GiftLinksSlot = 0;
            line->rec.Text5Slot = 0;
            line->rec.ColorSlot = 0;
            line->rec.SizeSlot = 0;
            line->rec.ComponentsSlot = 0;
            sales.push_back(std::move(line));
            at = payload + saleSize;
        } else if (type == 2) {
            if (payload + paySize > bytes.size())
                break;
            TPayLineRec payment;
            std::memcpy(static_cast<void *>(&payment), bytes.constData() + payload, paySize);
            payments.push_back(payment);
            at = payload + paySize;
        } else if (type == 3) {
            if (size < 0 || payload + qint64(size) * linkSize > bytes.size() || sales.empty())
                break;
            QList<TGiftLink> links;
            for (qint32 i = 0; i < size; ++i) {
                TGiftLink link;
                std::memcpy(static_cast<void *>(&link), bytes.constData() + payload + qint64(i) * linkSize, linkSize);
                links.append(link);
            }
            sales.back()->giftLinks = links;
            at = payload + qint64(size) * linkSize;
        } else {
            break;
        }
    }
    Recovering = wasRecovering;
    if (obsolete || !haveStatus) {
        DeleteJournal();
        ClearRecord(Status);
        SaleLines.clear();
        PaymentLines.clear();
        SetState(RetailState::Closed);
        return false;
    }
    SaleLines = std::move(sales);
    PaymentLines = std::move(payments);
    Status.Receipt.SaleCount = qint32(SaleLines.size());
    Status.Receipt.PaymentCount = qint32(PaymentLines.size());
    LockedAtRecovery = Status.State == RetailState::Locked;
    NoReceipt = false;
    RecalcReceiptTotals();
    ReloadOperatorSecrets();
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
    if (!JournalPath.isEmpty())
        QFile::remove(JournalPath);
}
