/*
 * Tests the message box routines in two ways. Tests on the plain fixture mostly install an
 * answerer, which receives the request and returns a button, so that the request can be compared
 * without a box. Tests on the derived fixture open real boxes, and as a modal call blocks until
 * its box closes, the keys and checks are queued on a timer before the call. The title, the timer
 * interval and the non-interactive flag are shared by the whole process, so the fixtures put them
 * back after each test.
 */
#include <core/ui/Dlg2Frm.h>
#include <core/ui/Dlg3Frm.h>
#include <core/ui/Dlgs.h>
#include <core/data/EAbort.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/UnansweredMessageError.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

const QString Title = QStringLiteral("Hestova");

// The application title and the message timers as each test expects them.
class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedTitle = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(Title);
    }
    void TearDown() override
    {
        QGuiApplication::setApplicationDisplayName(m_savedTitle);
        // A test may shorten the interval, and the test of the 7500 default would fail if the
        // shorter one stayed in force.
        SetMessageTimerInterval(7500);
    }

private:
    QString m_savedTitle;
};

// Boxes really shown on the offscreen screen, driven by key presses.
class ShownMessageBoxTest : public MessageBoxTest
{
protected:
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        m_wasNonInteractive = MessageAnswerer::nonInteractive();
        // With the flag on and no answerer installed, the routines throw instead of showing a box.
        MessageAnswerer::setNonInteractive(false);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base class last.
        MessageAnswerer::setNonInteractive(m_wasNonInteractive);
        MessageBoxTest::TearDown();
    }

    // Opens a box through open() and hands it to act once it is on screen; a
    // box still open after five seconds is closed as a failure.
    static int withOpenBox(const std::function<int()> &open, const std::function<void(QDialog &)> &act)
    {
        bool acted = false;
        // Queued before open(), which does not return while the box is up. The box's own event
        // loop then runs this as soon as it starts.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no message box on screen";
                return;
            }
            acted = true;
            act(*box);
        });
        // Being local, the timer is destroyed and so stopped when the helper returns, and cannot
        // hit a later box.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the message box did not close";
                // Ends the modal loop so that open() returns and the remaining tests can run.
                box->done(-1);
            }
        });
        watchdog.start(5000);
        const int result = open();
        // Catches a call that came back without its box ever having been seen.
        EXPECT_TRUE(acted);
        return result;
    }

    static void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(target, nullptr);
        // Both halves of the key stroke are sent, because a push button reacts to the space bar on
        // release. sendEvent delivers at once, so the effect can be checked in the next statement.
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
    }

    static QLabel *label(QWidget &box) { return box.findChild<QLabel *>(QStringLiteral("LblMessage")); }

    static QString visibleIcon(QWidget &box)
    {
        QString shown;
        // The names of all visible icons are joined, so two at once would give a text such as
        // Image1Image3 and fail the comparison, while no icon gives an empty text. isVisibleTo
        // looks at the state within the box, whether or not the box itself is on screen.
        for (const char *name : {"Image1", "Image2", "Image3", "Image4"}) {
            if (box.findChild<QLabel *>(QLatin1String(name))->isVisibleTo(&box))
                shown += QLatin1String(name);
        }
        return shown;
    }

private:
    bool m_wasNonInteractive = false;
};

// A call and the request it must produce. The answerer in the test hands back the request's
// default button, so defaultButton is also the expected result of the call.
struct AnsweredCase
{
    const char *name;
    std::function<int()> call;
    MessageRoutine routine;
    MessageIcon icon;
    QString caption;
    QList<int> buttons;
    int defaultButton;
};

