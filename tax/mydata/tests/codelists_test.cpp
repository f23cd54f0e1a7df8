/*
 * Compares the MYDATA_ code tables of a database with the codes in the XSD files. SchemaCodes
 * reads a list from a schema, ExpectedCodes joins the lists of one table, and rows reads what the
 * table holds; the tests then compare the two maps. The same cases in CodeListCases drive the
 * check of a new database, of running a list's fill statement again, and of an upgrade from the
 * version before the lists were filled. The statement and that version are taken from the
 * conversion script itself, so the tests follow changes in it. A second set of cases checks single
 * rates in the percent tables.
 */
#include "mydatatestfiles.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/schema/ConvScript.h>
#include <core/schema/TConvForm.h>

#include <testsupport/datamodfixture.h>

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// One list of codes of the published schemas: the restriction reached through the
// named elements path (the names of the enclosing types and elements, innermost
// last), as its enumerations or as every whole number of its inclusive range.
struct TSchemaList
{
    const char *File;
    // Long enough to be unambiguous: "type" alone would match both inside PaymentMethodDetailType
    // and inside EntityType, which are different lists.
    std::vector<const char *> Path;
    // The type column's value for these codes (0: the table has none).
    int Type = 0;
};

// Walks the schema once with a stack of the open elements' names. An unreadable or malformed file
// gives an empty result, which the new-database test reports as no codes read.
std::vector<QString> SchemaCodes(const TSchemaList &list)
{
    QFile file(SchemaPath(list.File));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QStringList names; // the name attribute of each open element, empty when it has none
    std::vector<QString> enumerated;
    std::optional<int> low, high;
    // True when the last named elements on the stack equal Path. Unnamed ones such as a
    // restriction are skipped, so for { "movePurpose" } the levels between that element and its
    // values need not be listed.
    const auto inList = [&] {
        QStringList named;
        for (const QString &name : std::as_const(names))
            if (!name.isEmpty())
                named.append(name);
        if (named.size() < qsizetype(list.Path.size()))
            return false;
        for (size_t i = 0; i < list.Path.size(); ++i)
            if (named[named.size() - qsizetype(list.Path.size()) + qsizetype(i)]
                != QLatin1String(list.Path[i]))
                return false;
        return true;
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Each start tag pushed exactly one entry, even an empty one, so each end tag can drop
            // one and the stack stays in step.
            names.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        const QString value = xml.attributes().value("value"_L1).toString();
        // Tested before the element's own name is pushed, so the stack holds only its ancestors.
        if (inList()) {
            if (element == "enumeration"_L1)
                enumerated.push_back(value);
            else if (element == "minInclusive"_L1)
                low = value.toInt();
            else if (element == "maxInclusive"_L1)
                high = value.toInt();
        }
        names.append(xml.attributes().value("name"_L1).toString());
    }
    if (xml.hasError())
        return {};
    // A range becomes its single codes as text: bounds 1 and 3 would add "1", "2" and "3". With
    // only one bound present nothing is added.
    if (low && high)
        for (int code = *low; code <= *high; ++code)
            enumerated.push_back(QString::number(code));
    return enumerated;
}

struct TCodeListCase
{
    const char *Table;
    // Start of the column names: INV gives INV_CODE and INV_NAME.
    const char *Prefix;
    // Must equal the declared length of the name column, and also limits the stored names.
    int NameLength;
    // A code in more than one list takes the type of the last.
    std::vector<TSchemaList> Lists;
    // Set for the tables that also have a _VALUE column, which rows then reads.
    bool HasValue = false;
};

const char *const SimpleTypes = "SimpleTypes-v1.0.10.xsd";
const char *const InvoicesDoc = "InvoicesDoc-v1.0.10.xsd";

