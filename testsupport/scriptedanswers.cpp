#include "scriptedanswers.h"

#include <core/ModalResult.h>

#include <gtest/gtest.h>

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
