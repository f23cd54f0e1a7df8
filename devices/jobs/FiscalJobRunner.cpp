#include "FiscalJobRunner.h"
#include "FiscalJobCommands_p.h"

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <core/text/textparsers.h>
#include <core/ui/Dlgs.h>
#include <core/ui/ModalResult.h>

#include <QCoreApplication>
#include <QLocale>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TFiscalJobRunner", text);
}

// The command word: upper case, trimmed, every run of blanks one blank.
QString NormaliseCommand(const QString &field)
{
    QString command = field.toUpper().trimmed();
    while (command.contains(u"  "_s))
        command.replace(u"  "_s, u" "_s);
    return command;
}

} // namespace

TFiscalJobPrompts DefaultFiscalJobPrompts()
{
    TFiscalJobPrompts prompts;
    prompts.AskTimed = [](const QString &text) { return AskQuestionTimed(text, QString(), mrNo); };
    prompts.Notify
        = [](const QString &text, MessageIcon icon) { ShowTransientMessage(text, QString(), icon); };
    return prompts;
}

TFiscalJobRunner::TFiscalJobRunner()
    : Prompts(DefaultFiscalJobPrompts())
{
}

TFiscalJobRunner::~TFiscalJobRunner() = default;

bool TFiscalJobRunner::JobFinished()
{
    return true;
}

QString TFiscalJobRunner::GetExportSubFolder()
{
    return {};
}

bool TFiscalJobRunner::NextJobField(qsizetype &pos, const QString &directive, QString &field) const
{
    return NextCsvToken(pos, directive, field, JobFieldSeparator);
}

double TFiscalJobRunner::JobTextToFloat(const QString &text, double defaultValue) const
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(WithLocaleDecimal(text.trimmed(), JobDecimalChar), &ok);
    return ok ? value : defaultValue;
}

qint32 TFiscalJobRunner::JobTextToInt(const QString &text, qint32 defaultValue) const
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void TFiscalJobRunner::Notify(const QString &text, MessageIcon icon)
{
    if (Prompts.Notify)
        Prompts.Notify(text, icon);
}

int TFiscalJobRunner::AskTimed(const QString &text)
{
    return Prompts.AskTimed ? Prompts.AskTimed(text) : mrNo;
}

quint8 TFiscalJobRunner::AskAbortForOpenReceipt()
{
    T_PointOfSalesDM *driver = JobDriver();
    if (driver == nullptr)
        return 0;
    driver->RefreshState();
    if (driver->ReceiptOpen == 0)
        return 0;
    return AskTimed(tr("Υπάρχει ανοικτή απόδειξη. Να διακοπεί η διαδικασία;")) == mrYes ? 2 : 3;
}

bool TFiscalJobRunner::AskAboutOpenReceipt(const QString &question, bool (T_PointOfSalesDM::*action)())
{
    T_PointOfSalesDM *driver = JobDriver();
    if (driver == nullptr)
        return false;
    driver->RefreshState();
    if (driver->ReceiptOpen == 0 || AskTimed(question) != mrYes)
        return false;
    return (driver->*action)();
}

bool TFiscalJobRunner::AskIssueOpenReceipt()
{
    return AskAboutOpenReceipt(
        tr("Υπάρχει ανοικτή απόδειξη. Να εκδοθεί;"), &T_PointOfSalesDM::FinishReceiptInCash);
}

bool TFiscalJobRunner::AskVoidOpenReceipt()
{
    return AskAboutOpenReceipt(tr("Υπάρχει ανοικτή απόδειξη. Να ακυρωθεί;"), &T_PointOfSalesDM::VoidReceipt);
}

QString TFiscalJobRunner::NextField(Call &call) const
{
    QString field;
    NextJobField(call.pos, call.directive, field);
    return field;
}

void TFiscalJobRunner::SyntaxError()
{
    m_syntaxError = true;
}

bool TFiscalJobRunner::OpenReceiptRefused()
{
    const quint8 answer = AskAbortForOpenReceipt();
    if (answer == 2 || answer == 3) {
        m_openReceiptAnswer = answer;
        return true;
    }
    return false;
}

