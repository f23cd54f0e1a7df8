// The data dictionary model: keys, cuts, constraints, table lists and the flat
// field list, on small dictionaries of their own.
#include <exchange/replication/DataDef.h>

#include <gtest/gtest.h>

namespace {

// Field names of a flat field list, in order.
QStringList Names(const std::vector<TFRec *> &fields)
{
    QStringList names;
    for (const TFRec *field : fields)
        names << field->Name;
    return names;
}

// A receipt, its lines and the warehouses they point to.
class DataDefModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of these calls fixes the indexes the tests expect: "-" is 0, RECEIPT,1 is 1,
        // ITEMSALE,1 is 2 and WHOUSE is 3. The number after the caption is the bit mask that
        // GetTableList filters by.
        def.AddTable(QStringLiteral("-"), QStringLiteral("-"), 0, QString(), QString());
        def.AddTable(QStringLiteral("RECEIPT,1"), QStringLiteral("Παραστατικά Αγοράς"), 2, QString(),
            QStringLiteral("DOCKIND.DK_TYPE=1"));
        def.AddTable(QStringLiteral("ITEMSALE,1"), QStringLiteral("Κινήσεις ειδών"), 7, QStringLiteral("RECEIPT,1"),
            QString());
        def.AddTable(QStringLiteral("WHOUSE"), QStringLiteral("Αποθήκες"), 1, QString(), QString());
        // The flags are bits that decide the constraints a field joins. As the tests below expect,
        // 3 on IS_ID gives a primary key, 21 (16 + 4 + 1) on RC_ID gives both a match key and a
        // reference, and a bare 4 on WH_ID2 gives a reference.
        Field(QStringLiteral("WHOUSE"), QStringLiteral("WH_ID"), 3, {}, {});
        Field(QStringLiteral("WHOUSE"), QStringLiteral("WH_CODE"), 49, {}, {});
        Field(QStringLiteral("RECEIPT,1"), QStringLiteral("RC_ID"), 19, {}, {});
        Field(QStringLiteral("RECEIPT,1"), QStringLiteral("RC_POS"), 51, {}, {});
        Field(QStringLiteral("RECEIPT,1"), QStringLiteral("WH_ID"), 5, QStringLiteral("WHOUSE"), {});
        Field(QStringLiteral("RECEIPT,1"), QStringLiteral("WH_ID2"), 4, QStringLiteral("WHOUSE"),
            QStringLiteral("WH_ID"));
        Field(QStringLiteral("ITEMSALE,1"), QStringLiteral("IS_ID"), 3, {}, {});
        Field(QStringLiteral("ITEMSALE,1"), QStringLiteral("RC_ID"), 21, QStringLiteral("RECEIPT,1"),
            QStringLiteral("RC_ID"));
        // The table argument holds RC_ID, a field of this same table, which adds IS_POS to the
        // reference RC_ID opened instead of starting another.
        Field(QStringLiteral("ITEMSALE,1"), QStringLiteral("IS_POS"), 21, QStringLiteral("RC_ID"),
            QStringLiteral("RC_POS"));
    }

    void Field(const QString &table, const QString &name, quint16 flags, const QString &refTable,
        const QString &refField)
    {
        def.AddField(table, name, QStringLiteral("-"), DataFieldType::Integer, 0, 0, flags, QVariant(), refTable,
            refField);
    }

    // The result of GetTable is dereferenced unchecked, so pass only declared keys: an unknown key
    // has index -1, for which GetTable returns null.
    TTRec &Table(const char *key) { return *def.GetTable(def.IndexOfTable(QLatin1String(key))); }

    // GoogleTest builds a new fixture object for each test, so field lists built in one test are
    // not there in the next.
    T_DataDef def;
};

// The part after the comma belongs to the key, so RECEIPT alone does not find RECEIPT,1, while
// TableName is the part before the comma. Lookups drop blanks and ignore case for tables and
// fields alike.
TEST_F(DataDefModel, KeysAreFoundWithoutBlanksInAnyCase)
{
    EXPECT_EQ(def.IndexOfTable(QStringLiteral(" itemsale, 1 ")), 2);
    EXPECT_EQ(def.IndexOfTable(QStringLiteral("RECEIPT")), -1);
    EXPECT_EQ(def.IndexOfTable(QStringLiteral("RECEIPT,2")), -1);
    EXPECT_EQ(Table("ITEMSALE,1").TableName, QStringLiteral("ITEMSALE"));
    EXPECT_EQ(Table("WHOUSE").TableName, QStringLiteral("WHOUSE"));
    EXPECT_EQ(Table("ITEMSALE,1").FindField(QStringLiteral(" is_pos ")), Table("ITEMSALE,1").Fields[2].get());
    EXPECT_EQ(Table("ITEMSALE,1").IndexOfField(QStringLiteral("IS_QUANT")), -1);
    EXPECT_EQ(Table("ITEMSALE,1").FindField(QStringLiteral("IS_QUANT")), nullptr);
}

