/*
 * Expands a text template with numbered formulas into printable text, line by line in a buffer 255
 * columns wide. SetTemplate finds five sections by their # markers; Render then walks them,
 * repeating the second for the records and the others around page turns. A walk copies characters,
 * fills @ placeholders through the caller's data callback and obeys ^ control words. Template and
 * formula lines must be set before rendering. Control bytes above 127 travel as private characters
 * until one of the two closing functions turns them into bytes or text.
 */
#include "PrintFormRenderer.h"

#include <core/formula/Eval.h>
#include <core/formula/FormulaText.h>

#include <core/text/codepages.h>

namespace {

constexpr int NoPagingRecords = TPrintFormRenderer::MaxRecordsPerPage;
// Bytes of control words above 127 are kept in the text as these characters, so
// that the code-page conversion of the finished text leaves them alone.
constexpr char16_t ByteMarkBase = 0xF700;

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

QChar ByteChar(int byte)
{
    byte &= 0xFF;
    return byte < 0x80 ? QChar(byte) : QChar(char16_t(ByteMarkBase + byte));
}

bool IsByteMark(QChar c)
{
    return c.unicode() >= ByteMarkBase + 0x80 && c.unicode() <= ByteMarkBase + 0xFF;
}

// Reads a marker's or placeholder's number from pos: characters are skipped up
// to a digit, a blank or the line end, then the digits are read.
int ReadNumber(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && !text.at(pos).isDigit() && text.at(pos) != u' ' && !IsLineEnd(text.at(pos))
           && text.at(pos) != u'#')
        ++pos;
    qint64 number = 0;
    while (pos < text.size() && text.at(pos).isDigit()) {
        // Further digits are read but no longer counted, which limits the result to 999999999 and
        // so keeps it within an int.
        if (number < 100000000)
            number = number * 10 + text.at(pos).digitValue();
        ++pos;
    }
    return int(number);
}

int ReadDigits(const QString &text, qsizetype &pos)
{
    int number = 0;
    while (pos < text.size() && text.at(pos).isDigit()) {
        if (number < 10000000)
            number = number * 10 + text.at(pos).digitValue();
        ++pos;
    }
    return number;
}

} // namespace

QStringList PrintFormTemplate(const QString &storedText)
{
    QString text = storedText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Five markers open the sections and a sixth # ends the last one, so even a template without
    // any markers has all its sections, though empty.
    for (int i = 0; i < 6; ++i)
        lines.append(QStringLiteral("#"));
    for (QString &line : lines) {
        const qsizetype comment = line.indexOf(u';');
        if (comment >= 0)
            line.truncate(comment);
    }
    return lines;
}

void TPrintFormRenderer::SetTemplate(const QStringList &templateLines)
{
    m_text.clear();
    for (const QString &line : templateLines)
        m_text += line + QStringLiteral("\r\n");
    markSections();
}

void TPrintFormRenderer::markSections()
{
    m_sectionStart.fill(-1);
    m_markerNumber.fill(0);
    qsizetype pos = 0;
    for (int section = 1; section <= 5; ++section) {
        const qsizetype marker = m_text.indexOf(u'#', pos);
        if (marker < 0)
            return;
        qsizetype p = marker + 1;
        m_markerNumber[size_t(section)] = ReadNumber(m_text, p);
        const qsizetype lineEnd = m_text.indexOf(u'\n', marker);
        // A section starts on the line after its marker. The rest of the marker line is not
        // printed, and a second # in it opens nothing.
        pos = lineEnd < 0 ? m_text.size() : lineEnd + 1;
        m_sectionStart[size_t(section)] = pos;
    }
}

int TPrintFormRenderer::RecordsPerPage() const
{
    return m_markerNumber[2] == 0 ? NoPagingRecords : qMin(m_markerNumber[2], MaxRecordsPerPage);
}

QString TPrintFormRenderer::LineText(int lineNumber) const
{
    if (!m_lines || lineNumber < 1 || lineNumber > 200)
        return {};
    return (*m_lines)[size_t(lineNumber)].Formula;
}

