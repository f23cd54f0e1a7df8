#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QLabel;

// "Γενικές Παράμετροι" of the head-office link: whether the head office marks its own
// items as local (SYNCHRO_LOCAL_ITEMS) and whether the branch update sends item prices
// by barcode only (SYNCHRO_INFORM_BARCODE).
class THestovaGenPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit THestovaGenPrmForm(QWidget *parent = nullptr);
    ~THestovaGenPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;
    bool FormKeyDown(QKeyEvent *event) override;

    // Ticking asks whether the barcodes are to be reset; any answer but Yes unticks.
    void BarcodeBoxClick();
    void LocalBoxClick();
    // OK (and Escape): the save of the two options when the local-items box was
    // clicked, else the window's ordinary save.
    void OkClick();
    // Stores both options; true when a change of the local-items option was
    // confirmed and stored (the window then closes).
    bool SaveSettings();

    QCheckBox *LocalBox;
    QCheckBox *BarcodeBox;
    QLabel *LblInfo;

protected:
    // Closing while the local-items box was clicked saves as OK does; a refused change
    // keeps the window open, as OK does.
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_localLoaded = false;
    bool m_localClicked = false;
};
