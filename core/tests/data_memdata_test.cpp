/*
 * Drives an in-memory table and a read-only list of key and text pairs through navigation,
 * editing, events, sorting, searching, undo and display. Most tests start from an open, empty
 * price table, append records to it and then check the cursor, the state and the field values. A
 * field reference is fetched once and reads whatever record is current, so tests keep it while the
 * cursor moves. Records are written between Append or Edit and the Post or Cancel that ends the
 * change. The last tests join the two kinds of data set through a lookup field.
 */
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A small price list held in memory: code, name, price, quantity, value = price x quantity.
class MemDataTest : public ::testing::Test
{
protected:
    // Runs before each test, so records and handlers of one test don't reach the next. Later tests
    // lean on the details set here: CODE is required and holds 5 characters, NAME has a caption,
    // and PRICE groups its thousands.
    void SetUp() override
    {
        ds.SetName(QStringLiteral("PriceMDS"));
        ds.AddField(QStringLiteral("CODE"), ftString, 5).SetRequired(true);
        ds.AddField(QStringLiteral("NAME"), ftString, 20).SetDisplayLabel(QStringLiteral("Περιγραφή"));
        ds.AddField(QStringLiteral("PRICE"), ftFloat).SetDisplayFormat(QStringLiteral("#,##0.00"));
        ds.AddField(QStringLiteral("QUANT"), ftInteger);
        ds.AddField(QStringLiteral("VALUE"), ftFloat, 0, fkCalculated);
        ds.OnCalcFields = [this](TDataSet &set) {
            ++calcCount;
            set.FieldByName(QStringLiteral("VALUE"))
                .SetAsFloat(set.FieldByName(QStringLiteral("PRICE")).AsFloat() * set.FieldByName(QStringLiteral("QUANT")).AsInteger());
        };
        ds.Open();
    }

    // Leaves the table in browse state on the new record, which tests rely on when they read
    // fields or the update status right afterwards. CODE must not be empty, or Post refuses the
    // record.
    void add(const QString &code, const QString &name, double price, int quant)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("CODE")).SetAsString(code);
        ds.FieldByName(QStringLiteral("NAME")).SetAsString(name);
        ds.FieldByName(QStringLiteral("PRICE")).SetAsFloat(price);
        ds.FieldByName(QStringLiteral("QUANT")).SetAsInteger(quant);
        ds.Post();
    }

    // Walks the real cursor and leaves it at the end, so a caller that needs a certain record has
    // to move there again afterwards.
    QStringList codes()
    {
        QStringList list;
        ds.First();
        while (!ds.Eof()) {
            list.append(ds.FieldByName(QStringLiteral("CODE")).AsString());
            ds.Next();
        }
        return list;
    }

    TdxMemData ds;
    int calcCount = 0;
};

TEST_F(MemDataTest, AppendedRecordsWalkInOrderWithRecordNumbers)
{
    // An empty table is at its beginning and at its end at once.
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1.5, 2);
    add(QStringLiteral("B2"), QStringLiteral("Βήτα"), 2, 3);
    add(QStringLiteral("C3"), QStringLiteral("Γάμμα"), 10, 1);
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("RecId")).AsInteger(), 3);
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Eof());
    // Prior on the first record keeps the cursor there and makes Bof true, so RecNo stays 1
    // instead of falling to 0.
    ds.First();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(MemDataTest, CalculatedFieldFollowsEveryChangeOfTheRecord)
{
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1.5, 2);
    TField &value = ds.FieldByName(QStringLiteral("VALUE"));
    EXPECT_DOUBLE_EQ(value.AsFloat(), 3.0);
    ds.Edit();
    ds.FieldByName(QStringLiteral("QUANT")).SetAsInteger(10);
    // The product follows the unposted quantity at once, 1.5 x 10 = 15, and Cancel below brings
    // back 1.5 x 2 = 3.
    EXPECT_DOUBLE_EQ(value.AsFloat(), 15.0);
    ds.Cancel();
    EXPECT_DOUBLE_EQ(value.AsFloat(), 3.0);
    EXPECT_THROW(value.SetAsFloat(1), DataSetError);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRICE")).DisplayText(), QStringLiteral("1,50"));
}

