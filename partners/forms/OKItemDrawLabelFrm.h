#pragma once

#include <printforms/labels/DrawLabels.h>

class TDataSet;

// Which titles the OK label fields carry: the designer's or the printing list's.
enum class TOkLabelTitles { Designer, List };

// The OK Markets label fields (IT_CODE, IT_DESC, IT_STOCKUNIT, IT_TEXT,
// IT_PRICE1-4, IT_TEXT1, IT_TEXT3) added to a dataset with the given titles; the
// prices show with the program's price format.
void AddOkLabelFields(TDataSet &data, TOkLabelTitles titles);

// "Σχεδιασμός ετικετών ΟΚ Markets": the designs of the perforated labels (label
// kind 10) drawn over the OK label fields.
class TOKItemDrawLabelForm final : public T_DrawLabels
{
    Q_OBJECT
public:
    explicit TOKItemDrawLabelForm(QWidget *parent = nullptr);
};
