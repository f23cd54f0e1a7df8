// The POS keyboard drivers: key remapping through the key hook, card text, serial frames.
#include "../PosKeyboards.h"

#include <core/appfolder.h>
#include <core/text/WindowsKeys.h>
#include <core/text/debugtrace.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/station/KeyMessageHook.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A focused line edit that notes the keys posted to it as our own keys.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        QApplication::processEvents();
        edit.installEventFilter(&recorder);
    }

    // Presses keys through the installed hooks as the key filter would; the codes they left.
    static QList<int> Press(std::initializer_list<int> codes)
    {
        QList<int> left;
        for (const int code : codes)
            left << TKeyMessageHook::Deliver(code, nullptr);
        return left;
    }
    // The codes posted to the focused window since the last call (presses only).
    QList<int> Posted()
    {
        QApplication::processEvents();
        return std::exchange(recorder.Codes, {});
    }

    struct TRecorder final : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                if (const auto *own = dynamic_cast<const TWindowsKeyEvent *>(event))
                    Codes << own->WindowsCode();
            return false;
        }
        QList<int> Codes;
    } recorder;
    QLineEdit edit;
};

// A fake pair of OPOS devices that opens as told.
class TFakeOpos final : public TTecOposDevices
{
public:
    explicit TFakeOpos(TFakeOpos **made) { *made = this; }
    int OpenKeylock(const QString &name) override { return name == QStringLiteral("PKBST") ? 0 : 1; }
    int OpenCardReader(const QString &name, int timeout) override
    {
        return name == QStringLiteral("MCRST") && timeout == 100 ? 0 : 1;
    }
};

TEST_F(KeyboardTest, TecShiftSequencesBecomeTheirKeys)
{
    TTecSt5500DM tec;
    EXPECT_FALSE(tec.CardReaderOpen); // no OPOS here: keys only
    EXPECT_EQ(Press({16, 0x33}), (QList<int>{0, 0}));
    EXPECT_EQ(Posted(), QList<int>{0xfa});
    // A key the table does not know passes unchanged and clears the flag.
    EXPECT_EQ(Press({16, 0x39, 0x33}), (QList<int>{0, 0x39, 0x33}));
    EXPECT_EQ(Posted(), QList<int>());
    EXPECT_EQ(Press({16}), QList<int>{0});
    EXPECT_TRUE(tec.ShiftSeen);
}

TEST_F(KeyboardTest, PrehPrefixesAndKeylock)
{
    TPrehMC84DM preh;
    EXPECT_EQ(Press({0xc0, 0x43, 0x34}), (QList<int>{0, 0, 0}));
    EXPECT_EQ(preh.KeyCount, 4);
    EXPECT_EQ(Press({0xc0, 0x45}), (QList<int>{0, 0}));
    EXPECT_EQ(Posted(), QList<int>{0x7d});
    EXPECT_EQ(Press({0xc0, 0x41, 0x44}), (QList<int>{0, 0, 0}));
    EXPECT_EQ(Posted(), QList<int>{0x7c});
    EXPECT_EQ(Press({0x41}), QList<int>{0x41});
}

