#pragma once

#include <core/forms/BForm.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class TdxMemData;

// "Εισαγωγή στοιχείων από ASCII": runs one import definition of IMPORT against
// a file through the transfer engine and lists the errors.
class TAsciiImportForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TAsciiImportForm(QWidget *parent = nullptr);
    ~TAsciiImportForm() override;

    void BtnOKClick();
    void BtnErrorsClick();
    // Chooses the definition at a row of the two lists.
    void ChooseDefinition(int row);

    QComboBox *CodeCombo;
    QComboBox *DescCombo;
    QLineEdit *FileEdit;
    QPushButton *BtnErrors;
    // "Πεδίο", "Αιτιολογία".
    TdxMemData *ErrorMDS;

protected:
    void FormCreate() override;

private:
    QList<QString> m_definitions;
};
