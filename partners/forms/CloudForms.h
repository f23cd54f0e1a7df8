#pragma once

class TFormRegistry;

// The windows of the cloud receipt upload ("Αποστολή πωλήσεων", "Εξαγωγή
// πωλήσεων") and the answer boxes of a "/DEBUG" run.
void RegisterCloudForms(TFormRegistry &registry);
