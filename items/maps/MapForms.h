#pragma once

class QWidget;
class TFormRegistry;
struct TMapLocation;

// The map windows: the map settings and the card, customer and supplier locations.
void RegisterMapForms(TFormRegistry &registry);

// The address-search dialog over a place: the three edits, the kept coordinates and
// the stored picture; true, with the place chosen, when it closes with OK.
bool PickMapLocationDialog(QWidget *parent, TMapLocation &location);
