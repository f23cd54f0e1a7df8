#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

struct TTerminalItemRecord;

// One item as the Casio DT-X5's item file takes it: the fields of a row of the
// store terminals' item list.
struct TCasioItem
{
    QString Description; // IT_DESC2
    QString VatText;     // VR_DATA
    QString Code;        // IT_CODE
    QString Barcode;     // IT_BARCODE
    double Price = 0.0;  // IP_PRICE
    qint32 LotSize = 0;  // IT_LOTSIZE
    qint32 LotSize2 = 0; // IT_LOTSIZE2, used when bit 0 of Flags is set
    qint32 Flags = 0;    // IT_FLAGS
    QString Active;      // IT_ACTIVE
    QString SupplierCode; // ACC_CODE
};

// The layout of a line of the item file ("CasioItemsFile"): 82 data characters
// then the code and barcode index columns, five digits each.
inline constexpr int CasioDataWidth = 82;
inline constexpr int CasioLineWidth = 92;
inline constexpr int CasioCodeStart = 36; // 1-based, 15 characters
inline constexpr int CasioCodeLength = 15;
inline constexpr int CasioBarcodeStart = 51; // 1-based, 13 characters
inline constexpr int CasioBarcodeLength = 13;

// The 82 data characters of an item in the Windows Greek code page; nothing
// when the item does not fit the line: a price of 1,000.00 or more (its
// hundredths need more than five characters) or a lot size above 999 (it would
// widen the line and shift every later column).
std::optional<QByteArray> CasioItemLine(const TCasioItem &item);

// The lines of an item file, built side by side in one block of records of
// CasioLineWidth characters and CR LF each, so that a large list costs no
// allocation per line and goes to the file in one write.
class TCasioItemLines
{
public:
    void Reserve(qsizetype count);
    // Adds the item's line (its index columns blank); false when the item does
    // not fit the line (see CasioItemLine) and is left out.
    bool Append(const TCasioItem &item);
    qsizetype Count() const { return m_count; }
    // Line i without its CR LF.
    QByteArrayView Line(qsizetype i) const;

    // Fills both index columns, the code's, then the barcode's: line i gets, as
    // "%5.5d", the 0-based number of the line that stands at position i when the
    // lines are ordered by the trimmed text of that column, compared byte by byte
    // (equal keys keep their line order).
    void AppendIndexColumns();
    // Writes the lines, each ending in CR LF, replacing the file; false when it
    // cannot be written whole.
    bool Write(const QString &path) const;

private:
    void fillIndexColumn(int keyStart, int keyLength, int indexStart);

    QByteArray m_block; // room for more records than Count() past the last one
    qsizetype m_count = 0;
};

// Reads an item file back: per line the description, code, barcode, price, lot
// size, active flag and supplier's code, trimmed (the index columns are
// ignored); as a store terminal's record, the description, code, barcode, price
// and supplier's code. A missing file yields no records; false (with the
// reason) when an existing file cannot be read.
bool ReadCasioItemsFile(const QString &path, std::vector<std::optional<TTerminalItemRecord>> &records,
                        QString &error);
