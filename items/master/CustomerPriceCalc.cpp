/*
 * Ties the discount and the two prices of a customer price row together through the change
 * handlers of their fields. A typed discount sets both prices; a typed price sets the discount,
 * whose handler then sets both prices. The three flags stop the writes made by one handler from
 * starting the calculation again.
 */
#include "CustomerPriceCalc.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QScopedValueRollback>

namespace {

const QString DiscountField = QStringLiteral("IP_CDISC");
const QString RetailField = QStringLiteral("IP_PRICE");
const QString WholesaleField = QStringLiteral("IP_WHPRICE");

} // namespace

TCustomerPriceCalc::TCustomerPriceCalc(TDataSet &prices, TPriceSource itemRetail, TPriceSource itemWholesale)
    : m_prices(prices)
    , m_itemRetail(std::move(itemRetail))
    , m_itemWholesale(std::move(itemWholesale))
{
}

void TCustomerPriceCalc::Attach()
{
    // The handlers capture this, so the object must stay alive and in place while the fields can
    // still change; any earlier OnChange is replaced.
    m_prices.FieldByName(DiscountField).OnChange = [this](TField &field) { DiscountChanged(field); };
    m_prices.FieldByName(RetailField).OnChange = [this](TField &field) { RetailChanged(field); };
    m_prices.FieldByName(WholesaleField).OnChange = [this](TField &field) { WholesaleChanged(field); };
}

void TCustomerPriceCalc::DiscountChanged(TField &field)
{
    if (m_inDiscount)
        return;
    const QScopedValueRollback<bool> guard(m_inDiscount, true);
    const double rest = 100.0 - field.AsFloat();
    // Discount 20 leaves rest 80, so an item price of 10 gives 8.
    const double retail = rest * m_itemRetail() / 100.0;
    const double wholesale = rest * m_itemWholesale() / 100.0;
    m_prices.FieldByName(RetailField).SetAsFloat(retail);
    m_prices.FieldByName(WholesaleField).SetAsFloat(wholesale);
    // A price typed by the user gave this discount: the other price follows under that price's flag.
    if (m_inRetail) {
        const QScopedValueRollback<bool> other(m_inWholesale, true);
        m_prices.FieldByName(WholesaleField).SetAsFloat(wholesale);
    } else if (m_inWholesale) {
        const QScopedValueRollback<bool> other(m_inRetail, true);
        m_prices.FieldByName(RetailField).SetAsFloat(retail);
    }
}

void TCustomerPriceCalc::RetailChanged(TField &field)
{
    PriceChanged(field, m_itemRetail, m_inRetail);
}

void TCustomerPriceCalc::WholesaleChanged(TField &field)
{
    PriceChanged(field, m_itemWholesale, m_inWholesale);
}

void TCustomerPriceCalc::PriceChanged(TField &field, const TPriceSource &itemPrice, bool &ownFlag)
{
    if (ownFlag || m_inDiscount)
        return;
    const double item = itemPrice();
    if (item <= 0)
        return;
    // The flag is set before the discount is written, because that write runs DiscountChanged,
    // which sets this price again. A typed 8 against 10 gives discount 20; 12 gives -20.
    const QScopedValueRollback<bool> guard(ownFlag, true);
    m_prices.FieldByName(DiscountField).SetAsFloat(100.0 - field.AsFloat() / item * 100.0);
}
