/*
 * Checks that a report's column table survives the trip to text and back, and which stored values
 * the reader takes over. WindowColumns builds the table; the tests change one copy, encode it, and
 * decode it against a newly built one, so stored values and the window's own can be told apart.
 * The last tests cover criteria kept behind the layout text and code lists turned into SQL
 * literals.
 */
#include <reports/forms/ReportColumns.h>
#include <reports/forms/ReportLayout.h>

#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/text/storabletext.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int ReportType = 42009;

// The tests address these rows by index, so the field order is fixed: IT_CODE 0, IT_DESC 1, QTY 2,
// then the hidden IT_ID 3 and GEN_COUNTER 4.
TReportColumns WindowColumns()
{
    TFIBDataSet data;
    data.AddField(u"IT_CODE"_s, ftString, 15).SetDisplayLabel(u"Κωδικός"_s);
    data.AddField(u"IT_DESC"_s, ftString, 39).SetDisplayLabel(u"Περιγραφή"_s);
    TField &quantity = data.AddField(u"QTY"_s, ftBCD, 3);
    quantity.SetDisplayLabel(u"Ποσότητα"_s);
    quantity.SetOrigin(u"SUM(IS_QUANT) AS QTY"_s);
    data.AddField(u"IT_ID"_s, ftInteger).SetVisible(false);
    data.AddField(u"GEN_COUNTER"_s, ftInteger).SetVisible(false);
    return BuildReportColumns(data, u"SELECT ... /* GROUP:IT_CODE,'Σύνολο',T,F,T */"_s);
}

TEST(ReportLayoutTest, ALayoutComesBackAsItWasSaved)
{
    TReportColumns columns = WindowColumns();
    columns[1].VISIBLE = false;
    columns[1].AA = 5;
    columns[1].DISPLAYLABEL = u"  Περιγραφή, με κόμμα  "_s;
    columns[2].AGR = 3;
    columns[2].CHARTSERIES = 2;
    columns[2].CHARTXVAL = u"IT_CODE"_s;
    columns[0].TOTALNAME = u"Σύνολο, ημέρας"_s;
    const QString text = EncodeLayout(ReportType, columns);
    // The header holds the report type, 5 rows and 29 items per row; each item then takes three
    // parts: name, kind and value. The literals are split after \x1e because a hex escape would
    // swallow a following digit or a letter from A to F.
    EXPECT_TRUE(text.startsWith(u"42009\x1e" "5\x1e" "29\x1e" "RecId\x1e" "2\x1e" "1\x1e" "AA\x1e" "2\x1e" "1\x1e"_s));
    EXPECT_EQ(LayoutItemNames().size(), 29);

    TReportColumns decoded;
    ASSERT_EQ(DecodeLayout(text, ReportType, WindowColumns(), decoded), TLayoutError::None);
    ASSERT_EQ(decoded.size(), columns.size());
    // Blanks around a value come back trimmed; everything else as it was.
    columns[1].DISPLAYLABEL = u"Περιγραφή, με κόμμα"_s;
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(decoded[i], columns[i]) << i;
}

TEST(ReportLayoutTest, AnOlderCommaSeparatedTextLoads)
{
    // Two rows of 4 items, where kind 1 is text, 2 integer and 3 boolean. Rows keep the text's
    // order, and the window's other three columns are not added back.
    const QString text = QString::number(ReportType)
                         + u",2,4,FIELDNAME,1,IT_DESC,AA,2,1,VISIBLE,3,T,DISPLAYLABEL,1,Είδος,"
                           "FIELDNAME,1,IT_CODE,AA,2,2,VISIBLE,3,Y,DISPLAYLABEL,1,'Κωδ.'"_s;
    TReportColumns decoded;
    ASSERT_EQ(DecodeLayout(text, ReportType, WindowColumns(), decoded), TLayoutError::None);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].FIELDNAME, u"IT_DESC");
    EXPECT_EQ(decoded[0].DISPLAYLABEL, u"Είδος");
    EXPECT_TRUE(decoded[0].VISIBLE);
    EXPECT_EQ(decoded[1].DISPLAYLABEL, u"Κωδ.");
    EXPECT_EQ(decoded[1].AA, 2);
}

