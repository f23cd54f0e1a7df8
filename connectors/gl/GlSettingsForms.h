#pragma once

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/PForm.h>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFIBUpdate;
class TFormRegistry;
enum class TUpdateAction;

// "Γενικές Παράμετροι Λογιστικής": the proposed names of the export's two files
// and whether the VAT of daily totals comes from the total (GL_OVERALL).
class TGeneralGLPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TGeneralGLPrmForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;
    // The save dialog for an edit's file name; tests replace it.
    std::function<QString(const QString &current)> AskFileName;
    void SpeedButtonClick(QLineEdit *edit);

    QLineEdit *FileNameEdit;
    QLineEdit *AccFileNameEdit;
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton2;
    QCheckBox *OverallCBox;

protected:
    void FormShow() override;

private:
    void Changed();
};

// "Παράμετροι Λογιστικής Συναλλασσόμενων": the GL account a new customer and a
// new supplier get.
class TAccountGLPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TAccountGLPrmForm(QWidget *parent = nullptr);
    void LoadParams() override;
    void SaveParams() override;

protected:
    void FormShow() override;
};

// "Παράμετροι Λογιστικής Αποθήκης": the item GL groups.
class TItemGlGroup final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TItemGlGroup(QWidget *parent = nullptr);
};

// "Παράμετροι Λογιστικής ΦΠΑ": each VAT row twice, with the accounts of rate set
// K and of rate set N; a row is written to its own set's columns only.
class TVatGLReference final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TVatGLReference(QWidget *parent = nullptr);
    TUpdateAction DataTableUpdateRecord(const TFIBUpdate &update);

protected:
    void FormCreate() override;
};

void RegisterGlForms(TFormRegistry &registry);
