#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The settings of one printer as PRINTER.PR_DATA stores them: a packed record of
// exactly PrinterDataSize bytes, integers little-endian.
//   0  int32  CodePageIndex   0 "928" (text as written), 1 "437", 2 "851"
//   4  byte   GraphicsPrinter 1 = offered for graphic printing
//   5  byte   TextPrinter     1 = offered for text (draft) printing
//   6  2 bytes reserved
//   8  int32  EmulationModel  PrinterModel below
//  12  20 x 17 bytes          Escapes: a length byte (0-16) and 16 bytes
inline constexpr int PrinterDataSize = 352;
inline constexpr int PrinterEscapeCount = 20;
inline constexpr int PrinterEscapeBytes = 16;

// The printer models of the escape table (EmulationModel).
enum class PrinterModel : std::int32_t { None = 0, Custom = 1, Epson = 2, IbmProprinter = 3, HpDeskjet = 4, HpLaserjet = 5 };
inline constexpr int PrinterModelCount = 6;

// The escapes in record order; the text reports use the same indices.
enum class PrinterEscape : int {
    Reset, FormFeed, PrintPica, PrintElite, CondensedOn, CondensedOff, BoldOn, BoldOff, ItalicsOn, ItalicsOff,
    UnderlineOn, UnderlineOff, SuperScriptOn, SuperScriptOff, SubScriptOn, SubScriptOff, ReportStart, ReportFinish,
    PageStart, PageFinish
};

// One control sequence: the first Length bytes of Bytes; the bytes after them
// carry no meaning but are kept as read.
struct TPrinterEscapeEntry
{
    std::uint8_t Length = 0;
    std::array<std::uint8_t, PrinterEscapeBytes> Bytes{};

    // The sequence (Length cut to 16).
    QByteArray Sequence() const;
    // Takes sequence cut to 16 bytes; the bytes after it keep their values.
    void SetSequence(const QByteArray &sequence);
};

// PR_DATA as a plain value. FromBytes zero-fills and copies the first
// min(352, length) bytes, so a short or empty blob reads as code page "928", no
// flags, model 0 and empty escapes, and a longer one is cut; ToBytes always gives
// exactly 352 bytes, a record read and written again byte for byte the same.
struct PrinterDataRecord
{
    std::int32_t CodePageIndex = 0;
    std::uint8_t GraphicsPrinter = 0;
    std::uint8_t TextPrinter = 0;
    std::array<std::uint8_t, 2> Reserved{};
    std::int32_t EmulationModel = 0;
    std::array<TPrinterEscapeEntry, PrinterEscapeCount> Escapes{};

    static PrinterDataRecord FromBytes(const QByteArray &data);
    QByteArray ToBytes() const;

    // The record of a new printer: zeros, both flags 1, model Epson.
    static PrinterDataRecord NewPrinter();

    QByteArray Escape(PrinterEscape escape) const { return Escapes[std::size_t(escape)].Sequence(); }
    // The twenty sequences in record order.
    std::array<QByteArray, PrinterEscapeCount> EscapeSequences() const;
};

// The name of the code page of an index ("928", "437", "851"); empty for another value.
QString PrinterCodePageName(int codePageIndex);
// "928", "437", "851".
QStringList PrinterCodePageNames();
// "<none>", "<custom>", "Epson", "IBM Proprinter", "HP Deskjet", "HP Laserjet".
QStringList PrinterModelNames();
// The names of the twenty escapes as the printer window's grid shows them ("Reset" ... "PageFinish").
QStringList PrinterEscapeNames();
// The default sequences of a model, in record order; all empty for None, Custom
// and any other number.
std::array<QByteArray, PrinterEscapeCount> PrinterModelDefaults(int model);
