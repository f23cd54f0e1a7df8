#pragma once

class TFormRegistry;

// What the store windows give the program: the store-server settings and the
// handheld rights, the store document browser, the item stock across branches
// and the terminal order-file viewer by class name, and the store-document pick
// list of the line imports (SelectStoreDocumentLines()).
void RegisterStoreForms(TFormRegistry &registry);
void InstallStoreFormsHooks();
