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
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <unistd.h>

using RetailTexts::tr;
using RetailJournalFormat::AppendInt;
using RetailJournalFormat::AppendPayment;
using RetailJournalFormat::AppendRecoveryNote;
using RetailJournalFormat::AppendSaleLine;
using RetailJournalFormat::CloseCommit;
using RetailJournalFormat::ReadBack;
using RetailJournalFormat::ReadJournalBytes;
using RetailJournalFormat::statusSize;

// While the journal writes the line or payment numbered index as committed, the
// receipt shows it so: the line or payment committed (a new line without the
// gift links that come with its commit), the state its commit leads to, the
// amount paid counting it. The receipt is put back as it was after. It is the
// journal's own, so it changes the receipt in place as the journal does.
class TRetailJournal::CommittedView
{
public:
    CommittedView(TRetailReceipt &receipt, TRetailPayments &payments, JournalRecord type, qint32 index,
                  RetailState after)
        : m_receipt(receipt)
        , m_state(receipt.State())
        , m_paid(receipt.Header().Paid)
    {
        if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < receipt.Lines().size()) {
            TSaleLine &line = receipt.ChangeLine(std::size_t(index), {});
            m_flag = &line.rec.Committed;
            if (!line.rec.Committed) {
                m_links = &line.giftLinks;
                std::swap(m_savedLinks, line.giftLinks);
            }
        } else if (type == JournalRecord::Payment && index >= 0
                   && std::size_t(index) < receipt.Payments().size()) {
            m_flag = &receipt.ChangePayment(std::size_t(index), {}).Committed;
        }
        if (m_flag) {
            m_committed = *m_flag;
            *m_flag = 1;
        }
        receipt.ChangeState(after, {});
        if (type == JournalRecord::Payment && m_flag)
            payments.RecalcPaid();
    }
    ~CommittedView()
    {
        if (m_links)
            std::swap(*m_links, m_savedLinks);
        if (m_flag)
            *m_flag = m_committed;
        m_receipt.ChangeState(m_state, {});
        m_receipt.SetPaid(m_paid, {});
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
    if (m_path.isEmpty() || m_reading)
        return true;
    // While a line or payment written ahead waits for its commit (a dialog's
    // state popped while the terminal charges), every commit shows it committed,
    // in the state it leads to.
    std::optional<CommittedView> ahead;
    if (m_state.HasAhead())
        ahead.emplace(m_receipt, m_payments, m_state.AheadType(), m_state.AheadIndex(),
                      StateAfterCommit(m_state.AheadType(), m_state.AheadAsked()));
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
    // A record at a new place adds to what the journal holds; one that takes the
    // place of an earlier one does not.
    TJournalCounts holds = m_state.Counts();
    if (type == JournalRecord::SaleLine && index >= 0 && std::size_t(index) < m_receipt.Lines().size()) {
        TSaleLine &line = m_receipt.ChangeLine(std::size_t(index), {});
        line.rec.JournalPos = at;
        // The line's add-ons go beside the journal before the line itself: a line
        // in the journal never lacks the add-ons it was committed with.
        if (!line.addOns.isEmpty() || !m_state.AddOns().isEmpty())
            WriteJournalAddOns();
        AppendSaleLine(bytes, line);
        holds.lines += position < 0 ? 1 : 0;
    } else if (type == JournalRecord::Payment && index >= 0 && std::size_t(index) < m_receipt.Payments().size()) {
        TPayLineRec &payment = m_receipt.ChangePayment(std::size_t(index), {});
        payment.JournalPos = at;
        AppendPayment(bytes, payment);
        holds.payments += position < 0 ? 1 : 0;
    }
    CloseCommit(bytes, 0, m_receipt.StatusRecord(), holds);
    if (!file.Append(bytes, end))
        return StepFailed(type, file.ErrorText());
    m_state.SetCounts(holds);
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
    CloseCommit(commit, 0, m_receipt.StatusRecord(), TJournalCounts{qint32(read.sales.size()), qint32(read.payments.size())});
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
        ahead.emplace(m_receipt, m_payments, m_state.AheadType(), m_state.AheadIndex(),
                      StateAfterCommit(m_state.AheadType(), m_state.AheadAsked()));
    // The state record first, then one commit of every committed line and
    // payment in the receipt's order, each record at its new journal position.
    QByteArray bytes;
    // The commit the note follows says so: a note lost to damage is then noticed.
    const bool noted = !m_state.Note().isEmpty();
    const bool anyRecord =
        m_receipt.SaleHasLines()
        || std::any_of(m_receipt.Payments().cbegin(), m_receipt.Payments().cend(),
                       [](const TPayLineRec &payment) { return payment.Committed != 0; });
    CloseCommit(bytes, 0, m_receipt.StatusRecord(), TJournalCounts{}, noted && !anyRecord);
    const qint64 first = bytes.size();
    TJournalCounts holds;
    for (std::size_t i = 0; i < m_receipt.Lines().size(); ++i) {
        TSaleLine &line = m_receipt.ChangeLine(i, {});
        if (!line.rec.Committed)
            continue;
        line.rec.JournalPos = qint32(bytes.size());
        AppendSaleLine(bytes, line);
        ++holds.lines;
    }
    for (std::size_t i = 0; i < m_receipt.Payments().size(); ++i) {
        TPayLineRec &payment = m_receipt.ChangePayment(i, {});
        if (!payment.Committed)
            continue;
        payment.JournalPos = qint32(bytes.size());
        AppendPayment(bytes, payment);
        ++holds.payments;
    }
    if (bytes.size() > first)
        CloseCommit(bytes, first, m_receipt.StatusRecord(), holds, noted);
    // What a recovery could not read stays in the journal while its receipt waits,
    // in a commit of its own after the receipt's: damage to the note loses the note,
    // never the lines and payments before it.
    const qint64 noteFrom = bytes.size();
    AppendRecoveryNote(bytes, m_state.Note());
    if (bytes.size() > noteFrom)
        CloseCommit(bytes, noteFrom, m_receipt.StatusRecord(), holds);
    ahead.reset();
    WriteJournalAddOns();
    RetailJournalFile file(m_path);
    if (!file.Replace(bytes)) {
        error = file.ErrorText();
        return false;
    }
    m_state.Written();
    m_state.SetCounts(holds);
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
    TSaleLine *line = isLine && index >= 0 && std::size_t(index) < m_receipt.Lines().size()
        ? &m_receipt.ChangeLine(std::size_t(index), {})
        : nullptr;
    TPayLineRec *payment = !isLine && index >= 0 && std::size_t(index) < m_receipt.Payments().size()
        ? &m_receipt.ChangePayment(std::size_t(index), {})
        : nullptr;
    const auto send = [&] {
        if (line)
            return m_fiscal.FiscalRequest(request, line->rec);
        return payment ? m_fiscal.FiscalRequest(request, *payment, m_payments.CardRequest(*payment))
                       : m_fiscal.FiscalRequest(request);
    };
    // A record written ahead of another line or payment is no longer that line's.
    if (m_state.AheadAt(type, index) < 0)
        m_state.ForgetAhead();
    if (m_path.isEmpty() || !m_fiscal.FiscalModeSends(request) || (!line && !payment))
        return send();
    return JournalAhead(type, index, send);
}

