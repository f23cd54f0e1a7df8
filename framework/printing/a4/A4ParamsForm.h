#pragma once

#include "A4Layout.h"

// The layout holder of the A4 page: a layout kept as a list of areas and page
// settings, converted from and to the layout text. The print-form designer keeps
// one for its window's life; callers read and change its areas and settings.
class T_A4ParamsForm final
{
public:
    // Replaces the areas and page settings by those of text; the page colour -1
    // sets the transparent state.
    void LoadLayout(const QString &text);
    // The areas and page settings as a layout text (page colour -1 while transparent).
    QString SaveLayout() const;

    // The i-th area (0-based); null when i is outside the list.
    const A4Area *GetArea(int i) const;
    // Replaces the i-th area, or removes it when area is null; i outside the list does nothing.
    void SetArea(int i, const A4Area *area);
    int AreaCount() const { return int(m_areas.size()); }

    int LineSize = 0;
    int TopMargin = 0;
    int LeftMargin = 0;
    int PageColor = -1;
    // No page fill, whatever PageColor holds.
    bool Transparent = true;

private:
    QList<A4Area> m_areas;
    // The picture names of a text without areas (else area 0 holds them).
    QString m_pageImage;
    QString m_logoImage;
};
