#pragma once

class TFormRegistry;

// Registers the sales window's set-up windows under the class names the menus
// carry, and the key macro and touch-key editors ("TPosSetVKeyForm",
// "TPosSetTouchKeyForm") for the station and waiter set-ups.
void RegisterPosSetupForms(TFormRegistry &registry);

// The promotion and food-and-beverage set-up windows (loyalty cards, bonus rules,
// presents, mix-and-match, waiter groups and parameters, preparation departments
// and add-ons); called by RegisterPosSetupForms.
void RegisterPromotionForms(TFormRegistry &registry);
