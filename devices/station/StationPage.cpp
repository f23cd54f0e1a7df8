/*
 * Carries a holder's settings through an editing session and gives the form's pages their common
 * base. TStationSettings::Of takes a copy, the pages load from it and store into it, Differs
 * compares the result with the holder and ApplyTo writes it back. The holder is untouched until
 * ApplyTo. A page overrides only the steps it needs, since the base versions do nothing and show
 * the tab.
 */
#include "StationPage.h"

#include "StationSettings.h"

#include <devices/holders/T_FiscalDeviceDM.h>

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace StationSettings;

TStationSettings TStationSettings::Of(const T_FiscalDeviceDM &holder)
{
    TStationSettings settings;
    settings.Params = holder.Params;
    settings.Params2 = holder.Params2;
    settings.EftParams = holder.EftParams;
    settings.Eft2Params = holder.Eft2Params;
    settings.CashTerminalParams = holder.CashTerminalParams;
    settings.DisplayParams = holder.DisplayParams;
    settings.AdvDisplayParams = holder.AdvDisplayParams;
    settings.KeyMap = holder.KeyMap;
    settings.HeaderText = holder.HeaderText;
    settings.FooterText = holder.FooterText;
    settings.TimerInterval = holder.TimerInterval;
    settings.VatRates = holder.VatRates;
    settings.Departments = holder.Departments;
    settings.Payments = holder.Payments;
    settings.SaleTypes = holder.SaleTypes;
    return settings;
}

// Covers the same fields as ApplyTo; a field added to one belongs in the other and in Of, or its
// changes go unnoticed. Params also differs by length: a 60-byte string and its copy extended to
// 106 bytes are unequal, whatever the added bytes hold.
bool TStationSettings::Differs(const T_FiscalDeviceDM &holder) const
{
    return HeaderText != holder.HeaderText || FooterText != holder.FooterText || Params != holder.Params
           || Params2 != holder.Params2 || TimerInterval != holder.TimerInterval
           || !SameVatTable(VatRates, holder.VatRates) || !SameDepartmentTable(Departments, holder.Departments)
           || !SameSaleTypeTable(SaleTypes, holder.SaleTypes) || EftParams != holder.EftParams
           || Eft2Params != holder.Eft2Params || CashTerminalParams != holder.CashTerminalParams
           || DisplayParams != holder.DisplayParams || AdvDisplayParams != holder.AdvDisplayParams
           || KeyMap != holder.KeyMap;
}

void TStationSettings::ApplyTo(T_FiscalDeviceDM &holder) const
{
    holder.HeaderText = HeaderText;
    holder.FooterText = FooterText;
    holder.Params = Params;
    holder.Params2 = Params2;
    holder.TimerInterval = TimerInterval;
    holder.VatRates = VatRates;
    holder.Departments = Departments;
    holder.SaleTypes = SaleTypes;
    holder.EftParams = EftParams;
    holder.Eft2Params = Eft2Params;
    holder.CashTerminalParams = CashTerminalParams;
    holder.DisplayParams = DisplayParams;
    holder.AdvDisplayParams = AdvDisplayParams;
    holder.KeyMap = KeyMap;
}

// The host is kept by reference and must outlive the page.
TStationPage::TStationPage(TStationPageHost &host, const QString &name, const QString &caption)
    : Host(host)
    , m_caption(caption)
{
    setObjectName(name);
}

void TStationPage::Load(const TStationSettings &)
{
}

void TStationPage::Store(TStationSettings &) const
{
}

void TStationPage::Showing()
{
}

void TStationPage::Entered()
{
}

bool TStationPage::ShownForHolder() const
{
    return true;
}

// Call it once per page, as it sets the page's own layout. The returned widget has no layout yet;
// the caller gives it one. The scroll area owns it.
QWidget *TStationPage::ScrollingContent()
{
    auto *scroll = new QScrollArea(this);
    // Lets the content grow with the tab; scroll bars appear only when it no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return content;
}
