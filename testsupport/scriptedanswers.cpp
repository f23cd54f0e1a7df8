#include "scriptedanswers.h"

#include "pacedinput.h"

#include <core/ModalResult.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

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

// A modal window in front of the active one while a box is answered.
void ShowBoxInFront(const MessageRequest &request)
{
    const bool held = QGuiApplication::mouseButtons() != Qt::NoButton;
    const TPacedInput::THold hold;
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
        // The window system's last word on the activation arrives before the answer is given,
        // as it does before a clerk's next key.
        for (int settle = 0; settle < 3; ++settle)
            QTest::qWait(5);
    }
    if (held)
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
    if (InFront)
        ShowBoxInFront(request);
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
