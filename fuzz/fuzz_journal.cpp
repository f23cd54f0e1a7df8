// Feeds the recovery-journal reader damaged journals. With a first byte of 0 the
// rest of the input is the file; otherwise a complete journal (a receipt of two
// sale lines, one with gift links, and a payment) is damaged by the input: the
// first byte cuts bytes off its end, then every three bytes name an offset (two
// bytes) and a value to exclusive-or there.

#include <pos/engine/T_Retail.h>
#include <testsupport/retailaccess.h>
#include <pos/tests/journalfixture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

// A window that answers every request with 0.
struct SilentHost final : TRetailHost
{
    bool Answers(RetailHostCall call) const override { return call == RetailHostCall::Command; }
};

void Wire(T_Retail &engine, const QString &path)
{
    static SilentHost host;
    engine.Journal.SetPath(path);
    engine.SetHost(&host);
    engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
}

// The journal of an open receipt, written by the engine itself.
QByteArray FixtureJournal(const QString &path)
{
    T_Retail engine;
    FakeRetailHost host(engine);
    engine.Journal.SetPath(path);
    engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
    QFile::remove(path);
    WriteFixtureReceipt(engine, host);
    return ReadAll(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("tmprec.dat"));
    static const QByteArray fixture = FixtureJournal(path);
    if (size < 1)
        return 0;

    QByteArray bytes;
    if (data[0] == 0) {
        bytes = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    } else {
        bytes = fixture.left(fixture.size() - (data[0] == 1 ? 0 : data[0]));
        for (std::size_t i = 1; i + 2 < size && !bytes.isEmpty(); i += 3) {
            const qsizetype at = (data[i] | (data[i + 1] << 8)) % bytes.size();
            bytes[at] = char(bytes[at] ^ data[i + 2]);
        }
    }
    WriteAll(path, bytes);

    T_Retail engine;
    Wire(engine, path);
    const bool recovered = engine.Journal.ReadJournal();
    if (recovered) {
        // The recovered receipt goes on like any other: one more line and a new reading.
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.Quantity = 1;
        line->rec.Price = 1;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
        engine.RecalcReceiptTotals();
        engine.Journal.WriteJournal(JournalRecord::SaleLine, qint32(engine.Receipt.Lines().size() - 1), -1);
        T_Retail again;
        Wire(again, path);
        if (!again.Journal.ReadJournal() || again.Receipt.Lines().size() != engine.Receipt.Lines().size())
            std::abort();
    }
    // A damaged journal is kept beside the journal; the reader never deletes one.
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("tmprec-damaged-*")}, QDir::Files);
    for (const QString &name : kept) {
        if (ReadAll(dir.filePath(name)) != bytes)
            std::abort();
        QFile::remove(dir.filePath(name));
    }
    QFile::remove(path);
    return 0;
}
