#pragma once

#include "BinaryRecord.h"

#include <optional>

namespace fb {
class Transaction;
}

// The settings records of the connector kinds, each kept in RM_DATA of the
// REMOTE row whose RM_ID is the kind: their sizes, layouts and defaults.
namespace ConnectorSettings {

enum Kind : int { Kef = 2, Ascii = 4, UserDefined = 5, Atlantis = 6, Zeuxi = 7, Store = 8 };

// Offsets and capacities of the fields.
namespace Layout {
// Short texts of 63 characters (64 bytes) and the kind's document-kind map.
constexpr int TextCapacity = 63;
constexpr int DocKindCells = 256;
// ASCII and User Defined (the first 580 bytes of the ASCII layout).
constexpr int FilePath = 0;
constexpr int FileCodePage = 64;
constexpr int FileDocKinds = 68;
constexpr int AsciiDocSeparator = 580;
constexpr int AsciiCodeField = 584;
// KEF over ODBC.
constexpr int KefCodePage = 64;
constexpr int KefDocKinds = 68;
constexpr int KefPath = 580;
constexpr int KefItemCodeColumn = 670;
constexpr int KefItemCodeColumnCapacity = 17;
// Atlantis.
constexpr int AtlantisPath = 0;
constexpr int AtlantisUser = 64;
constexpr int AtlantisPassword = 128;
constexpr int AtlantisDateDiff = 192;
// Entersoft staging tables: connection string, then the maps of texts of 10.
constexpr int ZeuxiPath = 0;
constexpr int ZeuxiPathCapacity = 255;
constexpr int ZeuxiCellCapacity = 10;
constexpr int ZeuxiCellSize = 11;
constexpr int ZeuxiSeriesRows = 1000;
constexpr int ZeuxiSeriesCells = 10;
constexpr int ZeuxiSeries = 256;
constexpr int ZeuxiPayModes = 110256;
constexpr int ZeuxiIdleSeries = 113072;
constexpr int ZeuxiMapRows = 256;
} // namespace Layout

// The record size of the kind; 0 for a kind without a record (8, any other).
int RecordSize(int kind);
// The default record of the kind: zeros, with the KEF map at -1, the ASCII
// document separator at 1 and every Entersoft map cell "-".
TBinaryRecord DefaultRecord(int kind);
// The kind's record: its defaults overlaid by the stored RM_DATA.
TBinaryRecord ReadRecord(fb::Transaction &transaction, int kind);

// The offset of an Entersoft series cell (DS_ID 0-999, cell 0-9); -1 outside.
int ZeuxiSeriesCell(int seriesId, int cell);
// The offset of an Entersoft payment-mode cell (PM_ID) or idle-series cell
// (BR_ID), 0-255; -1 outside.
int ZeuxiPayModeCell(int payModeId);
int ZeuxiIdleSeriesCell(int branchId);
// The offset of a document-kind cell (DK_ID 0-255) of a map starting at base; -1 outside.
int DocKindCell(int base, int docKindId);

} // namespace ConnectorSettings
