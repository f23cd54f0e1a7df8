/*
 * Wraps the Firebird interfaces so that failed calls surface as C++ exceptions. A call writes its
 * outcome into a Status, and check() then either throws a DatabaseError built from it or clears it
 * for the next call. ParameterBlock follows this pattern around its builder, with one Status
 * serving all its calls.
 */
#include "fbapi_p.h"

#include <ibase.h>

#include <array>

namespace fb {

DatabaseError::DatabaseError(int sqlCode, long gdsCode, const QString &message, const QList<long> &gdsCodes)
    : std::runtime_error(message.toStdString()), m_sqlCode(sqlCode), m_gdsCode(gdsCode), m_message(message),
      m_gdsCodes(gdsCodes)
{
}

UsageError::UsageError(const QString &message) : std::logic_error(message.toStdString()) {}

namespace detail {

Firebird::IMaster *master()
{
    // Fetched on first use and kept for the life of the process; util() and provider() are
    // obtained through it.
    static Firebird::IMaster *instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider *provider()
{
    static Firebird::IProvider *instance = master()->getDispatcher();
    return instance;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

DatabaseError Status::error() const
{
    // The vector is a run of tagged arguments closed by isc_arg_end. The first code becomes
    // gdsCode, and the loop collects every code in the chain, so a caller can also find a cause
    // reported further down.
    const ISC_STATUS *vector = m_wrapper.getErrors();
    std::array<char, 2048> text{};
    util()->formatStatus(text.data(), static_cast<unsigned>(text.size() - 1),
                         const_cast<Firebird::CheckStatusWrapper *>(&m_wrapper));
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    const long gdsCode = vector[0] == isc_arg_gds ? static_cast<long>(vector[1]) : 0;
    QList<long> codes;
    for (const ISC_STATUS *item = vector; *item != isc_arg_end;) {
        if (*item == isc_arg_gds)
            codes.append(static_cast<long>(item[1]));
        // A counted string takes its length and its address; every other argument one value.
        item += *item == isc_arg_cstring ? 3 : 2;
    }
    return DatabaseError(sqlCode, gdsCode, QString::fromUtf8(text.data()).trimmed(), codes);
}

void Status::check()
{
    if (failed()) {
        // The error is copied out before init() wipes the status, which leaves the object ready
        // for another call even after the throw.
        DatabaseError e = error();
        m_wrapper.init();
        throw e;
    }
    m_wrapper.init();
}

ParameterBlock::ParameterBlock(unsigned kind, const unsigned char *buffer, unsigned length)
    : m_builder(util()->getXpbBuilder(&m_status, kind, buffer, length))
{
    m_status.check();
}

ParameterBlock::~ParameterBlock()
{
    m_builder->dispose();
}

void ParameterBlock::tag(unsigned char tag)
{
    m_builder->insertTag(&m_status, tag);
    m_status.check();
}

void ParameterBlock::integer(unsigned char tag, int value)
{
    m_builder->insertInt(&m_status, tag, value);
    m_status.check();
}

void ParameterBlock::string(unsigned char tag, const QString &value)
{
    // The temporary UTF-8 bytes live until the call ends. They are passed without a length, so a
    // null character inside the value would end it early.
    m_builder->insertString(&m_status, tag, value.toUtf8().constData());
    m_status.check();
}

const unsigned char *ParameterBlock::buffer()
{
    // The bytes belong to the builder, so the pointer must not outlive this block.
    const unsigned char *result = m_builder->getBuffer(&m_status);
    m_status.check();
    return result;
}

unsigned ParameterBlock::length()
{
    const unsigned result = m_builder->getBufferLength(&m_status);
    m_status.check();
    return result;
}

int infoInteger(const unsigned char *p, int length)
{
    // The lowest byte comes first: bytes 0x10 0x27 with length 2 give 10000. The result is
    // narrowed to int, so larger values do not fit.
    return static_cast<int>(isc_portable_integer(p, static_cast<short>(length)));
}

} // namespace detail
} // namespace fb
