#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>
#include <QMap>

#include <deque>
#include <initializer_list>
#include <utility>

// An Epson FP81 on the master side of a pty. A good frame (STX, sequence, "E",
// command, check digits, ETX) is answered with STX, the sequence, "R", the
// answer text (character 4 on: the command's own from Answers, else its code
// and "00"), check digits and ETX; a frame with a bad check is ignored. The
// journal read "3105" hands out Journal one answer at a time, then "3102"; the
// signature read "3020" hands out SignatureLines, then "3022".
class TEpsonDevice
{
public:
    enum class Action {
        Answer, // the default
        Silent, // nothing: the answer was lost
        Error,  // "ERR" and the code of the step
        Garble, // the answer with a wrong check
    };
    struct Step
    {
        Action action = Action::Answer;
        int error = 0;
    };

    TEpsonDevice();

    TPacedPty Line;
    // Answer texts from character 4 on, by command code.
    QMap<QByteArray, QByteArray> Answers;
    // Answer texts of the journal read, each taken by one request.
    QList<QByteArray> Journal;
    // Journal lines (40 characters at character 10) of the signature read, each taken by one request.
    QList<QByteArray> SignatureLines;
    std::deque<Step> Script;
    // Every command received with a good check (the text after "E").
    QList<QByteArray> Commands;
    // The sequence of every good frame.
    QList<int> Sequences;

    // An answer text from character 4 on: the code, "00", then each text at its
    // 1-based character position (blanks between).
    static QByteArray Body(const QByteArray &code, std::initializer_list<std::pair<int, QByteArray>> fields);
    static QByteArray CheckOf(const QByteArray &bytes);

private:
    void take(const QByteArray &chunk);
    void handle(const QByteArray &sequence, const QByteArray &command);

    QByteArray m_input;
};
