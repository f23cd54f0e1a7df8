#pragma once

// What the reports subsystem gives the program at start-up: the print-destination
// dialog of every list and error list, and the immediate graphic preview of the
// user SQL report list.
void registerReportServices();
