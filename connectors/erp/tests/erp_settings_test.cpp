/*
 * Pins the sizes, cell offsets and defaults of the settings record of each connector kind, then
 * the path of such a record through the database. The layout tests need no stored data; the last
 * one writes a record shorter than today's and expects the defaults to fill its missing end.
 */
#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>

#include <core/data/DataMod.h>
#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

using namespace ConnectorSettings;

TEST(ConnectorSettingsTest, RecordsHaveTheSizesAndEndsOfTheirLayouts)
{
    struct Case
    {
        int kind;
        int size;
    };
    // Store and the unknown kind 0 have no record: their size is 0 and their default record is
    // empty.
    for (const Case &c : {Case{Kef, 688}, Case{Ascii, 588}, Case{UserDefined, 580}, Case{Atlantis, 196},
                          Case{Zeuxi, 115888}, Case{Store, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(RecordSize(c.kind), c.size);
        EXPECT_EQ(DefaultRecord(c.kind).Size(), c.size);
    }
    // The last cell of each Entersoft map ends where the next map (or the record) begins.
    EXPECT_EQ(ZeuxiSeriesCell(999, 9) + 11, Layout::ZeuxiPayModes);
    EXPECT_EQ(ZeuxiPayModeCell(255) + 11, Layout::ZeuxiIdleSeries);
    EXPECT_EQ(ZeuxiIdleSeriesCell(255) + 11, RecordSize(Zeuxi));
    EXPECT_EQ(DocKindCell(Layout::KefDocKinds, 255) + 2, Layout::KefPath);
    // Rows without a cell.
    EXPECT_EQ(ZeuxiSeriesCell(1000, 0), -1);
    EXPECT_EQ(ZeuxiSeriesCell(0, 10), -1);
    EXPECT_EQ(ZeuxiPayModeCell(256), -1);
    EXPECT_EQ(ZeuxiIdleSeriesCell(-1), -1);
    EXPECT_EQ(DocKindCell(Layout::FileDocKinds, 256), -1);
}

TEST(ConnectorSettingsTest, DefaultsAreThoseOfEachKind)
{
    const TBinaryRecord kef = DefaultRecord(Kef);
    // Document kinds start at -1 in this record but at 0 in the file layouts below.
    EXPECT_EQ(kef.Int16At(DocKindCell(Layout::KefDocKinds, 0)), -1);
    EXPECT_EQ(kef.Int16At(DocKindCell(Layout::KefDocKinds, 255)), -1);
    EXPECT_EQ(kef.TextAt(Layout::KefPath, 63), QString());
    const TBinaryRecord ascii = DefaultRecord(Ascii);
    EXPECT_EQ(ascii.Int32At(Layout::AsciiDocSeparator), 1);
    EXPECT_EQ(ascii.Int16At(DocKindCell(Layout::FileDocKinds, 7)), 0);
    const TBinaryRecord zeuxi = DefaultRecord(Zeuxi);
    EXPECT_EQ(zeuxi.TextAt(Layout::ZeuxiPath, 255), QString());
    // The default of a cell is the text "-": length 1, then the dash.
    for (int offset : {ZeuxiSeriesCell(0, 0), ZeuxiSeriesCell(999, 9), ZeuxiPayModeCell(0), ZeuxiIdleSeriesCell(255)})
        EXPECT_EQ(zeuxi.Bytes().mid(offset, 2), QByteArray("\x01-"));
    EXPECT_EQ(DefaultRecord(Atlantis).Bytes(), QByteArray(196, '\0'));
}

class ConnectorSettingsStoreTest : public DataModTest
{
};

TEST_F(ConnectorSettingsStoreTest, AnOlderShorterRecordKeepsTheDefaultsAfterItsEnd)
{
    EXPECT_EQ(ReadRecord(DataMod->IBTransaction, Ascii).Bytes(), DefaultRecord(Ascii).Bytes()) << "no row";
    // Eight bytes short of 588. The document separator must read as its default 1.
    TBinaryRecord older(580);
    older.SetText(Layout::FilePath, 63, QStringLiteral("/srv/ανταλλαγή"));
    older.SetInt32(Layout::FileCodePage, 1);
    WriteRemoteData(DataMod->IBTransaction, Ascii, older.Bytes());
    const TBinaryRecord read = ReadRecord(DataMod->IBTransaction, Ascii);
    EXPECT_EQ(read.Size(), 588);
    EXPECT_EQ(read.TextAt(Layout::FilePath, 63), QStringLiteral("/srv/ανταλλαγή"));
    EXPECT_EQ(read.Int32At(Layout::FileCodePage), 1);
    EXPECT_EQ(read.Int32At(Layout::AsciiDocSeparator), 1);
    // Saving what was read brings the stored row up to the full size.
    WriteRemoteData(DataMod->IBTransaction, Ascii, read.Bytes());
    EXPECT_EQ(ReadRemoteData(DataMod->IBTransaction, Ascii)->size(), 588);
}