// Leaving an appended record has two outcomes, decided by Modified. Values set in OnNewRecord
// leave it false, so First drops the record and the count falls from 2 to 1. Once CODE is written,
// First posts the record instead and the count stays at 2.
TEST_F(MemDataTest, NewRecordDefaultsDoNotCountAsChangesAndAnUntouchedRecordIsDropped)
{
    ds.OnNewRecord = [](TDataSet &set) { set.FieldByName(QStringLiteral("QUANT")).SetAsInteger(1); };
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1, 1);
    ds.Append();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_FALSE(ds.Modified());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("QUANT")).AsInteger(), 1);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("B2"));
    EXPECT_TRUE(ds.Modified());
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(MemDataTest, RequiredFieldAndValidationStopThePost)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Χωρίς κωδικό"));
    try {
        ds.Post();
        FAIL() << "posted without CODE";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ανεπαρκή στοιχεία: CODE"));
    }
    // A refused Post keeps the record open in insert state, so the missing value can still be
    // filled in, as the rest of the test does.
    EXPECT_EQ(ds.State(), dsInsert);

    TField &price = ds.FieldByName(QStringLiteral("PRICE"));
    // The handler already reads the incoming value through the field, so throwing has to put the
    // previous one back: after the refused -1 the price is 5 again.
    price.OnValidate = [](TField &field) {
        if (field.AsFloat() < 0)
            throw DataSetError(QStringLiteral("Αρνητική τιμή"));
    };
    price.SetAsFloat(5);
    EXPECT_THROW(price.SetAsFloat(-1), DataSetError);
    EXPECT_DOUBLE_EQ(price.AsFloat(), 5);
    EXPECT_THROW(price.SetAsString(QStringLiteral("πέντε")), DataSetError);
    price.SetAsString(QStringLiteral("1.234,5"));
    EXPECT_DOUBLE_EQ(price.AsFloat(), 1234.5);
    // Text longer than the field is cut to its 5 characters without an error, while an empty
    // string, as for NAME below, is stored as null.
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("TOOLONGCODE"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("TOOLO"));
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QString());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NAME")).IsNull());
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_THROW(price.SetAsFloat(1), DataSetError);
}

// A refusal names the field by the caption the user sees it under, in the program's words.
TEST_F(MemDataTest, RefusalsNameTheFieldByItsCaption)
{
    ds.FieldByName(QStringLiteral("CODE")).SetDisplayLabel(QStringLiteral("Κωδ."));
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Χωρίς κωδικό"));
    try {
        ds.Post();
        FAIL() << "posted without CODE";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ανεπαρκή στοιχεία: Κωδ."));
    }
    // The mark stops the write but leaves the record open, and the text written before it was set
    // must survive.
    ds.FieldByName(QStringLiteral("NAME")).SetReadOnly(true);
    try {
        ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Άλλο"));
        FAIL() << "a read-only field took a value";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Το πεδίο Περιγραφή δεν μεταβάλλεται"));
    }
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Χωρίς κωδικό"));
}

TEST_F(MemDataTest, AComputedValueGoesIntoAReadOnlyFieldAndTheMarkStays)
{
    ds.Append();
    TField &price = ds.FieldByName(QStringLiteral("PRICE"));
    price.SetReadOnly(true);
    // Starts as true so that the check below also fails if the handler is never called.
    bool readOnlyWhileWritten = true;
    price.OnValidate = [&readOnlyWhileWritten](TField &field) {
        readOnlyWhileWritten = field.ReadOnly();
        if (field.AsFloat() < 0)
            throw DataSetError(QStringLiteral("Αρνητική τιμή"));
    };
    price.SetComputedValue(7.5);
    EXPECT_FALSE(readOnlyWhileWritten);
    EXPECT_DOUBLE_EQ(price.AsFloat(), 7.5);
    EXPECT_TRUE(price.ReadOnly());
    // The mark is lifted for the length of the write, and validation still runs. It therefore has
    // to be put back on the way out of an exception too, or a refused value would leave the field
    // open to ordinary writes.
    EXPECT_THROW(price.SetComputedValue(-1), DataSetError);
    EXPECT_TRUE(price.ReadOnly()) << "a refused write keeps the mark";
    EXPECT_DOUBLE_EQ(price.AsFloat(), 7.5);
}

