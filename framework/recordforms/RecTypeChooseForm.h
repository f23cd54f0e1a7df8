#pragma once

#include <core/forms/ModlFrm.h>

class QButtonGroup;

// "Επιλογή Τύπου Εγγραφών": which kind of handheld-terminal document to read. The
// caller shows it modally and reads Result(), the terminal document type of the
// entry chosen with OK; closing it otherwise leaves 0, on which the caller does
// nothing.
class TRecTypeChooseForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TRecTypeChooseForm(QWidget *parent = nullptr);
    ~TRecTypeChooseForm() override;

    // The terminal document type chosen; 0 until OK.
    int Result() const { return m_result; }

    // Keeps the type of the selected entry and closes with OK.
    void BtnOkClick();

    // " Τύπος Εγγραφών ": one button per kind, the id its terminal document type.
    QButtonGroup *RgType;

private:
    int m_result = 0;
};
