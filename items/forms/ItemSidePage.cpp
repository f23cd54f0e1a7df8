/*
 * Gives the side pages guarded access to the context they were built with: reads yield an empty
 * value when a dataset is missing, closed or without rows, and edits go through one method that
 * also marks the window modified. The context holds plain pointers, so their targets must outlive
 * the page's use of them.
 */
#include "ItemSidePage.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

TItemSidePage::TItemSidePage(const TItemSideContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
}

QVariant TItemSidePage::ItemId() const
{
    TFIBDataSet *item = m_context.Item;
    if (!item || !item->Active() || item->IsEmpty())
        return {};
    const QVariant id = item->FieldByName(QStringLiteral("IT_ID")).Value();
    // A null id stays null, since toInt alone would turn it into 0.
    return id.isNull() ? QVariant() : QVariant(id.toInt());
}

QString TItemSidePage::CurrentBarcode() const
{
    TFIBDataSet *prices = m_context.Prices;
    if (!prices || !prices->Active() || prices->IsEmpty())
        return {};
    return prices->FieldByName(QStringLiteral("IT_BARCODE")).AsString();
}

int TItemSidePage::FiscalYearId() const
{
    return MainState().FiscalYearId;
}

void TItemSidePage::EditItem()
{
    TFIBDataSet *item = m_context.Item;
    if (!item || !item->Active())
        return;
    // Only a browsing record is switched to edit; one already being edited or inserted keeps its
    // state.
    if (item->State() == dsBrowse)
        item->Edit();
    if (m_context.Form)
        m_context.Form->SetModified(true);
}

bool TItemSidePage::OpenRecordModal(const QString &className, const QString &condition, int rightId)
{
    if (OpenRecordWindowModal(className, condition, rightId))
        return true;
    ShowMessageKind(tr("Η φόρμα δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
    return false;
}
