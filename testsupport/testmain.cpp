// The main of every test binary: a QApplication on the offscreen platform, so
// that forms and message boxes can be created without a desktop.
#include <core/security/FailedLogins.h>
#include <core/ui/MessageAnswerer.h>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Each test starts with no failed log-in counted; the wait before a log-in is
// not waited in the suite (a test of the wait puts a clock of its own there).
class TFreshFailedLogins final : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { FailedLogins().Clear(); }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A message box that no test answers fails the test at once instead of
    // waiting for a user who is not there.
    MessageAnswerer::setNonInteractive(true);
    LoginWait() = [](std::chrono::milliseconds) { };
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshFailedLogins);
    MessageAnswerer::setUnansweredHandler([](const MessageRequest &request) {
        ADD_FAILURE() << "unanswered message box \"" << request.caption.toStdString() << "\": "
                      << request.text.toStdString();
    });
    return RUN_ALL_TESTS();
}