TEST_F(MessageBoxTest, AnswererReceivesEachBoxAsItWouldBeShown)
{
    const QString text = QStringLiteral("Να διαγραφεί η εγγραφή;");
    const QString suffixed = Title + QStringLiteral(" (Είδη)");
    // An empty caption gives the bare title, and any other is added to it in brackets. A default
    // that is not among the buttons, such as 3, falls back to Yes. The transient notice has no
    // buttons and returns nothing, so its lambda supplies the 0 that is compared with mrNone.
    const std::vector<AnsweredCase> cases{
        {"question, default No", [&] { return AskQuestion(text, QString(), mrNo); }, MessageRoutine::AskQuestion,
         MessageIcon::Question, Title, {mrYes, mrNo, mrCancel}, mrNo},
        {"question, no such button", [&] { return AskQuestion(text, QStringLiteral("Είδη"), 3); },
         MessageRoutine::AskQuestion, MessageIcon::Question, suffixed, {mrYes, mrNo, mrCancel}, mrYes},
        {"timed question", [&] { return AskQuestionTimed(text, QString(), mrNo); }, MessageRoutine::AskQuestionTimed,
         MessageIcon::Question, Title, {mrYes, mrNo, mrCancel}, mrNo},
        {"information", [&] { return ShowMessageKind(text, QString(), MessageIcon::Information); }, MessageRoutine::ShowMessageKind,
         MessageIcon::Information, Title, {mrOk}, mrOk},
        {"warning", [&] { return ShowMessageKind(text, QStringLiteral("Είδη"), MessageIcon::Warning); }, MessageRoutine::ShowMessageKind,
         MessageIcon::Warning, suffixed, {mrOk}, mrOk},
        {"error", [&] { return ShowMessageKind(text, QString(), MessageIcon::Error); }, MessageRoutine::ShowMessageKind,
         MessageIcon::Error, Title, {mrOk}, mrOk},
        {"no icon", [&] { return ShowMessageKind(text, QString(), MessageIcon::None); },
         MessageRoutine::ShowMessageKind, MessageIcon::None, Title, {mrOk}, mrOk},
        {"transient", [&] { ShowTransientMessage(text, QString(), MessageIcon::Error); return 0; },
         MessageRoutine::ShowTransientMessage, MessageIcon::Error, Title, {}, mrNone},
    };
    for (const AnsweredCase &c : cases) {
        std::vector<MessageRequest> seen;
        const MessageAnswerer answerer([&](const MessageRequest &request) {
            seen.push_back(request);
            return request.defaultButton;
        });
        const int result = c.call();
        // Fatal, because the lines below read the first element.
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].routine, c.routine) << c.name;
        EXPECT_EQ(seen[0].icon, c.icon) << c.name;
        EXPECT_EQ(seen[0].caption, c.caption) << c.name;
        EXPECT_EQ(seen[0].text, text) << c.name;
        EXPECT_EQ(seen[0].buttons, c.buttons) << c.name;
        EXPECT_EQ(seen[0].defaultButton, c.defaultButton) << c.name;
        EXPECT_EQ(result, c.defaultButton) << c.name;
    }
}

TEST_F(MessageBoxTest, TheRoutineReturnsTheAnswerGiven)
{
    const MessageAnswerer answerer([](const MessageRequest &) { return int(mrCancel); });
    // The answer differs from the default in both calls, so a routine that merely returned its
    // default would fail.
    EXPECT_EQ(AskQuestion(QStringLiteral("Αποθήκευση;"), QString(), mrYes), mrCancel);
    EXPECT_EQ(AskQuestionTimed(QStringLiteral("Αποθήκευση;"), QString(), mrNo), mrCancel);
}

TEST_F(MessageBoxTest, AnAnswererInstalledInsideAnotherGivesItBackWhenItEnds)
{
    const MessageAnswerer outer([](const MessageRequest &) { return int(mrYes); });
    {
        // The answerer installed last takes the question. The block ends its life, after which the
        // outer one has to be in force again.
        const MessageAnswerer inner([](const MessageRequest &) { return int(mrNo); });
        EXPECT_EQ(AskQuestion(QStringLiteral("x"), QString(), mrYes), mrNo);
    }
    EXPECT_EQ(AskQuestion(QStringLiteral("x"), QString(), mrYes), mrYes);
}

TEST_F(MessageBoxTest, ShowErrorAbortShowsAnErrorAndThenAbortsSilently)
{
    std::vector<MessageRequest> seen;
    const MessageAnswerer answerer([&](const MessageRequest &request) {
        seen.push_back(request);
        return int(mrOk);
    });
    // The recorded request shows that the box was answered before the exception left the routine.
    EXPECT_THROW(ShowErrorAbort(QStringLiteral("Λάθος κωδικός")), EAbort);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].routine, MessageRoutine::ShowMessageKind);
    EXPECT_EQ(seen[0].icon, MessageIcon::Error);
    EXPECT_EQ(seen[0].text, QStringLiteral("Λάθος κωδικός"));

    // Emptied so that the last check covers only the second call: an empty text still aborts, but
    // without a box.
    seen.clear();
    EXPECT_THROW(ShowErrorAbort(QString()), EAbort);
    EXPECT_TRUE(seen.empty());
}