bool TRetailJournal::JournalAsked(qint32 index)
{
    if (m_state.AheadAt(JournalRecord::Payment, index) < 0)
        m_state.ForgetAhead();
    if (m_path.isEmpty() || index < 0 || std::size_t(index) >= m_receipt.Payments().size())
        return true;
    qint32 earlier = -1;
    return WriteAhead(JournalRecord::Payment, index, true, earlier);
}

bool TRetailJournal::JournalAnswered(qint32 index)
{
    const qint32 position = m_state.AheadAt(JournalRecord::Payment, index);
    if (m_path.isEmpty() || position < 0)
        return true;
    m_state.Answered();
    CommittedView view(m_receipt, m_payments, JournalRecord::Payment, index, StateAfterCommit(JournalRecord::Payment));
    return WriteJournal(JournalRecord::Payment, index, position);
}

bool TRetailJournal::WriteAhead(JournalRecord type, qint32 index, bool asked, qint32 &earlier)
{
    earlier = m_state.AheadAt(type, index);
    const QFileInfo before(m_path);
    const bool existed = before.exists();
    const qint64 size = existed ? before.size() : 0;
    const bool rewritten = m_state.Behind();
    const TJournalCounts counts = m_state.Counts();
    bool journaled = false;
    {
        // Written as the device will have it: committed, in the state it leads to.
        CommittedView view(m_receipt, m_payments, type, index, StateAfterCommit(type, asked));
        journaled = WriteJournal(type, index, earlier);
    }
    if (!journaled)
        return false;
    const qint32 position = type == JournalRecord::SaleLine ? m_receipt.Lines()[std::size_t(index)].rec.JournalPos
                                                             : m_receipt.Payments()[std::size_t(index)].JournalPos;
    if (earlier < 0)
        m_state.WrittenAhead(type, index, position, existed, rewritten ? -1 : size, asked, counts);
    else
        m_state.MovedAhead(position);
    return true;
}

bool TRetailJournal::JournalAhead(JournalRecord type, qint32 index, const std::function<bool()> &act)
{
    const bool valid = index >= 0
        && (type == JournalRecord::SaleLine ? std::size_t(index) < m_receipt.Lines().size()
                                            : std::size_t(index) < m_receipt.Payments().size());
    if (!valid)
        return act();
    qint32 earlier = -1;
    if (!WriteAhead(type, index, false, earlier)) {
        // What the journal cannot keep never reaches the device; a line or
        // payment it keeps already, from a write before this one, goes on.
        return earlier >= 0 && act();
    }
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
    const TJournalCounts counts = m_state.AheadCountsBefore();
    m_state.ForgetAhead();
    if (!existed) {
        DeleteJournal();
        return;
    }
    if (size < 0 || m_state.Behind()) {
        RewriteJournal();
    } else if (RetailJournalFile file(m_path); !file.Truncate(size)) {
        JournalWriteFailed(file.ErrorText());
    } else {
        m_state.SetCounts(counts);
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

RetailState TRetailJournal::StateAfterCommit(JournalRecord type, bool asked) const
{
    const RetailState state = m_receipt.State();
    if (type == JournalRecord::SaleLine && state == RetailState::Free)
        return RetailState::Sales;
    if (type == JournalRecord::Payment && state == RetailState::Subtotal && !asked)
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