// The callback is held by address and cleared at the end, so it has to live for the whole call,
// and evaluate() fails outside of it.
QString TPrintFormRenderer::Render(int recordCount, const FormulaReferenceCallback &reference)
{
    m_reference = &reference;
    m_output.clear();
    EvalSetStatistics(false);
    const int perPage = RecordsPerPage();
    const bool paging = m_markerNumber[2] != 0;
    m_page = 1;
    m_pass = 1;
    m_crOn = true;
    m_lfOn = true;
    walkSection(1, true, true, false);

    int passes = 1;
    // With one record per page the body is printed once, whatever recordCount says.
    if (perPage == 1) {
        walkSection(2, true, true, true);
    } else {
        EvalSetStatistics(true);
        // Example with 3 per page and 4 records: passes 1 to 3 fill page 1, pass 4 turns the page,
        // and passes 5 and 6 print text with empty fields to fill page 2. The loop ends at k = 7,
        // as 7 % 3 is 1 and 7 exceeds 4. With no records there is still one blank pass, or a full
        // page of them when paging.
        int k = 1;
        for (;;) {
            m_pass = k;
            EvalCountRecord();
            // At a page turn section 3 prints its text without field values, which appear only at
            // the end. The page number goes up after the closing sections, so they still see the
            // old page.
            if (k > 1 && k % perPage == 1) {
                walkSection(3, true, false, false);
                walkSection(4, true, true, false);
                walkSection(5, true, true, false);
                ++m_page;
                walkSection(1, true, true, false);
            }
            walkSection(2, true, k <= recordCount, true);
            ++k;
            m_pass = k;
            if ((k % perPage == 1 || !paging) && k > recordCount)
                break;
        }
        passes = k - 1;
    }

    walkSection(3, true, true, false);
    // Section 4 shows its text here only after a page turn: at 3 per page, 6 passes print it and 3
    // do not.
    walkSection(4, passes > perPage && perPage > 1, true, false);
    walkSection(5, true, true, false);
    m_reference = nullptr;
    return m_output;
}

// Columns follow the position in the template, so a wide value does not push later text along.
// With textOn false, control words still work and non-empty lines still come out, but without
// their text; empty lines are dropped.
void TPrintFormRenderer::walkSection(int section, bool textOn, bool fieldsOn, bool repeated)
{
    qsizetype pos = m_sectionStart[size_t(section)];
    if (pos < 0)
        return;
    m_buffer = QString(LineWidth, u' ');
    qsizetype lineStart = pos;
    int shift = 0;
    while (pos < m_text.size() && m_text.at(pos) != u'#') {
        const QChar c = m_text.at(pos);
        const int column = int(pos - lineStart) - shift;
        // Example: ^ff at column 10 spans 3 characters and emits 1, so shift grows by 2 and the
        // next character lands in column 11.
        if (c == u'^') {
            int emitted = 0;
            const qsizetype next = controlWord(pos, column, emitted);
            // The word takes only the columns of its bytes.
            shift += int(next - pos) - emitted;
            pos = next;
            continue;
        }
        if (IsLineEnd(c)) {
            const bool emptyLine = pos == lineStart;
            pos += (c == u'\r' && pos + 1 < m_text.size() && m_text.at(pos + 1) == u'\n') ? 2 : 1;
            if (textOn || !emptyLine)
                emitLine(true);
            // The callback is told of each line end in a body pass that carries fields; the value
            // it returns is discarded.
            if (repeated && fieldsOn && m_reference) {
                FormulaValue ignored;
                int errorOffset = 0;
                int context = 0;
                (*m_reference)(200, 0, QString(), ignored, errorOffset, context);
            }
            lineStart = pos;
            shift = 0;
            continue;
        }
        if (!textOn) {
            ++pos;
            continue;
        }
        if (c == u'@') {
            pos = field(pos, column, fieldsOn, lineStart, shift);
            continue;
        }
        // Blanks and underscores write nothing, so they cannot wipe out a value that runs over
        // them.
        if (c != u' ' && c != u'_')
            put(column, c);
        ++pos;
    }
}

