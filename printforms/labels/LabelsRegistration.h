#pragma once

class TFormRegistry;

// The label designers and printing windows, the print-form designer and the
// shelf-label list, by class name.
void RegisterLabelForms(TFormRegistry &registry);