// The item window picks expense classifications by CLT_TYPE 2, so the values that
// both lists allow are stored as expenses; the series window lists every type.
const TCodeListCase CodeListCases[] = {
    { "MYDATA_INVOICETYPES", "INV", 100, { { SimpleTypes, { "InvoiceType" } } } },
    { "MYDATA_PAYMENTS", "PMT", 100, { { InvoicesDoc, { "PaymentMethodDetailType", "type" } } } },
    { "MYDATA_CLASSIFICATIONCATEGORY", "CLS", 250,
        { { SimpleTypes, { "IncomeClassificationCategoryType" }, 1 },
            { SimpleTypes, { "ExpensesClassificationCategoryType" }, 2 } } },
    { "MYDATA_CLASSIFICATIONTYPE", "CLT", 250,
        { { SimpleTypes, { "IncomeClassificationValueType" }, 1 },
            { SimpleTypes, { "ExpensesClassificationValueType" }, 2 } } },
    { "MYDATA_MEASUREMENTUNIT", "MSU", 100, { { SimpleTypes, { "QuantityType" } } } },
    { "MYDATA_MOVEPURPOSE", "MPS", 100, { { InvoicesDoc, { "movePurpose" } } } },
    { "MYDATA_FEESCATEGORY", "FCT", 130, { { SimpleTypes, { "FeesType" } } } },
    { "MYDATA_VATEXEMPTION", "VEX", 250, { { SimpleTypes, { "VatExemptionType" } } } },
    { "MYDATA_HELDPERCENTCATEGORY", "HPC", 130, { { SimpleTypes, { "WithheldType" } } }, true },
    { "MYDATA_TAXESPERCENTCATEGORY", "TPC", 130, { { SimpleTypes, { "OtherTaxesType" } } }, true },
    { "MYDATA_STAMPDUTYPERCENTCATEGORY", "SPC", 130, { { SimpleTypes, { "StampDutyType" } } }, true },
    { "MYDATA_RECTYPE", "RCT", 100, { { InvoicesDoc, { "recType" } } } },
    { "MYDATA_SPECIALINVOICECATEGORY", "SIC", 130, { { SimpleTypes, { "SpecialInvoiceCategoryType" } } } },
    { "MYDATA_ENTITYTYPES", "ENT", 130, { { InvoicesDoc, { "EntityType", "type" } } } },
};

// The schemas' codes of a list with the type each takes.
std::map<QString, int> ExpectedCodes(const TCodeListCase &list)
{
    std::map<QString, int> codes;
    // The order of Lists matters: a code in both the income and the expense list is first given 1
    // and then overwritten with 2.
    for (const TSchemaList &source : list.Lists)
        for (const QString &code : SchemaCodes(source))
            codes[code] = source.Type;
    return codes;
}

struct TCodeRow
{
    QString Name;
    int Type = 0;
    QVariant Value;
};

// Holds the database helpers without a parameter, so that the plain upgrade test can use them as
// well as the two parameterised classes below.
class CodeListsTest : public DataModTest
{
protected:
    static QString column(const TCodeListCase &list, const char *suffix)
    {
        return QLatin1String(list.Prefix) + QLatin1Char('_') + QLatin1String(suffix);
    }

    static std::map<QString, TCodeRow> rows(const TCodeListCase &list)
    {
        // The first list speaks for the table: type 0 there means there is no type column to
        // select.
        const bool typed = list.Lists.front().Type != 0;
        QString sql = u"SELECT "_s + column(list, "CODE") + u", "_s + column(list, "NAME");
        // Missing columns are replaced by constants, so type and value stay at positions 2 and 3
        // for every table. The constant 0 also equals the type of an untyped list, so the type
        // checks hold for both kinds.
        sql += typed ? u", "_s + column(list, "TYPE") : u", 0"_s;
        sql += list.HasValue ? u", "_s + column(list, "VALUE") : u", NULL"_s;
        sql += u" FROM "_s + QLatin1String(list.Table);
        // An earlier statement may have ended the transaction, so it is started again when needed.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        std::map<QString, TCodeRow> result;
        while (query.next())
            result[query.asString(0)] = { query.asString(1), query.value(2).toInt(), query.value(3) };
        query.close();
        return result;
    }

    static void exec(const QString &sql) { DataMod->ExecSQL(sql, true); }

    // The upgrade script's statement that fills the list: the one section that merges into it.
    static QString fillStatement(const TCodeListCase &list)
    {
        // The trailing space keeps the name from matching a table whose name merely begins with
        // it.
        const QString head = u"MERGE INTO "_s + QLatin1String(list.Table) + QLatin1Char(' ');
        QString statement;
        int found = 0;
        QString pending;
        for (const QString &raw : LoadConvData()) {
            const QString line = TrimScriptLine(raw);
            // A '#' line closes the section collected so far, and only then is that section
            // examined. It counts only if it begins with the MERGE.
            if (line.startsWith(QLatin1Char('#'))) {
                if (pending.startsWith(head)) {
                    statement = pending;
                    ++found;
                }
                pending.clear();
            } else if (!line.isEmpty() && !line.startsWith(QLatin1Char(';'))) {
                // Comment lines starting with ';' and blank lines are dropped; the line break
                // keeps words of adjacent lines apart once they are joined.
                pending += line + u"\r\n"_s;
            }
        }
        // Two sections for the same table give an empty result just as none does, so the caller's
        // assertion fails instead of testing an arbitrary one.
        return found == 1 ? statement : QString();
    }
};

