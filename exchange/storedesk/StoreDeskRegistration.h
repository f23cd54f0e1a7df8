#pragma once

class TFormRegistry;

// Registers the store-desk windows: gift vouchers, the drawer movements and
// their pay modes, the shift settings, the collection totals and the
// advertiser terminals.
void RegisterStoreDeskForms(TFormRegistry &registry);
