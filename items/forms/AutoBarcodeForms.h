#pragma once

class TFormRegistry;

// Registers the automatic barcode windows, TAutoItemBarcodePrm and
// TAutoCreateItemBarcode, and makes TPrinterItemForm the item master's label
// prompt (ItemLabelPromptHandler()).
void RegisterItemBarcodeForms(TFormRegistry &registry);