// Names match by prefix, so text may follow directly: ^crlfTotal emits CR and LF, then Total is
// printed as ordinary text.
qsizetype TPrintFormRenderer::controlWord(qsizetype pos, int column, int &emitted)
{
    qsizetype wordEnd = pos + 1;
    while (wordEnd < m_text.size() && m_text.at(wordEnd) != u' ' && !IsLineEnd(m_text.at(wordEnd)))
        ++wordEnd;
    const QStringView word = QStringView(m_text).mid(pos + 1, wordEnd - pos - 1);
    const auto starts = [&word](const char *name) {
        return word.startsWith(QLatin1StringView(name), Qt::CaseInsensitive);
    };

    // Has to be tested before the table, where esc would match it first.
    if (starts("escape(")) {
        qsizetype p = pos + 1 + 7;
        QString number;
        while (p < wordEnd) {
            const QChar c = m_text.at(p);
            if (c.isDigit()) {
                number += c;
                ++p;
            } else if (c == u',' || c == u')') {
                bool whole = true;
                const qint64 value = number.isEmpty() ? 0 : number.toLongLong(&whole);
                if (!whole)
                    break;
                put(column + emitted++, ByteChar(int(value & 0xFF)));
                number.clear();
                ++p;
                if (c == u')')
                    break;
            } else if (c == u'@') {
                ++p;
                const int line = ReadDigits(m_text, p);
                FormulaValue value;
                int context = 0;
                if (evaluate(line, value, context) && value.kind == FormulaValue::Number)
                    number += QString::number(value.number, 'g', 15);
            } else {
                break;
            }
        }
        return p;
    }
    // The first match wins, so crlf must stay ahead of cr.
    static const struct
    {
        const char *name;
        int kind; // 0 bytes, 1 both line ends off, 2 -lf, 3 -cr, 4 +lf, 5 +cr
        int count;
        int bytes[2];
    } words[] = {
        {"esc", 0, 1, {27, 0}}, {"nolinefeed", 1, 0, {}}, {"nocrlf", 1, 0, {}}, {"crlf", 0, 2, {13, 10}},
        {"-lf", 2, 0, {}},      {"-cr", 3, 0, {}},        {"+lf", 4, 0, {}},    {"+cr", 5, 0, {}},
        {"cr", 0, 1, {13, 0}},  {"lf", 0, 1, {10, 0}},    {"ff", 0, 1, {12, 0}},
    };
    for (const auto &known : words) {
        if (!starts(known.name))
            continue;
        switch (known.kind) {
        case 1:
            m_crOn = false;
            m_lfOn = false;
            break;
        case 2:
            m_lfOn = false;
            break;
        case 3:
            m_crOn = false;
            break;
        case 4:
            m_lfOn = true;
            break;
        case 5:
            m_crOn = true;
            break;
        default:
            for (int i = 0; i < known.count; ++i)
                put(column + emitted++, ByteChar(known.bytes[i]));
        }
        return pos + 1 + qsizetype(qstrlen(known.name));
    }
    // No known word: the "^" itself, and the rest is ordinary text.
    put(column, u'^');
    emitted = 1;
    return pos + 1;
}

// The number is consumed even when fields are off, so it does not show up as text. Only a text
// block changes lineStart and shift, because it starts a new line in the middle of the walk.
qsizetype TPrintFormRenderer::field(qsizetype pos, int column, bool fieldsOn, qsizetype &lineStart, int &shift)
{
    ++pos;
    const int lineNumber = ReadNumber(m_text, pos);
    // A trailing underscore, as in @12_, has the formula evaluated but not printed.
    const bool silent = pos < m_text.size() && m_text.at(pos) == u'_';
    if (!fieldsOn || lineNumber <= 0 || lineNumber > 200 || !m_lines)
        return pos;
    const PrintFormLine &line = (*m_lines)[size_t(lineNumber)];
    if (line.Formula.trimmed().isEmpty())
        return pos;
    const FieldFormat format = fieldFormat(line);
    FormulaValue value;
    int context = 0;
    if (!evaluate(lineNumber, value, context) || silent)
        return pos;
    switch (value.kind) {
    case FormulaValue::Number: {
        const int decimals = qBound(0, format.Decimals >= 0 ? format.Decimals : context, 18);
        // The small addend lifts values stored just under a half: 2.675 to 2 decimals gives 2.68,
        // where its binary value alone would give 2.67.
        const double rounded = QString::number(value.number + 0.000000001, 'f', decimals).toDouble();
        write(column, applyFormat(FormatFixed(rounded, format.Width, decimals), format));
        break;
    }
    case FormulaValue::Text:
        write(column, applyFormat(value.text, format));
        break;
    case FormulaValue::TextBlock:
        // Each non-empty part goes out separately, with no CR or LF added. Text left of the
        // placeholder appears with the first part only, since emitLine blanks the buffer.
        for (const QString &part : value.block) {
            if (part.isEmpty())
                continue;
            write(column, applyFormat(part, format));
            emitLine(false);
        }
        // The two characters after the digits (the line end when the placeholder
        // ends its line) are skipped; the next template line begins there.
        pos = qMin(pos + 2, m_text.size());
        lineStart = pos;
        shift = 0;
        break;
    default:
        break;
    }
    return pos;
}

// The error position and text are dropped, so a formula that fails simply leaves its field blank.
bool TPrintFormRenderer::evaluate(int lineNumber, FormulaValue &value, int &context)
{
    if (lineNumber < 1 || lineNumber > 200 || !m_lines || !m_reference)
        return false;
    int errorPosition = 0;
    QString errorText;
    return EvalLine(
        (*m_lines)[size_t(lineNumber)].Formula, lineNumber, value, errorPosition, errorText, context,
        [this](int line) { return LineText(line); }, *m_reference);
}

