#pragma once

class TFormRegistry;

// Registers the automatic barcode windows, TAutoItemBarcodePrm and
// TAutoCreateItemBarcode.
void RegisterItemBarcodeForms(TFormRegistry &registry);
