#pragma once

class TFormRegistry;

// Registers the report windows on items, prices, stock, parties, journals and
// sales by class name, so that their menu commands open them.
void RegisterReportWindows(TFormRegistry &registry);
