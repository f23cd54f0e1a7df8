#pragma once

class TFormRegistry;

// The label-scale windows: the scale list and the update window.
void RegisterScalesForms(TFormRegistry &registry);
