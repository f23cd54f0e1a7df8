#pragma once

// Fills the print-form entry points of the lower layers (PrintVForm and its
// run, the feature print) with the print-form engine, and the document windows'
// printing with the printing step of documents. Called once at start-up.
void InstallPrintFormsHooks();
