/*
 * Checks what the driver factory builds once the serial fiscal drivers are registered with it.
 * Each test takes a hook on the shared factory, registers the drivers, creates them by code and
 * compares the status and settings a new driver shows before its device is started. The first test
 * walks a table of models and then compares class names with the Samsung model table; the second
 * looks closely at the Sharp driver, whose line settings differ from the rest.
 */
#include "devices/drivers/fiscal/serial/SamsungFiscalDM.h"
#include "devices/drivers/fiscal/serial/SerialRegistration.h"
#include "devices/drivers/fiscal/serial/SharpER455DM.h"
#include "devices/fiscal/T_PointOfSalesDM.h"

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

namespace {

TEST(SerialFiscalRegistration, EveryCodeMakesItsModel)
{
    const TScopedHook factoryHook{FiscalDriverFactory()};
    EXPECT_TRUE(RegisterSerialFiscalDrivers(FiscalDriverFactory()));
    struct Case
    {
        qint32 code;
        const char *modelName;
        quint8 mode;
        quint8 paramFormKind;
        qint32 printWidth;
        qint32 departments;
        int baudIndex; // -1: no default settings
    };
    const Case cases[] = {
        {127, "SAM4S ER-420M Fiscal", 2, 7, 24, 36, 6},
        {26, "SAM4S ER-420M On-Line", 1, 7, 24, 36, 6},
        {27, "SAM4S ER-420M Batch", 0, 7, 24, 36, 6},
        {137, "SAM4S ER-420M ver3.1 Fiscal", 2, 7, 24, 36, 6},
        {128, "SAM4S ER-5240 Fiscal", 2, 7, 24, 36, 6},
        {135, "SAM4S ER-380 Fiscal", 2, 7, 24, 36, 6},
        {145, "SAM4S ER-380 Fiscal (2011)", 2, 7, 24, 36, 6},
        {155, "SAM4S ER-230 EJ Fiscal", 2, 7, 32, 30, 6},
        {134, "FASY FPU", 2, 0, 30, 250, 7},
        {143, "Epson Fiscal FP81F", 2, 4, 32, 99, 9},
        {6, "DATA PROCESS 4000 On-Line", 1, 0, 0, 0, 6},
        {158, "Proline iPalm Fiscal", 2, 15, 0, 60, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FiscalDriverFactory().Availability(c.code), TDriverAvailability::Available);
        const std::unique_ptr<T_PointOfSalesDM> driver = FiscalDriverFactory().Create(c.code);
        // An ASSERT, because the lines below use the pointer. It leaves the whole test, so the
        // remaining codes go unchecked after a null driver.
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->Status().ModelName, QString::fromUtf8(c.modelName));
        EXPECT_EQ(driver->Settings().Mode, c.mode);
        EXPECT_EQ(driver->Status().ParamFormKind, c.paramFormKind);
        EXPECT_EQ(driver->Status().PrintWidth, c.printWidth);
        EXPECT_EQ(driver->Status().DepartmentCount, c.departments);
        if (c.baudIndex < 0) {
            EXPECT_TRUE(driver->Status().DefaultParams.isEmpty());
        } else {
            // The size comes first, since at() needs an index inside the array. Byte 1 holds the
            // baud index; byte 3 is 1 here but 0 for the Sharp register, which runs 7 data bits.
            ASSERT_EQ(driver->Status().DefaultParams.size(), 16);
            EXPECT_EQ(quint8(driver->Status().DefaultParams.at(1)), c.baudIndex);
            EXPECT_EQ(driver->Status().DefaultParams.at(3), 1);
            EXPECT_EQ(driver->Status().DefaultParams.at(4), 1);
        }
    }
    for (const TSamsungModel &model : SamsungModels())
        EXPECT_EQ(FiscalDriverFactory().ClassName(model.Code), QString::fromLatin1(model.ClassName)) << model.Code;
}

TEST(SerialFiscalRegistration, TheSharpRegisterRunsSevenBitsOddParityOnTerminalOne)
{
    const TScopedHook factoryHook{FiscalDriverFactory()};
    EXPECT_TRUE(RegisterSerialFiscalDrivers(FiscalDriverFactory()));
    const std::unique_ptr<T_PointOfSalesDM> driver = FiscalDriverFactory().Create(13);
    ASSERT_NE(dynamic_cast<TSharpER455BatchDM *>(driver.get()), nullptr);
    // metaObject() names the nearest class that has Q_OBJECT, so this also fails if the driver
    // class lacks the macro and reports its base instead.
    EXPECT_STREQ(driver->metaObject()->className(), FiscalDriverFactory().ClassName(13).toLatin1().constData());
    EXPECT_EQ(driver->Status().ModelName, QStringLiteral("SHARP ER-455 Batch"));
    EXPECT_EQ(driver->Settings().Mode, 0);
    EXPECT_EQ(driver->Status().ParamFormKind, 6);
    // COM1, baud index 6, odd parity, 7 data bits, stop-bit code 1, terminal 1 in byte 10.
    EXPECT_EQ(driver->Status().DefaultParams, QByteArray::fromHex("00060100010000000000010000000000"));
    // The static_cast relies on the dynamic_cast asserted above. Terminal number -1 means that the
    // device has not been started, though the default settings already name terminal 1.
    const auto &sharp = static_cast<const TSharpER455BatchDM &>(*driver);
    EXPECT_EQ(sharp.TerminalNumber, -1);
    EXPECT_EQ(sharp.ExchangeState, 0);
}

} // namespace
