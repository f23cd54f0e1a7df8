#pragma once

class TFormRegistry;

// What the commercial documents give the program: their windows by class name
// (the series, the side tables).
void RegisterDocumentsForms(TFormRegistry &registry);

// The hooks the documents fill for other windows: the loyalty rules of the sales
// document window and the production documents of mass production.
void InstallDocumentsHooks();
