/*
 * Hands the registry to each scale window's own registration function.
 */
#include "ScalesRegistration.h"

#include "ScaleForm.h"
#include "ScaleUpdForm.h"

void RegisterScalesForms(TFormRegistry &registry)
{
    RegisterScaleForm(registry);
    RegisterScaleUpdForm(registry);
}