// A suffix after the formula's first colon replaces the line's width and alignment, and also its
// decimals if it gives any. Example: :10,R,[1,5],2 means width 10, right aligned, characters 1 to
// 5, 2 decimals. Separators are stepped over without being checked, so the order of the parts is
// fixed.
TPrintFormRenderer::FieldFormat TPrintFormRenderer::fieldFormat(const PrintFormLine &line)
{
    FieldFormat format;
    format.Width = line.Width;
    format.Align = line.Align;
    format.Decimals = line.Decimals;
    const qsizetype colon = line.Formula.indexOf(u':');
    if (colon < 0)
        return format;
    const QString &text = line.Formula;
    qsizetype p = colon + 1;
    const auto at = [&text](qsizetype i) { return i < text.size() ? text.at(i) : QChar(); };
    format.Width = ReadDigits(text, p);
    ++p;
    format.Align = 0;
    const QChar align = at(p).toUpper();
    if (align == u'C' || align == u'L' || align == u'R') {
        format.Align = align == u'C' ? 3 : align == u'R' ? 2 : 1;
        p += 2;
    }
    if (at(p) == u'[') {
        ++p;
        format.From = ReadDigits(text, p);
        ++p;
        format.To = ReadDigits(text, p);
        p += 2;
    }
    if (at(p).isDigit())
        format.Decimals = ReadDigits(text, p);
    return format;
}

// Cuts first, then fits to the width. From and To count from 1 and are inclusive: 2 to 4 of ABCDEF
// is BCD, and 0 leaves that end open. When centring, an odd blank goes to the right: ABCD in 7
// columns gets 1 before and 2 after.
QString TPrintFormRenderer::applyFormat(const QString &text, const FieldFormat &format)
{
    QString result = text;
    if (format.From > 0 || format.To > 0) {
        const int from = format.From > 0 ? format.From : 1;
        const int to = format.To > 0 ? format.To : int(result.size());
        result = to >= from ? result.mid(from - 1, to - from + 1) : QString();
    }
    if (format.Width <= 0)
        return result;
    const int width = format.Width;
    if (format.Align == 2)
        return result.rightJustified(width, u' ', true);
    if (format.Align == 3) {
        const int spare = width - int(result.size());
        if (spare <= 0)
            return result.left(width);
        return QString(spare / 2, u' ') + result + QString(spare - spare / 2, u' ');
    }
    return result.left(width);
}

void TPrintFormRenderer::put(int column, QChar c)
{
    if (column >= 0 && column < LineWidth)
        m_buffer[column] = c;
}

void TPrintFormRenderer::write(int column, const QString &text)
{
    // Text past the last column of the line is cut off.
    for (qsizetype i = 0; i < text.size(); ++i)
        put(column + int(i), text.at(i));
}

void TPrintFormRenderer::emitLine(bool lineEnds)
{
    qsizetype end = m_buffer.size();
    while (end > 0 && m_buffer.at(end - 1) == u' ')
        --end;
    const QString line = m_buffer.left(end);
    // Blanked before the test below, so that a dropped line leaves nothing behind for the next
    // one.
    m_buffer = QString(LineWidth, u' ');
    // The text may stand anywhere in the line, so a formula can suppress its whole line, line end
    // included, by returning it.
    if (line.contains(QLatin1StringView("skip_line")))
        return;
    m_output += line;
    if (lineEnds && m_crOn)
        m_output += u'\r';
    if (lineEnds && m_lfOn)
        m_output += u'\n';
}

QByteArray PrintFormBytes(const QString &rendered, int mode)
{
    const int codePage = mode == 1 ? CodePageDosGreek : mode == 2 ? CodePageDosGreek2Alt : CodePageNone;
    QByteArray bytes;
    bytes.reserve(rendered.size());
    qsizetype start = 0;
    // Each run between byte marks is converted on its own, then the mark's byte is added as it is:
    // A, U+F7C8, B gives A, byte 200, B. The extra step at i == size flushes the last run.
    for (qsizetype i = 0; i <= rendered.size(); ++i) {
        if (i < rendered.size() && !IsByteMark(rendered.at(i)))
            continue;
        bytes += ConvertCodePage(rendered.mid(start, i - start), codePage);
        if (i < rendered.size())
            bytes += char(rendered.at(i).unicode() - ByteMarkBase);
        start = i + 1;
    }
    return bytes;
}

QString PrintFormText(const QString &rendered)
{
    QString text = rendered;
    // One mark becomes one character, so the length stays the same: U+F7C1 becomes character 0xC1
    // of code page 1253, the Greek capital alpha.
    for (QChar &c : text)
        if (IsByteMark(c))
            c = Cp1253Char(uchar(c.unicode() - ByteMarkBase));
    return text;
}
