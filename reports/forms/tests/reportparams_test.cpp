/*
 * Checks how typed report parameters are brought to one stored form per type, first through the
 * plain function, then through a table attached to the form, where the same rules act on its VALUE
 * field. The last test follows the hook through which the report list gets its parameter window.
 */
#include <reports/forms/ReportFormsRegistration.h>
#include <reports/forms/ReportParamsFrm.h>

#include <framework/output/ReportListForm.h>

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Type picks the reading: 0 text as typed, 1 integer, 2 number with two decimals, 3 date, 4 time.
// Stored counts only when Ok is true.
struct ParamCase
{
    int Type;
    QString Typed;
    QString Stored;
    bool Ok;
};

class NormalizeParamTest : public testing::TestWithParam<ParamCase>
{
};

TEST_P(NormalizeParamTest, StoresTheValueInItsTypesForm)
{
    const ParamCase &test = GetParam();
    bool ok = false;
    const QString stored = NormalizeParamValue(test.Type, test.Typed, &ok);
    EXPECT_EQ(ok, test.Ok) << test.Typed.toStdString();
    if (test.Ok) {
        EXPECT_EQ(stored, test.Stored);
    }
}

// Point and comma both serve as separator, so 3,75 gives 3.75, but 1.234,5 with both is refused.
// As a time, 9.5 means hour 9 and minute 5, giving 09:05:00.
INSTANTIATE_TEST_SUITE_P(
    TypedValues, NormalizeParamTest,
    testing::Values(ParamCase{2, u"12.5"_s, u"12.50"_s, true}, ParamCase{2, u"3,75"_s, u"3.75"_s, true},
                    ParamCase{2, u"-7"_s, u"-7.00"_s, true}, ParamCase{2, u"1.234,5"_s, {}, false},
                    ParamCase{2, u"abc"_s, {}, false}, ParamCase{1, u" 42 "_s, u"42"_s, true},
                    ParamCase{1, u"4.2"_s, {}, false}, ParamCase{3, u"1.3.2024"_s, u"01/03/2024"_s, true},
                    ParamCase{3, u"15,12,2023"_s, u"15/12/2023"_s, true}, ParamCase{3, u"31.2.2024"_s, {}, false},
                    ParamCase{4, u"9.5"_s, u"09:05:00"_s, true}, ParamCase{4, u"23,59,30"_s, u"23:59:30"_s, true},
                    ParamCase{4, u"25.00"_s, {}, false}, ParamCase{0, u"ΑΒ*"_s, u"ΑΒ*"_s, true}));

TEST(ReportParamsFrmTest, TheGridStoresNormalisedValuesAndRefusesUnreadableOnes)
{
    TReportParamsFrm form;
    TdxMemData *table = TReportParamsFrm::CreateParamTable(&form);
    table->Open();
    table->Append();
    table->FieldByName(u"AA"_s).SetComputedValue(1);
    table->FieldByName(u"DESC"_s).SetComputedValue(u"Ποσό"_s);
    table->FieldByName(u"TYPE"_s).SetAsInteger(2);
    table->Post();
    // The row is added before the form gets the table, since afterwards an Append falls back to
    // browse mode without a new row.
    form.SetParamTable(table);
    EXPECT_EQ(form.windowTitle(), u"Ορισμός Παραμέτρων");

    table->Edit();
    table->FieldByName(u"VALUE"_s).SetText(u"3,75"_s);
    EXPECT_EQ(table->FieldByName(u"VALUE"_s).AsString(), u"3.75");
    EXPECT_THROW(table->FieldByName(u"VALUE"_s).SetText(u"τρία"_s), DataSetError);
    EXPECT_EQ(table->FieldByName(u"VALUE"_s).AsString(), u"3.75");
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();

    // Moving below the last row adds no parameter.
    table->Append();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 1);
}

TEST(ReportParamsFrmTest, BecomesTheParameterWindowOfTheReportList)
{
    const TScopedHook editor{TReportListForm::DefaultParameterEditor()};
    InstallReportFormsHooks();
    ASSERT_TRUE(TReportListForm::DefaultParameterEditor());
    // The call to target gives null unless the hook holds exactly this function pointer type, so a
    // lambda wrapper would fail here. The null test must come before the dereference.
    const auto *installed = TReportListForm::DefaultParameterEditor()
                                .target<bool (*)(QList<TReportParamValue> &, QWidget *)>();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(*installed, &TReportParamsFrm::EditReportParams);
}

} // namespace