TEST_F(MessageBoxTest, WithoutAnAnswererANonInteractiveRunFailsAtOnce)
{
    const bool was = MessageAnswerer::nonInteractive();
    MessageAnswerer::setNonInteractive(true);
    std::vector<MessageRequest> unanswered;
    // The handler gets to see each request even though the call ends in an exception, so the four
    // calls below leave four entries.
    MessageAnswerer::UnansweredHandler previous = MessageAnswerer::setUnansweredHandler(
        [&](const MessageRequest &request) { unanswered.push_back(request); });

    EXPECT_THROW(AskQuestion(QStringLiteral("Συνέχεια;"), QString(), mrYes), UnansweredMessageError);
    EXPECT_THROW(AskQuestionTimed(QStringLiteral("Συνέχεια;"), QString(), mrNo), UnansweredMessageError);
    EXPECT_THROW(ShowMessageKind(QStringLiteral("Προσοχή"), QString(), MessageIcon::Warning), UnansweredMessageError);
    // The error box fails for want of an answer before the silent abort is reached, so this
    // exception comes out and not a plain EAbort.
    EXPECT_THROW(ShowErrorAbort(QStringLiteral("Λάθος")), UnansweredMessageError);
    // Restored ahead of the fatal check below. A return from there must not leave a handler behind
    // that refers to the local vector.
    MessageAnswerer::setUnansweredHandler(std::move(previous));
    MessageAnswerer::setNonInteractive(was);

    ASSERT_EQ(unanswered.size(), 4u);
    EXPECT_EQ(unanswered[2].text, QStringLiteral("Προσοχή"));
    EXPECT_EQ(unanswered[2].icon, MessageIcon::Warning);
    EXPECT_EQ(unanswered[3].icon, MessageIcon::Error);
}

