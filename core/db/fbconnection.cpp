/*
 * Keeps one attachment handle behind the class and lets the other classes reach the engine through
 * it. Opening or creating a database turns the stored parameter lines into a parameter block,
 * attaches and raises the generation number. Closing or dropping first winds up the transactions
 * registered in the list, then gives the handle up. The information calls share one request
 * routine and pick their values out of the tagged reply by offset. Path and parameters are only
 * stored when set, so they matter at the next open or create.
 */
#include "fbconnection.h"

#include "fbapi_p.h"
#include "fbtransaction.h"

#include <ibase.h>

#include <algorithm>
#include <vector>

namespace fb {

using detail::ParameterBlock;
using detail::Status;

struct Connection::Impl
{
    QString path;
    QStringList params;
    Firebird::IAttachment *attachment = nullptr;
    // Zero until the first attachment; both open and createDatabase raise it, so a handle made
    // under a lower number is known to be dead.
    quint64 generation = 0;
    // Plain pointers that are not owned here: whatever is still listed when the connection dies
    // gets its back pointer cleared by the destructor.
    std::vector<Transaction *> transactions;

    void fillDpb(ParameterBlock &dpb) const
    {
        dpb.tag(isc_dpb_utf8_filename);
        for (const QString &line : params) {
            // The split is at the first "=", so "password=a=b" gives the value "a=b". The name is
            // trimmed and lower-cased, the value is taken as written, and a line without "="
            // counts as a bare name.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            if (name == QLatin1String("user_name"))
                dpb.string(isc_dpb_user_name, value);
            else if (name == QLatin1String("password"))
                dpb.string(isc_dpb_password, value);
            else if (name == QLatin1String("sql_role_name"))
                dpb.string(isc_dpb_sql_role_name, value);
            // The database's connection triggers do not run (for its owner or
            // an administrator only): for looking into a database not trusted.
            else if (name == QLatin1String("no_db_triggers"))
                dpb.integer(isc_dpb_no_db_triggers, 1);
        }
        // Set after the loop and not open to the caller, because the query code decodes column
        // text as UTF-8.
        dpb.string(isc_dpb_lc_ctype, QStringLiteral("UTF8"));
        dpb.integer(isc_dpb_sql_dialect, 3);
    }

    QByteArray info(const std::vector<unsigned char> &items)
    {
        if (!attachment)
            throw UsageError(QStringLiteral("The database is not connected"));
        QByteArray buffer(32 * 1024, '\0');
        Status status;
        attachment->getInfo(&status, static_cast<unsigned>(items.size()), items.data(),
                            static_cast<unsigned>(buffer.size()), reinterpret_cast<unsigned char *>(buffer.data()));
        status.check();
        return buffer;
    }

    // fb_cancel_operation of the given kind, from any thread.
    bool cancel(int kind)
    {
        Firebird::IAttachment *current = attachment;
        if (!current)
            return false;
        Status status;
        current->cancelOperation(&status, kind);
        return !status.failed();
    }

    int integerInfo(unsigned char item)
    {
        // The reply is the item's tag, a two-byte length and then the value, low byte first. A
        // page size of 8192 in four bytes has 4 at p + 1 and the bytes 0, 32, 0, 0 at p + 3.
        const QByteArray buffer = info({item, isc_info_end});
        const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
        if (p[0] != item)
            return 0;
        const int length = detail::infoInteger(p + 1, 2);
        return detail::infoInteger(p + 3, length);
    }
};

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    // A failing detach throws out of close(), and an exception must not leave a destructor.
    try {
        close();
    } catch (const DatabaseError &) {
    }
    for (Transaction *transaction : d->transactions)
        transaction->m_connection = nullptr;
}

void Connection::setDatabaseName(const QString &path)
{
    d->path = path;
}

QString Connection::databaseName() const
{
    return d->path;
}

void Connection::setParams(const QStringList &lines)
{
    d->params = lines;
}

QStringList Connection::params() const
{
    return d->params;
}

