#pragma once

#include "GlArticles.h"

#include <core/forms/BForm.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFormRegistry;

// "Εκτύπωση λογιστικών άρθρων": exports the documents and payments of a date range
// as journal articles in the chosen file type. A run stores the window's choices
// and closes it; an error is shown and the window stays open.
class TArticlePrintForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TArticlePrintForm(QWidget *parent = nullptr);

    // Builds the articles and writes the files; true when the run succeeded.
    bool BtnOKClick();
    void SpeedButtonClick(QLineEdit *edit);
    TGlFileType FileType() const;

    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    QLineEdit *FileNameEdit;
    QLineEdit *AccFileNameEdit;
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton2;
    QComboBox *FileTypeCbox;
    QCheckBox *ExportSale;
    QCheckBox *ExportPayment;

    // The save dialog; tests replace it.
    std::function<QString(const QString &current)> AskFileName;
    // Opens the documents file after a run in "/DEBUG"; tests replace it.
    std::function<void(const QString &path)> OpenDocumentsFile;

protected:
    void FormShow() override;

private:
    bool m_glOverall = false;
};

void RegisterArticlePrintForm(TFormRegistry &registry);
