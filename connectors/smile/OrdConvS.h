#pragma once

#include "SmileFormParts.h"
#include "SmileOrderConversion.h"

#include <core/forms/ModlFrm.h>

class QAction;
class QLabel;
class QMenu;
class TDBGrid;
class TDataSource;
class TdxMemData;
class TOrderConvOrderForm;

// "Επιλογή Εγγραφών": the customer orders of an aggregate order run; the right
// button switches an order on or off, a click shows its lines.
class TOrderConvOrderListForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // orders: switched on and off here; items: the rows of the run, for an order's lines.
    TOrderConvOrderListForm(QList<TSmileCustomerOrder> &orders, const QList<TSmileOrderItemRow> &items,
                            QWidget *parent = nullptr);

    TdxMemData *OrderMDS;
    TDBGrid *OrderGrid;
    QMenu *PopupMenu;
    QAction *MenuActivate;
    QAction *MenuDeactivate;

    // Shows the lines of one order (default: modal).
    std::function<void(TOrderConvOrderForm &)> ShowOrder;

    // Valid of the current order.
    void SetCurrentValid(bool valid);
    // Opens the lines of the current order.
    void GridClick();

private:
    QList<TSmileCustomerOrder> &m_orders;
    const QList<TSmileOrderItemRow> &m_items;
    TDataSource *m_source;
};