TEST_F(MemDataTest, EventsFireInTheOrderFormsRelyOn)
{
    QStringList log;
    // Builds a handler that logs its own event name. It keeps the bare pointer, which stays valid
    // because the names passed in are string literals.
    const auto record = [&log](const char *name) { return [&log, name](TDataSet &) { log.append(QString::fromLatin1(name)); }; };
    ds.BeforeInsert = record("BeforeInsert");
    ds.AfterInsert = record("AfterInsert");
    ds.BeforeScroll = record("BeforeScroll");
    ds.AfterScroll = record("AfterScroll");
    ds.OnNewRecord = record("OnNewRecord");
    ds.BeforePost = record("BeforePost");
    ds.AfterPost = record("AfterPost");
    ds.BeforeEdit = record("BeforeEdit");
    ds.AfterEdit = record("AfterEdit");
    ds.BeforeCancel = record("BeforeCancel");
    ds.AfterCancel = record("AfterCancel");
    ds.BeforeDelete = record("BeforeDelete");
    ds.AfterDelete = record("AfterDelete");
    ds.FieldByName(QStringLiteral("CODE")).OnChange = [&log](TField &) { log.append(QStringLiteral("CODE.OnChange")); };

    ds.Append();
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("A"));
    ds.Post();
    ds.Edit();
    ds.Cancel();
    ds.Delete();
    // Append nests its events: the scroll begins after BeforeInsert, OnNewRecord comes before
    // AfterInsert, and AfterScroll closes the sequence. Delete likewise scrolls between its own
    // two events. Posting the new record and cancelling the edit fire no scroll events.
    EXPECT_EQ(log, QStringList({QStringLiteral("BeforeInsert"), QStringLiteral("BeforeScroll"), QStringLiteral("OnNewRecord"),
                                QStringLiteral("AfterInsert"), QStringLiteral("AfterScroll"), QStringLiteral("CODE.OnChange"),
                                QStringLiteral("BeforePost"), QStringLiteral("AfterPost"), QStringLiteral("BeforeEdit"),
                                QStringLiteral("AfterEdit"), QStringLiteral("BeforeCancel"), QStringLiteral("AfterCancel"),
                                QStringLiteral("BeforeDelete"), QStringLiteral("BeforeScroll"), QStringLiteral("AfterDelete"),
                                QStringLiteral("AfterScroll")}));
}

