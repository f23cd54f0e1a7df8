#include "scriptedanswers.h"

#include "pacedinput.h"
#include "realdisplay.h"

#include <core/ModalResult.h>

#include <core/ui/Dlg1Frm.h>
#include <core/ui/Dlg3Frm.h>
#include <testsupport/modaldialoganswerer.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QPointer>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Takes the next release of a mouse button, as the box that came up while it was held does.
class TReleaseTaker final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        deleteLater();
        qApp->removeEventFilter(this);
        return true;
    }
};

// The program's own box in front of the active window, answered as a clerk answers it: Tab on the
// button of the answer (Tab answers with the button it is on), or the default button when the
// answer is none of its buttons. Its modal loop runs meanwhile, and the focus goes and comes back
// as the box itself hands it. A notice without buttons gets a plain modal window in its place.
void AnswerInTheBox(const MessageRequest &request, int answer)
{
    const bool held = QGuiApplication::mouseButtons() != Qt::NoButton;
    const TPacedInput::THold hold;
    if (request.buttons.isEmpty()) {
        QPointer<QWidget> behind = QApplication::activeWindow();
        {
            QDialog box(behind);
            box.setWindowTitle(request.caption);
            box.setModal(true);
            box.resize(200, 80);
            box.show();
            box.activateWindow();
            (void)QTest::qWaitForWindowActive(&box, 500);
            box.hide();
        }
        if (behind) {
            behind->activateWindow();
            (void)QTest::qWaitForWindowActive(behind, 500);
        }
    } else {
        std::unique_ptr<T_Dialog1Form> box;
        if (request.routine == MessageRoutine::AskQuestionTimed) {
            box = std::make_unique<T_Dialog3Form>();
        } else {
            box = std::make_unique<T_Dialog1Form>();
            box->chooseButtonPanel(request.buttons.size() == 1 ? T_Dialog1Form::ButtonPanel::Ok
                                                               : T_Dialog1Form::ButtonPanel::YesNoCancel);
        }
        box->setWindowTitle(request.caption);
        box->showIcon(request.icon);
        ModalDialogAnswerer clerk([answer](QWidget *modal) {
            QPushButton *press = nullptr;
            for (QPushButton *button : modal->findChildren<QPushButton *>()) {
                const bool own = T_Dialog1Form::ButtonResult(button) == answer;
                if (button->isVisible() && (own || (!press && button->isDefault())))
                    press = button;
            }
            if (!press) {
                ADD_FAILURE() << "no button to answer the box with";
                return;
            }
            press->setFocus();
            if (RealInput()) {
                // The key goes where the display sends it: the box must be the active window,
                // the display's keyboard focus in it, as a clerk sees it in front.
                QString pending;
                if (!QTest::qWaitFor([&] {
                        pending = RealInputPending(true);
                        return pending.isEmpty() && QGuiApplication::focusWindow() == modal->windowHandle();
                    }, 20000))
                    ADD_FAILURE() << "the box is not in front after 20 s: " << pending.toStdString();
                RealKey(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            } else {
                QTest::keyClick(press, Qt::Key_Tab);
            }
        });
        box->Execute(request.text, request.defaultButton);
    }
    // The window system's last word on the activation arrives before the answer is given, as it
    // does before a clerk's next key.
    for (int settle = 0; settle < 3; ++settle)
        QTest::qWait(5);
    // (On a real display the release came while the box was up, and went to it.)
    if (held && QGuiApplication::mouseButtons() != Qt::NoButton)
        qApp->installEventFilter(new TReleaseTaker(qApp));
}

} // namespace

TScriptedAnswers::TScriptedAnswers(std::optional<int> fallback) : m_fallback(fallback)
{
    m_answerer.emplace([this](const MessageRequest &request) { return answer(request); });
}

TScriptedAnswers::~TScriptedAnswers() = default;

TScriptedAnswers &TScriptedAnswers::operator=(std::initializer_list<int> answers)
{
    m_script = QList<int>(answers);
    return *this;
}

TScriptedAnswers &TScriptedAnswers::operator<<(int answer)
{
    m_script.append(answer);
    return *this;
}

QStringList TScriptedAnswers::Texts() const
{
    QStringList texts;
    for (const MessageRequest &request : Asked)
        texts << request.text;
    return texts;
}

QStringList TScriptedAnswers::Captions() const
{
    QStringList captions;
    for (const MessageRequest &request : Asked)
        captions << request.caption;
    return captions;
}

void TScriptedAnswers::Stop()
{
    m_answerer.reset();
}

int TScriptedAnswers::answer(const MessageRequest &request)
{
    Asked.append(request);
    const int given = scripted(request);
    if (InFront)
        AnswerInTheBox(request, given);
    return given;
}

int TScriptedAnswers::scripted(const MessageRequest &request)
{
    if (Rule) {
        if (const std::optional<int> answer = Rule(request))
            return *answer;
    }
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    if (m_fallback)
        return *m_fallback;
    ADD_FAILURE() << "unexpected message box \"" << request.caption.toStdString()
                  << "\": " << request.text.toStdString();
    return mrCancel;
}
