#pragma once

// The VAT classes live in the widget-free foundation, where the documents'
// calculator reaches them too.
#include <core/numbers/VatCode.h>