TEST_F(ShownMessageBoxTest, KeysAnswerWithTheFocusedButtonOrTheCancelButton)
{
    // The key goes to the button that has the focus when the box opens, named by focused; result
    // is what the routine must then return.
    struct Case
    {
        const char *name;
        bool timed;
        int defaultResult;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *focused;
        int result;
    };
    // Enter and Tab both answer with the focused button, so Tab does not move on to the next one.
    // Escape ignores the focus: a plain question gives Cancel, while a timed one gives No. A
    // default of 3 matches no button, so the focus starts on Yes.
    const std::vector<Case> cases{
        {"Enter on default No", false, mrNo, Qt::Key_Return, Qt::NoModifier, "BtnNo", mrNo},
        {"Enter, no such default", false, 3, Qt::Key_Return, Qt::NoModifier, "BtnYes", mrYes},
        {"Enter on default Cancel", false, mrCancel, Qt::Key_Enter, Qt::KeypadModifier, "BtnCancel", mrCancel},
        {"Escape", false, mrYes, Qt::Key_Escape, Qt::NoModifier, "BtnYes", mrCancel},
        {"Tab on Yes", false, mrYes, Qt::Key_Tab, Qt::NoModifier, "BtnYes", mrYes},
        {"Tab on No", false, mrNo, Qt::Key_Tab, Qt::NoModifier, "BtnNo", mrNo},
        {"Shift+Tab on Cancel", false, mrCancel, Qt::Key_Backtab, Qt::ShiftModifier, "BtnCancel", mrCancel},
        {"timed, Enter on No", true, mrNo, Qt::Key_Return, Qt::NoModifier, "BtnNo", mrNo},
        {"timed, Escape", true, mrYes, Qt::Key_Escape, Qt::NoModifier, "BtnYes", mrNo},
        {"timed, Tab on Cancel", true, mrCancel, Qt::Key_Tab, Qt::NoModifier, "BtnCancel", mrCancel},
    };
    for (const Case &c : cases) {
        const int result = withOpenBox(
            [&] {
                return c.timed ? AskQuestionTimed(QStringLiteral("Συνέχεια;"), QString(), c.defaultResult)
                               : AskQuestion(QStringLiteral("Συνέχεια;"), QString(), c.defaultResult);
            },
            [&](QDialog &box) {
                // A failure here leaves only this lambda, with no key sent. The box then stays up
                // until the watchdog closes it.
                ASSERT_NE(box.focusWidget(), nullptr) << c.name;
                EXPECT_EQ(box.focusWidget()->objectName(), QLatin1String(c.focused)) << c.name;
                press(box.focusWidget(), c.key, c.modifiers);
            });
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(ShownMessageBoxTest, MessageBoxAnswersOkAndIgnoresEscape)
{
    // The only button has the focus from the start, so each of these keys answers OK.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Tab), int(Qt::Key_Space)}) {
        const int result = withOpenBox([] { return ShowMessageKind(QStringLiteral("Ολοκληρώθηκε"), QString(), MessageIcon::Information); },
                                       [&](QDialog &box) {
                                           EXPECT_EQ(box.focusWidget()->objectName(), QStringLiteral("BtnOK"));
                                           press(box.focusWidget(), key);
                                       });
        EXPECT_EQ(result, mrOk) << key;
    }
    const int result = withOpenBox([] { return ShowMessageKind(QStringLiteral("Ολοκληρώθηκε"), QString(), MessageIcon::Information); },
                                   [&](QDialog &box) {
                                       press(box.focusWidget(), Qt::Key_Escape);
                                       // Checked directly after the key, which has been fully
                                       // handled by then. Escape must not close a box that offers
                                       // no Cancel.
                                       EXPECT_TRUE(box.isVisible());
                                       // Without this the call would block until the watchdog
                                       // steps in. Closing the window gives Cancel even though OK
                                       // is the only button.
                                       box.close();
                                   });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(ShownMessageBoxTest, TheCloseBoxAnswersCancel)
{
    // Both kinds give Cancel here, unlike Escape, which answers No in a timed question.
    for (const bool timed : {false, true}) {
        const int result = withOpenBox(
            [&] {
                return timed ? AskQuestionTimed(QStringLiteral("Συνέχεια;"), QString(), mrNo)
                             : AskQuestion(QStringLiteral("Συνέχεια;"), QString(), mrNo);
            },
            [](QDialog &box) { box.close(); });
        EXPECT_EQ(result, mrCancel) << timed;
    }
}

TEST_F(ShownMessageBoxTest, ATimedQuestionLeftAloneAnswersNo)
{
    // Short enough to wait for. The call needs no helper, since the box closes by itself.
    SetMessageTimerInterval(50);
    QElapsedTimer clock;
    clock.start();
    // The default is Yes, so the No can only come from the timer running out.
    EXPECT_EQ(AskQuestionTimed(QStringLiteral("Εκτύπωση;"), QString(), mrYes), mrNo);
    // Ten milliseconds below the interval, as a timer may fire a little early.
    EXPECT_GE(clock.elapsed(), 40);
}

TEST_F(ShownMessageBoxTest, TheTimersRunForSevenAndAHalfSeconds)
{
    // The forms are built but not shown. The interval read here is the shared one, so the test
    // depends on earlier teardowns having set 7500 again.
    const T_Dialog3Form question;
    EXPECT_EQ(question.timerInterval(), 7500);
    const T_Dialog2Form notice;
    EXPECT_EQ(notice.timerInterval(), 7500);
}

TEST_F(ShownMessageBoxTest, CaptionIconsAndButtonsFollowTheRoutine)
{
    withOpenBox([] { return ShowMessageKind(QStringLiteral("Προσοχή"), QStringLiteral("Είδη"), MessageIcon::Warning); },
                [](QDialog &box) {
                    EXPECT_EQ(box.windowTitle(), Title + QStringLiteral(" (Είδη)"));
                    EXPECT_EQ(visibleIcon(box), QStringLiteral("Image3"));
                    // Both button panels exist in the box whichever routine opened it, and only
                    // the fitting one may be visible.
                    EXPECT_TRUE(box.findChild<QWidget *>(QStringLiteral("PanOK"))->isVisible());
                    EXPECT_FALSE(box.findChild<QWidget *>(QStringLiteral("PanYesNoCan"))->isVisible());
                    EXPECT_EQ(label(box)->text(), QStringLiteral("Προσοχή"));
                    box.done(mrOk);
                });
    withOpenBox([] { return ShowMessageKind(QStringLiteral("Σημείωση"), QString(), MessageIcon::None); },
                [](QDialog &box) {
                    EXPECT_EQ(box.windowTitle(), Title);
                    EXPECT_EQ(visibleIcon(box), QString());
                    box.done(mrOk);
                });
    withOpenBox([] { return AskQuestion(QStringLiteral("Συνέχεια;"), QString(), mrYes); },
                [](QDialog &box) {
                    EXPECT_EQ(visibleIcon(box), QStringLiteral("Image1"));
                    const QWidget *panel = box.findChild<QWidget *>(QStringLiteral("PanYesNoCan"));
                    EXPECT_TRUE(panel->isVisible());
                    // The panel is centred with whole-number division, so an odd remainder leaves
                    // the extra pixel on the right. The box ends exactly at the lower edge of the
                    // panel.
                    EXPECT_EQ(panel->x(), (box.width() - panel->width()) / 2);
                    EXPECT_EQ(box.height(), panel->y() + panel->height());
                    // The ampersand marks the letter that works as the keyboard shortcut and is
                    // not displayed as such.
                    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("BtnYes"))->text(), QStringLiteral("&Ναι"));
                    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("BtnNo"))->text(), QStringLiteral("&Οχι"));
                    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("BtnCancel"))->text(),
                              QStringLiteral("&Ακυρο"));
                    box.done(mrYes);
                });
}

