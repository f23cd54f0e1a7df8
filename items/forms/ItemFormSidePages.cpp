/*
 * Creates the item form's side pages, places them among the existing tabs and tells them when the
 * record changes. The pages share one context with the item set, the price set and the preview
 * labels. Those members and the tabs used as anchors must exist before BuildSidePages runs.
 */
#include "ItemForm.h"

#include "ItemAnalysisPage.h"
#include "ItemComponentsPage.h"
#include "ItemFinancialPage.h"
#include "ItemPicturePages.h"
#include "ItemSidePage.h"
#include "ItemStatementPage.h"

#include <QTabWidget>

void TItemForm::BuildSidePages()
{
    TItemSideContext context;
    context.Form = this;
    context.Item = ItemFDS;
    context.Prices = ItemPriceFDS;
    context.PicturePreview = PicturePreview;
    context.IconPreview = IconPreview;

    AddSidePage(new TItemFinancialPage(context, MainPgCtrl), tr("Οικονομικά"), TabPrices);
    AddSidePage(new TItemAnalysisPage(context, 1, MainPgCtrl), tr("Μηνιαία Ανάλυση"), TabOffers);
    AddSidePage(new TItemAnalysisPage(context, 2, MainPgCtrl), tr("Περιοδική Ανάλυση"), TabOffers);
    AddSidePage(new TItemStatementPage(context, MainPgCtrl), tr("Καρτέλα"), TabData2);
    // Each insertion goes directly before TabTax, so the pages appear in the order of the calls.
    AddSidePage(new TItemPicturePage(context, MainPgCtrl), tr("Εικόνα"), TabTax);
    AddSidePage(new TItemIconPage(context, MainPgCtrl), tr("Εικονίδιο"), TabTax);
    AddSidePage(new TItemComponentsPage(context, MainPgCtrl), tr("Υλικά"), TabTax);
}

void TItemForm::AddSidePage(TItemSidePage *page, const QString &caption, QWidget *before)
{
    // Without an anchor, or with one that is not a tab, the position is -1 and the page goes last.
    const int at = before ? MainPgCtrl->indexOf(before) : -1;
    if (at >= 0)
        MainPgCtrl->insertTab(at, page, caption);
    else
        MainPgCtrl->addTab(page, caption);
    m_sidePages.append(page);
}

TItemSidePage *TItemForm::SidePageInView() const
{
    auto *page = qobject_cast<TItemSidePage *>(MainPgCtrl->currentWidget());
    return page && m_sidePages.contains(page) ? page : nullptr;
}

// Pages hear of the change whether or not they are in view.
void TItemForm::FormActionRecordChanged()
{
    m_typedBarcode.clear();
    // The colour page in view shows the item the record now is (its barcodes, its sizes); on the
    // list the next opening of the record page brings it.
    if (GetView() == T_GenBase::pgRecord)
        LoadColourGrid(false);
    for (TItemSidePage *page : m_sidePages)
        page->ItemChanged();
}
