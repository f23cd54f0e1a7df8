#pragma once

#include <functional>

class TDataSet;
class TField;

// Keeps a customer price row consistent with the item's current prices: a
// discount (IP_CDISC) gives both prices of the row; a retail (IP_PRICE) or
// wholesale (IP_WHPRICE) price gives the discount against the item's price of
// the same kind, and from it both prices again. An item price of 0 or less
// leaves the other values alone. Guard flags keep the handlers from re-entering
// one another while one of them runs.
class TCustomerPriceCalc final
{
public:
    using TPriceSource = std::function<double()>;

    // itemRetail and itemWholesale read the item's current prices (IP_PRICE and
    // IP_WHPRICE of the item's own record).
    TCustomerPriceCalc(TDataSet &prices, TPriceSource itemRetail, TPriceSource itemWholesale);

    // Makes the three handlers the OnChange of IP_CDISC, IP_PRICE and IP_WHPRICE.
    void Attach();

    void DiscountChanged(TField &field);
    void RetailChanged(TField &field);
    void WholesaleChanged(TField &field);

private:
    void PriceChanged(TField &field, const TPriceSource &itemPrice, bool &ownFlag);

    TDataSet &m_prices;
    TPriceSource m_itemRetail;
    TPriceSource m_itemWholesale;
    bool m_inDiscount = false;
    bool m_inRetail = false;
    bool m_inWholesale = false;
};
