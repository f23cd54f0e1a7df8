/*
 * Acquires one image through the SANE library. Acquire lists the devices, lets the chooser pick
 * one and passes its name to AcquireFrom, which opens it, reads its frames and merges them into
 * one RGB image. The listing and the scan each run in a SANE session of their own, so only copied
 * device names pass between them. A failed scan ends as a null image with a traced reason, while
 * an empty device list hands the job to the fallback source.
 */
#include "sanescansource.h"

#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QInputDialog>

#include <cstring>

#include <sane/sane.h>

namespace {

// One use of the SANE library: initialised here, left on destruction.
class SaneSession final
{
public:
    SaneSession()
        : m_status(sane_init(nullptr, nullptr))
    {
    }
    ~SaneSession()
    {
        // sane_exit is due only after an initialisation that succeeded.
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    // A copy would leave the library a second time when it is destroyed.
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;

    bool ok() const { return m_status == SANE_STATUS_GOOD; }

private:
    SANE_Status m_status;
};

// An open device; cancelled and closed on destruction.
class SaneHandle final
{
public:
    explicit SaneHandle(const QString &device)
        : m_status(sane_open(device.toUtf8().constData(), &m_handle))
    {
    }
    ~SaneHandle()
    {
        // A device that did not open has no handle to close. The cancel comes first because SANE
        // expects it to end a scan, whether it was finished or broken off by an error.
        if (m_status == SANE_STATUS_GOOD) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    SaneHandle(const SaneHandle &) = delete;
    SaneHandle &operator=(const SaneHandle &) = delete;

    SANE_Status status() const { return m_status; }
    SANE_Handle get() const { return m_handle; }

private:
    // Must stay declared before m_status: members are initialised in this order, and the
    // initialiser of m_status makes sane_open write into m_handle. The other way round, the null
    // default would overwrite the opened handle.
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status;
};

QString statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

// One frame as the device sent it, with the parameters it was read under.
struct Frame
{
    SANE_Parameters parameters {};
    QByteArray bytes;
};

// Sample `index` of a line as an 8-bit intensity. For one-bit grey frames a
// set bit is black; for one-bit colour channels a set bit is full intensity.
int sampleAt(const Frame &frame, const char *line, int index)
{
    switch (frame.parameters.depth) {
    case 1: {
        // The leftmost sample sits in the highest bit: index 10 is in byte 1, shifted right by 7 -
        // 2 = 5.
        const bool set = (quint8(line[index / 8]) >> (7 - index % 8)) & 1;
        const bool black = frame.parameters.format == SANE_FRAME_GRAY;
        // A set bit in a grey frame compares true with true and gives 0; in a colour frame it
        // compares true with false and gives 255.
        return set != black ? 255 : 0;
    }
    case 16: {
        // Copied bytewise because the address may be unaligned for a 16-bit read. SANE sends such
        // samples in the machine's byte order, so the shift keeps the high half: 0xABCD becomes
        // 0xAB.
        quint16 value;
        std::memcpy(&value, line + 2 * index, sizeof value);
        return value >> 8;
    }
    default:
        return quint8(line[index]);
    }
}

// Reads the frames of one scan up to the last one.
bool readFrames(SANE_Handle handle, QList<Frame> &frames, QString &error)
{
    // Each pass reads one frame. A device that scans the colours separately needs several
    // sane_start calls, and last_frame tells when to stop.
    for (;;) {
        SANE_Status status = sane_start(handle);
        if (status != SANE_STATUS_GOOD) {
            error = statusText(status);
            return false;
        }
        Frame frame;
        // Asked after sane_start, because before it SANE gives only an estimate of the parameters.
        status = sane_get_parameters(handle, &frame.parameters);
        if (status != SANE_STATUS_GOOD) {
            error = statusText(status);
            return false;
        }
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(
                handle, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &length);
            // The end of the data is the normal way out, so it is tested before the other states
            // count as failures.
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                error = statusText(status);
                return false;
            }
            // sane_read may deliver less than the buffer holds, so only the reported length is
            // taken.
            frame.bytes.append(buffer.constData(), length);
        }
        const bool last = frame.parameters.last_frame;
        frames.append(std::move(frame));
        if (last)
            return true;
    }
}

// The frames put together: one grey or RGB frame, or a red, a green and a blue one.
QImage imageOfFrames(const QList<Frame> &frames, QString &error)
{
    const SANE_Parameters &first = frames.first().parameters;
    // The line layout of the first frame is applied to all frames.
    const int bytesPerLine = first.bytes_per_line;
    const int width = first.pixels_per_line;
    if (width <= 0 || bytesPerLine <= 0) {
        error = QStringLiteral("empty scan");
        return QImage();
    }
    int height = first.lines;
    for (const Frame &frame : frames) {
        const int lines = int(frame.bytes.size() / bytesPerLine);
        // A negative line count means the device did not know the height, and the received bytes
        // decide. Otherwise the smallest count wins: 100 lines announced and frames of 98, 100 and
        // 100 give 98. Incomplete last lines are dropped by the division, so no row is read past a
        // frame's data.
        height = height < 0 ? lines : qMin(height, lines);
    }
    if (height <= 0) {
        error = QStringLiteral("empty scan");
        return QImage();
    }

    QImage image(width, height, QImage::Format_RGB32);
    // Separate colour frames fill one channel at a time and keep the other two, so the pixels need
    // a defined start; a channel that never arrives stays 0.
    image.fill(Qt::black);
    for (const Frame &frame : frames) {
        const SANE_Frame format = frame.parameters.format;
        for (int y = 0; y < height; ++y) {
            const char *line = frame.bytes.constData() + qsizetype(y) * bytesPerLine;
            auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                QRgb &pixel = pixels[x];
                switch (format) {
                case SANE_FRAME_GRAY: {
                    const int v = sampleAt(frame, line, x);
                    pixel = qRgb(v, v, v);
                    break;
                }
                case SANE_FRAME_RGB:
                    // The three samples of a pixel stand side by side: pixel 2 takes samples 6, 7
                    // and 8.
                    pixel = qRgb(sampleAt(frame, line, 3 * x), sampleAt(frame, line, 3 * x + 1),
                        sampleAt(frame, line, 3 * x + 2));
                    break;
                case SANE_FRAME_RED:
                    pixel = qRgb(sampleAt(frame, line, x), qGreen(pixel), qBlue(pixel));
                    break;
                case SANE_FRAME_GREEN:
                    pixel = qRgb(qRed(pixel), sampleAt(frame, line, x), qBlue(pixel));
                    break;
                case SANE_FRAME_BLUE:
                    pixel = qRgb(qRed(pixel), qGreen(pixel), sampleAt(frame, line, x));
                    break;
                }
            }
        }
    }
    return image;
}