// TableCount is one past the last valid index, and the "-" entry counts as a table at index 0.
TEST_F(DataDefModel, GetTableIsNilOutsideTheTables)
{
    EXPECT_EQ(def.TableCount(), 4);
    EXPECT_EQ(def.GetTable(-1), nullptr);
    EXPECT_EQ(def.GetTable(def.TableCount()), nullptr);
    EXPECT_EQ(def.GetTable(0)->Key, QStringLiteral("-"));
}

TEST_F(DataDefModel, CompositeReferenceIsOneConstraint)
{
    const TTRec &lines = Table("ITEMSALE,1");
    // An assertion that stops the test, since the elements 0 to 2 are read next.
    ASSERT_EQ(lines.Constraints.size(), 3u);
    const TCnRec &primary = *lines.Constraints[0];
    EXPECT_EQ(primary.Kind, DataConstraintKind::PrimaryKey);
    EXPECT_EQ(primary.FieldNames, QStringList{QStringLiteral("IS_ID")});
    // RC_ID opens the match key before its reference: constraints keep the
    // order in which their first field opened them.
    const TCnRec &match = *lines.Constraints[1];
    EXPECT_EQ(match.Kind, DataConstraintKind::MatchKey);
    EXPECT_EQ(match.FieldNames, (QStringList{QStringLiteral("RC_ID"), QStringLiteral("IS_POS")}));
    // A match key lists fields of its own table, so it has no referenced fields, even though the
    // same two fields also form the reference below.
    EXPECT_TRUE(match.RefFieldNames.isEmpty());
    const TCnRec &reference = *lines.Constraints[2];
    EXPECT_EQ(reference.Kind, DataConstraintKind::Reference);
    EXPECT_EQ(reference.FieldNames, (QStringList{QStringLiteral("RC_ID"), QStringLiteral("IS_POS")}));
    EXPECT_EQ(reference.RefFieldNames, (QStringList{QStringLiteral("RC_ID"), QStringLiteral("RC_POS")}));
    EXPECT_EQ(reference.RefTable, 1);
    // The second field of the reference names the first field, not a table.
    EXPECT_EQ(lines.Fields[1]->RefTable, 1);
    EXPECT_EQ(lines.Fields[2]->RefTable, -1);
}

// WH_ID and WH_ID2 both name the table itself, so each opens its own reference; fields are joined
// into one only when the later names the earlier field, as IS_POS does.
TEST_F(DataDefModel, TwoReferencesToOneTableAreTwoConstraints)
{
    const TTRec &receipt = Table("RECEIPT,1");
    // Picked by kind because the receipt's key fields open constraints too, which would shift
    // fixed positions.
    std::vector<const TCnRec *> references;
    for (const auto &constraint : receipt.Constraints) {
        if (constraint->Kind == DataConstraintKind::Reference)
            references.push_back(constraint.get());
    }
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0]->FieldNames, QStringList{QStringLiteral("WH_ID")});
    EXPECT_EQ(references[0]->RefFieldNames, QStringList{QStringLiteral("WH_ID")});
    EXPECT_EQ(references[1]->FieldNames, QStringList{QStringLiteral("WH_ID2")});
    EXPECT_EQ(references[1]->RefFieldNames, QStringList{QStringLiteral("WH_ID")});
    EXPECT_EQ(references[0]->RefTable, 3);
    EXPECT_EQ(references[1]->RefTable, 3);
}

// The masks are 0, 2, 7 and 1 by index. Mask 1 meets 7 and 1, so tables 2 and 3 are listed; mask 2
// meets 2 and 7, so tables 1 and 2; mask 0 shares no bit with any table. Each entry is
// index=caption and ends in CR LF, the last one included.
TEST_F(DataDefModel, TableListHoldsTheTablesSharingABitWithTheMask)
{
    EXPECT_EQ(def.GetTableList(1),
        QStringLiteral("2=Κινήσεις ειδών\r\n3=Αποθήκες\r\n"));
    EXPECT_EQ(def.GetTableList(2), QStringLiteral("1=Παραστατικά Αγοράς\r\n2=Κινήσεις ειδών\r\n"));
    EXPECT_EQ(def.GetTableList(0), QString());
}

