#pragma once

class TFormRegistry;

// The supplier price-list and offer windows with their settings windows, and the
// flyer import templates.
void RegisterSupplierDataForms(TFormRegistry &registry);

// The start-up downloads of the station: the price list SUPP_PRICELISTID and the
// offers of DISC_ACCCODE, each fetched by FTP, imported and saved by its window
// without showing it. False when nothing was saved.
bool RunSupplierPriceListDownload();
bool RunSupplierOffersDownload();
