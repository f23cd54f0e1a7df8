/*
 * Keeps a laid-out report in memory; a new document drops the earlier pages, so one collector can
 * serve several runs.
 */
#include "ReportPage.h"

#include <QStringList>

void TPageCollector::BeginDocument(const TPageGeometry &geometry)
{
    Geometry = geometry;
    Pages.clear();
}

void TPageCollector::AddPage(const TReportPage &page)
{
    Pages.append(page);
}

QStringList TPageCollector::Texts() const
{
    QStringList texts;
    for (const TReportPage &page : Pages)
        for (const TPageCell &cell : page.Cells)
            texts.append(cell.Text);
    return texts;
}