class CodeList : public CodeListsTest, public ::testing::WithParamInterface<TCodeListCase>
{
};

TEST_P(CodeList, NewDatabaseHoldsExactlyTheSchemasCodesWithNamesThatFit)
{
    const TCodeListCase &list = GetParam();
    const std::map<QString, int> expected = ExpectedCodes(list);
    ASSERT_FALSE(expected.empty()) << "no codes read from the schema";
    const std::map<QString, TCodeRow> stored = rows(list);

    std::set<QString> expectedCodes, storedCodes;
    for (const auto &entry : expected)
        expectedCodes.insert(entry.first);
    for (const auto &entry : stored)
        storedCodes.insert(entry.first);
    // Comparing whole sets catches both a missing code and a surplus one.
    EXPECT_EQ(storedCodes, expectedCodes);

    // Reads the declared length from Firebird's system tables. It is counted in characters, not
    // bytes, which makes it comparable with the size of a Greek name.
    const int columnLength = fb::SelectValue(DataMod->IBTransaction,
        u"SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
        "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = :T "
        "AND R.RDB$FIELD_NAME = :C"_s,
        { { u"T"_s, QLatin1String(list.Table) }, { u"C"_s, column(list, "NAME") } })
                                 .toInt();
    EXPECT_EQ(columnLength, list.NameLength);
    for (const auto &[code, row] : stored) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_FALSE(row.Name.trimmed().isEmpty());
        EXPECT_EQ(row.Name, row.Name.trimmed());
        EXPECT_LE(row.Name.size(), list.NameLength);
        const auto wanted = expected.find(code);
        // A surplus code has no expected type; the set comparison above has already reported it.
        if (wanted != expected.end()) {
            EXPECT_EQ(row.Type, wanted->second);
        }
    }
}

TEST_P(CodeList, FillingAgainAddsOnlyMissingCodesAndKeepsEditedNames)
{
    const TCodeListCase &list = GetParam();
    const QString statement = fillStatement(list);
    ASSERT_FALSE(statement.isEmpty()) << "the script has no single statement filling the list";
    const std::map<QString, TCodeRow> original = rows(list);
    // With two rows or more, the first and the last are different, so the edited row is never the
    // removed one.
    ASSERT_GE(original.size(), 2u);

    const QString edited = original.begin()->first;
    // The map sorts codes as text, so this is the last in text order, not the highest number ("9"
    // comes after "10").
    const QString removed = std::prev(original.end())->first;
    const QString code = column(list, "CODE");
    const QString table = QLatin1String(list.Table);
    exec(u"UPDATE %1 SET %2 = 'Δική μας ονομασία' WHERE %3 = '%4'"_s.arg(
        table, column(list, "NAME"), code, edited));
    exec(u"DELETE FROM %1 WHERE %2 = '%3'"_s.arg(table, code, removed));

    exec(statement);
    // The first run must bring back the removed row; the second finds nothing missing and must
    // neither duplicate nor rename anything.
    exec(statement);

    const std::map<QString, TCodeRow> filled = rows(list);
    ASSERT_EQ(filled.size(), original.size());
    for (const auto &[key, row] : original) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(filled.count(key), 1u);
        const TCodeRow &now = filled.at(key);
        // The edited row keeps the user's name, while the removed row has to return with its
        // original name, type and value.
        EXPECT_EQ(now.Name, key == edited ? u"Δική μας ονομασία"_s : row.Name);
        EXPECT_EQ(now.Type, row.Type);
        EXPECT_EQ(now.Value, row.Value);
    }
}

INSTANTIATE_TEST_SUITE_P(MyData, CodeList, ::testing::ValuesIn(CodeListCases),
    [](const ::testing::TestParamInfo<TCodeListCase> &info) { return std::string(info.param.Prefix); });