QString Connection::param(const QString &name) const
{
    for (const QString &line : d->params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void Connection::open()
{
    // An open connection is left as it is, so a changed path or parameter needs a close() first.
    if (d->attachment)
        return;
    ParameterBlock dpb(Firebird::IXpbBuilder::DPB);
    d->fillDpb(dpb);
    Status status;
    Firebird::IAttachment *attachment =
        detail::provider()->attachDatabase(&status, d->path.toUtf8().constData(), dpb.length(), dpb.buffer());
    // Throwing before the handle is stored keeps a failed attach from looking connected or raising
    // the generation.
    status.check();
    d->attachment = attachment;
    ++d->generation;
}

void Connection::close()
{
    if (!d->attachment)
        return;
    // Transactions end before the detach, which the engine refuses while any are open. The loop
    // runs over a copy so that one leaving the list meanwhile cannot break the iteration.
    for (Transaction *transaction : std::vector<Transaction *>(d->transactions))
        transaction->endOnClose();
    Status status;
    d->attachment->detach(&status);
    if (status.failed()) {
        // The attachment is gone for us either way (a broken link cannot be detached).
        d->attachment->release();
        // Cleared before check() throws, so the object counts as disconnected even when close()
        // reports an error.
        d->attachment = nullptr;
        status.check();
    }
    d->attachment = nullptr;
}

bool Connection::isConnected() const
{
    return d->attachment != nullptr;
}

bool Connection::cancelOperation()
{
    return d->cancel(fb_cancel_raise);
}

bool Connection::abortOperation()
{
    return d->cancel(fb_cancel_abort);
}

quint64 Connection::generation() const
{
    return d->generation;
}

void Connection::createDatabase(int pageSize, const QString &charset)
{
    close();
    ParameterBlock dpb(Firebird::IXpbBuilder::DPB);
    d->fillDpb(dpb);
    dpb.integer(isc_dpb_page_size, pageSize);
    dpb.string(isc_dpb_set_db_charset, charset);
    Status status;
    Firebird::IAttachment *attachment =
        detail::provider()->createDatabase(&status, d->path.toUtf8().constData(), dpb.length(), dpb.buffer());
    status.check();
    d->attachment = attachment;
    ++d->generation;
}

void Connection::dropDatabase()
{
    if (!d->attachment)
        throw UsageError(QStringLiteral("The database is not connected"));
    for (Transaction *transaction : std::vector<Transaction *>(d->transactions))
        transaction->release();
    Status status;
    d->attachment->dropDatabase(&status);
    // A refused drop throws here with the handle kept, so the connection still counts as open,
    // though its transactions have already been released.
    status.check();
    d->attachment = nullptr;
}

QString Connection::serverVersion()
{
    const QByteArray buffer = d->info({isc_info_version, isc_info_end});
    const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
    if (p[0] != isc_info_version)
        return {};
    // After the tag come a two-byte length and a count of strings; p[4] is the length of the first
    // string and its text starts at p + 5.
    const int length = p[4];
    return QString::fromLatin1(reinterpret_cast<const char *>(p + 5), length);
}

int Connection::odsMajorVersion()
{
    return d->integerInfo(isc_info_ods_version);
}

int Connection::odsMinorVersion()
{
    return d->integerInfo(isc_info_ods_minor_version);
}

int Connection::pageSize()
{
    return d->integerInfo(isc_info_page_size);
}

QStringList Connection::attachedUserNames()
{
    const QByteArray buffer = d->info({isc_info_user_names, isc_info_end});
    const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
    const auto *end = p + buffer.size();
    QStringList names;
    // Each user is an entry of its own: tag, two-byte length, name length, name. For SYSDBA the
    // length is 7 and the name length 6, so p moves on by 10. The first other tag ends the list.
    while (p + 3 < end && *p == isc_info_user_names) {
        const int length = detail::infoInteger(p + 1, 2);
        const int nameLength = p[3];
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(p + 4), nameLength));
        p += 3 + length;
    }
    return names;
}

Firebird::IAttachment *Connection::attachment() const
{
    return d->attachment;
}

void Connection::addTransaction(Transaction *transaction)
{
    d->transactions.push_back(transaction);
}

void Connection::removeTransaction(Transaction *transaction)
{
    std::erase(d->transactions, transaction);
}

} // namespace fb
