#pragma once

#include "FiscRecords.h"

#include <QStringList>

class T_PointOfSalesDM;

// A driver text list (receipt header, footer or comment lines). A stored line
// may begin with "#" and a style digit "1"-"4"; that prefix gives the line's
// style and is not part of its text.
class TPosText final
{
public:
    explicit TPosText(T_PointOfSalesDM *owner = nullptr) : fOwner(owner) {}

    T_PointOfSalesDM *Owner() const { return fOwner; }

    // The string list itself.
    qsizetype Count() const { return m_lines.size(); }
    QString Strings(qsizetype index) const { return m_lines.value(index); }
    void Add(const QString &line) { m_lines.append(line); }
    void Clear() { m_lines.clear(); }
    const QStringList &Lines() const { return m_lines; }
    // The lines, each ended by CR LF.
    QString Text() const;
    // Replaces the lines by those of the text (ended by CR LF, LF or CR).
    void SetText(const QString &text);

    // Line n (from 1) with its style; past the end an empty line of style 1.
    // With format the text is fitted by the owner's FormatTextLine with the
    // alignment (0 left, 1 right, 2 centred) and every CR LF removed.
    TPosLine GetLine(int n, bool format, int alignment) const;
    // Sets line n, appending one empty line first when the list is one short;
    // styles 2 to 4 are stored with their "#n" prefix.
    void SetLine(int n, const TPosLine &line, int alignment);

private:
    T_PointOfSalesDM *fOwner;
    QStringList m_lines;
};
