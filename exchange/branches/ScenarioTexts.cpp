/*
 * Converts the window's ticks, row filters and chosen series to the single texts a scenario
 * stores, and back. Each writer has a reader that must follow the same layout, and the readers
 * accept texts that are shorter than the present grids.
 */
#include "ScenarioTexts.h"

#include <core/text/sqlconditions.h>

namespace {

const QChar FilterSeparator(30);
const QLatin1String SeriesPrefix(" AND DS_CODE IN (");

} // namespace

QString ScenarioCheckText(const QList<bool> &checks)
{
    QString text;
    for (const bool checked : checks)
        text += checked ? u'T' : u'F';
    return text;
}

void ApplyScenarioCheckText(const QString &text, QList<bool> &checks)
{
    // Stops at the shorter of the two: "TF" on three boxes sets the first, clears the second and
    // leaves the third alone. Letters other than "T" clear a box.
    for (int i = 0; i < checks.size() && i < text.size(); ++i)
        checks[i] = text.at(i) == u'T';
}

QString ScenarioFilterText(const QStringList &filters)
{
    QString text;
    for (const QString &filter : filters)
        text += filter + FilterSeparator;
    return text;
}

QStringList ScenarioFilters(const QString &text, int rowCount)
{
    // The separator also follows the last filter, so two filters split into three pieces, the last
    // one empty; rowCount leaves it out.
    const QStringList pieces = text.split(FilterSeparator);
    QStringList filters;
    for (int i = 0; i < rowCount; ++i)
        filters.append(i < pieces.size() ? pieces.at(i) : QString());
    return filters;
}

QStringList ParseSeriesFilter(const QString &filter)
{
    QStringList codes;
    if (filter.isEmpty())
        return codes;
    const int open = filter.indexOf(u'(');
    QString body = filter.mid(open < 0 ? 0 : open + 1);
    if (body.endsWith(u')'))
        body.chop(1);
    int i = 0;
    while (i < body.size()) {
        while (i < body.size() && body.at(i) == u' ')
            ++i;
        QString code;
        if (i < body.size() && body.at(i) == u'\'') {
            ++i;
            while (i < body.size()) {
                if (body.at(i) == u'\'') {
                    // A doubled quote is part of the code, so 'A''B' gives A'B; a single one ends
                    // it. Commas between the quotes also belong to the code.
                    if (i + 1 < body.size() && body.at(i + 1) == u'\'') {
                        code += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                code += body.at(i++);
            }
            // Whatever stands between the closing quote and the next comma is skipped.
            while (i < body.size() && body.at(i) != u',')
                ++i;
        } else {
            while (i < body.size() && body.at(i) != u',')
                code += body.at(i++);
            code = code.trimmed();
        }
        if (!code.isEmpty())
            codes.append(code);
        // Steps over the comma.
        ++i;
    }
    return codes;
}

QString BuildSeriesFilter(const QStringList &codes)
{
    if (codes.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString &code : codes)
        quoted.append(SqlQuoted(code));
    return SeriesPrefix + quoted.join(u',') + u')';
}
