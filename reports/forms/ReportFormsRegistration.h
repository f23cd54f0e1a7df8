#pragma once

// What the report window bases give the program at start-up: the parameter
// window "Ορισμός Παραμέτρων" of the user SQL reports.
void InstallReportFormsHooks();
