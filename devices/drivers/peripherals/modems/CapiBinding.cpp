/*
 * Opens the system's CAPI library while the program runs and puts its C calls behind TCapiBinding,
 * so the program starts without the library too. The library handle decides everything: it is kept
 * only if every entry point was found, and each call tests it before using one. The free functions
 * at the end work on any binding and turn error codes into 0 or an empty text. An application
 * number from CapiRegister is what waiting, reading and sending need, and it goes back through
 * CapiRelease.
 */
#include "CapiBinding.h"

#include <QStringList>

#include <dlfcn.h>
#include <sys/time.h>

#include <cstring>

// The destructor is virtual, so deleting the object through the base pointer from CapiLoadLibrary
// reaches the dlclose in the derived class.
TCapiBinding::~TCapiBinding() = default;

namespace CapiLibrary {

constexpr quint32 NotInstalled = 0x1009; // "CAPI not installed"
// The library fills these buffers without being told their length, so a smaller size would let it
// write past the end.
constexpr int ProfileSize = 64;
constexpr int ManufacturerSize = 64;
constexpr int SerialNumberSize = 8;
// The largest message a CAPI message header can announce.
constexpr int LargestMessage = 0xFFFF;

// libcapi20's entry points, resolved by name.
struct TEntries
{
    // dlsym returns a bare address, so the compiler cannot check these signatures. They must match
    // the library's C functions exactly.
    unsigned (*isinstalled)() = nullptr;
    unsigned (*registerApplication)(unsigned, unsigned, unsigned, unsigned *) = nullptr;
    unsigned (*release)(unsigned) = nullptr;
    unsigned (*putMessage)(unsigned, unsigned char *) = nullptr;
    unsigned (*getMessage)(unsigned, unsigned char **) = nullptr;
    unsigned (*waitForMessage)(unsigned, struct timeval *) = nullptr;
    unsigned (*getProfile)(unsigned, unsigned char *) = nullptr;
    unsigned char *(*getVersion)(unsigned, unsigned char *) = nullptr;
    unsigned char *(*getManufacturer)(unsigned, unsigned char *) = nullptr;
    unsigned char *(*getSerialNumber)(unsigned, unsigned char *) = nullptr;
};

template <typename F>
bool Resolve(void *library, const char *name, F &entry)
{
    // A missing name gives a null pointer, which makes the result false and ends the chain of
    // calls in the constructor.
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

class TCapiLibrary final : public TCapiBinding
{
public:
    TCapiLibrary()
    {
        // RTLD_NOW makes a library with unresolved symbols fail here and not in a later call;
        // RTLD_LOCAL keeps its names out of other libraries' lookups.
        m_library = dlopen("libcapi20.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            return;
        const bool all = Resolve(m_library, "capi20_isinstalled", m.isinstalled)
                         && Resolve(m_library, "capi20_register", m.registerApplication)
                         && Resolve(m_library, "capi20_release", m.release)
                         && Resolve(m_library, "capi20_put_message", m.putMessage)
                         && Resolve(m_library, "capi20_get_message", m.getMessage)
                         && Resolve(m_library, "capi20_waitformessage", m.waitForMessage)
                         && Resolve(m_library, "capi20_get_profile", m.getProfile)
                         && Resolve(m_library, "capi20_get_version", m.getVersion)
                         && Resolve(m_library, "capi20_get_manufacturer", m.getManufacturer)
                         && Resolve(m_library, "capi20_get_serial_number", m.getSerialNumber);
        // One missing function counts as no library at all. Entries found before it keep their
        // addresses, but the null handle stops their use.
        if (!all) {
            dlclose(m_library);
            m_library = nullptr;
        }
    }
    ~TCapiLibrary() override
    {
        if (m_library)
            dlclose(m_library);
    }

    bool Loaded() const override { return m_library != nullptr; }
    quint32 Installed() override { return m_library ? m.isinstalled() : NotInstalled; }
    // The Linux library sizes its message buffer itself.
    quint32 Register(quint32, quint32 maxLogicalConnections, quint32 maxB3Blocks, quint32 maxB3Size,
                     quint32 &applicationId) override
    {
        if (!m_library)
            return NotInstalled;
        // Starts at 0, so after a refused registration the caller gets 0 if the library wrote
        // nothing.
        unsigned id = 0;
        const unsigned error = m.registerApplication(maxLogicalConnections, maxB3Blocks, maxB3Size, &id);
        applicationId = id;
        return error;
    }
    quint32 Release(quint32 applicationId) override { return m_library ? m.release(applicationId) : NotInstalled; }
    quint32 WaitForSignal(quint32 applicationId, int timeoutMs) override
    {
        if (!m_library)
            return NotInstalled;
        // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        return m.waitForMessage(applicationId, &timeout);
    }
    quint32 GetMessage(quint32 applicationId, QByteArray &message) override
    {
        // Emptied first, so an error never leaves the previous message in the caller's hands.
        message.clear();
        if (!m_library)
            return NotInstalled;
        unsigned char *buffer = nullptr;
        const unsigned error = m.getMessage(applicationId, &buffer);
        if (error == 0 && buffer) {
            // The message begins with its own total length, low byte first: 1E 01 means 0x011E,
            // 286 bytes. The bytes are copied, as the buffer is the library's.
            const int length = buffer[0] | (buffer[1] << 8);
            message = QByteArray(reinterpret_cast<const char *>(buffer), qMin(length, LargestMessage));
        }
        return error;
    }
    quint32 PutMessage(quint32 applicationId, const QByteArray &message) override
    {
        if (!m_library)
            return NotInstalled;
        // The library wants a writable pointer; data() on the copy detaches it, so the caller's
        // message stays unchanged.
        QByteArray copy = message;
        return m.putMessage(applicationId, reinterpret_cast<unsigned char *>(copy.data()));
    }
    quint32 GetProfile(quint32 controller, QByteArray &profile) override
    {
        profile = QByteArray(ProfileSize, '\0');
        return m_library ? m.getProfile(controller, reinterpret_cast<unsigned char *>(profile.data())) : NotInstalled;
    }
    quint32 GetVersion(std::array<quint32, 4> &version) override
    {
        unsigned char buffer[4 * sizeof(quint32)] = {};
        // Failure is a null return here, not an error number, and the caller's version is then
        // left as it was.
        if (!m_library || !m.getVersion(0, buffer))
            return NotInstalled;
        std::memcpy(version.data(), buffer, sizeof buffer);
        return 0;
    }
    quint32 GetManufacturer(QByteArray &manufacturer) override
    {
        manufacturer = QByteArray(ManufacturerSize, '\0');
        return m_library && m.getManufacturer(0, reinterpret_cast<unsigned char *>(manufacturer.data()))
                   ? 0
                   : NotInstalled;
    }
    quint32 GetSerialNumber(QByteArray &serialNumber) override
    {
        serialNumber = QByteArray(SerialNumberSize, '\0');
        return m_library && m.getSerialNumber(0, reinterpret_cast<unsigned char *>(serialNumber.data()))
                   ? 0
                   : NotInstalled;
    }

private:
    void *m_library = nullptr;
    TEntries m;
};

// A C text in a fixed buffer, up to its first NUL.
QString TextOf(const QByteArray &buffer)
{
    // A buffer filled to the end has no NUL; then the whole of it is the text.
    const qsizetype end = buffer.indexOf('\0');
    return QString::fromLatin1(end < 0 ? buffer : buffer.left(end));
}

} // namespace CapiLibrary

// Never returns null: without the library the object still exists and Loaded() is false.
std::unique_ptr<TCapiBinding> CapiLoadLibrary()
{
    return std::make_unique<CapiLibrary::TCapiLibrary>();
}

int CapiControllerCount(TCapiBinding &capi)
{
    if (capi.Installed() != 0)
        return 0;
    QByteArray profile;
    // Controller 0 asks for the number of controllers, held low byte first in the first two bytes:
    // 2 and 0 give 2.
    if (capi.GetProfile(0, profile) != 0 || profile.size() < 2)
        return 0;
    return quint8(profile.at(0)) | (quint8(profile.at(1)) << 8);
}

quint32 CapiRegister(TCapiBinding &capi)
{
    quint32 id = 0;
    // Two connections, seven blocks of 2048 bytes. The 3072 is a message buffer size, which
    // TCapiLibrary ignores. A result of 0 means not registered.
    return capi.Register(3072, 2, 7, 2048, id) == 0 ? id : 0;
}

void CapiRelease(TCapiBinding &capi, quint32 applicationId)
{
    capi.Release(applicationId);
}

QString CapiGetVersion(TCapiBinding &capi)
{
    std::array<quint32, 4> version{};
    if (capi.GetVersion(version) != 0)
        return QString();
    QStringList parts;
    for (const quint32 number : version)
        parts << QString::number(number);
    return parts.join(u'.');
}

QString CapiGetManufacturer(TCapiBinding &capi)
{
    QByteArray text;
    return capi.GetManufacturer(text) == 0 ? CapiLibrary::TextOf(text) : QString();
}

QString CapiGetSerialNumber(TCapiBinding &capi)
{
    QByteArray text;
    return capi.GetSerialNumber(text) == 0 ? CapiLibrary::TextOf(text) : QString();
}