// A database upgraded before the lists were filled gets every list on its next upgrade.
TEST_F(CodeListsTest, UpgradeFromBeforeTheListsFillsThemAll)
{
    QString before;
    // Stops at the first MERGE into a MYDATA_ table, leaving in before the heading of the section
    // that holds it, without its '#'.
    for (const QString &raw : LoadConvData()) {
        const QString line = TrimScriptLine(raw);
        if (line.startsWith(QLatin1Char('#')))
            before = line.mid(1);
        else if (line.startsWith(u"MERGE INTO MYDATA_"_s))
            break;
    }
    ASSERT_FALSE(before.isEmpty());
    for (const TCodeListCase &list : CodeListCases)
        exec(u"DELETE FROM "_s + QLatin1String(list.Table));
    // With the tables emptied and this version stored, the database looks as it did before that
    // section ran, so the conversion has to run it and those after it.
    exec(u"UPDATE APPINFO SET PRM_VALUE = '%1' WHERE PRM_NAME = 'DBVERSION'"_s.arg(before));

    TConvForm form;
    ASSERT_TRUE(form.RunConversion()) << form.Messages.join(u"\n"_s).toStdString();

    for (const TCodeListCase &list : CodeListCases) {
        SCOPED_TRACE(list.Table);
        std::set<QString> expected, stored;
        for (const auto &entry : ExpectedCodes(list))
            expected.insert(entry.first);
        for (const auto &entry : rows(list))
            stored.insert(entry.first);
        // Only codes are compared here; names and types are checked list by list in the tests
        // above.
        EXPECT_EQ(stored, expected);
    }
}

// The percent lists carry the platform's rate where its list gives one; amounts have none.
struct TRateCase
{
    const char *Table;
    const char *Prefix;
    const char *Code;
    // Empty means the column must be NULL, which is not the same as a rate of 0: TPC code 5
    // expects 0 and code 6 expects NULL.
    std::optional<double> Rate;
};

class CodeRate : public CodeListsTest, public ::testing::WithParamInterface<TRateCase>
{
};

TEST_P(CodeRate, NewDatabaseHoldsThePlatformsRate)
{
    const TRateCase &rate = GetParam();
    // The prefix fills both column names, so HPC reads HPC_VALUE where HPC_CODE equals the case's
    // code.
    const QVariant value = fb::SelectValue(DataMod->IBTransaction,
        u"SELECT %1_VALUE FROM %2 WHERE %1_CODE = :C"_s.arg(
            QLatin1String(rate.Prefix), QLatin1String(rate.Table)),
        { { u"C"_s, QLatin1String(rate.Code) } });
    if (rate.Rate)
        EXPECT_DOUBLE_EQ(value.toDouble(), *rate.Rate);
    else
        EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(MyData, CodeRate,
    ::testing::Values(TRateCase { "MYDATA_HELDPERCENTCATEGORY", "HPC", "1", 15 },
        TRateCase { "MYDATA_HELDPERCENTCATEGORY", "HPC", "2", 20 },
        TRateCase { "MYDATA_HELDPERCENTCATEGORY", "HPC", "3", 20 },
        TRateCase { "MYDATA_HELDPERCENTCATEGORY", "HPC", "4", 3 },
        TRateCase { "MYDATA_HELDPERCENTCATEGORY", "HPC", "11", std::nullopt },
        TRateCase { "MYDATA_HELDPERCENTCATEGORY", "HPC", "18", 5 },
        TRateCase { "MYDATA_TAXESPERCENTCATEGORY", "TPC", "3", 4 },
        TRateCase { "MYDATA_TAXESPERCENTCATEGORY", "TPC", "5", 0 },
        TRateCase { "MYDATA_TAXESPERCENTCATEGORY", "TPC", "6", std::nullopt },
        TRateCase { "MYDATA_STAMPDUTYPERCENTCATEGORY", "SPC", "1", 1.2 },
        TRateCase { "MYDATA_STAMPDUTYPERCENTCATEGORY", "SPC", "2", 2.4 },
        TRateCase { "MYDATA_STAMPDUTYPERCENTCATEGORY", "SPC", "3", 3.6 },
        TRateCase { "MYDATA_STAMPDUTYPERCENTCATEGORY", "SPC", "4", 0 }),
    [](const ::testing::TestParamInfo<TRateCase> &info) {
        // The code is part of the name because a prefix occurs in several cases and test names
        // must be unique, as in HPC_11.
        return std::string(info.param.Prefix) + "_" + info.param.Code;
    });

} // namespace
