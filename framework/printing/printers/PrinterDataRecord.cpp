/*
 * Converts the settings of a printer between a fixed-size byte block and PrinterDataRecord, and
 * supplies the name lists and default escape sequences that go with them. FromBytes and ToBytes
 * walk the same offsets, so a change to one must be made in the other, and blocks already stored
 * depend on them. Escape sequences are held as a length and a fixed byte array; Sequence and
 * SetSequence translate these to and from QByteArray. The lists are tied to the record by position
 * alone.
 */
#include "PrinterDataRecord.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The fields before the escapes take 12 bytes: code page index at 0 to 3, the two printer marks at
// 4 and 5, the reserved bytes at 6 and 7, the model at 8 to 11.
constexpr int EscapesOffset = 12;
// One length byte, then the full byte array, however short the sequence is.
constexpr int EscapeEntrySize = 1 + PrinterEscapeBytes;
// Stops the build when a changed count or size no longer fills the block exactly.
static_assert(EscapesOffset + PrinterEscapeCount * EscapeEntrySize == PrinterDataSize);

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray sequence;
    for (const int value : values)
        sequence.append(char(value));
    return sequence;
}

} // namespace

// Length may come straight from stored bytes, so it is capped to keep the read inside Bytes.
QByteArray TPrinterEscapeEntry::Sequence() const
{
    const int length = std::min<int>(Length, PrinterEscapeBytes);
    return QByteArray(reinterpret_cast<const char *>(Bytes.data()), length);
}

// A sequence longer than PrinterEscapeBytes is cut. Bytes beyond the new length keep their old
// content, which Sequence does not return.
void TPrinterEscapeEntry::SetSequence(const QByteArray &sequence)
{
    const int length = std::min<int>(int(sequence.size()), PrinterEscapeBytes);
    Length = std::uint8_t(length);
    std::memcpy(Bytes.data(), sequence.constData(), std::size_t(length));
}

PrinterDataRecord PrinterDataRecord::FromBytes(const QByteArray &data)
{
    // Copying into a zeroed array of full size lets the fixed offsets be read whatever the length
    // of data: missing bytes count as 0, surplus ones are ignored.
    std::array<std::uint8_t, PrinterDataSize> raw{};
    std::memcpy(raw.data(), data.constData(), std::size_t(std::min<qsizetype>(data.size(), PrinterDataSize)));
    PrinterDataRecord record;
    record.CodePageIndex = qFromLittleEndian<std::int32_t>(raw.data());
    record.GraphicsPrinter = raw[4];
    record.TextPrinter = raw[5];
    // Carried along unread, so that ToBytes writes back what was stored.
    record.Reserved = {raw[6], raw[7]};
    record.EmulationModel = qFromLittleEndian<std::int32_t>(raw.data() + 8);
    for (int i = 0; i < PrinterEscapeCount; ++i) {
        const std::uint8_t *entry = raw.data() + EscapesOffset + i * EscapeEntrySize;
        // Taken as stored, without a cap, so reading and writing a block keeps this byte; Sequence
        // does the limiting.
        record.Escapes[std::size_t(i)].Length = entry[0];
        std::memcpy(record.Escapes[std::size_t(i)].Bytes.data(), entry + 1, PrinterEscapeBytes);
    }
    return record;
}

QByteArray PrinterDataRecord::ToBytes() const
{
    QByteArray data(PrinterDataSize, '\0');
    auto *raw = reinterpret_cast<std::uint8_t *>(data.data());
    // The byte order is fixed whatever the machine: index 1 is written as 1, 0, 0, 0.
    qToLittleEndian<std::int32_t>(CodePageIndex, raw);
    raw[4] = GraphicsPrinter;
    raw[5] = TextPrinter;
    raw[6] = Reserved[0];
    raw[7] = Reserved[1];
    qToLittleEndian<std::int32_t>(EmulationModel, raw + 8);
    for (int i = 0; i < PrinterEscapeCount; ++i) {
        std::uint8_t *entry = raw + EscapesOffset + i * EscapeEntrySize;
        entry[0] = Escapes[std::size_t(i)].Length;
        std::memcpy(entry + 1, Escapes[std::size_t(i)].Bytes.data(), PrinterEscapeBytes);
    }
    return data;
}

// Marked for both kinds, so OfferedPrinters lists it in either dialog. Only the model number is
// set here; its escape sequences are not filled in.
PrinterDataRecord PrinterDataRecord::NewPrinter()
{
    PrinterDataRecord record;
    record.GraphicsPrinter = 1;
    record.TextPrinter = 1;
    record.EmulationModel = std::int32_t(PrinterModel::Epson);
    return record;
}