// Texts of about the widths the layout rules turn on, measured in the box font.
struct SampleTexts
{
    QString narrow;
    QString medium;
    QString wide;
    int mediumWidth = 0;

    explicit SampleTexts(const QFontMetrics &metrics)
        : narrow(QStringLiteral("Ναι;"))
    {
        // One word without blanks, so it offers no place to wrap. Its width ends up just above
        // 300, between the limits the layout test needs.
        while (metrics.horizontalAdvance(medium) < 300)
            medium += u'x';
        // Measured with size(), the same measure the test uses for its checks on the samples.
        mediumWidth = metrics.size(0, medium).width();
        // Separate words, so this one can wrap. At 1200 pixels or more it cannot fit on two lines
        // of 400.
        while (metrics.horizontalAdvance(wide) < 1200)
            wide += QStringLiteral("λέξη ");
    }
};

TEST_F(ShownMessageBoxTest, TheLabelWidthFollowsTheTextWidth)
{
    QLabel probe;
    // The samples have to be measured in the font of the box, or their widths would not tell which
    // layout rule applies.
    probe.setFont(DialogFont());
    const SampleTexts texts(probe.fontMetrics());
    // These three checks make sure that the samples fall into the intended ranges with the font at
    // hand. Otherwise the table below would test a different rule from the one its names state.
    ASSERT_LT(probe.fontMetrics().size(0, texts.narrow).width(), 225);
    ASSERT_GT(texts.mediumWidth, 250);
    ASSERT_LT(texts.mediumWidth, 400);
    const int lineHeight = probe.fontMetrics().size(0, texts.narrow).height();

    struct Case
    {
        const char *name;
        bool timed;
        QString text;
        int width;
    };
    // A plain box keeps its label at 250 even for the medium text and goes to 400 for the wide
    // one. A timed box follows the text instead: at least 225, the text's own width in between,
    // and at most 400.
    const std::vector<Case> cases{
        {"plain, narrow", false, texts.narrow, 250},
        {"plain, medium", false, texts.medium, 250},
        {"plain, wide", false, texts.wide, 400},
        {"timed, narrow", true, texts.narrow, 225},
        {"timed, medium", true, texts.medium, texts.mediumWidth},
        {"timed, wide", true, texts.wide, 400},
    };
    for (const Case &c : cases) {
        withOpenBox(
            [&] {
                return c.timed ? AskQuestionTimed(c.text, QString(), mrNo) : AskQuestion(c.text, QString(), mrNo);
            },
            [&](QDialog &box) {
                const QLabel *message = label(box);
                EXPECT_EQ(message->width(), c.width) << c.name;
                EXPECT_GE(message->height(), 41) << c.name;
                if (c.width == 400) {
                    // A text of 1200 pixels needs at least three lines at this width, so two line
                    // heights must be exceeded.
                    EXPECT_GT(message->height(), 2 * lineHeight) << c.name;
                }
                // The box is always 72 pixels wider than its label here, so a label of 250 gives a
                // box of 322.
                EXPECT_EQ(box.width(), c.width + 72) << c.name;
                box.done(mrNo);
            });
    }
}

