#pragma once

#include <core/formula/FormulaEvaluator.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// One numbered formula line of a print form.
struct PrintFormLine
{
    QString Formula; // at most 255 characters
    qint8 Width = 0;
    qint8 Align = 0;    // 0 or 1 left, 2 right, 3 centre
    qint8 Decimals = 0; // negative: the decimals the data reference suggests
};

// Entries 1..200 (entry 0 unused).
using PrintFormLines = std::array<PrintFormLine, 201>;

// The template as the renderer reads it: the lines of the stored text with six
// "#" lines appended and every line cut at its first ";".
QStringList PrintFormTemplate(const QString &storedText);

// Turns a loaded template and its formula lines into the text of one record:
// sections, the repeated part with paging, fields formatted to width, alignment
// and decimals, control words. Bytes that control words emit stay bytes: see
// PrintFormBytes and PrintFormText.
class TPrintFormRenderer final
{
public:
    void SetTemplate(const QStringList &templateLines);
    void SetLines(const PrintFormLines *lines) { m_lines = lines; }

    // Renders with reference as the data reference callback; recordCount passes
    // of the repeated part carry fields.
    QString Render(int recordCount, const FormulaReferenceCallback &reference);

    // Back to the first pass of the first page, for a newly bound record.
    void Restart()
    {
        m_pass = 1;
        m_page = 1;
    }
    // The pass of the repeated part (1-based) and the page, as the render stands.
    int Pass() const { return m_pass; }
    int Page() const { return m_page; }
    // Records per page of the repeated part; 999 when the template does not page.
    // A template asking more than a page holds (MaxRecordsPerPage) gets that many.
    int RecordsPerPage() const;
    // The records per page the template's second marker asks for; 0 no paging.
    int DeclaredRecordsPerPage() const { return m_markerNumber[2]; }
    static constexpr int MaxRecordsPerPage = 999;

    // The formula of entry lineNumber when it is 1..200, else the empty text.
    QString LineText(int lineNumber) const;

private:
    struct FieldFormat
    {
        int Width = 0;
        int Align = 0;
        int From = 0;
        int To = 0;
        int Decimals = 0;
    };

    void walkSection(int section, bool textOn, bool fieldsOn, bool repeated);
    qsizetype controlWord(qsizetype pos, int column, int &emitted);
    qsizetype field(qsizetype pos, int column, bool fieldsOn, qsizetype &lineStart, int &shift);
    bool evaluate(int lineNumber, FormulaValue &value, int &context);
    static FieldFormat fieldFormat(const PrintFormLine &line);
    static QString applyFormat(const QString &text, const FieldFormat &format);
    void put(int column, QChar c);
    void write(int column, const QString &text);
    void emitLine(bool lineEnds);
    void markSections();

    static constexpr int LineWidth = 255;

    QString m_text; // the template lines, each ended by CR LF
    std::array<qsizetype, 6> m_sectionStart{};
    std::array<int, 6> m_markerNumber{};
    const PrintFormLines *m_lines = nullptr;
    const FormulaReferenceCallback *m_reference = nullptr;

    QString m_output;
    QString m_buffer;
    bool m_crOn = true;
    bool m_lfOn = true;
    int m_pass = 1;
    int m_page = 1;
};

// The rendered text as bytes for a text printer: mode 1 converts its Greek to
// the DOS Greek code page, mode 2 to the second DOS Greek page (869); any other
// mode leaves it in code page 1253. Bytes of control words pass unchanged.
QByteArray PrintFormBytes(const QString &rendered, int mode);
// The rendered text as program text (graphic pages, fiscal jobs): bytes of
// control words above 127 become their code-page 1253 characters.
QString PrintFormText(const QString &rendered);
