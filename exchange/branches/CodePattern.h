#pragma once

#include <QString>

class T_GenDbForm;
class TFIBDataSet;

// A code typed into field while dataSet inserts is a pattern for NextCode:
// "ST*" becomes the next free code of the prefix in table (width 15), read on
// the form's transaction; in other states the text is taken as typed.
void InstallNextCodePattern(T_GenDbForm &form, TFIBDataSet &dataSet, const QString &field, const QString &table);