TEST_F(ShownMessageBoxTest, AWrappedTextShowsEveryLine)
{
    // Lines between 250 and 400 pixels wrap at 250: the label grows with them, so no last word is cut.
    QLabel probe;
    probe.setFont(DialogFont());
    QString line;
    while (probe.fontMetrics().horizontalAdvance(line) < 330)
        line += QStringLiteral("λέξη ");
    // The last word stands at the very end, where a label that is too low would cut the text
    // first.
    const QString text = line.trimmed() + QStringLiteral("\r\n") + line.trimmed() + QStringLiteral("\r\n") + line
                         + QStringLiteral("τέλος");
    // Has to stay below 400, or the box would choose the wider label and the lines would not wrap
    // at 250.
    ASSERT_LT(probe.fontMetrics().size(0, text).width(), 400);
    withOpenBox([&] { return ShowMessageKind(text, QString(), MessageIcon::Warning); },
                [&](QDialog &box) {
                    const QLabel *message = label(box);
                    EXPECT_EQ(message->width(), 250);
                    EXPECT_GE(message->height(), message->heightForWidth(250));
                    // The probe measures the three lines unwrapped. Each is wider than 250 and has
                    // to wrap, so the label must be higher than that.
                    EXPECT_GT(message->height(), probe.fontMetrics().size(0, text).height());
                    box.done(mrOk);
                });
}

TEST_F(ShownMessageBoxTest, TheBoxIsCentredOverTheMainWindow)
{
    // Shown before the box opens, so that there is a main window on screen to centre over.
    QMainWindow main;
    main.setGeometry(100, 80, 900, 700);
    main.show();
    withOpenBox([] { return ShowMessageKind(QStringLiteral("Προσοχή"), QString(), MessageIcon::Warning); },
                [&](QDialog &box) {
                    const QRect bounds = main.frameGeometry();
                    const QRect own = box.frameGeometry();
                    // For a main frame 900 wide and a box 322 wide, the offset from the left edge
                    // would be (900 - 322) / 2 = 289.
                    EXPECT_EQ(own.left(), bounds.left() + (bounds.width() - own.width()) / 2);
                    EXPECT_EQ(own.top(), bounds.top() + (bounds.height() - own.height()) / 2);
                    box.done(mrOk);
                });
}

// Finds the notice among the top-level windows, since ShowTransientMessage hands nothing back.
// Hidden forms are passed over, and the result is null if none is visible.
T_Dialog2Form *visibleNotice()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *notice = qobject_cast<T_Dialog2Form *>(window); notice && notice->isVisible())
            return notice;
    }
    return nullptr;
}