TEST_F(MemDataTest, BeforeHandlerRefusesByAborting)
{
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1, 1);
    // Abort throws EAbort, which passes through Delete to the caller before the record is touched.
    // The same refusal in BeforeInsert has to leave the table in browse state with no half-made
    // record.
    ds.BeforeDelete = [](TDataSet &) { Abort(); };
    EXPECT_THROW(ds.Delete(), EAbort);
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.BeforeInsert = [](TDataSet &) { Abort(); };
    EXPECT_THROW(ds.Append(), EAbort);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(MemDataTest, SortFieldKeepsPostedRecordsInOrder)
{
    ds.SetSortedField(QStringLiteral("NAME"));
    ds.SetSortOptions(TdxMemData::soCaseInsensitive);
    add(QStringLiteral("B"), QStringLiteral("beta"), 1, 1);
    add(QStringLiteral("A"), QStringLiteral("Alpha"), 1, 1);
    add(QStringLiteral("C"), QStringLiteral("gamma"), 1, 1);
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // Renaming Alpha to zeta moves its record from first to last place on Post, and the cursor
    // goes with it: still code A, now record 3.
    ds.Locate(QStringLiteral("CODE"), QStringLiteral("A"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("zeta"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(ds.RecNo(), 3);
    // RecId follows the order of appending (B = 1, A = 2, C = 3), not the sorted position, so
    // descending order gives C, A, B.
    ds.SetSortOptions(TdxMemData::soDesc);
    ds.SetSortedField(QStringLiteral("RecId"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));

    ds.SetSortOptions({});
    ds.SetSortedField(QStringLiteral("QUANT"));
    // The quantities come out of order and repeat: 0, 14, 5, 19 and so on, with 60 records over 23
    // possible values. This makes each Post find a place among equal and unequal neighbours.
    for (int i = 0; i < 60; ++i)
        add(QStringLiteral("N"), QString(), 0, (i * 37) % 23);
    // Lower than any quantity, so the first comparison passes.
    int previous = -1;
    ds.First();
    while (!ds.Eof()) {
        const int quant = ds.FieldByName(QStringLiteral("QUANT")).AsInteger();
        EXPECT_LE(previous, quant);
        previous = quant;
        ds.Next();
    }
}

TEST_F(MemDataTest, LocateLookupAndBookmarks)
{
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1, 1);
    add(QStringLiteral("B2"), QStringLiteral("Βήτα"), 2, 2);
    add(QStringLiteral("B3"), QStringLiteral("βήτα δύο"), 3, 3);
    ds.First();
    EXPECT_TRUE(ds.Locate(QStringLiteral("NAME"), QStringLiteral("ΒΉΤΑ ΔΎΟ"), loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 3);
    const TBookmark mark = ds.Bookmark();
    // The cursor stands on record 3, yet the match is record 2, so the search covers records
    // before the current one as well.
    EXPECT_TRUE(ds.Locate(QStringLiteral("CODE"), QStringLiteral("B"), loPartialKey));
    EXPECT_EQ(ds.RecNo(), 2);
    // Several fields are named with semicolons between them, and the values come as a list in the
    // same order.
    EXPECT_TRUE(ds.Locate(QStringLiteral("CODE;QUANT"), QVariantList{QStringLiteral("A1"), 1}));
    EXPECT_EQ(ds.RecNo(), 1);
    // A failed Locate leaves the cursor where it was. Lookup below doesn't move it either, even on
    // a hit, and it matches the text "2" against an integer field.
    EXPECT_FALSE(ds.Locate(QStringLiteral("CODE"), QStringLiteral("Z")));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.Lookup(QStringLiteral("QUANT"), QStringLiteral("2"), QStringLiteral("CODE")).toString(), QStringLiteral("B2"));
    EXPECT_EQ(ds.RecNo(), 1);
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("B3"));
    ds.Delete();
    // A bookmark belongs to its record, not to a position, so deleting the record makes it invalid
    // and going to it throws.
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_THROW(ds.GotoBookmark(mark), DataSetError);
}

TEST_F(MemDataTest, CachedUpdatesOfAMemoryTableCancelBackToTheLastCommit)
{
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1, 1);
    add(QStringLiteral("B2"), QStringLiteral("Βήτα"), 2, 2);
    // The two records posted before this call are the state that CancelUpdates returns to. The
    // steps below make one change of each kind, an edit, a delete and an insert, so that undoing
    // all three is checked together.
    ds.SetCachedUpdates(true);
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Αλλαγή"));
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    // OldValue gives the value from before the cached edit, even though the edit is already
    // posted.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).OldValue().toString(), QStringLiteral("Άλφα"));
    ds.Next();
    ds.Delete();
    add(QStringLiteral("C3"), QStringLiteral("Γάμμα"), 3, 3);
    EXPECT_EQ(ds.UpdateStatus(), usInserted);
    EXPECT_TRUE(ds.UpdatesPending());
    ds.CancelUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Άλφα"));
}

TEST_F(MemDataTest, DataSourceTellsControlsAndStaysQuietWhileDisabled)
{
    TDataSource source;
    source.SetDataSet(&ds);
    QSignalSpy changed(&source, &TDataSource::dataSetChanged);
    QSignalSpy scrolled(&source, &TDataSource::dataSetScrolled);
    QSignalSpy record(&source, &TDataSource::recordChanged);
    QSignalSpy state(&source, &TDataSource::stateChanged);
    QStringList fieldsChanged;
    source.OnDataChange = [&fieldsChanged](TField *field) {
        // A null field means that the whole record may have changed, logged here as "*".
        fieldsChanged.append(field ? field->FieldName() : QStringLiteral("*"));
    };

    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1, 1);
    // Two state changes, into insert and back to browse, and four record changes for the four
    // fields that add writes. The recalculated VALUE adds none to that count.
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(record.count(), 4);
    EXPECT_TRUE(fieldsChanged.contains(QStringLiteral("PRICE")));
    // The calls are counted. After two of them the first EnableControls still keeps controls
    // quiet, and the second sends a single dataSetChanged for all that happened meanwhile, with no
    // scroll signal.
    ds.DisableControls();
    ds.DisableControls();
    const int changes = changed.count();
    add(QStringLiteral("B2"), QStringLiteral("Βήτα"), 2, 2);
    ds.First();
    ds.EnableControls();
    EXPECT_EQ(changed.count(), changes);
    EXPECT_EQ(scrolled.count(), 0);
    ds.EnableControls();
    EXPECT_EQ(changed.count(), changes + 1);
    EXPECT_FALSE(ds.ControlsDisabled());
    ds.Next();
    EXPECT_EQ(scrolled.count(), 1);
}

