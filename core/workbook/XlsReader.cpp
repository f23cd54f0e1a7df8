/*
 * Reads an .xls workbook in a forked child and rebuilds it in the parent from the bytes the child
 * sends through a pipe. OpenXlsReader works out the limits, forks, collects the report until the
 * pipe ends, and looks at the exit status before TXlsReader::Load parses it. The report holds the
 * sheet count, all names, then one status per sheet, followed by its cells or its declared size.
 * TPipeWriter and TPipeReader share no schema, so readInChild and Load must change together, field
 * by field. Once loaded, the reader serves every sheet from memory.
 */
#include "WorkbookReaders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// libfreexl reads the whole workbook when it opens it, trusts the sizes the file
// declares and does not survive every damaged file. It therefore runs in a child
// process with bounded memory and time; the child sends the sheets and their
// cells over a pipe, and a child that dies or runs out of time is a damaged file,
// never the end of the program.

namespace {

QString xlsError(const char *text)
{
    return QCoreApplication::translate("TWorkbook", text).arg(QStringLiteral("xls"));
}

QString corrupt()
{
    return xlsError("Το βιβλίο εργασίας είναι κατεστραμμένο (%1)");
}

// The child's exit codes besides 0.
constexpr int ExitDamaged = 10;
// This is the one failure code with a message of its own; the parent takes every other nonzero
// code, such as the 1 of a failed write, as a damaged file.
constexpr int ExitTooLarge = 11;

// What a sheet's record says.
enum SheetStatus : std::int32_t { SheetRead = 0, SheetDamaged = 1, SheetTooLarge = 2 };
// The kinds of a cell record; EndOfSheet closes a sheet's cells.
enum CellKind : std::uint8_t { NumberCell = 0, TextCell = 1, EndOfSheet = 0xFF };

// The child's side: writes through a fixed buffer with write(2) only.
class TPipeWriter
{
public:
    explicit TPipeWriter(int fd) : m_fd(fd) {}
    void put(const void *data, size_t size)
    {
        const auto *bytes = static_cast<const char *>(data);
        while (size > 0) {
            const size_t part = std::min(size, sizeof(m_buffer) - m_used);
            std::memcpy(m_buffer + m_used, bytes, part);
            m_used += part;
            bytes += part;
            size -= part;
            // Flushing as soon as the buffer is full leaves room for the next round, so part is
            // never 0 and the loop always advances.
            if (m_used == sizeof(m_buffer))
                flush();
        }
    }
    template <typename T>
    void value(T v)
    {
        // The bytes go out in the machine's own order and size, which fits because both ends are
        // the same program. The type written must therefore be exactly the type Load reads.
        put(&v, sizeof v);
    }
    void text(const char *s)
    {
        // A null string is sent as length 0 and arrives as an empty one; put then copies nothing.
        const std::uint32_t length = s ? std::uint32_t(std::strlen(s)) : 0;
        value(length);
        put(s, length);
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_used) {
            // write may take only part of the bytes, so the rest is offered again. On a real
            // failure there is no way left to report, and the child ends with code 1.
            const ssize_t written = ::write(m_fd, m_buffer + done, m_used - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(1);
            done += size_t(written);
        }
        m_used = 0;
    }

private:
    int m_fd;
    char m_buffer[65536];
    size_t m_used = 0;
};

// The child: reads the workbook and writes it to the pipe; never returns.
[[noreturn]] void readInChild(const char *path, quint64 cellLimit, const TXlsReadLimits &limits,
                              quint64 addressLimit, int fd)
{
    // The limits come before the library sees the file, so they cover the opening as well. A crash
    // on a damaged file is expected here and leaves no core dump.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // This counts processor time, so a child that spins is ended by the kernel; one that merely
    // sleeps is left to the parent's deadline.
    const rlimit cpu{rlim_t(limits.Seconds), rlim_t(limits.Seconds)};
    setrlimit(RLIMIT_CPU, &cpu);
    if (addressLimit > 0) {
        const rlimit address{rlim_t(addressLimit), rlim_t(addressLimit)};
        setrlimit(RLIMIT_AS, &address);
    }
    if (limits.ChildStart)
        limits.ChildStart();

    const void *handle = nullptr;
    // Opening parses the whole workbook, so running out of memory shows here and is told apart
    // from damage.
    const int opened = freexl_open(path, &handle);
    if (opened != FREEXL_OK)
        _exit(opened == FREEXL_INSUFFICIENT_MEMORY ? ExitTooLarge : ExitDamaged);
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        _exit(ExitDamaged);
    TPipeWriter out(fd);
    out.value(std::uint32_t(count));
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        // A name that cannot be read does not spoil the workbook: it goes out empty and Load puts
        // the sheet's number in its place.
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            name = nullptr;
        out.text(name);
    }
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            // A bad sheet gets its status and the loop goes on, so the other sheets remain
            // readable.
            out.value(std::int32_t(SheetDamaged));
            continue;
        }
        // The loop below visits every declared cell, filled or not, so the size is checked first.
        // With the default limits a file of 20000 bytes may declare 1000000 cells per sheet (the
        // minimum), one of 100000 bytes 3200000.
        if (quint64(rows) * columns > cellLimit) {
            out.value(std::int32_t(SheetTooLarge));
            out.value(std::uint32_t(rows));
            out.value(std::uint32_t(columns));
            continue;
        }
        out.value(std::int32_t(SheetRead));
        for (unsigned int row = 0; row < rows; ++row)
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
                    continue;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE:
                    out.value(NumberCell);
                    out.value(std::uint32_t(row));
                    out.value(std::uint32_t(column));
                    // Integers are sent as double too, so the parent has a single number record to
                    // read.
                    out.value(cell.type == FREEXL_CELL_INT ? double(cell.value.int_value)
                                                           : cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // libfreexl hands out dates and times as text, so they share the text record.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    out.value(TextCell);
                    out.value(std::uint32_t(row));
                    out.value(std::uint32_t(column));
                    out.text(cell.value.text_value);
                    break;
                // Empty cells send nothing, which is why each record carries its own row and
                // column.
                default:
                    break;
                }
            }
        out.value(EndOfSheet);
    }
    out.flush();
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, which must
    // not run or be written twice.
    _exit(0);
}

