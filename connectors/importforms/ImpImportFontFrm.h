#pragma once

#include <framework/recordforms/DPForm.h>

#include <functional>
#include <memory>

class FormulaEvaluator;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TDBEdit;
class TFDBGrid;
class TFIBDataSet;
class TImportDesign;
class TLookupDataSet;
class TdxMemData;

// "Φόρμες Εισαγωγής/Ανανέωσης Εγγραφών": the ASCII import definitions of IMPORT.
// The definition text (IMP_DATA) is read into the file, table, separator and code
// page controls, the three boxes and the field rows when a definition becomes
// current, and written back from them before it is saved (they are no columns of
// IMPORT, so loading them is no change of the record); the page "Αρχείο"
// previews the source file and each field row's expression is evaluated on the
// preview line under the caret.
class TImportFont final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TImportFont(QWidget *parent = nullptr);
    ~TImportFont() override;

    void LoadParams() override;
    void SaveParams() override;
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;

    // "...": the chosen source file goes into the file field.
    void FileButtonClick();
    // "Αποθήκευση Φόρμας σε Αρχείο" and "Επαναφορά Φόρμας από Αρχείο" (".ifn" files).
    void SaveToFileClick();
    void RestoreFromFileClick();
    // The preview of the file field's file by the code page.
    void RebuildPreview();
    // The field choices of the chosen table.
    void RebuildFieldList();
    // A click, key or change in the preview: the position label, then the current
    // field row evaluated.
    void PreviewCaretMoved();
    // Shows the current field row's value on the record under the caret; an
    // evaluation error is shown as a warning.
    void EvaluateFieldRow();
    // The preview line under the caret (the first data line in the ruler).
    QString CurrentRecord() const;

    // The file dialogs (tests set their own); empty when cancelled.
    std::function<QString()> ChooseSourceFile;
    std::function<QString()> ChooseDefinitionToRead;
    std::function<QString()> ChooseDefinitionToWrite;

    TFIBDataSet *ImportFDS;
    // The field rows: FIELD (position in the flat field list), FIELDNAME (its
    // caption), FUNCTION, VALUE ("Τρέχουσα Τιμή").
    TdxMemData *FieldMDS;
    TLookupDataSet *FieldList;
    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    // "Αρχείο", "Πίνακας" (item data: the table's index), "Διαχωρ. στηλών",
    // "Διαχωρ. εγγραφών", "Κωδικοσελίδα" (item data: the id).
    QLineEdit *EdFile;
    QComboBox *TableBox;
    QComboBox *CSBox;
    QComboBox *RSBox;
    QComboBox *CPBox;
    QCheckBox *InsertBox;
    QCheckBox *UpdateBox;
    QCheckBox *InsRefBox;
    QTabWidget *Pages;
    TFDBGrid *FieldGrid;
    QPlainTextEdit *Preview;
    QLabel *PosLabel;
    QToolButton *ToolRestore;
    QToolButton *ToolSaveFile;

protected:
    void FormCreate() override;

private:
    // A field row or a box changed: the definition is marked changed, except
    // while one is being loaded or a value is being shown.
    void FieldRowsChanged();
    void EmptyFieldRows();
    // The controls of a new definition: no file or table, every id 0, the boxes ticked.
    void ResetDefinitionControls();
    void ChooseTable(int tableIndex);
    // Puts the current definition into edit state; false when there is none.
    bool EditDefinition();

    std::unique_ptr<TImportDesign> m_design;
    std::unique_ptr<FormulaEvaluator> m_evaluator;
    bool m_loading = false;
    bool m_showingValue = false;
};
