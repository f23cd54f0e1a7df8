#pragma once

#include <QString>

// What the bulk send of a list's pending documents tells the user at its end:
// that there was nothing to send, or how many of them were accepted.
QString PendingSendReportText(int accepted, int pending);