// The parent's side: reads what the child wrote.
class TPipeReader
{
public:
    explicit TPipeReader(const QByteArray &data) : m_data(data) {}
    template <typename T>
    bool value(T &v)
    {
        // The remaining length is checked before the copy, so a report cut short gives false and
        // is never read past its end.
        if (m_data.size() - m_at < qsizetype(sizeof v))
            return false;
        std::memcpy(&v, m_data.constData() + m_at, sizeof v);
        m_at += sizeof v;
        return true;
    }
    bool text(QString &s)
    {
        std::uint32_t length = 0;
        if (!value(length) || m_data.size() - m_at < qsizetype(length))
            return false;
        s = QString::fromUtf8(m_data.constData() + m_at, qsizetype(length));
        m_at += length;
        return true;
    }
    bool atEnd() const { return m_at == m_data.size(); }

private:
    // Only a reference is kept: the report must outlive the reader, as it does within Load.
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

// One sheet as the child reported it. Rows and Columns are set only for SheetTooLarge, Cells only
// for SheetRead.
struct TXlsSheet
{
    QString Name;
    SheetStatus Status = SheetDamaged;
    quint32 Rows = 0;
    quint32 Columns = 0;
    struct Entry
    {
        int Row;
        int Column;
        TWorkbook::Cell Cell;
    };
    std::vector<Entry> Cells;
};

class TXlsReader final : public TWorkbookReader
{
public:
    // The sheets from the child's report; false when it does not read whole.
    bool Load(const QByteArray &report)
    {
        TPipeReader in(report);
        std::uint32_t count = 0;
        // The count is bounded before it sizes the vector; libfreexl's sheet index is 16 bits
        // wide.
        if (!in.value(count) || count > 0xFFFF)
            return false;
        m_sheets.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!in.text(m_sheets[i].Name))
                return false;
            if (m_sheets[i].Name.isEmpty())
                m_sheets[i].Name = QString::number(i + 1);
        }
        for (TXlsSheet &sheet : m_sheets) {
            std::int32_t status = 0;
            if (!in.value(status))
                return false;
            sheet.Status = SheetStatus(status);
            if (status == SheetTooLarge && !(in.value(sheet.Rows) && in.value(sheet.Columns)))
                return false;
            if (status != SheetRead)
                continue;
            for (;;) {
                // Cells follow one another without a count, so the loop runs until the closing
                // EndOfSheet byte; a report that ends earlier is refused.
                std::uint8_t kind = EndOfSheet;
                if (!in.value(kind))
                    return false;
                if (kind == EndOfSheet)
                    break;
                std::uint32_t row = 0;
                std::uint32_t column = 0;
                // 65536 rows by 256 columns is the most an .xls sheet can have. The check also
                // keeps the conversion to int and the step to counting from 1 in range.
                if (!in.value(row) || !in.value(column) || row >= 65536 || column >= 256)
                    return false;
                TWorkbook::Cell cell;
                if (kind == NumberCell) {
                    if (!in.value(cell.Number))
                        return false;
                    cell.IsNumber = true;
                    cell.Text = WorkbookNumberText(cell.Number);
                } else if (kind != TextCell || !in.text(cell.Text)) {
                    // An unknown kind has no known length, so nothing after it could be read in
                    // step.
                    return false;
                }
                // The child counts from 0 and TWorkbook from 1: its row 0, column 0 becomes cell
                // 1, 1.
                sheet.Cells.push_back({int(row) + 1, int(column) + 1, cell});
            }
        }
        // Bytes left over mean that the two sides disagree about the layout, so the report is
        // refused.
        return in.atEnd();
    }

    QStringList SheetNames() const override
    {
        QStringList names;
        for (const TXlsSheet &sheet : m_sheets)
            names.append(sheet.Name);
        return names;
    }

    bool ReadSheet(int index, TWorkbook &book, QString &error) override
    {
        if (index < 0 || index >= int(m_sheets.size())) {
            error = corrupt();
            return false;
        }
        const TXlsSheet &sheet = m_sheets[size_t(index)];
        if (sheet.Status == SheetTooLarge) {
            error = QCoreApplication::translate(
                        "TWorkbook",
                        "Το φύλλο %1 δηλώνει %2 γραμμές και %3 στήλες, πολύ περισσότερες από όσες χωρά το αρχείο")
                        .arg(sheet.Name)
                        .arg(sheet.Rows)
                        .arg(sheet.Columns);
            return false;
        }
        if (sheet.Status != SheetRead) {
            error = corrupt();
            return false;
        }
        // The cells are copied and stay here, so the same sheet can be selected again later.
        for (const TXlsSheet::Entry &entry : sheet.Cells)
            book.SetCell(entry.Row, entry.Column, entry.Cell);
        return true;
    }

