/*
 * Simulates a printer's answers to framed commands. take cuts complete frames out of m_input and
 * drops bad ones; handle records the good ones, takes one step from Script and builds the reply
 * from the journal, the signature lines or Answers. With Script empty, a command gets its normal
 * answer.
 */
#include "epsondevice.h"

namespace epsondevice {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
} // namespace epsondevice

TEpsonDevice::TEpsonDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TEpsonDevice::CheckOf(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    return QByteArray::number(sum % 100).rightJustified(2, '0');
}

QByteArray TEpsonDevice::Body(const QByteArray &code, std::initializer_list<std::pair<int, QByteArray>> fields)
{
    QByteArray body = code + "00";
    for (const auto &[position, text] : fields) {
        // Characters 1 to 3 of an answer are the sequence and "R", so character 4 is index 0 here.
        // A four-character code and "00" fill 4 to 9, which leaves 10 as the first free position.
        const qsizetype at = position - 4;
        if (body.size() < at + text.size())
            body = body.leftJustified(at + text.size(), ' ');
        body.replace(at, text.size(), text);
    }
    return body;
}

void TEpsonDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    for (;;) {
        const qsizetype stx = m_input.indexOf(epsondevice::STX);
        if (stx < 0) {
            m_input.clear();
            return;
        }
        const qsizetype etx = m_input.indexOf(epsondevice::ETX, stx);
        if (etx < 0)
            return;
        const QByteArray data = m_input.mid(stx + 1, etx - stx - 1);
        m_input.remove(0, etx + 1);
        // Five bytes are the least: two of sequence, "E" and two check digits, with the command in
        // between.
        if (data.size() < 5 || data.right(2) != CheckOf(data.left(data.size() - 2)) || data.at(2) != 'E')
            continue;
        handle(data.left(2), data.mid(3, data.size() - 5));
    }
}

void TEpsonDevice::handle(const QByteArray &sequence, const QByteArray &command)
{
    Commands << command;
    Sequences << sequence.toInt();
    const Step step = Script.empty() ? Step{} : Script.front();
    if (!Script.empty())
        Script.pop_front();
    // Leaving here keeps Journal and SignatureLines untouched, so a repeated request still gets
    // the line that was due.
    if (step.action == Action::Silent)
        return;
    const QByteArray code = command.left(4);
    QByteArray body;
    if (step.action == Action::Error) {
        body = "ERR  " + QByteArray::number(step.error).rightJustified(2, '0');
    } else if (code == "3105") {
        body = Journal.isEmpty() ? Body("3102", {}) : Journal.takeFirst();
    } else if (code == "3020") {
        body = SignatureLines.isEmpty() ? Body("3022", {})
                                        : Body("3021", {{10, SignatureLines.takeFirst().leftJustified(40, ' ')}});
    } else {
        body = Answers.value(code, code + "00");
    }
    const QByteArray data = sequence + 'R' + body;
    QByteArray check = CheckOf(data);
    // The last digit changes whatever it was: "31" becomes "30" and "30" becomes "31".
    if (step.action == Action::Garble)
        check[1] = check.at(1) == '0' ? '1' : '0';
    Line.Reply(epsondevice::STX + data + check + epsondevice::ETX);
}
