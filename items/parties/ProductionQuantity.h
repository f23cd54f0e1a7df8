#pragma once

// The quantity a mass-production run makes of an item: the quantity that left stock,
// rounded up to whole batches when quantity and batch size, taken as integers, leave
// a positive remainder. A batch size that is 0 as an integer leaves no quantity to
// round and ok comes back false (the item's components are skipped).
double ProductionQuantity(double quantity, double batchSize, bool &ok);
