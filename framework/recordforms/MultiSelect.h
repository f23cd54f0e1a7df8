#pragma once

#include <core/forms/ModlFrm.h>

#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class TDataSource;

// "Επιλογή": a check list over the rows of a dataset (key and text field) or over
// a list of texts; the ticked keys (or 1-based positions) come back in Selection
// as a comma list.
class TMultiSelector final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TMultiSelector(QWidget *parent = nullptr);
    ~TMultiSelector() override;

    // The comma list of chosen keys: the ticks at show, the answer after OK.
    QString Selection;
    // The texts offered when DataSrc has no dataset.
    QStringList Items;
    // Positions of the key and text fields in the dataset.
    int KeyFieldIndex = 0;
    int TextFieldIndex = 1;
    // Every item was ticked at OK.
    bool AllSelected = false;
    int ItemCount() const;

    // Fills the list and ticks the items named in Selection.
    void FillItems();
    void SelectAllBtnClick();
    void UnSelectAllBtnClick();
    // OK: Selection and AllSelected from the ticks.
    void BtnOkClick();
    void done(int result) override;

    QListWidget *CheckListBox;
    TDataSource *DataSrc;
    QPushButton *SelectAllBtn;
    QPushButton *UnSelectAllBtn;

protected:
    void FormShow() override;

private:
    void setAllChecked(bool on);

    QStringList m_keys;
};
