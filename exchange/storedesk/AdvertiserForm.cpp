/*
 * Configures the shared terminal list form for advertiser holders, with model 1701 as the single
 * entry of its model list.
 */
#include "AdvertiserForm.h"

#include <devices/holders/T_TerminalsDM.h>

namespace {

const std::vector<TTerminalModel> AdvertiserModels{{1701, "Kestrano Advertiser"}};

} // namespace

TAdvertiserDualParamForm::TAdvertiserDualParamForm(QWidget *parent)
    : TTerminalListForm(HolderKind::Advertiser, tr("Kestrano Advertiser"), AdvertiserModels, parent)
{
    setObjectName(QStringLiteral("AdvertiserDualParamForm"));
}
