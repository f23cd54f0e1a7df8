#pragma once

// Private helpers over the Firebird OO API shared by the client layer's files.

#include "fberror.h"

#include <firebird/Interface.h>

#include <QString>

namespace fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// A status object that turns a failed call into a DatabaseError.
class Status final
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    // Throws DatabaseError when the last call failed; clears the status otherwise.
    void check();
    bool failed() const;
    DatabaseError error() const;

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Builds a clumplet block (DPB, TPB, SPB) and owns it.
class ParameterBlock final
{
public:
    ParameterBlock(unsigned kind, const unsigned char *buffer = nullptr, unsigned length = 0);
    ~ParameterBlock();
    ParameterBlock(const ParameterBlock &) = delete;
    ParameterBlock &operator=(const ParameterBlock &) = delete;

    void tag(unsigned char tag);
    void integer(unsigned char tag, int value);
    void string(unsigned char tag, const QString &value);
    const unsigned char *buffer();
    unsigned length();

private:
    Status m_status;
    Firebird::IXpbBuilder *m_builder;
};

// Reads one integer item out of an information buffer (little-endian, length-prefixed).
int infoInteger(const unsigned char *p, int length);

} // namespace fb::detail
