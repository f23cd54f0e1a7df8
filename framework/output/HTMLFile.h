#pragma once

#include "Files.h"

// An HTML page: title, company and date, the rows in a table, totals and a footer.
class THTMLFile final : public TFile
{
public:
    explicit THTMLFile(TDataSet *query);

    // Markup characters as references, then the euro sign as "&#8364;" and blanks as "&#160;".
    static QString EscapeText(const QString &text);

protected:
    void WriteData() override;
    QString DialogFilter() const override;

private:
    void WriteLines(const QStringList &lines);
};