TEST_F(KeyboardTest, PosiflexKeypadFunctionKeysAndCardData)
{
    QTemporaryDir folder;
    const QString oldFolder = ProgramFolder();
    SetProgramFolder(folder.path());
    SetDebugSwitch(true);
    {
        TPosiflex2100DM posiflex;
        Press({0x37});
        EXPECT_EQ(Posted(), QList<int>{0x67});
        EXPECT_EQ(Press({16, 0x42}), (QList<int>{0, 0}));
        EXPECT_EQ(Posted(), QList<int>{0x71});
        EXPECT_EQ(TKeyMessageHook::DeliverRelease(16, nullptr), 16); // not swallowed, not passed on
        EXPECT_FALSE(posiflex.ShiftDown);
        // Shift+5 starts card data: letters pass as they are until Shift+/.
        Press({16, 0x35});
        Posted();
        EXPECT_TRUE(posiflex.CardData);
        EXPECT_EQ(Press({0x42}), QList<int>{0x42});
        Press({0xbf});
        EXPECT_FALSE(posiflex.CardData);
        TKeyMessageHook::DeliverRelease(16, nullptr);
        // Caps Lock on: a letter without Shift becomes an F-key, with Shift it stays.
        Press({20, 0x41});
        EXPECT_EQ(Posted(), QList<int>{0x70});
        EXPECT_EQ(Press({16, 0x41}), (QList<int>{0, 0x41}));
    }
    SetDebugSwitch(false);
    SetProgramFolder(oldFolder);
    QFile trace(QDir(folder.path()).filePath(QStringLiteral("KB2100.DBG")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(trace.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("WM_KEYDOWN 55")));
    EXPECT_TRUE(text.contains(QStringLiteral("WM_KEYDOWN **"))); // card data never written down
    EXPECT_EQ(trace.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(KeyboardTest, HooksNestAndUnwindInReverseOrder)
{
    QList<int> earlier;
    TKeyMessageHook first([&earlier](int &code, QObject *) { earlier << code; }, {});
    {
        auto preh = std::make_unique<TPrehMC84DM>();
        auto webPrime = std::make_unique<TKeyboardWebPrS>();
        Press({0x41});
        EXPECT_EQ(earlier, QList<int>{0x41}); // through both drivers to the first hook
        webPrime.reset();
        preh.reset();
    }
    EXPECT_EQ(TKeyMessageHook::Current(), &first);
}

TEST_F(KeyboardTest, TecCardReadTypesItsTextIntoTheFocusedWindow)
{
    EXPECT_EQ(TTecSt5500DM::CardText(QStringLiteral("4111"), QStringLiteral("X2512")), QStringLiteral(";4111=02512?"));
    EXPECT_EQ(TTecSt5500DM::CardText(QString(), QString()), QStringLiteral(";=0?"));
    TFakeOpos *opos = nullptr;
    const TScopedHook<std::function<std::unique_ptr<TTecOposDevices>()>> loader{
        TecOposLoader(), [&opos] { return std::make_unique<TFakeOpos>(&opos); }};
    TTecSt5500DM tec;
    ASSERT_TRUE(tec.KeylockOpen && tec.CardReaderOpen);
    opos->OnCardData(QStringLiteral("4111"), QStringLiteral("X2512"));
    EXPECT_EQ(edit.text(), QStringLiteral(";4111=02512?"));
    // The hook is back: Shift sequences are remapped again.
    EXPECT_EQ(Press({16, 0x31}), (QList<int>{0, 0}));
    EXPECT_EQ(Posted(), QList<int>{0xf8});
}

TEST_F(KeyboardTest, Skb93FramesPressTheirKeys)
{
    TProlineSKB93DM skb;
    struct Case
    {
        QByteArray arrival;
        QList<int> codes;
        QByteArray left;
    };
    const Case cases[] = {
        {"\x02" "65\x03", {65}, {}},
        {"\x02" "65\x03\x02" "66\x03", {65, 66}, {}},
        {"\x02" "6", {}, "\x02" "6"},
        {"7\x03", {67}, {}}, // the rest of the frame above
        {"\x02" "AB\x03\x02" "13\x03", {13}, {}},
        {"9\x03\x02" "70\x03", {70}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arrival.constData());
        skb.Buffer += c.arrival;
        EXPECT_EQ(skb.TakeFrames(), c.codes);
        EXPECT_EQ(skb.Buffer, c.left);
    }
}

TEST(KeyboardModels, EveryModelIsRegistered)
{
    TPeripheralRegistry registry;
    RegisterKeyboardDrivers(registry);
    T_PointOfSalesDM *none = nullptr;
    for (const TKeyboardModel &model : KeyboardModels()) {
        const auto keyboard = registry.Keyboards.at(model.Code)(*none);
        EXPECT_STREQ(keyboard->metaObject()->className(), model.ClassName);
    }
}

} // namespace