TEST_F(MemDataTest, AnEditorThatCannotStoreItsTextStopsThePost)
{
    TDataSource source;
    source.SetDataSet(&ds);
    // Stands for what the user has typed but not yet stored. The slot captures it by reference, so
    // changing it later changes what the next Post receives.
    QString pendingText = QStringLiteral("όχι αριθμός");
    QObject::connect(&source, &TDataSource::updateData, &source,
                     [this, &pendingText] { ds.FieldByName(QStringLiteral("PRICE")).SetText(pendingText); });
    ds.Append();
    // With CODE filled in, the refusal below comes from the unreadable price and not from the
    // required field.
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("A1"));
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(ds.State(), dsInsert);
    pendingText = QStringLiteral("2,5");
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("PRICE")).AsFloat(), 2.5);
}

TEST_F(MemDataTest, GridReadsEveryRowWithItsFormatsAndCalculatedValues)
{
    add(QStringLiteral("A1"), QStringLiteral("Άλφα"), 1234.5, 2);
    add(QStringLiteral("B2"), QStringLiteral("Βήτα"), 2, 3);
    TField &value = ds.FieldByName(QStringLiteral("VALUE"));
    value.SetDisplayFormat(QStringLiteral("0.00"));
    ds.First();
    EXPECT_EQ(ds.DisplayTextAt(0, ds.FieldByName(QStringLiteral("PRICE"))), QStringLiteral("1.234,50"));
    // Rows count from 0, unlike RecNo. Row 1 is read while the cursor stays on row 0, and its
    // calculated value is worked out for that row: 2 x 3 = 6.
    EXPECT_EQ(ds.DisplayTextAt(1, value), QStringLiteral("6,00"));
    EXPECT_EQ(ds.ValueAt(0, value).toDouble(), 2469.0);
    ds.Edit();
    ds.FieldByName(QStringLiteral("QUANT")).SetAsInteger(1);
    // The row being edited shows its unposted values, 1234.5 x 1. No thousands point appears
    // because VALUE has the mask "0.00", while PRICE groups its digits.
    EXPECT_EQ(ds.DisplayTextAt(0, value), QStringLiteral("1234,50"));
    EXPECT_EQ(ds.ActiveRow(), 0);
}

class LookupDataSetTest : public ::testing::Test
{
protected:
    TLookupDataSet yesNo{{QStringLiteral("F=Όχι"), QStringLiteral("T=Ναι")}};
};

TEST_F(LookupDataSetTest, LinesSplitAtTheFirstEqualsSignAndEmptyTextsAreNull)
{
    // The lines cover the edge cases of splitting: a second equals sign and spaces stay in the
    // text, a missing text is null, and a line without the sign is all key. The last line overruns
    // both fields, so its key is cut to 16 characters and its text to 63.
    TLookupDataSet lds({QStringLiteral("1= =   (ίσο)"), QStringLiteral("0="), QStringLiteral("ΧΩΡΙΣ"),
                        QStringLiteral("12345678901234567890=") + QString(70, QLatin1Char('x'))});
    lds.Open();
    EXPECT_EQ(lds.RecordCount(), 4);
    TField &key = lds.FieldByName(QStringLiteral("Key"));
    TField &value = lds.FieldByName(QStringLiteral("Value"));
    EXPECT_EQ(key.AsString(), QStringLiteral("1"));
    EXPECT_EQ(value.AsString(), QStringLiteral(" =   (ίσο)"));
    lds.Next();
    EXPECT_EQ(key.AsString(), QStringLiteral("0"));
    EXPECT_TRUE(value.IsNull());
    lds.Next();
    EXPECT_EQ(key.AsString(), QStringLiteral("ΧΩΡΙΣ"));
    EXPECT_TRUE(value.IsNull());
    lds.Next();
    EXPECT_EQ(key.AsString(), QStringLiteral("1234567890123456"));
    EXPECT_EQ(value.AsString().size(), 63);
    // Bookmarks here are plain record numbers starting at 1, so 2 leads to the key "0" and 9 lies
    // past the four records.
    EXPECT_EQ(lds.Bookmark(), 4u);
    lds.GotoBookmark(2);
    EXPECT_EQ(key.AsString(), QStringLiteral("0"));
    try {
        lds.GotoBookmark(9);
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bookmark not found"));
    }
    EXPECT_THROW(lds.Edit(), DataSetError);
    EXPECT_THROW(lds.Append(), DataSetError);
}

