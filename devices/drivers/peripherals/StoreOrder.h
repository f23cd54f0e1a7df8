#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One line of a document keyed on a store handheld, with the field sizes of the
// terminal's record (texts are cut to them).
struct TSTOREOrderLine
{
    QString SectionName; // 255
    QString Code;        // 10
    QString Description; // 30
    QString Barcode;     // 15
    qint32 Price = 0;    // hundredths
    qint32 Quantity = 0; // thousandths
    qint32 Number3 = 0;
    qint32 Number4 = 0;
    qint32 Number5 = 0;
    QString Code2; // 10
};

// A document of a store handheld, parsed from its StoreOrderData stream: a
// header text, then sections of a 16-byte prefix (kind, day, month, year; only
// the first section's count), a name and a line count (the name first for
// price lists, kind 4), and the lines. Integers are 32-bit little-endian, texts
// one length byte and Windows Greek bytes.
class TSTOREOrder
{
public:
    TSTOREOrder();

    // Parses a stream into this (empty) order. True when the whole stream was
    // read; false on any fault, a field running past the length included (the
    // order may then hold the lines read so far).
    bool ParseData(const char *buffer, qsizetype length);
    bool ParseData(const QByteArray &data) { return ParseData(data.constData(), data.size()); }

    int GetLineCount() const { return int(m_lines.size()); }
    const TSTOREOrderLine &GetLine(int index) const { return m_lines.at(size_t(index)); }
    void ClearLines() { m_lines.clear(); }

    qint32 Kind = 0;
    // The first section's date; the moment of creation when that is no date.
    QDateTime Date;
    // The name of the last section read.
    QString Name;
    QString Header;

private:
    std::vector<TSTOREOrderLine> m_lines;
};

// The byte-order routines of the stream (little-endian) and of the order file
// (big-endian). The caller checks that the bytes are there.
qint32 ReadLittleInt32(const char *buffer, qsizetype position);
qint32 ReadBigEndian32(const char *buffer, qsizetype position);
qint16 ReadBigEndian16(const char *buffer, qsizetype position);

// The documents of a handheld's order file ("$orders$.nnn", a Palm database):
// records whose sequence numbers run on (0, 1, 2, ...) are joined into one
// document; a record that does not continue the count starts the next one. A
// record whose offset lies outside the file or before the previous one is
// skipped; a document that does not parse is dropped. A missing or unreadable
// file gives no documents.
std::vector<std::unique_ptr<TSTOREOrder>> ReadPalmOrderDocuments(const QString &path);
