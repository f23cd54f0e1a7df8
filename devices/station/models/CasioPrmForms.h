#pragma once

#include "ModelPictures.h"

#include <devices/station/CashForm.h>

#include <QString>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QUrl;
class TDBEdit;

// The Casio batch registers' dialogs: the whole configuration string is the
// register's binary record, edited here field by field; the numbers through
// the one-row memory table PrmMDS.

// [10] Casio FE-300T.
class TCasio300TPrm final : public T_CashForm
{
    Q_OBJECT
public:
    explicit TCasio300TPrm(QWidget *parent = nullptr);
    bool SetDefault() override;
    void LoadParams() override;
    bool StoreParams(bool store) override;
    void BtnDirectoryClick();

    TdxMemData *PrmMDS;
    TDataSource *PrmSource;
    QLineEdit *Directory;
    QPushButton *BtnDirectory;
    TDBEdit *ScanNo;
    QCheckBox *TransCbox;
    QComboBox *MachineCbox;
    // The open dialog of the driver's folder; tests replace it.
    std::function<QString()> ChooseDriverFile;
};

// [11] Casio FE-3000, 4000 and 5000.
class TCasio3000Prm final : public T_CashForm
{
    Q_OBJECT
public:
    explicit TCasio3000Prm(QWidget *parent = nullptr);
    bool SetDefault() override;
    void LoadParams() override;
    bool StoreParams(bool store) override;
    void BtnPrmFileBrowseClick();
    void BtnPrmFileOpenClick();
    void CommTypeCboxChange();
    void CommModecBoxChange();

    TdxMemData *PrmMDS;
    TDataSource *PrmSource;
    QLineEdit *PrmFile;
    QPushButton *BtnPrmFileBrowse;
    QPushButton *BtnPrmFileOpen;
    TDBEdit *ScanNo;
    TDBEdit *PluNo;
    QComboBox *CommTypeCbox;
    QComboBox *ComboBox1;
    QComboBox *CommModecBox;
    QLineEdit *EditPhone;
    QCheckBox *TransCbox;
    QCheckBox *KitchenCbox;
    std::array<TDBEdit *, 9> TimerEdits{};
    QLabel *TimerLabel;
    QWidget *PicturePanel;
    TModelPictures Pictures;
    // The open dialog of the profile file and the desktop's opener; tests replace them.
    std::function<QString()> ChooseProfileFile;
    std::function<bool(const QUrl &url)> OpenUrl;

protected:
    void FormShow() override;
};
