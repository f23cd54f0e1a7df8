#pragma once

class TFormRegistry;

// The ERP and import windows: the item refresh, the customer and supplier
// refreshes and the customer export, the sales update and "ITEMSALE.ASC", the
// ASCII import run; and the two jobs of the scheduled ERP update.
void RegisterImportForms(TFormRegistry &registry);
