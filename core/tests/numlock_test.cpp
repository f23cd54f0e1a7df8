#include <core/appfolder.h>
#include <core/forms/NumLock.h>
#include <core/text/debugtrace.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Collects the debug trace in a folder of its own and leaves debug mode off.
class NumLockTrace : public testing::Test
{
protected:
    NumLockTrace()
        : m_previousFolder(ProgramFolder())
    {
        SetProgramFolder(m_dir.path());
        WriteDebugTraceFile();
        SetDebugSwitch(true);
    }
    ~NumLockTrace() override
    {
        WriteDebugTraceFile();
        SetDebugSwitch(false);
        SetProgramFolder(m_previousFolder);
    }

    QTemporaryDir m_dir;
    QString m_previousFolder;
};

// A display of its own: an Xvfb server, which starts with Num Lock off.
class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // -displayfd prints the display number once the server accepts clients; -noreset keeps
        // the keyboard state when the last client leaves, as a session's other clients do.
        m_server.start(xvfb,
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("64x64x24") });
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(20000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        m_name = ':' + number.trimmed();
    }
    ~XvfbDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(20000);
    }

    const QByteArray &name() const { return m_name; }

    // Whether Num Lock is locked on the display's core keyboard.
    bool numLockOn() const
    {
        int event = 0;
        int error = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        int reason = 0;
        Display *display = XkbOpenDisplay(m_name.constData(), &event, &error, &major, &minor, &reason);
        if (!display)
            return false;
        XkbStateRec state {};
        XkbGetState(display, XkbUseCoreKbd, &state);
        const unsigned int mask = XkbKeysymToModifiers(display, XK_Num_Lock);
        XCloseDisplay(display);
        return mask != 0 && (state.locked_mods & mask) == mask;
    }

private:
    QProcess m_server;
    QByteArray m_name;
};

TEST(NumLock, SwitchesNumLockOnThroughXkb)
{
    XvfbDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    ASSERT_FALSE(display.numLockOn());

    TNumLockSwitch numLock(display.name());
    EXPECT_TRUE(numLock.SwitchOn());
    EXPECT_TRUE(display.numLockOn());

    // Already on: it stays on.
    EXPECT_TRUE(numLock.SwitchOn());
    EXPECT_TRUE(display.numLockOn());
}

TEST_F(NumLockTrace, WithoutX11ItDoesNothingAndSaysSoOnce)
{
    // A display number no server listens on.
    TNumLockSwitch numLock(QByteArrayLiteral(":4093"));

    EXPECT_FALSE(numLock.SwitchOn());
    EXPECT_FALSE(numLock.SwitchOn());

    const QString trace = DebugTraceBuffer();
    EXPECT_EQ(trace.count(QStringLiteral("SetNumLockOn: ")), 1) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("no X11 display"))) << trace.toStdString();
}

} // namespace
