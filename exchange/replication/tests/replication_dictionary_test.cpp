// The replication dictionary: every table and field against its golden listing,
// the item-field selection, the card filters and the table list.
#include <exchange/replication/ReplicationDataDef.h>

#include <core/settings/MainState.h>

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixed day for the tests that must not depend on when they run. It reaches the dictionary as
// its third argument and becomes the default of the card date, which the listing prints as
// "date:2024-03-05".
const QDate BuildDay(2024, 3, 5);

// Sets only the branch serial; the other parameters keep the defaults of TDParams. Tests in which
// the branch plays no part pass "NULL".
TDParams Serial(const QString &branchSN)
{
    TDParams params;
    params.BranchSN = branchSN;
    return params;
}

// The type goes in front of the value, so a default that changes its type but not its look still
// breaks the listing: the number 4 gives "int:4", the text 4 gives "text:4".
QString DefaultText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("-");
    case QMetaType::Int:
        return QStringLiteral("int:") + QString::number(value.toInt());
    case QMetaType::QDate:
        return QStringLiteral("date:") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QString:
        return QStringLiteral("text:") + value.toString();
    // A type without a case of its own gives its name alone, without the value, so a default of a
    // new type needs a case here before the listing can check its value.
    default:
        return QStringLiteral("?") + QString::fromLatin1(value.typeName());
    }
}

// One line per table, field and constraint, in the form of the golden listing.
QStringList Listing(const T_DataDef &def)
{
    QStringList lines;
    const QChar bar(QLatin1Char('|'));
    // The order of the lines is part of the check: a table, then its fields, then its constraints,
    // each in the order the dictionary holds them. Moving a table also changes the number in its T
    // line and in the lines that refer to it.
    for (int i = 0; i < def.TableCount(); ++i) {
        const TTRec &table = *def.GetTable(i);
        lines << QStringList{QStringLiteral("T"), QString::number(i), table.Key, table.TableName, table.Caption,
                     QString::number(table.Kind), table.MasterKey, table.Filter}
                     .join(bar);
        for (const auto &field : table.Fields) {
            // Type, options and flags are written as numbers, so giving one of their constants
            // another value changes the listing even where the declarations stay the same.
            lines << QStringList{QStringLiteral("F"), field->Name, QString::number(field->FieldType),
                         QString::number(field->Size), QString::number(field->Options), QString::number(field->Flags),
                         DefaultText(field->DefaultValue), QString::number(field->RefTable), field->RefField,
                         field->Caption}
                         .join(bar);
            // The table index is not part of the F line, so it is checked here, against the
            // position of the table that holds the field.
            EXPECT_EQ(field->TableIndex, i) << field->Name.toStdString();
        }
        for (const auto &constraint : table.Constraints) {
            lines << QStringList{QStringLiteral("C"), QString::number(constraint->Kind),
                         constraint->FieldNames.join(QLatin1Char(',')), constraint->RefFieldNames.join(QLatin1Char(',')),
                         QString::number(constraint->RefTable)}
                         .join(bar);
        }
    }
    return lines;
}

