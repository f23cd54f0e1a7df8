/*
 * Gives each connector kind its record size, default contents and cell offsets. ReadRecord starts
 * from DefaultRecord and lays the stored bytes over it. The cell functions turn an id into an
 * offset and return -1 outside the map, so callers must test ids they have not bounded themselves.
 */
#include "ConnectorSettings.h"

#include "RemoteRow.h"

namespace ConnectorSettings {

int RecordSize(int kind)
{
    switch (kind) {
    case Kef:
        return 688;
    case Ascii:
        return 588;
    case UserDefined:
        return 580;
    case Atlantis:
        return 196;
    case Zeuxi:
        // The last map starts at 113072 and has 256 cells of 11 bytes: 113072 + 2816 = 115888.
        return 115888;
    default:
        return 0;
    }
}

TBinaryRecord DefaultRecord(int kind)
{
    using namespace Layout;
    TBinaryRecord record(RecordSize(kind));
    if (kind == Kef) {
        // Zero is a valid id, so unset cells need -1.
        for (int id = 0; id < DocKindCells; ++id)
            record.SetInt16(DocKindCell(KefDocKinds, id), -1);
    } else if (kind == Ascii) {
        record.SetInt32(AsciiDocSeparator, 1);
    } else if (kind == Zeuxi) {
        const QString unset = QStringLiteral("-");
        for (int row = 0; row < ZeuxiSeriesRows; ++row)
            for (int cell = 0; cell < ZeuxiSeriesCells; ++cell)
                record.SetText(ZeuxiSeriesCell(row, cell), ZeuxiCellCapacity, unset);
        for (int id = 0; id < ZeuxiMapRows; ++id) {
            record.SetText(ZeuxiPayModeCell(id), ZeuxiCellCapacity, unset);
            record.SetText(ZeuxiIdleSeriesCell(id), ZeuxiCellCapacity, unset);
        }
    }
    return record;
}

TBinaryRecord ReadRecord(fb::Transaction &transaction, int kind)
{
    TBinaryRecord record = DefaultRecord(kind);
    // A stored value shorter than the record leaves the defaults in its tail.
    if (const auto stored = ReadRemoteData(transaction, kind))
        record.Overlay(*stored);
    return record;
}

int ZeuxiSeriesCell(int seriesId, int cell)
{
    using namespace Layout;
    if (seriesId < 0 || seriesId >= ZeuxiSeriesRows || cell < 0 || cell >= ZeuxiSeriesCells)
        return -1;
    // Cells lie row by row: series 2, cell 3 is at 256 + 23 * 11 = 509.
    return ZeuxiSeries + (seriesId * ZeuxiSeriesCells + cell) * ZeuxiCellSize;
}

int ZeuxiPayModeCell(int payModeId)
{
    using namespace Layout;
    return payModeId < 0 || payModeId >= ZeuxiMapRows ? -1 : ZeuxiPayModes + payModeId * ZeuxiCellSize;
}

int ZeuxiIdleSeriesCell(int branchId)
{
    using namespace Layout;
    return branchId < 0 || branchId >= ZeuxiMapRows ? -1 : ZeuxiIdleSeries + branchId * ZeuxiCellSize;
}

int DocKindCell(int base, int docKindId)
{
    // Each cell is a 16-bit number: base 68, id 5 gives 78.
    return docKindId < 0 || docKindId >= Layout::DocKindCells ? -1 : base + docKindId * 2;
}

} // namespace ConnectorSettings
