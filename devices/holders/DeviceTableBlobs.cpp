/*
 * Packs VAT rates, departments and sale types into fixed-size binary records and unpacks them
 * again. The encoders append fields in record order through shared helpers; the decoders walk the
 * blob record by record and read the same offsets. A change to a field's size or place must be
 * made on both sides and in the record size constants.
 */
#include "DeviceTableBlobs.h"

#include <core/text/codepages.h>

#include <QtEndian>

#include <cstring>

namespace {

constexpr int nameBytes = 19;

void AppendInt32(QByteArray &blob, qint32 value)
{
    // The byte order is fixed, so a blob reads the same on any host.
    char bytes[4];
    qToLittleEndian(value, bytes);
    blob.append(bytes, 4);
}

qint32 Int32At(const char *record)
{
    return qFromLittleEndian<qint32>(record);
}

// The length byte and the 19 name bytes.
void AppendName(QByteArray &blob, const QString &name)
{
    // The cut comes after the conversion because the limit counts stored bytes. A three-letter
    // Greek name gives length 3, three bytes and 16 zeros, so the field always takes 20 bytes.
    const QByteArray bytes = ConvertCodePage(name, CodePageWindowsGreek).left(nameBytes);
    blob.append(char(bytes.size()));
    blob.append(bytes);
    blob.append(nameBytes - bytes.size(), '\0');
}

QString NameAt(const char *lengthByte)
{
    // Read as unsigned, since a byte such as 200 could otherwise become a negative length; the cap
    // keeps the read inside the name field.
    const int length = qMin(int(quint8(lengthByte[0])), nameBytes);
    return ConvertCodePage(QByteArray(lengthByte + 1, length), CodePageWindowsGreek);
}

// Calls read for every whole record; false when a shorter piece is left.
template <typename Read>
bool ForEachRecord(const QByteArray &blob, int recordSize, Read read)
{
    // A 60-byte blob of 28-byte records gives two calls and false for the 4 bytes left. An empty
    // blob gives no calls and true.
    const qsizetype whole = blob.size() / recordSize;
    for (qsizetype n = 0; n < whole; ++n)
        read(blob.constData() + n * recordSize);
    return blob.size() % recordSize == 0;
}

} // namespace

QByteArray EncodeVatRatesBlob(const TArrVatData &rates)
{
    QByteArray blob;
    blob.reserve(rates.size() * VatRateRecordSize);
    for (const double rate : rates) {
        char bytes[VatRateRecordSize];
        qToLittleEndian(rate, bytes);
        blob.append(bytes, VatRateRecordSize);
    }
    return blob;
}

bool DecodeVatRatesBlob(const QByteArray &blob, TArrVatData &rates)
{
    // The old contents go first, and records read before a short tail stay in the array even when
    // the answer is false.
    rates.clear();
    return ForEachRecord(blob, VatRateRecordSize,
                         [&rates](const char *record) { rates.append(qFromLittleEndian<double>(record)); });
}

QByteArray EncodeDepartmentsBlob(const TArrDepData &departments)
{
    QByteArray blob;
    blob.reserve(departments.size() * DepartmentRecordSize);
    for (const TDepData &department : departments) {
        AppendInt32(blob, department.VatIndex);
        AppendName(blob, department.Name);
        // 4 bytes of VatIndex and 20 of name put this flag at offset 24; three zeros fill the
        // record to 28.
        blob.append(char(department.DefaultForVat));
        blob.append(3, '\0');
    }
    return blob;
}

bool DecodeDepartmentsBlob(const QByteArray &blob, TArrDepData &departments)
{
    departments.clear();
    return ForEachRecord(blob, DepartmentRecordSize, [&departments](const char *record) {
        TDepData department;
        department.VatIndex = Int32At(record);
        department.Name = NameAt(record + 4);
        department.DefaultForVat = quint8(record[24]);
        departments.append(department);
    });
}

QByteArray EncodeSaleTypesBlob(const TArrSaleTypes &saleTypes)
{
    QByteArray blob;
    blob.reserve(saleTypes.size() * SaleTypeRecordSize);
    for (const TSaleTypeData &saleType : saleTypes) {
        AppendInt32(blob, saleType.DeviceCode);
        AppendName(blob, saleType.Name);
        AppendInt32(blob, saleType.SaleTypeId);
    }
    return blob;
}

bool DecodeSaleTypesBlob(const QByteArray &blob, TArrSaleTypes &saleTypes)
{
    saleTypes.clear();
    return ForEachRecord(blob, SaleTypeRecordSize, [&saleTypes](const char *record) {
        TSaleTypeData saleType;
        saleType.DeviceCode = Int32At(record);
        saleType.Name = NameAt(record + 4);
        // Offset 24 follows the 4-byte DeviceCode and the 20-byte name field.
        saleType.SaleTypeId = Int32At(record + 24);
        saleTypes.append(saleType);
    });
}
