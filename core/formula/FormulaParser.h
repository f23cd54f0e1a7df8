#pragma once

#include "FormulaEvaluator.h"
#include "FormulaSession.h"
#include "FormulaValue.h"

#include <QStringView>
#include <QVarLengthArray>

// The recursive-descent interpreter of one formula text. It reads the text
// directly: advancing skips blanks, the end of the text and a colon read as the
// end mark, and every step stops once the session holds an error.
class FormulaParser final
{
public:
    FormulaParser(FormulaSession &session, QStringView text, int &context, const FormulaLineTextCallback &lineText,
                  const FormulaReferenceCallback &reference);

    // The whole formula: one expression and then the end mark.
    void evaluateLine(FormulaValue &result);

    // x clamped to ±32,767 and truncated (a "whole" number of the language).
    static int whole(double x);

private:
    using Arguments = QVarLengthArray<FormulaValue, 3>;
    enum class LineNumberForm { Digits, Computed, None, Failed };
    // A required kind of further arguments; AnyKind accepts every kind.
    static constexpr int AnyKind = -1;

    // Scanning.
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static constexpr char16_t EndMark = u'\r';
    QChar rawAt(qsizetype index) const
    {
        if (index >= m_limit)
            return QChar(EndMark);
        const QChar c = m_text[index];
        return c == u':' ? QChar(EndMark) : c;
    }
    void readCurrent()
    {
        while (m_pos < m_limit && m_text[m_pos] == u' ')
            ++m_pos;
        m_ch = rawAt(m_pos);
    }
    void advance()
    {
        ++m_pos;
        readCurrent();
    }
    void moveTo(qsizetype index)
    {
        m_pos = index;
        readCurrent();
    }
    // Moves past c when it is the current character, else raises error.
    bool expect(char16_t c, int error);
    QChar peek(int ahead) const;
    bool atKeyword(std::u16string_view keyword) const;
    void skipCharacters(int count);
    int position() const { return int(m_pos) + 1; }
    bool failed() const { return m_s.failed(); }
    bool workExhausted() const { return m_s.steps > FormulaSession::MaxSteps; }
    // Counts the work of a function over a text argument.
    void chargeText(const FormulaValue &x) { m_s.steps += x.text.size() / 32; }
    void raise(int number) { m_s.raise(number, position()); }
    bool kindOk(const FormulaValue &v, int kind) const;
    bool truthOf(const FormulaValue &v, bool &truth) const;

    // Grammar, lowest precedence first. expression() keeps the nesting limit.
    void expression(FormulaValue &v);
    void logical(FormulaValue &v);
    void negation(FormulaValue &v);
    void comparison(FormulaValue &v);
    bool compare(const FormulaValue &left, const FormulaValue &right, int op, bool &truth);
    void sum(FormulaValue &v);
    void addTo(FormulaValue &left, const FormulaValue &right, QChar op);
    void term(FormulaValue &v);
    void signedFactor(FormulaValue &v);
    void factor(FormulaValue &v);
    void numberLiteral(FormulaValue &v);
    void textLiteral(FormulaValue &v);

    // References.
    LineNumberForm readLineNumber(int &n, bool noneAllowed);
    bool checkLineRange(int &n, LineNumberForm form);
    // A line number in 1..N: digits or a bracketed expression.
    bool readCheckedLine(int &n);
    void lineReference(FormulaValue &v);
    void lineRange(int first, FormulaValue &v);
    void referLine(int n, bool percentGivesEmpty, FormulaValue &v);
    void userFunctionCall(FormulaValue &v);
    void parameterReference(FormulaValue &v);
    void variableRead(FormulaValue &v);
    void variableStore(const FormulaValue &v);
    void dataReference(FormulaValue &v);
    void numberedReference(FormulaValue &v);
    void callReference(int number, int loopCounter, const QString &name, int startPosition, FormulaValue &v);

    // The function library.
    void function(FormulaValue &v);
    void zeroArgumentFunction(int code, FormulaValue &v);
    void statisticsForm(int code, FormulaValue &v);
    void applyFunction(int code, FormulaValue &v);
    bool readFurther(int minimum, int maximum, int kind, Arguments &args);
    bool readTextGroupFurther(int minimum, int maximum, int kind, Arguments &args);
    bool requireNumber(const FormulaValue &v);
    void numberFunction(int code, FormulaValue &v);
    void listFunction(int code, FormulaValue &v);
    void textFunction(int code, FormulaValue &v);
    void strFunction(FormulaValue &v);
    void valFunction(FormulaValue &v);
    void recordFunction(FormulaValue &v);
    void loopFunction(FormulaValue &v);
    void toHexFunction(FormulaValue &v);

    FormulaSession &m_s;
    QStringView m_text;
    qsizetype m_limit = 0; // the end of what may be read: the text, or a data reference's body
    qsizetype m_pos = 0;
    QChar m_ch;
    int &m_context;
    const FormulaLineTextCallback &m_lineText;
    const FormulaReferenceCallback &m_reference;
};
