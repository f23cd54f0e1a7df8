/*
 * Tests how model codes lead to drivers, to lists of models and to parameter dialogs. A code is
 * unknown when the tables lack it, not available while no driver is registered for it, and
 * available afterwards. The lists and the dialogs depend on what the registered driver says of
 * itself, so the tests register fakes with chosen modes and kinds. The registries belong to the
 * whole program, and the fixture therefore holds a hook on each one a test may change.
 */
#include "FakeDrivers.h"

#include <devices/fiscal/TNonePosDM.h>
#include <devices/holders/DevicePrm.h>
#include <devices/holders/DevicesRegistration.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/ParamForms.h>
#include <devices/holders/T_TerminalDeviceDM.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// The program's factories and dialog registries, each test registering what it needs.
class DriverFactoryTest : public ::testing::Test
{
protected:
    // One hook for each global registry; a test that changes a further one needs a hook here too,
    // or its changes would reach the tests after it.
    const TScopedHook<TFiscalDriverFactory> fiscal{FiscalDriverFactory()};
    const TScopedHook<TTerminalDriverFactory> terminals{TerminalDriverFactory()};
    const TScopedHook<TParamFormRegistry> fiscalForms{FiscalParamForms()};
    const TScopedHook<TParamFormRegistry> terminalForms{TerminalParamForms()};
};

// A model code with the state expected once drivers for 1 and 254 are registered.
struct AvailabilityCase
{
    qint32 Code;
    TDriverAvailability Expected;
};

class FiscalModelCodes : public DriverFactoryTest, public ::testing::WithParamInterface<AvailabilityCase>
{
};

// 1 and 254 are registered by the fixture below; every other known code waits for its driver.
TEST_P(FiscalModelCodes, KnowTheWholeTable)
{
    FiscalDriverFactory().Register(1, FakePosMaker(QStringLiteral("Proline"), 0));
    FiscalDriverFactory().Register(254, FakePosMaker(QStringLiteral("Test"), 2));
    EXPECT_EQ(FiscalDriverFactory().Availability(GetParam().Code), GetParam().Expected);
    // Create and Availability must agree: a driver comes back exactly for the available codes.
    EXPECT_EQ(FiscalDriverFactory().Create(GetParam().Code) != nullptr,
              GetParam().Expected == TDriverAvailability::Available);
}

// The codes sit at the edges of the table's ranges and at its gaps: 28 is known and 29 is not, 44
// is the last before a gap, and 113 and 169 are each followed by an unknown code.
INSTANTIATE_TEST_SUITE_P(
    Codes, FiscalModelCodes,
    ::testing::Values(AvailabilityCase{0, TDriverAvailability::Unknown},
                      AvailabilityCase{1, TDriverAvailability::Available},
                      AvailabilityCase{28, TDriverAvailability::NotAvailable},
                      AvailabilityCase{29, TDriverAvailability::Unknown},
                      AvailabilityCase{44, TDriverAvailability::NotAvailable},
                      AvailabilityCase{45, TDriverAvailability::Unknown},
                      AvailabilityCase{100, TDriverAvailability::NotAvailable},
                      AvailabilityCase{113, TDriverAvailability::NotAvailable},
                      AvailabilityCase{114, TDriverAvailability::Unknown},
                      AvailabilityCase{169, TDriverAvailability::NotAvailable},
                      AvailabilityCase{170, TDriverAvailability::Unknown},
                      AvailabilityCase{254, TDriverAvailability::Available},
                      AvailabilityCase{255, TDriverAvailability::Unknown}));

TEST_F(DriverFactoryTest, TablesHoldEveryModelOnce)
{
    std::set<qint32> fiscalCodes;
    // insert reports false for a code already in the set, so a code listed twice fails and is
    // named in the message.
    for (const TDriverModel &model : FiscalDriverModels())
        EXPECT_TRUE(fiscalCodes.insert(model.Code).second) << model.Code;
    // The sum of 113 agrees with codes 1 to 44 without 29 (43), the single 100, 101 to 169 without
    // 114 (68) and the single 254.
    EXPECT_EQ(fiscalCodes.size(), 43u + 1u + 68u + 1u);
    EXPECT_EQ(FiscalDriverFactory().ClassName(254), QStringLiteral("TTestPosDM"));
    EXPECT_EQ(FiscalDriverFactory().ClassName(100), QStringLiteral("TNonePosDM"));
    std::set<qint32> terminalCodes;
    for (const TDriverModel &model : TerminalDriverModels())
        terminalCodes.insert(model.Code);
    // Comparing whole sets fails for a missing code as well as for an extra one.
    EXPECT_EQ(terminalCodes, (std::set<qint32>{1001, 1011, 1101, 1110, 1401, 1701}));
}