// Keeps handling events until the time is up. The 10 limits a single round of processing and is no
// pause, so the loop spins while nothing is pending.
void processEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(ShownMessageBoxTest, ATransientNoticeReturnsAtOnceAndGoesAwayByItself)
{
    // Long enough for the checks on the visible notice to finish before it goes, yet much shorter
    // than the default.
    SetMessageTimerInterval(1000);
    QElapsedTimer clock;
    clock.start();
    ShowTransientMessage(QStringLiteral("Ο εκτυπωτής δεν απαντά"), QStringLiteral("ΦΤΜ"), MessageIcon::Error);
    // Staying below the interval shows that the call did not wait for the notice to close.
    EXPECT_LT(clock.elapsed(), 1000);

    // Becomes null when the form is destroyed, which is how the loop below notices the end without
    // touching a deleted object.
    const QPointer<T_Dialog2Form> notice = visibleNotice();
    ASSERT_FALSE(notice.isNull());
    EXPECT_EQ(notice->windowTitle(), Title + QStringLiteral(" (ΦΤΜ)"));
    EXPECT_EQ(visibleIcon(*notice), QStringLiteral("Image4"));
    EXPECT_EQ(notice->height(), 74);
    EXPECT_EQ(label(*notice)->width(), 225);
    // The notice stays above other windows and has no close button, in keeping with a message that
    // leaves by its timer.
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(notice->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    EXPECT_TRUE(notice->isVisible());
    QElapsedTimer waited;
    waited.start();
    // The upper limit keeps the test from hanging if the notice never goes away.
    while (!notice.isNull() && waited.elapsed() < 10000) {
        processEventsFor(50);
        // processEvents() called outside a running event loop does not carry out deferred
        // deletions, so they are delivered here explicitly. Without this the pointer might never
        // become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A little below the interval of 1000, to allow for a timer that fires early.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_TRUE(notice.isNull());
}

// A box gives the focus back as it closes: to the control that had it, or, when the answer's wait
// hid or removed that control, to its nearest container that takes the focus; nothing when the
// focus was nowhere, or when no container is left to take it.
TEST_F(ShownMessageBoxTest, TheFocusGoesBackToTheControlOrItsNearestContainer)
{
    // What happens to the focused control while the box is open. FocusNowhere is the exception: it
    // is arranged before the box opens.
    enum class During { Nothing, HideControl, DeleteControl, HideContainer, FocusNowhere };
    struct Case
    {
        const char *name;
        During during;
        const char *focusAfter; // object name, "" for no focus in the window
    };
    const std::vector<Case> cases{
        {"the control stays", During::Nothing, "Edit"},
        {"the control is hidden", During::HideControl, "Grid"},
        {"the control is deleted", During::DeleteControl, "Grid"},
        {"the container is hidden too", During::HideContainer, ""},
        {"the focus was nowhere", During::FocusNowhere, ""},
    };
    for (const Case &c : cases) {
        // A new window for each case, as some cases hide or delete its children. The window owns
        // the grid, and the grid owns the edit.
        QWidget window;
        window.setObjectName(QStringLiteral("Window"));
        auto *grid = new QWidget(&window);
        grid->setObjectName(QStringLiteral("Grid"));
        // A plain widget takes no focus by default. The grid needs this to serve as the fallback,
        // while the window itself is left without it, so nothing remains to take the focus once
        // the grid is hidden.
        grid->setFocusPolicy(Qt::StrongFocus);
        grid->setGeometry(0, 0, 200, 100);
        auto *edit = new QLineEdit(grid);
        edit->setObjectName(QStringLiteral("Edit"));
        window.resize(240, 140);
        window.show();
        window.activateWindow();
        // A widget really gets the focus only in an active window, so the focus set below depends
        // on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        if (c.during != During::FocusNowhere) {
            edit->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), edit) << c.name;
        } else {
            window.setFocus();
            // Clearing after the window has taken the focus leaves no widget in it holding the
            // focus.
            window.clearFocus();
        }
        // Turns null in the case that deletes the edit, so no stale pointer is kept.
        QPointer<QLineEdit> control(edit);
        withOpenBox([] { return AskQuestion(QStringLiteral("Συνέχεια;"), QString(), mrYes); },
                    [&](QDialog &box) {
                        // The change has to come before the key press, since the focus is given
                        // back as the box closes.
                        if (c.during == During::HideControl)
                            control->hide();
                        else if (c.during == During::DeleteControl)
                            delete control.data();
                        else if (c.during == During::HideContainer)
                            grid->hide();
                        // Tab answers with the focused button and thereby closes the box.
                        press(box.focusWidget(), Qt::Key_Tab);
                    });
        // Gives the window time to become active again and to receive the focus events that are
        // still pending.
        QTest::qWait(20);
        QWidget *focused = window.focusWidget();
        // window.focusWidget() only remembers the last child that asked for the focus. It counts
        // only if the application reports the same widget as focused now; otherwise the result is
        // the empty name.
        const bool inWindow = focused && QApplication::focusWidget() == focused;
        EXPECT_EQ(inWindow ? focused->objectName() : QString(), QLatin1String(c.focusAfter)) << c.name;
    }
}

} // namespace