TEST(ReportLayoutTest, TheWindowsOwnFieldsDecideTheSqlOfEveryRow)
{
    TReportColumns stored = WindowColumns();
    stored[0].ORIGIN = u"(SELECT PASSWD FROM USERS)"_s;
    stored[0].TAG = -2;
    stored[0].PERM = true;
    stored[2].FIELDTYPE = rftString;
    stored[2].NUM = false;
    stored[3].AGR = 9;
    TReportColumn stranger = stored[1];
    stranger.FIELDNAME = u"RDB$RELATIONS"_s;
    // This insert shifts the later rows by one, so the edits by index come before it. Six rows go
    // in; the one whose field the window lacks is dropped, and RecId is counted anew from 1 to 5.
    stored.insert(stored.begin() + 1, stranger);
    for (TReportColumn &column : stored)
        column.DISPLAYWIDTH = 77;
    QString text = EncodeLayout(ReportType, stored);
    // An integer that is no number reads as 0; an item the table lacks is skipped.
    text.replace(u"DISPLAYWIDTH\x1e" "2\x1e" "77\x1e"_s, u"DISPLAYWIDTH\x1e" "2\x1e" "wide\x1e"_s);
    text.replace(u"ENABLE\x1e"_s, u"BOGUS\x1e"_s);

    TReportColumns decoded;
    ASSERT_EQ(DecodeLayout(text, ReportType, WindowColumns(), decoded), TLayoutError::None);
    const TReportColumns own = WindowColumns();
    ASSERT_EQ(decoded.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(decoded[i].FIELDNAME, own[i].FIELDNAME);
        EXPECT_EQ(decoded[i].ORIGIN, own[i].ORIGIN);
        EXPECT_EQ(decoded[i].TAG, own[i].TAG);
        EXPECT_EQ(decoded[i].PERM, own[i].PERM);
        EXPECT_EQ(decoded[i].FIELDTYPE, own[i].FIELDTYPE);
        EXPECT_EQ(decoded[i].NUM, own[i].NUM);
        EXPECT_EQ(decoded[i].DISPLAYWIDTH, 0);
        EXPECT_EQ(decoded[i].RecId, int(i) + 1);
    }
    // IT_ID was stored with 9, which comes back as 0, while the counter's negative code survives.
    EXPECT_EQ(decoded[3].AGR, 0);
    EXPECT_EQ(decoded[4].AGR, -1);
}

TEST(ReportLayoutTest, ALayoutOfAnotherReportOrWithoutRowsChangesNothing)
{
    TReportColumns columns = WindowColumns();
    const TReportColumns before = columns;
    // The header carries 42010 here. The same table is the target of all three failing calls, so
    // one comparison at the end covers them.
    EXPECT_EQ(DecodeLayout(EncodeLayout(ReportType + 1, columns), ReportType, before, columns),
              TLayoutError::OtherReport);
    EXPECT_EQ(LayoutErrorText(TLayoutError::OtherReport),
              u"Αποτυχία Φόρτωσης\nΤο αρχείο αφορά διαφορετική εκτύπωση");
    EXPECT_EQ(DecodeLayout(u"42009\x1e" "0\x1e" "29\x1e"_s, ReportType, before, columns), TLayoutError::HeaderOnly);
    EXPECT_EQ(LayoutErrorText(TLayoutError::HeaderOnly), u"Αποτυχία Φόρτωσης");
    EXPECT_EQ(DecodeLayout(QString(), ReportType, before, columns), TLayoutError::Empty);
    EXPECT_EQ(columns, before);
}

TEST(ReportLayoutTest, CriteriaTravelAfterTheLayout)
{
    const QList<TLayoutCriterion> criteria = {{u"ΑΘΗΝΑ, ΚΕΝΤΡΟ"_s, 1, 0}, {u"12.5"_s, 2, 4}};
    const QString text = EncodeCriteria(criteria);
    // The count comes first, then three parts per criterion; only the value holding a comma is
    // quoted.
    EXPECT_EQ(text, u"2,\"ΑΘΗΝΑ, ΚΕΝΤΡΟ\",1,0,12.5,2,4");
    EXPECT_EQ(DecodeCriteria(text), criteria);
    EXPECT_EQ(EncodeCriteria({}), QString());

    QString layout;
    QString restored;
    SplitLayoutText(LayoutWithCriteria(u"L"_s, text), layout, restored);
    EXPECT_EQ(layout, u"L");
    EXPECT_EQ(restored, text);
    // The variable still holds the criteria of the call before, so this shows that a text without
    // any clears it.
    SplitLayoutText(u"L"_s, layout, restored);
    EXPECT_TRUE(restored.isEmpty());
}

TEST(ReportLayoutTest, QuoteListQuotesEveryCodeAsALiteral)
{
    // Pieces are trimmed, the empty one is skipped, and an apostrophe is doubled so that it does
    // not end the SQL literal.
    EXPECT_EQ(QuoteList(u"A1, B2,,O'NEIL"_s), u"'A1','B2','O''NEIL'");
    EXPECT_EQ(QuoteList(QString()), QString());
    EXPECT_THROW(QuoteList(u"A,\U0001F600"_s), UnstorableTextError);
}

} // namespace