TEST_F(DriverFactoryTest, CodesOutsideTheTablesAreRefused)
{
    TFakeTerminal fake;
    // Code 29 is not in the table, which makes the result false for the whole list, but the entry
    // after it must still be handled.
    EXPECT_FALSE(registerFiscalDrivers({{29, FakePosMaker(QStringLiteral("Ghost"), 0)},
                                        {100, [] { return std::make_unique<TNonePosDM>(); }}}));
    EXPECT_EQ(FiscalDriverFactory().Availability(29), TDriverAvailability::Unknown);
    EXPECT_EQ(FiscalDriverFactory().Availability(100), TDriverAvailability::Available)
        << "the valid codes of the list are registered all the same";
    EXPECT_FALSE(registerTerminalDrivers({{1002, FakeTerminalMaker(fake)}}));
    EXPECT_TRUE(registerTerminalDrivers({{1401, FakeTerminalMaker(fake)}}));
    // An empty maker is refused, so the model stays known but not available and is not offered
    // without a driver.
    EXPECT_FALSE(TerminalDriverFactory().Register(1011, nullptr));
    EXPECT_EQ(TerminalDriverFactory().Availability(1011), TDriverAvailability::NotAvailable);
}

TEST_F(DriverFactoryTest, ModelListsHoldTheAvailableModelsOfTheKindsAskedFor)
{
    // The number after each name is the driver's mode, by which BuildModelList chooses: 2 for the
    // first list below, 0 and 1 for the second. The registration order differs from the expected
    // one, so the sorting is tested too.
    registerFiscalDrivers({{100, [] { return std::make_unique<TNonePosDM>(); }},
                           {1, FakePosMaker(QStringLiteral("Proline 1000"), 0)},
                           {17, FakePosMaker(QStringLiteral("Sarema On-Line"), 1)},
                           {107, FakePosMaker(QStringLiteral("proline fiscal"), 2)},
                           {110, FakePosMaker(QStringLiteral("Eutron"), 2)},
                           {254, FakePosMaker(QStringLiteral("Δοκιμαστικό"), 2)},
                           // a model whose driver fails to build is skipped
                           {120, [] () -> std::unique_ptr<T_PointOfSalesDM> { throw std::runtime_error("no"); }}});
    // The name is taken from the driver itself, so the expected text follows it if it changes.
    const TNonePosDM none;
    QString printers;
    BuildModelList({2}, printers);
    // By name regardless of case, in the locale's order: marks, Latin, Greek.
    const QString expected = QStringLiteral("100=") + none.Status().ModelName
                             + QStringLiteral("\r\n110=Eutron\r\n107=proline fiscal\r\n254=Δοκιμαστικό\r\n");
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(printers.toStdString(), expected.toStdString());
    QString registers;
    BuildModelList({0, 1}, registers);
    EXPECT_EQ(registers.toStdString(), std::string("1=Proline 1000\r\n17=Sarema On-Line\r\n"));
    // Starts with old text to show that the list is replaced, not extended: no driver has mode 5,
    // so the result must be empty.
    QString nothing = QStringLiteral("old");
    BuildModelList({5}, nothing);
    EXPECT_TRUE(nothing.isEmpty());
}

TEST_F(DriverFactoryTest, NamesDifferingInCaseSortWithoutRegardToCase)
{
    // Registered with the name that sorts first at the end, so that the order of the codes would
    // give a different list.
    registerFiscalDrivers({{101, FakePosMaker(QStringLiteral("beta"), 2)},
                           {102, FakePosMaker(QStringLiteral("Beta"), 2)},
                           {103, FakePosMaker(QStringLiteral("Alpha"), 2)}});
    QString list;
    BuildModelList({2}, list);
    const QStringList lines = list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("103=Alpha"));
    // "beta" and "Beta" are equal without regard to case, so either may come first. The line must
    // only end in "eta", and the next check makes sure that both are listed.
    EXPECT_TRUE(lines[1].startsWith(u"10") && lines[1].endsWith(u"eta")) << lines[1].toStdString();
    EXPECT_NE(lines[1], lines[2]);
}

