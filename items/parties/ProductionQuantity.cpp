/*
 * Fills up the last batch: 25 in batches of 10 leaves 5, so 5 more make 30; 10.5 leaves 0 and
 * stays 10.5.
 */
#include "ProductionQuantity.h"

double ProductionQuantity(double quantity, double batchSize, bool &ok)
{
    const long long batch = static_cast<long long>(batchSize);
    ok = batch != 0;
    if (!ok)
        return quantity;
    const long long remainder = static_cast<long long>(quantity) % batch;
    return remainder > 0 ? quantity + static_cast<double>(batch - remainder) : quantity;
}
