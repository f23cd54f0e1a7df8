#pragma once

class TFormRegistry;

// What the items subsystem gives the program: its windows by class name (items,
// side tables, trading parties, barcodes, price recalculation, mass production) and
// the label prompt that the item save offers.
void RegisterItemsForms(TFormRegistry &registry);
void InstallItemsHooks();