TEST_F(LookupDataSetTest, EmptyListOpensWithoutRecords)
{
    TLookupDataSet empty;
    empty.Open();
    empty.First();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(empty.RecNo(), 0);
    // With no current record the fields can still be read and give null.
    EXPECT_TRUE(empty.FieldByName(QStringLiteral("Value")).IsNull());
}

TEST_F(LookupDataSetTest, LocateComparesTextsTheWayTheListsExpect)
{
    TLookupDataSet codes({QStringLiteral("100=Εκατό"), QStringLiteral("101=Εκατόν ένα"), QStringLiteral("ab=μικρά"),
                          QStringLiteral("CD=κεφαλαία")});
    codes.Open();
    EXPECT_TRUE(codes.Locate(QStringLiteral("Key"), QStringLiteral("1"), loPartialKey));
    EXPECT_EQ(codes.RecNo(), 1);
    EXPECT_TRUE(codes.Locate(QStringLiteral("Key"), QStringLiteral("cd"), loCaseInsensitive));
    EXPECT_EQ(codes.RecNo(), 4);
    // Ignoring case works as if the sought text alone were upper-cased: "cd" finds the key "CD",
    // but "ab" doesn't find the key "ab".
    EXPECT_FALSE(codes.Locate(QStringLiteral("Key"), QStringLiteral("ab"), loCaseInsensitive));
    // Unlike the memory table, a failed search here moves the cursor, to the last record with Eof
    // set.
    EXPECT_TRUE(codes.Eof());
    EXPECT_EQ(codes.RecNo(), 4);
    EXPECT_FALSE(codes.Locate(QStringLiteral("Key"), QVariant()));
    // The number 101 matches the key text "101". Lookup moves the cursor of this list to the
    // record it found, or to the end when nothing matches.
    EXPECT_EQ(codes.Lookup(QStringLiteral("Key"), 101, QStringLiteral("Value")).toString(), QStringLiteral("Εκατόν ένα"));
    EXPECT_EQ(codes.RecNo(), 2);
    EXPECT_TRUE(codes.Lookup(QStringLiteral("Key"), QStringLiteral("999"), QStringLiteral("Value")).isNull());
    EXPECT_TRUE(codes.Eof());
}

TEST_F(LookupDataSetTest, LookupFieldShowsTheWordsOfTheStoredCode)
{
    yesNo.Open();
    TdxMemData items;
    items.AddField(QStringLiteral("IT_ACTIVE"), ftString, 1);
    // For each record the code in IT_ACTIVE is sought among the keys of yesNo and the matching
    // text is shown. The list belongs to the fixture, so it outlives items, which is given its
    // address.
    items.AddLookupField(QStringLiteral("ACTIVE_TEXT"), ftString, 10, QStringLiteral("IT_ACTIVE"), &yesNo,
                         QStringLiteral("Key"), QStringLiteral("Value"));
    items.Open();
    for (const QString &flag : {QStringLiteral("T"), QString(), QStringLiteral("F")}) {
        items.Append();
        items.FieldByName(QStringLiteral("IT_ACTIVE")).SetAsString(flag);
        items.Post();
    }
    TField &text = items.FieldByName(QStringLiteral("ACTIVE_TEXT"));
    items.First();
    EXPECT_EQ(text.DisplayText(), QStringLiteral("Ναι"));
    items.Next();
    // A record without a code shows an empty text rather than failing.
    EXPECT_EQ(text.DisplayText(), QString());
    items.Next();
    EXPECT_EQ(text.DisplayText(), QStringLiteral("Όχι"));
    items.Edit();
    items.FieldByName(QStringLiteral("IT_ACTIVE")).SetAsString(QStringLiteral("T"));
    // The shown words follow the code as soon as it is written, before any Post.
    EXPECT_EQ(text.AsString(), QStringLiteral("Ναι"));
}

} // namespace