std::array<QByteArray, PrinterEscapeCount> PrinterDataRecord::EscapeSequences() const
{
    std::array<QByteArray, PrinterEscapeCount> sequences;
    for (int i = 0; i < PrinterEscapeCount; ++i)
        sequences[std::size_t(i)] = Escapes[std::size_t(i)].Sequence();
    return sequences;
}

// Gives an empty string for an index outside the list, which T_PrintPrmForm takes as the sign to
// leave its label alone.
QString PrinterCodePageName(int codePageIndex)
{
    const QStringList names = PrinterCodePageNames();
    return codePageIndex >= 0 && codePageIndex < names.size() ? names.at(codePageIndex) : QString();
}

// The position is the stored CodePageIndex, 1 meaning "437", so reordering would change the
// meaning of saved records.
QStringList PrinterCodePageNames()
{
    return {QStringLiteral("928"), QStringLiteral("437"), QStringLiteral("851")};
}

QStringList PrinterModelNames()
{
    return {QStringLiteral("<none>"),     QStringLiteral("<custom>"),   QStringLiteral("Epson"),
            QStringLiteral("IBM Proprinter"), QStringLiteral("HP Deskjet"), QStringLiteral("HP Laserjet")};
}

// In the order of the entries in PrinterModelDefaults: "Condensed On" is number 4 here, and number
// 4 of the Epson list is the single byte 15.
QStringList PrinterEscapeNames()
{
    return {QStringLiteral("Reset"),           QStringLiteral("Form Feed"),      QStringLiteral("Print Pica"),
            QStringLiteral("Print Elite"),     QStringLiteral("Condensed On"),   QStringLiteral("Condensed Off"),
            QStringLiteral("Bold On"),         QStringLiteral("Bold Off"),       QStringLiteral("Italics On"),
            QStringLiteral("Italics Off"),     QStringLiteral("Underline On"),   QStringLiteral("UnderLine Off"),
            QStringLiteral("SuperScript On"),  QStringLiteral("SuperScript Off"), QStringLiteral("SubScript On"),
            QStringLiteral("SubScript Off"),   QStringLiteral("Report Start"),   QStringLiteral("Report Finish"),
            QStringLiteral("Page Start"),      QStringLiteral("PageFinish")};
}

std::array<QByteArray, PrinterEscapeCount> PrinterModelDefaults(int model)
{
    // Entries 16 to 19 (report and page start and finish) are empty in every model.
    switch (PrinterModel(model)) {
    case PrinterModel::Epson:
        // Fewer values than the array holds leave the remaining entries as empty arrays.
        return {bytes({27, 64}), bytes({12}),         bytes({27, 80}),    bytes({27, 77}), bytes({15}),
                bytes({18}),     bytes({27, 71}),     bytes({27, 72}),    bytes({27, 52}), bytes({27, 53}),
                bytes({27, 45, 49}), bytes({27, 45, 48}), bytes({27, 83, 1}), bytes({27, 84}), bytes({27, 83, 0}),
                bytes({27, 84})};
    case PrinterModel::IbmProprinter:
        // An empty QByteArray holds the place of a function without a sequence, so that the later
        // entries keep their numbers.
        return {QByteArray(),    bytes({12}),     QByteArray(),    bytes({27, 58}), bytes({15}),
                bytes({18}),     bytes({27, 71}), bytes({27, 72}), QByteArray(),    QByteArray(),
                QByteArray(),    QByteArray(),    bytes({27, 83, 1}), bytes({27, 84}), bytes({27, 83, 0}),
                bytes({27, 84})};
    case PrinterModel::HpDeskjet:
    case PrinterModel::HpLaserjet:
        return {bytes({27, 69}),
                bytes({27, 38, 108, 48, 72}),
                bytes({27, 38, 107, 48, 83}),
                bytes({27, 38, 107, 52, 83}),
                bytes({27, 38, 107, 50, 83}),
                bytes({27, 38, 107, 48, 83}),
                bytes({27, 40, 115, 51, 66}),
                bytes({27, 40, 115, 48, 66}),
                bytes({27, 40, 115, 49, 83}),
                bytes({27, 40, 115, 48, 83}),
                bytes({27, 38, 100, 48, 68}),
                bytes({27, 38, 100, 64}),
                bytes({27, 38, 97, 45, 46, 50, 53, 82}),
                bytes({27, 38, 97, 43, 46, 50, 53, 82}),
                bytes({27, 38, 97, 43, 46, 50, 53, 82}),
                bytes({27, 38, 97, 45, 46, 50, 53, 82})};
    default:
        // A model without a case of its own, including a number outside the enumeration, gets
        // empty sequences throughout.
        return {};
    }
}
