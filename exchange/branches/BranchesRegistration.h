#pragma once

class TFormRegistry;

// Registers the windows of the branches and their synchronisation records.
void RegisterBranchesForms(TFormRegistry &registry);
