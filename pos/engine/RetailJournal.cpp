#include "TRetailJournal.h"

#include "TRetailFiscal.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "RetailTexts.h"

#include "RetailConvert.h"
#include "RetailJournalFile.h"
#include "RetailJournalFormat.h"

#include "core/numbers/Rounding.h"
#include "core/text/filelocks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using RetailTexts::tr;
using RetailJournalFormat::AllWithin;
using RetailJournalFormat::AppendInt;
using RetailJournalFormat::AppendPayment;
using RetailJournalFormat::AppendSaleLine;
using RetailJournalFormat::CloseCommit;
using RetailJournalFormat::Fits;
using RetailJournalFormat::ReadBack;
using RetailJournalFormat::ReadJournalBytes;
using RetailJournalFormat::Within;
using RetailJournalFormat::maxAmount;
using RetailJournalFormat::maxQuantity;
using RetailJournalFormat::statusSize;

namespace {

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

// While the journal writes the line or payment numbered index as committed, the
// receipt shows it so: the line or payment committed (a new line without the
// gift links that come with its commit), the state its commit leads to, the
// amount paid counting it. The receipt is put back as it was after.
class CommittedView
{
public:
    CommittedView(TRetailReceipt &receipt, TRetailPayments &payments, JournalRecord type, qint32 index,
                  RetailState after)
        : m_receipt(receipt)
        , m_state(receipt.State())
        , m_paid(receipt.Header().Paid)
    {
        if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < receipt.Lines().size()) {
            TSaleLine &line = receipt.ChangeLine(std::size_t(index));
            m_flag = &line.rec.Committed;
            if (!line.rec.Committed) {
                m_links = &line.giftLinks;
                std::swap(m_savedLinks, line.giftLinks);
            }
        } else if (type == JournalRecord::Payment && index >= 0
                   && std::size_t(index) < receipt.Payments().size()) {
            m_flag = &receipt.ChangePayment(std::size_t(index)).Committed;
        }
        if (m_flag) {
            m_committed = *m_flag;
            *m_flag = 1;
        }
        receipt.ChangeState(after);
        if (type == JournalRecord::Payment && m_flag)
            payments.RecalcPaid();
    }
    ~CommittedView()
    {
        if (m_links)
            std::swap(*m_links, m_savedLinks);
        if (m_flag)
            *m_flag = m_committed;
        m_receipt.ChangeState(m_state);
        m_receipt.SetPaid(m_paid);
    }
    CommittedView(const CommittedView &) = delete;
    CommittedView &operator=(const CommittedView &) = delete;

private:
    TRetailReceipt &m_receipt;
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
    if (m_path.isEmpty())
        return QString();
    const QFileInfo info(m_path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-addons") + suffix);
}

void TRetailJournal::WriteJournalAddOns()
{
    if (m_path.isEmpty())
        return;
    QByteArray bytes;
    for (const auto &line : m_receipt.Lines()) {
        if (!line.rec.Committed || line.rec.JournalPos <= 0 || line.addOns.isEmpty())
            continue;
        AppendInt(bytes, line.rec.JournalPos);
        AppendInt(bytes, qint32(line.addOns.size()));
        bytes.append(line.addOns);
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
    if (m_path.isEmpty())
        return true;
    // While a line or payment written ahead waits for its commit (a dialog's
    // state popped while the terminal charges), every commit shows it committed,
    // in the state it leads to.
    std::optional<CommittedView> ahead;
    if (m_state.HasAhead())
        ahead.emplace(m_receipt, m_payments, m_state.AheadType(), m_state.AheadIndex(), StateAfterCommit(m_state.AheadType()));
    if (!QFile::exists(m_path)) {
        // A new receipt's journal: add-ons of an earlier one are no longer its.
        QFile::remove(AddOnsJournalPath());
        m_state.SetAddOns({});
        return RewriteJournal();
    }
    QString error;
    if (m_state.Behind())
        return WriteWhole(error) || StepFailed(type, error);
    RetailJournalFile file(m_path);
    const qint64 end = file.Size();
    if (end < statusSize + 8) {
        if (end >= 0)
            return RewriteJournal();
        JournalWriteFailed(file.ErrorText());
        return false;
    }
    QByteArray bytes;
    const qint32 at = position >= 0 ? position : qint32(end);
    if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < m_receipt.Lines().size()) {
        TSaleLine &line = m_receipt.ChangeLine(std::size_t(index));
        line.rec.JournalPos = at;
        // The line's add-ons go beside the journal before the line itself: a line
        // in the journal never lacks the add-ons it was committed with.
        if (!line.addOns.isEmpty() || !m_state.AddOns().isEmpty())
            WriteJournalAddOns();
        AppendSaleLine(bytes, line);
    } else if (type == JournalRecord::Payment && index >= 0 && std::size_t(index) < m_receipt.Payments().size()) {
        TPayLineRec &payment = m_receipt.ChangePayment(std::size_t(index));
        payment.JournalPos = at;
        AppendPayment(bytes, payment);
    }
    CloseCommit(bytes, 0, m_receipt.StatusRecord());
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
    QFile file(m_path);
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
    CloseCommit(commit, 0, m_receipt.StatusRecord());
    if (!RetailJournalFile(m_path).Overwrite(commit.mid(records), stateAt))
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
    for (std::size_t i = 0; i < m_receipt.Lines().size(); ++i) {
        const TSalesRec &mine = m_receipt.Lines()[i].rec;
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
    for (std::size_t i = 0; i < m_receipt.Payments().size(); ++i) {
        const TPayLineRec &mine = m_receipt.Payments()[i];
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
    if (m_path.isEmpty())
        return true;
    // The line or payment written ahead is in the journal as committed.
    std::optional<CommittedView> ahead;
    if (m_state.HasAhead())
        ahead.emplace(m_receipt, m_payments, m_state.AheadType(), m_state.AheadIndex(), StateAfterCommit(m_state.AheadType()));
    // The state record first, then one commit of every committed line and
    // payment in the receipt's order, each record at its new journal position.
    QByteArray bytes;
    CloseCommit(bytes, 0, m_receipt.StatusRecord());
    const qint64 first = bytes.size();
    for (std::size_t i = 0; i < m_receipt.Lines().size(); ++i) {
        TSaleLine &line = m_receipt.ChangeLine(i);
        if (!line.rec.Committed)
            continue;
        line.rec.JournalPos = qint32(bytes.size());
        AppendSaleLine(bytes, line);
    }
    for (std::size_t i = 0; i < m_receipt.Payments().size(); ++i) {
        TPayLineRec &payment = m_receipt.ChangePayment(i);
        if (!payment.Committed)
            continue;
        payment.JournalPos = qint32(bytes.size());
        AppendPayment(bytes, payment);
    }
    if (bytes.size() > first)
        CloseCommit(bytes, first, m_receipt.StatusRecord());
    ahead.reset();
    WriteJournalAddOns();
    RetailJournalFile file(m_path);
    if (!file.Replace(bytes)) {
        error = file.ErrorText();
        return false;
    }
    m_state.Written();
    if (m_state.HasAhead()) {
        const qint32 index = m_state.AheadIndex();
        const bool sale = m_state.AheadType() == JournalRecord::SaleLine;
        if (sale && std::size_t(index) < m_receipt.Lines().size())
            m_state.MovedAhead(m_receipt.Lines()[std::size_t(index)].rec.JournalPos);
        else if (!sale && std::size_t(index) < m_receipt.Payments().size())
            m_state.MovedAhead(m_receipt.Payments()[std::size_t(index)].JournalPos);
        m_state.RewroteAhead();
    }
    return true;
}

void TRetailJournal::JournalWriteFailed(const QString &error)
{
    if (m_state.Failed(tr("Το αρχείο ανάκτησης της απόδειξης %1 δεν γράφεται: %2").arg(m_path, error))) {
        m_engine.TellCashier(m_state.Error() + QStringLiteral("\r\n") + tr("Η απόδειξη δεν θα ανακτηθεί αν σταματήσει το ταμείο."),
            tr("ΣΦΑΛΜΑ ΑΡΧΕΙΟΥ"), tr("ΑΝΑΚΤΗΣΗΣ"), 2);
    }
}

bool TRetailJournal::JournalReady()
{
    if (m_path.isEmpty() || !m_state.Behind())
        return true;
    if (RewriteJournal())
        return true;
    m_engine.TellCashier(m_state.Error() + QStringLiteral("\r\n")
            + tr("Δεν γίνεται δεκτή γραμμή ή πληρωμή μέχρι να γράφεται ξανά το αρχείο."),
        tr("ΣΦΑΛΜΑ ΑΡΧΕΙΟΥ"), tr("ΑΝΑΚΤΗΣΗΣ"), 2);
    return false;
}

bool TRetailJournal::JournalThenSend(JournalRecord type, qint32 index, RetailRequest request)
{
    const bool isLine = type == JournalRecord::SaleLine;
    TSaleLine *line = isLine && index >= 0 && std::size_t(index) < m_receipt.Lines().size() ? &m_receipt.ChangeLine(std::size_t(index))
                                                                                    : nullptr;
    TPayLineRec *payment = !isLine && index >= 0 && std::size_t(index) < m_receipt.Payments().size()
        ? &m_receipt.ChangePayment(std::size_t(index))
        : nullptr;
    const auto send = [&] {
        if (line)
            return m_fiscal.FiscalRequest(request, line->rec);
        return payment ? m_fiscal.FiscalRequest(request, *payment) : m_fiscal.FiscalRequest(request);
    };
    // A record written ahead of another line or payment is no longer that line's.
    if (m_state.AheadAt(type, index) < 0)
        m_state.ForgetAhead();
    if (m_path.isEmpty() || !m_fiscal.FiscalModeSends(request) || (!line && !payment))
        return send();
    return JournalAhead(type, index, send);
}

bool TRetailJournal::JournalThenTake(JournalRecord type, qint32 index, const std::function<bool()> &take)
{
    if (m_state.AheadAt(type, index) < 0)
        m_state.ForgetAhead();
    if (m_path.isEmpty())
        return take();
    return JournalAhead(type, index, take);
}

bool TRetailJournal::JournalAhead(JournalRecord type, qint32 index, const std::function<bool()> &act)
{
    const bool valid = index >= 0
        && (type == JournalRecord::SaleLine ? std::size_t(index) < m_receipt.Lines().size()
                                            : std::size_t(index) < m_receipt.Payments().size());
    if (!valid)
        return act();
    const qint32 earlier = m_state.AheadAt(type, index);
    const QFileInfo before(m_path);
    const bool existed = before.exists();
    const qint64 size = existed ? before.size() : 0;
    const bool rewritten = m_state.Behind();
    bool journaled = false;
    {
        // Written as the device will have it: committed, in the state it leads to.
        CommittedView view(m_receipt, m_payments, type, index, StateAfterCommit(type));
        journaled = WriteJournal(type, index, earlier);
    }
    if (!journaled) {
        // What the journal cannot keep never reaches the device nor takes money;
        // a line or payment it keeps already, from a write before this one, goes on.
        return earlier >= 0 && act();
    }
    const qint32 position = type == JournalRecord::SaleLine ? m_receipt.Lines()[std::size_t(index)].rec.JournalPos
                                                             : m_receipt.Payments()[std::size_t(index)].JournalPos;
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
    } else if (RetailJournalFile file(m_path); !file.Truncate(size)) {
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
    const RetailState state = m_receipt.State();
    if (type == JournalRecord::SaleLine && state == RetailState::Free)
        return RetailState::Sales;
    if (type == JournalRecord::Payment && state == RetailState::Subtotal)
        return RetailState::Payment;
    return state;
}

void TRetailJournal::WriteCommitted(JournalRecord type, qint32 index, qint32 position)
{
    CommittedView view(m_receipt, m_payments, type, index, StateAfterCommit(type));
    WriteJournal(type, index, position);
}

qint32 TRetailJournal::TakeJournaledPosition(JournalRecord type, qint32 index)
{
    return m_state.TakeAhead(type, index);
}

bool TRetailJournal::ReadJournal()
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    m_state.SetLostLines(0);
    ReadBack read = ReadJournalBytes(bytes);
    const bool damaged = read.damaged;
    const bool haveStatus = read.haveStatus;
    bool obsolete = false;
    if (haveStatus) {
        m_receipt.RestoreStatus(read.status);
        obsolete = m_engine.RecoveredReceiptStored();
    }
    if (obsolete) {
        DeleteJournal();
        m_receipt.ClearAll();
        m_engine.CloseTill();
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
        keptAs = KeepDamagedJournal(m_path, bytes);
        if (!keptAs.isEmpty()) {
            if (!haveStatus)
                DeleteJournal();
            else if (read.log)
                writeWhole = true;
            else if (RetailJournalFile kept(m_path); !kept.Replace(bytes.left(read.goodEnd)))
                m_state.MarkBehind();
        }
    } else if (read.cutOff) {
        if (RetailJournalFile kept(m_path); !kept.Truncate(read.goodEnd))
            m_state.MarkBehind();
    }
    const auto tellDamage = [&](const QString &consequence) {
        QString text = tr("Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο.") + QStringLiteral("\r\n")
            + consequence;
        if (!keptAs.isEmpty())
            text += QStringLiteral("\r\n") + tr("Το αρχείο φυλάχθηκε ως %1").arg(keptAs);
        m_engine.TellCashier(text, tr("ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΑΡΧΕΙΟ"), tr("ΑΝΑΚΤΗΣΗΣ ΑΠΟΔΕΙΞΗΣ"), 1);
    };
    if (!haveStatus) {
        if (!damaged)
            DeleteJournal();
        m_receipt.ClearAll();
        m_engine.CloseTill();
        if (damaged)
            tellDamage(tr("Η απόδειξη δεν ανακτήθηκε."));
        return false;
    }
    m_receipt.RestoreLines(std::move(read.sales), std::move(read.payments));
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
        for (std::size_t i = 0; i < m_receipt.Lines().size(); ++i) {
            TSaleLine &line = m_receipt.ChangeLine(i);
            line.addOns = addOns.value(line.rec.JournalPos);
        }
    }
    m_receipt.PointAtLine(qint32(m_receipt.Lines().size()));
    m_receipt.PointAtPayment(qint32(m_receipt.Payments().size()));
    // What was paid is what the payment lines recovered hold, whatever amount
    // the state record was written with.
    m_engine.ReceiptRecovered();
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
    const auto amount = [this](double value) { return m_engine.AmountText(value).trimmed(); };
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
        for (const TPayModeRec &mode : m_payments.PayModes()) {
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
    const double missing = RoundToDigits(m_engine.CurrencyDecimals(), paidBeyond);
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
        const TPayModeRec *cash = m_payments.FindPayMode(-1);
        m_payments.ApplyPayMode(payment, mode ? mode->Code : cash ? cash->Code : 0);
        payment.Committed = 1;
        payment.Amount = missing;
        payment.CurrencyAmount = RoundToDigits(m_engine.CurrencyDecimals(), missing * payment.Rate);
        double counted = 0;
        for (const TPayLineRec &p : m_receipt.Payments())
            counted += p.Committed ? p.Value : 0.0;
        payment.Value = std::min(missing, std::max(0.0, m_receipt.Header().Total - counted));
        payment.JournalPos = only ? lostPayments.begin()->first : damageAt;
        m_receipt.InsertPaymentByJournalPos(payment);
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
    m_receipt.SetOperatorSecrets(QString(), QString());
    QString key;
    QString salt;
    if (m_receipt.StatusRecord().UserId == 0 || !m_engine.LoadUserSecrets(m_receipt.StatusRecord().UserId, key, salt))
        return false;
    m_receipt.SetOperatorSecrets(key, salt);
    return true;
}

void TRetailJournal::DeleteJournal()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    QFile::remove(AddOnsJournalPath());
    // No receipt left for the journal to lag behind. A journal that could not be
    // deleted (a read-only folder) holds a receipt that is not the next one's:
    // the next receipt writes it whole, never after it.
    m_state.Clear();
    if (QFile::exists(m_path))
        m_state.MarkBehind();
}

bool TRetailJournal::Claim()
{
    m_refusal.clear();
    if (m_path.isEmpty())
        return true;
    if (m_lock.Held())
        return true; // this till's already
    // The journal is read and written where it really is, so that a name that
    // leads to it (a link, "..") never becomes a journal of its own beside it.
    if (const QString real = RetailJournalLock::RealPath(m_path); !real.isEmpty())
        m_path = real;
    const QString refused = tr("Το ταμείο δεν ξεκινά.");
    if (!m_lock.Take(m_path)) {
        // Held by another till, in this process or in another one.
        if (m_lock.Error() == 0) {
            m_refusal = HeldText(m_lock.Holder());
        } else {
            m_refusal = tr("Το αρχείο ανάκτησης της απόδειξης %1 δεν κλειδώνεται: %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(m_lock.Error())))
                + QStringLiteral("\r\n") + refused;
        }
        return false;
    }
    // A journal left by a stop is resolved only where what its recovery does
    // can be written down; else the receipt it holds would be resolved again at
    // the next start.
    if (RetailJournalFile file(m_path); QFile::exists(m_path) && !file.Writable()) {
        m_refusal = tr("Το αρχείο ανάκτησης της απόδειξης %1 δεν γράφεται: %2").arg(m_path, file.ErrorText())
            + QStringLiteral("\r\n") + tr("Η απόδειξη που κρατά θα ανακτηθεί όταν γράφεται ξανά.") + QStringLiteral(" ")
            + refused;
        m_lock.Release();
        return false;
    }
    return true;
}

QString TRetailJournal::HeldText(qint64 holder) const
{
    return (holder > 0 ? tr("Το αρχείο ανάκτησης της απόδειξης %1 το κρατά άλλο ταμείο: %2.").arg(m_path, ProcessText(holder))
                       : tr("Το αρχείο ανάκτησης της απόδειξης %1 το κρατά άλλο ταμείο.").arg(m_path))
        + QStringLiteral("\r\n") + tr("Το ταμείο δεν ξεκινά.");
}

QString TRetailJournal::HeldHere() const
{
    return HeldText(qint64(QCoreApplication::applicationPid()));
}

void TRetailJournal::ReleaseClaim()
{
    m_lock.Release();
}

bool TRetailJournal::Claimed() const
{
    return m_lock.Held();
}