bool TFiscalJobRunner::ExecuteCommand(const Command *command, Call &call)
{
    if (command == nullptr) {
        SyntaxError();
        return false;
    }
    if (command->checksOpenReceipt && OpenReceiptRefused())
        return false;
    if (!command->exceptionsAreSyntaxErrors)
        return (this->*command->handler)(call);
    try {
        return (this->*command->handler)(call);
    } catch (const std::exception &) {
        SyntaxError();
        return false;
    }
}

FiscalJobState TFiscalJobRunner::RunJobText()
{
    m_driver = JobDriver();
    if (m_driver == nullptr)
        return FiscalJobPostponed; // nothing runs without a device; the job stays for later
    quint8 state = FiscalJobDone;
    m_openReceiptAnswer = 0;
    // What the run has executed: removed from the front of JobText once, at the end.
    qsizetype executed = 0;
    std::exception_ptr failure;
    try {
        if (CheckOpenReceipt) {
            state = AskAbortForOpenReceipt();
            if (state == FiscalJobPostponed)
                m_openReceiptAnswer = FiscalJobPostponed;
        }
        if (m_driver->DebugMode != 0) {
            m_driver->TraceText(JobText);
            m_driver->FlushTrace();
        }
        qsizetype pos = executed;
        while (state == FiscalJobDone) {
            QString directive;
            if (!ExtractBetweenTags(pos, JobText, directive, u"<%"_s, u">"_s))
                break;
            const qsizetype end = pos + 1;
            qsizetype fieldPos = 0;
            QString word;
            if (!NextJobField(fieldPos, directive, word)) {
                pos = end; // an empty command is skipped; it goes with the next executed directive
                continue;
            }
            const Command *command = FindCommand(NormaliseCommand(word));
            do {
                m_openReceiptAnswer = 0;
                m_syntaxError = false;
                Call call { directive, fieldPos };
                const bool done = ExecuteCommand(command, call);
                if (m_syntaxError) {
                    Notify(tr("Συντακτικό σφάλμα στην εκτέλεση της εντολής.\r\nΗ διαδικασία θα διακοπεί\r\n(")
                            + directive + u')',
                        MessageIcon::Warning);
                    state = FiscalJobSyntaxError;
                } else if (m_openReceiptAnswer == FiscalJobRefused) {
                    state = FiscalJobRefused;
                } else if (m_openReceiptAnswer == FiscalJobPostponed) {
                    state = FiscalJobPostponed;
                } else if (done) {
                    state = FiscalJobDone;
                } else {
                    QString question;
                    if (m_driver->LastError.Failed != 0)
                        question = tr("Σφάλμα στην εκτέλεση της εντολής \r\n(") + directive + u")\r\n"_s
                            + m_driver->LastError.Text + u"\r\n"_s;
                    else
                        question = tr("Σφάλμα στην επικοινωνία με το ταμειακό σύστημα\r\n(") + directive
                            + u")\r\n"_s;
                    question += tr("Να διακοπεί η διαδικασία;");
                    state = AskTimed(question) == mrYes ? FiscalJobRefused : FiscalJobPostponed;
                }
            } while (state == FiscalJobPostponed);
            executed = end;
            pos = end;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    JobText.remove(0, executed);

    if (state == FiscalJobRefused && CheckOpenReceipt && !HadLeftover) {
        if (AskIssueOpenReceipt() || AskVoidOpenReceipt())
            m_openReceiptAnswer = 0;
    }
    if (m_openReceiptAnswer != FiscalJobPostponed) {
        JobFinished();
        JobText.clear();
        if (state == FiscalJobDone && ShowDoneMessage)
            Notify(tr("Η εντολή εκτελέσθηκε"), MessageIcon::Information);
        if (state == FiscalJobRefused)
            Notify(tr("Η εντολή απορρίφθηκε"), MessageIcon::Warning);
    }
    if (failure)
        std::rethrow_exception(failure);
    return static_cast<FiscalJobState>(state);
}
