#pragma once

#include <printforms/labels/PrintDrawnLabel.h>

#include <QStringList>

#include <functional>

class QCheckBox;
class QMenu;
class TDataSource;
class TDBGrid;
class TdxMemData;

// "Ετικέτες Περφορέ ΟΚ Markets": the perforated promotion labels (label kind 10)
// printed from a list held in memory, filled by hand or from the chain's
// promotions workbook; the list is never written to the database.
class TOKPrintDrawLabelsForm final : public T_PrintDrawnLabel
{
    Q_OBJECT
public:
    explicit TOKPrintDrawLabelsForm(QWidget *parent = nullptr);
    ~TOKPrintDrawLabelsForm() override;

    // Prints this window's list with the chosen design (the base's print run).
    void PreviewButtonClick();
    void OkButtonClick() override;
    // "Νέα εγγραφή": an empty row at the current position.
    void NewDetailClick();
    // "Διαγραφή εγγραφής": deletes the current row.
    void MenuDeleteDetailClick();
    // The four imports: a workbook chosen by the user, its rows of the size
    // ("Μικρό", "Μεσαίο", "Μεγάλο", "Coop") from the ticked sheets.
    void ImportLabelsFromExcel(const QString &size);
    // Adds label lines (fields joined by 0x1E) to the list; with "Είδη που έχουν
    // κινηθεί" only those of items sold within the last 180 days. The current row
    // goes first when it is blank (the row a new list starts with).
    void AddLabelRows(const QStringList &lines);

    TdxMemData *Labels;
    TDataSource *LabelsSource;
    TDBGrid *LabelGrid;
    QCheckBox *InstoreCheck;
    QCheckBox *LeafletCheck;
    QCheckBox *MovedItemsCheck;
    QMenu *LabelMenu;
    // The file dialog, replaceable in tests.
    std::function<QString()> ChooseFile;

protected:
    void FormCreate() override;

private:
    void appendBlankRow();
    bool currentRowBlank() const;
};