TEST(ReplicationDictionary, EveryTableAndFieldAsListed)
{
    QFile file(QStringLiteral(HESTOVA_REPLICATION_TEST_DATA "/replication_dictionary.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QStringList golden;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Blank lines and lines starting with # are dropped, so the line number in a failure
        // counts the kept lines, not the lines of the file.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            golden << line;
    }
    // An empty selection is not the same as none: it gives the full set of item fields, while
    // std::nullopt leaves the item tables without fields.
    const TDataDef def(Serial(QStringLiteral("17")), QList<TFieldRec>(), BuildDay);
    const QStringList actual = Listing(def);
    // Comparing only up to the shorter length keeps both indexes in range. The first difference
    // ends the test, as one inserted line would shift every line after it; the sizes below then
    // catch a listing that merely stops early or runs on.
    const qsizetype common = qMin(golden.size(), actual.size());
    for (qsizetype i = 0; i < common; ++i)
        ASSERT_EQ(actual[i].toStdString(), golden[i].toStdString()) << "listing line " << i + 1;
    EXPECT_EQ(actual.size(), golden.size());
    EXPECT_EQ(def.TableCount(), 74);
}

TEST(ReplicationDictionary, KeysAreFoundWithoutBlanksInAnyCase)
{
    const TDataDef def(Serial(QStringLiteral("NULL")));
    EXPECT_EQ(def.IndexOfTable(QStringLiteral(" receipt, 0 ")), 20);
    EXPECT_EQ(def.GetTable(20)->Key, QStringLiteral("RECEIPT,0"));
    // The variant after the comma belongs to the key, so the bare name finds nothing and gives -1.
    EXPECT_EQ(def.IndexOfTable(QStringLiteral("RECEIPT")), -1);
    // Variants 5 and 6 of the documents are declared and dropped.
    EXPECT_EQ(def.IndexOfTable(QStringLiteral("RECEIPT,5")), -1);
    EXPECT_EQ(def.IndexOfTable(QStringLiteral("PAYMENT,6")), -1);
}

TEST(ReplicationDictionary, ImportTableListIsThePricesAndTheCards)
{
    const TDataDef def(Serial(QStringLiteral("NULL")));
    // Each line is the table's index, "=", its caption and a line end, the last line included.
    // Tables 39 and 40 share a caption, so only the index tells them apart.
    EXPECT_EQ(def.GetTableList(1),
        QStringLiteral("39=Είδη/Τιμές Αποθήκης\r\n40=Είδη/Τιμές Αποθήκης\r\n54=Κάρτες Μελών\r\n"
                       "55=Κάρτες Μελών (Βάση)\r\n56=Κάτηγορίες Καρτών\r\n"));
}

TEST(ReplicationDictionary, CardFiltersTakeTheBranchSerial)
{
    struct Case
    {
        const char *serial;
        const char *own;
        const char *others;
    };
    const Case cases[] = {
        {"17", "CARDTOTAL.CD_POS=17", " CARDTOTAL.CD_POS<>17 AND CARDTOTAL.CD_POS<>1009999999 "},
        {"NULL", "CARDTOTAL.CD_POS=NULL", " CARDTOTAL.CD_POS<>NULL AND CARDTOTAL.CD_POS<>1009999999 "},
        // Anything but a whole number stays out of the SQL.
        {"17 OR 1=1", "CARDTOTAL.CD_POS=NULL", " CARDTOTAL.CD_POS<>NULL AND CARDTOTAL.CD_POS<>1009999999 "},
    };
    for (const Case &c : cases) {
        const TDataDef def(Serial(QString::fromLatin1(c.serial)));
        // Variant 1 takes the rows of the branch itself and variant 2 those of the others. The
        // texts are compared exactly, with the blanks around the second filter.
        EXPECT_EQ(def.GetTable(def.IndexOfTable(QStringLiteral("CARDTOTAL,1")))->Filter, QLatin1String(c.own))
            << c.serial;
        EXPECT_EQ(def.GetTable(def.IndexOfTable(QStringLiteral("CARDTOTAL,2")))->Filter, QLatin1String(c.others))
            << c.serial;
    }
}

// Caption, type and options are the same for every field made here; a later test looks for this
// caption and type in the built table to see that they come from the selection.
TFieldRec ItemField(const char *name, bool enabled)
{
    TFieldRec field;
    field.TableKey = QStringLiteral("ITEM");
    field.FieldName = QString::fromLatin1(name);
    field.Caption = QStringLiteral("Επιλογή");
    field.FieldType = DataFieldType::Float;
    field.Options = 3;
    field.Enabled = enabled;
    return field;
}

TEST(ReplicationDictionary, ItemFieldsFollowTheSelection)
{
    struct Case
    {
        const char *name;
        TItemFieldSelection selection;
        size_t itemPrice1;
        size_t itemPrice2;
        size_t item;
        const char *lastItemField;
    };
    // No selection gives no fields, an empty one the full sets, and a filled one the reduced sets
    // with its enabled fields at the end of ITEM. In the last case IT_STOCKPOS comes second but is
    // not enabled, so IT_MARKUP stays last. The reduced set is not always the smaller: ITEMPRICE,2
    // goes from 9 fields to 11.
    const Case cases[] = {
        {"absent", std::nullopt, 0, 0, 0, ""},
        {"empty", QList<TFieldRec>(), 25, 9, 47, "IT_IVRATIO"},
        {"one enabled, one not",
            QList<TFieldRec>{ItemField("IT_MARKUP", true), ItemField("IT_STOCKPOS", false)}, 13, 11, 8,
            "IT_MARKUP"},
    };
    for (const Case &c : cases) {
        const TDataDef def(Serial(QStringLiteral("NULL")), c.selection);
        const TTRec &itemPrice1 = *def.GetTable(def.IndexOfTable(QStringLiteral("ITEMPRICE,1")));
        const TTRec &itemPrice2 = *def.GetTable(def.IndexOfTable(QStringLiteral("ITEMPRICE,2")));
        const TTRec &item = *def.GetTable(def.IndexOfTable(QStringLiteral("ITEM")));
        EXPECT_EQ(itemPrice1.Fields.size(), c.itemPrice1) << c.name;
        EXPECT_EQ(itemPrice2.Fields.size(), c.itemPrice2) << c.name;
        EXPECT_EQ(item.Fields.size(), c.item) << c.name;
        // Without fields there must be no constraints left naming them, and back() may not be
        // called on an empty list, so the last field is checked only in the other branch.
        if (c.item == 0) {
            EXPECT_TRUE(itemPrice1.Constraints.empty()) << c.name;
            EXPECT_TRUE(item.Constraints.empty()) << c.name;
        } else {
            EXPECT_EQ(item.Fields.back()->Name, QLatin1String(c.lastItemField)) << c.name;
        }
    }
}

TEST(ReplicationDictionary, ReducedPriceSetsEndAsDeclared)
{
    const TDataDef def(Serial(QStringLiteral("NULL")), QList<TFieldRec>{ItemField("IT_MARKUP", true)});
    const TTRec &itemPrice1 = *def.GetTable(39);
    const TTRec &itemPrice2 = *def.GetTable(40);
    EXPECT_EQ(itemPrice1.Fields.back()->Name, QStringLiteral("IP_UPDATETYPE"));
    EXPECT_EQ(itemPrice1.Fields.back()->DefaultValue, QVariant(4));
    EXPECT_EQ(itemPrice2.Fields.back()->Name, QStringLiteral("IP_ACTIVE"));
    // The selected field is added last to table 12. Its caption and type come from the selection,
    // its table index from the dictionary.
    const TFRec &chosen = *def.GetTable(12)->Fields.back();
    EXPECT_EQ(chosen.Caption, QStringLiteral("Επιλογή"));
    EXPECT_EQ(chosen.FieldType, DataFieldType::Float);
    EXPECT_EQ(chosen.TableIndex, 12);
}

TEST(ReplicationDictionary, CardDateDefaultIsTheBuildDay)
{
    // Two dictionaries with different days live side by side, so a default kept from the first
    // build and shared with the second would show.
    const TDataDef first(Serial(QStringLiteral("NULL")), std::nullopt, QDate(2024, 3, 5));
    const TDataDef second(Serial(QStringLiteral("NULL")), std::nullopt, QDate(2024, 3, 6));
    for (const char *key : {"CARD,1", "CARD,2"}) {
        const TFRec *date1 = first.GetTable(first.IndexOfTable(QLatin1String(key)))->FindField(QStringLiteral("CD_DATE"));
        const TFRec *date2 = second.GetTable(second.IndexOfTable(QLatin1String(key)))->FindField(QStringLiteral("CD_DATE"));
        ASSERT_TRUE(date1 && date2);
        EXPECT_EQ(date1->DefaultValue, QVariant(QDate(2024, 3, 5)));
        EXPECT_EQ(date2->DefaultValue, QVariant(QDate(2024, 3, 6)));
    }
}

TEST(ReplicationDictionary, CardDateDefaultsToTheWorkingDate)
{
    // The state is shared by the whole process, so the offset is put back once the dictionary is
    // built; left at 3, it would move the working date of later tests.
    const int offset = MainState().DateOffset;
    MainState().DateOffset = 3;
    // The working date is read before and after the build because midnight may pass in between;
    // the default may equal either.
    const QDate before = GetWorkingDate().date();
    const TDataDef def(Serial(QStringLiteral("NULL")));
    const QDate after = GetWorkingDate().date();
    MainState().DateOffset = offset;
    const QDate day = def.GetTable(def.IndexOfTable(QStringLiteral("CARD,1")))
                          ->FindField(QStringLiteral("CD_DATE"))
                          ->DefaultValue.toDate();
    EXPECT_TRUE(day == before || day == after) << day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(before, QDate::currentDate().addDays(3));
}

// Import definitions store positions in the flat field list, so its length and
// order are part of what sites share: ITEM's full set reaches VAT, DEPARTMENT
// (and VAT again through it), ITEMFEATURE nine times, ACCOUNT,1 with its eight
// features, STOCKUNIT four times, SIZES and ITEMVOLUMERATIO.
TEST(ReplicationDictionary, FlatFieldListOfItemsListsEveryReachedTable)
{
    const TDataDef def(Serial(QStringLiteral("NULL")), QList<TFieldRec>(), BuildDay);
    TTRec &item = *def.GetTable(def.IndexOfTable(QStringLiteral("ITEM")));
    const std::vector<TFRec *> &flat = item.GetFieldList();
    // The sum follows the tables named above, in that order, and comes to 197: for instance 6 + 3
    // is DEPARTMENT with the VAT it reaches, and 24 + 8 * 5 is ACCOUNT,1 with its features.
    EXPECT_EQ(flat.size(), size_t(47 + 3 + (6 + 3) + 9 * 6 + (24 + 8 * 5) + 4 * 3 + 3 + 5));
    // The first ten entries show the order: the fields of a reached table come directly after the
    // field that refers to it, so VAT's three stand between ITEM.VAT_ID and ITEM.ITT_ID.
    QStringList head;
    for (size_t i = 0; i < 10 && i < flat.size(); ++i)
        head << def.GetTable(flat[i]->TableIndex)->Key + QLatin1Char('.') + flat[i]->Name;
    EXPECT_EQ(head.join(QLatin1Char(' ')),
        QStringLiteral("ITEM.IT_LOCAL ITEM.IT_ID ITEM.IT_CODE ITEM.IT_DESC ITEM.IT_DESC2 ITEM.VAT_ID VAT.VAT_ID "
                       "VAT.VAT_CODE VAT.VAT_DATA ITEM.ITT_ID"));

    // A component reaches ITEM twice, and lists it twice.
    TTRec &component = *def.GetTable(def.IndexOfTable(QStringLiteral("ITEMCOMPONENT")));
    // Four fields of its own and the whole list of ITEM twice: 4 + 2 * 197 = 398.
    EXPECT_EQ(component.GetFieldList().size(), 4 + 2 * flat.size());
}

TEST(ReplicationDictionary, SaleLinesReferTheirDocumentByTwoFields)
{
    const TDataDef def(Serial(QStringLiteral("NULL")));
    TTRec &lines = *def.GetTable(def.IndexOfTable(QStringLiteral("ITEMSALE,2")));
    const TCnRec *reference = nullptr;
    for (const auto &constraint : lines.Constraints) {
        // The reference is recognised by its first field, as the table may hold other references.
        if (constraint->Kind == DataConstraintKind::Reference && constraint->FieldNames.first() == QLatin1String("RC_ID"))
            reference = constraint.get();
    }
    ASSERT_NE(reference, nullptr);
    // The two lists pair by position: RC_ID with RC_ID, and IS_POS of the line with RC_POS of the
    // document.
    EXPECT_EQ(reference->FieldNames, (QStringList{QStringLiteral("RC_ID"), QStringLiteral("IS_POS")}));
    EXPECT_EQ(reference->RefFieldNames, (QStringList{QStringLiteral("RC_ID"), QStringLiteral("RC_POS")}));
    EXPECT_EQ(reference->RefTable, def.IndexOfTable(QStringLiteral("RECEIPT,2")));
    // The match key is the pair that refers to the document, while the primary key is the line's
    // own IS_ID.
    EXPECT_EQ(lines.FindConstraint(DataConstraintKind::MatchKey, QString())->FieldNames,
        (QStringList{QStringLiteral("RC_ID"), QStringLiteral("IS_POS")}));
    EXPECT_EQ(lines.FindConstraint(DataConstraintKind::PrimaryKey, QString())->FieldNames,
        QStringList{QStringLiteral("IS_ID")});
    EXPECT_EQ(lines.MasterKey, QStringLiteral("RECEIPT,2"));
}

} // namespace
