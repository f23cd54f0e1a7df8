/*
 * Holds a layout in editable form between ParseA4Layout, which fills it, and FormatA4Layout, which
 * turns it back into text.
 */
#include "A4ParamsForm.h"

void T_A4ParamsForm::LoadLayout(const QString &text)
{
    TA4Layout layout;
    ParseA4Layout(text, layout);
    m_areas = layout.Areas;
    m_pageImage = layout.PageImage;
    m_logoImage = layout.LogoImage;
    LineSize = layout.LineSize;
    TopMargin = layout.TopMargin;
    LeftMargin = layout.LeftMargin;
    PageColor = layout.PageColor;
    Transparent = layout.PageColor == -1;
}

QString T_A4ParamsForm::SaveLayout() const
{
    TA4Layout layout;
    layout.Areas = m_areas;
    layout.PageImage = m_pageImage;
    layout.LogoImage = m_logoImage;
    layout.LineSize = LineSize;
    layout.TopMargin = TopMargin;
    layout.LeftMargin = LeftMargin;
    layout.PageColor = Transparent ? -1 : PageColor;
    return FormatA4Layout(layout);
}

const A4Area *T_A4ParamsForm::GetArea(int i) const
{
    // Points into m_areas, so it must not be kept across SetArea or LoadLayout.
    return i >= 0 && i < m_areas.size() ? &m_areas.at(i) : nullptr;
}

void T_A4ParamsForm::SetArea(int i, const A4Area *area)
{
    if (i < 0 || i >= m_areas.size())
        return;
    // Removal shifts the later areas down by one, changing their indexes.
    if (area)
        m_areas[i] = *area;
    else
        m_areas.removeAt(i);
}