// The walk is depth first: RC_ID leads into RECEIPT,1, whose WH_ID and WH_ID2 each lead into
// WHOUSE, so the warehouse fields appear twice. IS_POS has no table of its own (RefTable -1), so
// the receipt is not entered a second time.
TEST_F(DataDefModel, FlatFieldListDescendsThroughReferences)
{
    TTRec &lines = Table("ITEMSALE,1");
    const QStringList expected = {
        QStringLiteral("IS_ID"),
        QStringLiteral("RC_ID"),
        // RECEIPT,1 right after the field that refers to it, its warehouses
        // right after each of its own references
        QStringLiteral("RC_ID"), QStringLiteral("RC_POS"), QStringLiteral("WH_ID"), QStringLiteral("WH_ID"),
        QStringLiteral("WH_CODE"), QStringLiteral("WH_ID2"), QStringLiteral("WH_ID"), QStringLiteral("WH_CODE"),
        QStringLiteral("IS_POS"),
    };
    EXPECT_EQ(Names(lines.GetFieldList()), expected);
    // A second call must rebuild or reuse the list, not append to it; FieldList then holds the
    // same fields.
    EXPECT_EQ(Names(lines.GetFieldList()), expected);
    EXPECT_EQ(Names(lines.FieldList), expected);

    TTRec &warehouses = Table("WHOUSE");
    EXPECT_EQ(Names(warehouses.GetFieldList()), (QStringList{QStringLiteral("WH_ID"), QStringLiteral("WH_CODE")}));
    // Building one table's list leaves the lists of the tables it reaches alone.
    EXPECT_TRUE(Table("RECEIPT,1").FieldList.empty());
}

// The limits are 31 for key, table name, master key and caption, and 100 for the filter. They
// count QString characters, not UTF-8 bytes: the 40-character Greek caption keeps 31.
TEST(DataDef, LongTextsAreCut)
{
    T_DataDef def;
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890123"); // 40 characters
    def.AddTable(key, QStringLiteral("Λεζάντα πολύ μεγάλη για τον πίνακα αυτόν"), 1, key, QString(120, QLatin1Char('F')));
    // This reference is held across the AddField call below, so adding a field must leave the
    // table object where it is.
    const TTRec &table = *def.GetTable(0);
    EXPECT_EQ(table.Key, key.left(31));
    EXPECT_EQ(table.TableName, key.left(31));
    EXPECT_EQ(table.MasterKey, key.left(31));
    EXPECT_EQ(table.Caption.size(), 31);
    EXPECT_EQ(table.Filter, QString(100, QLatin1Char('F')));

    // The table is found by its cut key; the field's name is cut to 19 and its
    // caption and referenced field to 29.
    def.AddField(key.left(31), QStringLiteral("abcdefghij_klmnopqrstu_vwx"), QString(35, QLatin1Char('c')),
        DataFieldType::Text, 25, 1, 0, QVariant(), QString(), QString(40, QLatin1Char('r')));
    ASSERT_EQ(table.Fields.size(), 1u);
    const TFRec &field = *table.Fields[0];
    // The first 19 characters end at the r, the underscore counting as one, and the name is stored
    // in upper case.
    EXPECT_EQ(field.Name, QStringLiteral("ABCDEFGHIJ_KLMNOPQR"));
    EXPECT_EQ(field.Caption.size(), 29);
    // The referenced field is upper-cased and cut from 40 to 29, and is kept although no
    // referenced table is given.
    EXPECT_EQ(field.RefField, QString(29, QLatin1Char('R')));
}

// Two cases differ: a field declared for an unknown table is dropped together with its
// constraints, while a field of a known table that refers to an unknown one is kept with RefTable
// -1.
TEST(DataDef, DeclarationsNamingNoTableLeaveNoTraceOrMinusOne)
{
    T_DataDef def;
    def.AddTable(QStringLiteral("ORDERS"), QStringLiteral("Παραγγελίες"), 2, QString(), QString());
    def.AddField(QStringLiteral("ORDERS,5"), QStringLiteral("ORD_ID"), QString(), DataFieldType::Integer, 0, 0, 19,
        QVariant(), QString(), QString());
    EXPECT_TRUE(def.GetTable(0)->Fields.empty());
    EXPECT_TRUE(def.GetTable(0)->Constraints.empty());

    // The table is found by its lower-case key, and the blanks around cu_id are trimmed before it
    // is stored as CU_ID.
    def.AddField(QStringLiteral("orders"), QStringLiteral("ord_id"), QString(), DataFieldType::Integer, 0, 0, 4,
        QStringLiteral("GEN_ID(ORDERS_SEQ,1)"), QStringLiteral("CUSTOMER"), QStringLiteral(" cu_id "));
    const TTRec &orders = *def.GetTable(0);
    ASSERT_EQ(orders.Fields.size(), 1u);
    EXPECT_EQ(orders.Fields[0]->Name, QStringLiteral("ORD_ID"));
    EXPECT_EQ(orders.Fields[0]->TableIndex, 0);
    EXPECT_EQ(orders.Fields[0]->RefTable, -1);
    EXPECT_EQ(orders.Fields[0]->RefField, QStringLiteral("CU_ID"));
    EXPECT_EQ(orders.Fields[0]->DefaultValue, QVariant(QStringLiteral("GEN_ID(ORDERS_SEQ,1)")));
    ASSERT_EQ(orders.Constraints.size(), 1u);
    // The constraint exists even though its target does not, so code that follows RefTable has to
    // expect -1.
    EXPECT_EQ(orders.Constraints[0]->RefTable, -1);
    // A reference to a table that is not there is left out of the flat list.
    EXPECT_EQ(Names(def.GetTable(0)->GetFieldList()), QStringList{QStringLiteral("ORD_ID")});
}

} // namespace
