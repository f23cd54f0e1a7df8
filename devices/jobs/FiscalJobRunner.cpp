/*
 * Runs a job text directive by directive on the driver that JobDevice gives. RunJobText cuts out
 * each directive, looks up its first field as the command and passes it to ExecuteCommand, whose
 * handler can draw further fields through NextField, NextNumber or NextInteger. The handler's bool
 * tells only whether the command worked; m_syntaxError and m_openReceiptAnswer carry reasons that
 * outrank it. RunJobText turns the three into one state, which decides between the next directive,
 * another try at the same one and the end of the job.
 */
#include "FiscalJobRunner.h"
#include "FiscalJobCommands_p.h"

#include <devices/fiscal/PosCapabilities.h>

#include <core/text/textparsers.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <charconv>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The runner declares no Q_OBJECT, so the translation context is spelled out; under another name
// the existing translations would not be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("TFiscalJobRunner", text);
}

// The command word: upper case, trimmed, every run of blanks one blank.
QString NormaliseCommand(const QString &field)
{
    QString command = field.toUpper().trimmed();
    // One pass only halves a run of blanks, so it repeats: five blanks become three, then two,
    // then one.
    while (command.contains(u"  "_s))
        command.replace(u"  "_s, u" "_s);
    return command;
}

// A command word already in that form: no small letter, no two blanks together.
bool IsNormalCommand(QStringView word)
{
    QChar previous;
    for (const QChar c : word) {
        // A character beyond ASCII gives false too, since its case is not judged here; such a word
        // goes through NormaliseCommand.
        if (c.unicode() > 127 || (c >= u'a' && c <= u'z') || (c == u' ' && previous == u' '))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

TFiscalJobPrompts DefaultFiscalJobPrompts()
{
    TFiscalJobPrompts prompts;
    // An unanswered question counts as No. In this runner No means wait, try again or leave the
    // receipt alone, so silence neither drops a job nor closes a receipt.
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

// With '.' as point and ',' as localePoint, "12.5" and "12,5" both give 12.5, while "1.234,5"
// becomes "1.234.5" and is refused, because the parser stops at the second point. Grouped numbers
// are thus rejected rather than misread.
std::optional<double> ReadJobNumber(QStringView text, QChar point, QChar localePoint, QStringView alsoPoints)
{
    // Read as plain characters with '.' standing for the locale's decimal point.
    const QStringView trimmed = text.trimmed();
    const qsizetype first = trimmed.indexOf(point);
    std::array<char, 64> number {};
    // At most 63 characters pass, and the loop writes no more than one for each it reads, so the
    // buffer cannot overflow.
    if (trimmed.isEmpty() || trimmed.size() >= qsizetype(number.size()))
        return std::nullopt;
    qsizetype length = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (i == first || c == localePoint || (!alsoPoints.isEmpty() && alsoPoints.contains(c)))
            number[length++] = '.';
        else if (c == u'.' || c.unicode() > 127)
            return std::nullopt; // a group separator of the locale, or no number at all
        else if (!(i == 0 && c == u'+'))
            number[length++] = static_cast<char>(c.unicode());
    }
    double value = 0;
    const char *end = number.data() + length;
    // from_chars ignores the locale and takes no leading plus, which is why the loop drops one. It
    // must also use up the whole text: "12x" stops at the x and gives no number.
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QChar TFiscalJobRunner::LocalePoint() const
{
    // During a run the stored character spares a QLocale for each number; outside a run it may be
    // stale or unset, so the locale is asked again.
    return m_running ? m_localePoint : QLocale().decimalPoint().at(0);
}

double TFiscalJobRunner::JobTextToFloat(const QString &text, double defaultValue) const
{
    return ReadJobNumber(text, JobDecimalChar, LocalePoint()).value_or(defaultValue);
}

qint32 TFiscalJobRunner::JobTextToInt(const QString &text, qint32 defaultValue) const
{
    return RequiredInt(text).value_or(defaultValue);
}

double TFiscalJobRunner::NextNumber(Call &call, double defaultValue)
{
    // A field that can be viewed inside the directive is parsed without a copy; otherwise
    // NextField builds it as a string. Either way call.pos moves on to the following field.
    if (const std::optional<QStringView> plain
        = NextPlainCsvToken(call.pos, call.directive, JobFieldSeparator))
        return ReadJobNumber(*plain, JobDecimalChar, LocalePoint()).value_or(defaultValue);
    return JobTextToFloat(NextField(call), defaultValue);
}

std::optional<qint32> TFiscalJobRunner::NextInteger(Call &call)
{
    if (const std::optional<QStringView> plain
        = NextPlainCsvToken(call.pos, call.directive, JobFieldSeparator))
        return RequiredInt(*plain);
    return RequiredInt(NextField(call));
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

// The results equal FiscalJobRefused and FiscalJobPostponed, and RunJobText assigns them straight
// to its state, so the numbers must stay in step with the enum. A missing device gives 0, like a
// closed receipt.
quint8 TFiscalJobRunner::AskAbortForOpenReceipt()
{
    const TFiscalJobDevice device = JobDevice();
    if (!device)
        return 0;
    // Status() is read from the driver's records, so the state is refreshed first; otherwise the
    // question could rest on an old receipt flag.
    device.Printer->RefreshState();
    if (device.Records->Status().ReceiptOpen == 0)
        return 0;
    return AskTimed(tr("Υπάρχει ανοικτή απόδειξη. Να διακοπεί η διαδικασία;")) == mrYes ? 2 : 3;
}

// False covers several cases: no device, no open receipt, any answer but Yes, or a failed action.
// A caller can therefore offer the next action after it.
bool TFiscalJobRunner::AskAboutOpenReceipt(const QString &question, bool (TPosReceiptPrinter::*action)())
{
    const TFiscalJobDevice device = JobDevice();
    if (!device)
        return false;
    device.Printer->RefreshState();
    if (device.Records->Status().ReceiptOpen == 0 || AskTimed(question) != mrYes)
        return false;
    return (device.Printer->*action)();
}

bool TFiscalJobRunner::AskIssueOpenReceipt()
{
    return AskAboutOpenReceipt(
        tr("Υπάρχει ανοικτή απόδειξη. Να εκδοθεί;"), &TPosReceiptPrinter::FinishReceiptInCash);
}

bool TFiscalJobRunner::AskVoidOpenReceipt()
{
    return AskAboutOpenReceipt(tr("Υπάρχει ανοικτή απόδειξη. Να ακυρωθεί;"), &TPosReceiptPrinter::VoidReceipt);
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

// The open-receipt question comes before the handler, so a refused command has read no field and
// sent nothing to the device. On false, the caller must look at m_syntaxError and
// m_openReceiptAnswer before it blames the device.
bool TFiscalJobRunner::ExecuteCommand(const Command *command, Call &call)
{
    if (command == nullptr) {
        SyntaxError();
        return false;
    }
    if (command->checksOpenReceipt && OpenReceiptRefused())
        return false;
    // Without the flag an exception leaves this method and ends the whole run through the catch in
    // RunJobText; with it, the exception becomes an ordinary syntax error.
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
    m_device = JobDevice();
    if (!m_device)
        return FiscalJobPostponed; // nothing runs without a device; the job stays for later
    quint8 state = FiscalJobDone;
    m_openReceiptAnswer = 0;
    // Set before m_running, because LocalePoint trusts the stored character as soon as that flag
    // is true.
    m_localePoint = QLocale().decimalPoint().at(0);
    m_running = true;
    // What the run has executed: removed from the front of JobText once, at the end.
    qsizetype executed = 0;
    std::exception_ptr failure;
    try {
        // Any answer but 0 keeps the loop below from starting. Waiting is also noted in
        // m_openReceiptAnswer, which is what preserves JobText at the end.
        if (CheckOpenReceipt) {
            state = AskAbortForOpenReceipt();
            if (state == FiscalJobPostponed)
                m_openReceiptAnswer = FiscalJobPostponed;
        }
        if (m_device.Records->Settings().DebugMode != 0) {
            m_device.Records->TraceText(JobText);
            m_device.Records->FlushTrace();
        }
        qsizetype pos = executed;
        while (state == FiscalJobDone) {
            QString directive;
            if (!ExtractBetweenTags(pos, JobText, directive, u"<%"_s, u">"_s))
                break;
            // One past the closing ">", where the search for the next directive begins.
            const qsizetype end = pos + 1;
            qsizetype fieldPos = 0;
            QString word;
            const std::optional<QStringView> plainWord
                = NextPlainCsvToken(fieldPos, directive, JobFieldSeparator);
            if (!plainWord)
                NextJobField(fieldPos, directive, word);
            const QStringView commandWord = plainWord ? *plainWord : QStringView(word);
            if (commandWord.isEmpty()) {
                pos = end; // an empty command is skipped; it goes with the next executed directive
                continue;
            }
            // A word already in normal form is looked up in place; others are copied first, so
            // "sale  item" is searched as "SALE ITEM".
            const Command *command = IsNormalCommand(commandWord)
                ? FindCommand(commandWord)
                : FindCommand(NormaliseCommand(commandWord.toString()));
            do {
                // Both flags are cleared before each try, or the outcome of the previous one would
                // be taken for this one's.
                m_openReceiptAnswer = 0;
                m_syntaxError = false;
                Call call { directive, fieldPos };
                const bool done = ExecuteCommand(command, call);
                // The order matters: a syntax error or a receipt answer also comes with done
                // false, and would otherwise be reported as a device failure.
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
                    if (m_device.Records->Status().LastError.Failed != 0)
                        question = tr("Σφάλμα στην εκτέλεση της εντολής \r\n(") + directive + u")\r\n"_s
                            + m_device.Records->Status().LastError.Text + u"\r\n"_s;
                    else
                        question = tr("Σφάλμα στην επικοινωνία με το ταμειακό σύστημα\r\n(") + directive
                            + u")\r\n"_s;
                    question += tr("Να διακοπεί η διαδικασία;");
                    // Only Yes ends the job. No, a cancel or a timeout gives FiscalJobPostponed,
                    // which here means that the enclosing loop runs the same directive again.
                    state = AskTimed(question) == mrYes ? FiscalJobRefused : FiscalJobPostponed;
                }
            } while (state == FiscalJobPostponed);
            executed = end;
            pos = end;
        }
    } catch (...) {
        // Held back so that m_running is reset and JobText is settled first; the exception is
        // thrown again as the last step.
        failure = std::current_exception();
    }
    m_running = false;
    JobText.remove(0, executed);

    // Voiding is offered only when issuing did not happen or failed. With a leftover job neither
    // is asked.
    if (state == FiscalJobRefused && CheckOpenReceipt && !HadLeftover) {
        if (AskIssueOpenReceipt() || AskVoidOpenReceipt())
            m_openReceiptAnswer = 0;
    }
    // Inside the loop a postponed directive is repeated until it gets another state, so a kept job
    // comes from the question asked before the first directive. Other endings discard whatever is
    // left of the text.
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