private:
    std::vector<TXlsSheet> m_sheets;
};

#if defined(__SANITIZE_ADDRESS__)
#define HESTOVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HESTOVA_ADDRESS_SANITIZER 1
#endif
#endif

// The address space the child may use: what the program has mapped now plus the
// budget; 0 (no limit) under the address sanitizer, which maps far more.
quint64 childAddressLimit(quint64 budget)
{
#ifdef HESTOVA_ADDRESS_SANITIZER
    Q_UNUSED(budget);
    return 0;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The first field of statm is the mapped size in pages. The forked child starts with the same
    // mappings, so they count against its limit: 50000 pages of 4096 bytes plus the default 512
    // MiB give 741670912 bytes.
    const quint64 pages = statm.readLine().split(' ').value(0).toULongLong();
    return pages * quint64(sysconf(_SC_PAGESIZE)) + budget;
#endif
}

} // namespace

TXlsReadLimits &XlsReadLimits()
{
    static TXlsReadLimits limits;
    return limits;
}

std::unique_ptr<TWorkbookReader> OpenXlsReader(const QString &fileName, QString &error)
{
    const TXlsReadLimits limits = XlsReadLimits();
    // The path and both limits are worked out before the fork, so the child receives finished
    // values.
    const QByteArray path = QFile::encodeName(fileName);
    // A cell takes bytes in the file: a sheet may declare many more cells than
    // the file holds (a sparse sheet), but not without bound.
    const quint64 cellLimit = std::max<quint64>(limits.MinCells, quint64(QFileInfo(fileName).size()) * limits.CellsPerByte);
    const quint64 addressLimit = childAddressLimit(limits.MemoryBudget);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = corrupt();
        return nullptr;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        readInChild(path.constData(), cellLimit, limits, addressLimit, fds[1]);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        error = corrupt();
        return nullptr;
    }

    QByteArray report;
    bool timedOut = false;
    const QDeadlineTimer deadline(qint64(limits.Seconds) * 1000);
    char buffer[65536];
    // The parent has closed its own write end by now; otherwise read would never report the end of
    // the pipe. The report is drained before waitpid because a child blocked on a full pipe could
    // not exit.
    for (;;) {
        pollfd wait{fds[0], POLLIN, 0};
        // One wait lasts a second at most, and 0 once the deadline has passed, so a silent child
        // is noticed on time.
        const int ready = ::poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (deadline.hasExpired()) {
                timedOut = true;
                break;
            }
            continue;
        }
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the pipe looks the same for a finished child and a crashed one; the exit
        // status below tells them apart.
        if (got <= 0)
            break;
        report.append(buffer, qsizetype(got));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    // The child is collected in every case, also after a kill, so that no zombie process remains;
    // an interrupted wait is repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    // False as well for a child ended by a signal, such as a crash or the processor time limit.
    const bool exited = !timedOut && WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == ExitTooLarge) {
        error = xlsError("Το βιβλίο εργασίας είναι πολύ μεγάλο για να διαβαστεί (%1)");
        return nullptr;
    }
    auto reader = std::make_unique<TXlsReader>();
    // Load runs only after exit code 0, so what a failed child managed to send is never used.
    if (!exited || WEXITSTATUS(status) != 0 || !reader->Load(report)) {
        error = corrupt();
        return nullptr;
    }
    return reader;
}