std::optional<QString> chooseFromList(const QList<TSaneDevice> &devices, QWidget *parent)
{
    if (devices.size() == 1)
        return devices.first().name;
    QStringList labels;
    for (const TSaneDevice &device : devices)
        labels.append(device.label);
    bool ok = false;
    const QString chosen
        = QInputDialog::getItem(parent, QCoreApplication::translate("TSaneScanSource", "Επιλογή σαρωτή"),
            QCoreApplication::translate("TSaneScanSource", "Σαρωτής"), labels, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    // The dialog returns only the text, so the device is found by its position. Devices puts the
    // device name into each label, which keeps two scanners of the same model apart.
    const qsizetype index = labels.indexOf(chosen);
    return index < 0 ? std::nullopt : std::optional<QString>(devices.at(index).name);
}

} // namespace

// The fallback is held by reference and must outlive this object.
TSaneScanSource::TSaneScanSource(TScanSource &fallback, Chooser chooser)
    : m_fallback(fallback)
    , m_chooser(chooser ? std::move(chooser) : Chooser(chooseFromList))
{
}

QList<TSaneDevice> TSaneScanSource::Devices()
{
    QList<TSaneDevice> devices;
    SaneSession session;
    if (!session.ok())
        return devices;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network scanners too, not just those attached to this machine.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    // The list ends with a null pointer and belongs to SANE until the session ends, so its texts
    // are copied here.
    for (; *list; ++list) {
        const SANE_Device &device = **list;
        const QString name = QString::fromUtf8(device.name);
        const QString label = QString::fromUtf8(device.vendor) + u' ' + QString::fromUtf8(device.model);
        devices.append({ name, label.trimmed() + QStringLiteral(" (") + name + u')' });
    }
    return devices;
}

QImage TSaneScanSource::AcquireFrom(const QString &device, QString *error)
{
    QString reason;
    QImage image;
    SaneSession session;
    if (!session.ok()) {
        reason = QStringLiteral("SANE could not start");
    } else {
        // Declared inside this block so that the device is closed before the session calls
        // sane_exit.
        SaneHandle handle(device);
        QList<Frame> frames;
        if (handle.status() != SANE_STATUS_GOOD)
            reason = statusText(handle.status());
        else if (readFrames(handle.get(), frames, reason))
            image = imageOfFrames(frames, reason);
    }
    // Traced here because Acquire passes no error pointer and the reason would otherwise be lost.
    if (image.isNull())
        AddDebugTrace(QStringLiteral("TSaneScanSource"), device + QStringLiteral(": ") + reason);
    if (error)
        *error = reason;
    return image;
}

std::optional<QImage> TSaneScanSource::Acquire(QWidget *parent)
{
    const QList<TSaneDevice> devices = Devices();
    // The list is also empty when SANE cannot start. Once a device has been chosen, its failure
    // gives a null image and the fallback is not tried.
    if (devices.isEmpty())
        return m_fallback.Acquire(parent);
    const std::optional<QString> device = m_chooser(devices, parent);
    if (!device)
        return std::nullopt;
    return AcquireFrom(*device);
}
