#pragma once

#include <devices/fiscal/PosTables.h>

#include <QByteArray>

// The stored forms of the tables a fiscal device holder hands to its driver
// (the blob columns of the holder rows): the table's records end to end from
// element 0, nothing before or between them. An empty table is an empty blob.
//   VAT rates: 8 bytes each, the rate as a little-endian IEEE double.
//   Departments: 28 bytes each: VatIndex int32 LE, name length (0 to 19), 19
//   bytes of name (code page 1253, zero filled), DefaultForVat, 3 zero bytes.
//   Sale types: 28 bytes each: DeviceCode int32 LE, name length, 19 bytes of
//   name, SaleTypeId int32 LE.
// The decoders read whole records only and answer false when a piece shorter
// than a record is left at the end (the piece is dropped); a stored name length
// above 19 reads as 19.

inline constexpr int VatRateRecordSize = 8;
inline constexpr int DepartmentRecordSize = 28;
inline constexpr int SaleTypeRecordSize = 28;

QByteArray EncodeVatRatesBlob(const TArrVatData &rates);
bool DecodeVatRatesBlob(const QByteArray &blob, TArrVatData &rates);
QByteArray EncodeDepartmentsBlob(const TArrDepData &departments);
bool DecodeDepartmentsBlob(const QByteArray &blob, TArrDepData &departments);
QByteArray EncodeSaleTypesBlob(const TArrSaleTypes &saleTypes);
bool DecodeSaleTypesBlob(const QByteArray &blob, TArrSaleTypes &saleTypes);
