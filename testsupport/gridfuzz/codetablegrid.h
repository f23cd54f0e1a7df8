#pragma once

// A code table's window (T_AForm) under generated steps. Header only, as the code tables'
// typing cases are: a test binary that links the code-table base includes it.
#include <testsupport/gridfuzz/gridfuzz.h>

#include <framework/recordforms/AForm.h>

#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

// A VAT category's code of the accepted form: its first character 1 to 8, A to H, a to h, Α to Θ
// or α to θ (an empty code is left to the row's own rules).
inline bool VatCodeForm(const QString &code)
{
    if (code.isEmpty())
        return true;
    const char16_t c = code.at(0).unicode();
    return (c >= u'1' && c <= u'8') || (c >= u'A' && c <= u'H') || (c >= u'a' && c <= u'h') || (c >= u'Α' && c <= u'Θ')
           || (c >= u'α' && c <= u'θ');
}

class TCodeTableUnderTest final : public TGridUnderTest
{
public:
    // create: a new window of the table; reset: puts the table's starting rows back; stored:
    // the table's rows as the model lists them; model: a model at the starting rows.
    TCodeTableUnderTest(QString name, std::function<T_AForm *()> create, std::function<void()> reset,
        std::function<QStringList()> stored, std::function<std::unique_ptr<TGridModel>()> model,
        TScriptedAnswers &answers)
        : m_name(std::move(name)), m_create(std::move(create)), m_reset(std::move(reset)),
          m_stored(std::move(stored)), m_model(std::move(model)), m_answers(answers)
    {
    }

    ~TCodeTableUnderTest() override { Finish(); }

    QString Name() const override { return m_name; }
    std::unique_ptr<TGridModel> NewModel() override { return m_model(); }

    void Open() override
    {
        Finish();
        m_reset();
        m_answers = {};
        m_answers.Asked.clear();
        m_answers.InFront = true;
        Answer(true);
        m_form = m_create();
        if (RealInput()) {
            // On the display the window opens in the program's frame, as from its menu.
            if (!m_frame)
                m_frame = std::make_unique<TProgramFrame>();
            m_frame->Show(m_form);
            return;
        }
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
        QApplication::processEvents();
    }

    TDBGrid &Grid() override { return *m_form->MasterGrid; }
    bool WindowOpen() override { return m_form && m_form->isVisible(); }

    void Command(const TGridStep &step) override
    {
        TPacedInput input(Interval);
        switch (step.Kind) {
        case TGridStep::Delete:
            input.Click(m_form->ToolDelete).Play();
            break;
        case TGridStep::Edit:
            input.Click(m_form->ToolEdit).Play();
            break;
        case TGridStep::Ok:
            input.Click(m_form->BtnOK).Play();
            break;
        case TGridStep::Close:
            Answer(step.Yes, step.Stay);
            if (m_frame)
                input.Click([this] { return m_frame->CloseButton(m_form); }).Play();
            else
                m_form->close();
            QTest::qWait(3 * Interval);
            Answer(true);
            break;
        case TGridStep::Escape:
            Answer(true, step.Stay);
            input.Keys(QStringLiteral("{Esc}")).Play();
            Answer(true);
            break;
        case TGridStep::Cancel:
            Answer(true, false, step.Yes);
            input.Click(m_form->BtnCancel).Play();
            Answer(true);
            break;
        default:
            ADD_FAILURE() << "no such command of a code table";
            break;
        }
    }

    void Finish() override
    {
        if (!m_form)
            return;
        if (m_form->isVisible()) {
            Answer(false);
            TProgramFrame::Close(m_form);
        }
        delete m_form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Answer(true);
    }

    QStringList Stored() override { return m_stored(); }
    QStringList Messages() const override { return m_answers.Texts(); }

private:
    // The save question is answered yes (or no), or "Ακύρωση" once (stay: a second one takes
    // Yes, as a clerk asked again presses Enter); the cancel question ("Να ακυρωθούν οι μεταβολές
    // ;") is answered cancel; every other box takes Yes.
    void Answer(bool yes, bool stay = false, bool cancel = true)
    {
        auto stayed = std::make_shared<bool>(false);
        m_answers.Rule = [yes, stay, cancel, stayed](const MessageRequest &request) -> std::optional<int> {
            if (request.text == u"Να καταχωρηθούν οι μεταβολές;" || request.text == u"Να καταχωρηθεί η εγγραφή;") {
                if (stay && !*stayed) {
                    *stayed = true;
                    return mrCancel;
                }
                return yes ? mrYes : mrNo;
            }
            if (request.text == u"Να ακυρωθούν οι μεταβολές ;" || request.text == u"Να ακυρωθεί η εγγραφή ;")
                return cancel ? mrYes : mrNo;
            return mrYes;
        };
    }

    QString m_name;
    std::function<T_AForm *()> m_create;
    std::function<void()> m_reset;
    std::function<QStringList()> m_stored;
    std::function<std::unique_ptr<TGridModel>()> m_model;
    TScriptedAnswers &m_answers;
    QPointer<T_AForm> m_form;
    // The program's frame the window opens in on a real display.
    std::unique_ptr<TProgramFrame> m_frame;
};