// Dialogs that record the holder they were made for.
class KindDialog final : public T_ModalForm
{
public:
    KindDialog(int kind, T_TerminalDeviceDM &holder) : Kind(kind), Holder(&holder) {}
    int Kind;
    T_TerminalDeviceDM *Holder;
};

// The kind is captured by value because the registry calls the maker after this function has
// returned.
TParamFormRegistry::Maker KindMaker(int kind)
{
    return [kind](T_TerminalDeviceDM &holder) { return std::make_unique<KindDialog>(kind, holder); };
}

TEST_F(DriverFactoryTest, FiscalDialogFollowsTheModelsParamFormKind)
{
    FiscalParamForms().Register(0, KindMaker(0));
    FiscalParamForms().Register(3, KindMaker(3));
    // The last number of each entry is the dialog kind: 3 has a dialog registered above, 16 lies
    // beyond the range, and 13 lies within it but has no dialog.
    registerFiscalDrivers({{110, FakePosMaker(QStringLiteral("Micrelec"), 2, 3)},
                           {111, FakePosMaker(QStringLiteral("Odd"), 2, 16)},
                           {112, FakePosMaker(QStringLiteral("Posiflex"), 2, 13)}});
    EXPECT_EQ(CreateFiscalParamForm(nullptr), nullptr);
    T_TerminalDeviceDM holder;
    // Only the model code is set and the holder is never activated: the dialog is found from the
    // code alone, so one holder serves all cases by changing it.
    holder.ModelCode = 110;
    auto form = CreateFiscalParamForm(&holder);
    ASSERT_NE(form, nullptr);
    // The cast relies on the registrations above, which make a KindDialog for this kind.
    EXPECT_EQ(static_cast<KindDialog &>(*form).Kind, 3);
    EXPECT_EQ(static_cast<KindDialog &>(*form).Holder, &holder);
    // A model without driver has kind 0: the general form.
    holder.ModelCode = 114;
    form = CreateFiscalParamForm(&holder);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(static_cast<KindDialog &>(*form).Kind, 0);
    holder.ModelCode = 111;
    EXPECT_EQ(CreateFiscalParamForm(&holder), nullptr) << "kinds above 15 have no dialog";
    holder.ModelCode = 112;
    EXPECT_EQ(CreateFiscalParamForm(&holder), nullptr) << "no dialog registered for kind 13";
}

TEST_F(DriverFactoryTest, TerminalDialogFollowsTheDriversKind)
{
    InstallDevicesHooks();
    // Registered on purpose although it must not be used: the check for kind 2 below would
    // otherwise prove only that its dialog is missing.
    TerminalParamForms().Register(2, KindMaker(2));
    TerminalParamForms().Register(5, KindMaker(5));
    TFakeTerminal fake;
    registerTerminalDrivers({{1401, FakeTerminalMaker(fake)}});
    T_TerminalDeviceDM holder;
    holder.ModelCode = 1401;
    EXPECT_EQ(CreateTerminalParamForm(nullptr), nullptr);

    auto general = CreateTerminalParamForm(&holder);
    // The type is checked at run time first, and a failure ends the test, so the static cast after
    // it is sound.
    ASSERT_NE(dynamic_cast<T_DevicePrm *>(general.get()), nullptr) << "kind 0 is the general dialog";
    EXPECT_EQ(static_cast<T_DevicePrm &>(*general).Device, &holder);

    // The maker refers to this fake, so the next driver built has the new kind without a new
    // registration. The changed dialog shows that the kind is asked from a newly built driver at
    // each call.
    fake.Kind = 5;
    auto checker = CreateTerminalParamForm(&holder);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(static_cast<KindDialog &>(*checker).Kind, 5);

    fake.Kind = 2;
    EXPECT_EQ(CreateTerminalParamForm(&holder), nullptr) << "kind 2 has no dialog whatever is registered";
    // Unlike 2, an ordinary kind: it gives nothing just because the test registered no dialog for
    // it.
    fake.Kind = 4;
    EXPECT_EQ(CreateTerminalParamForm(&holder), nullptr) << "no dialog registered for kind 4";
}

} // namespace
