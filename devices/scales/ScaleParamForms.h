#pragma once

#include "ScaleParamBlock.h"

#include <core/forms/ModlFrm.h>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDataSource;

// The base of the scale parameter dialogs: they edit the current row of the
// scale list directly. Showing puts the defaults into a new row or the stored
// block into the controls; closing by any button writes the block rebuilt from
// the controls into SC_TABLE and posts the row.
class T_ScaleParamForm : public T_ModalForm
{
    Q_OBJECT
public:
    T_ScaleParamForm(TDataSet *row, bool serial, QWidget *parent);
    ~T_ScaleParamForm() override;

    // "Αρχικές Ρυθμίσεις".
    virtual void ApplyDefaults() = 0;
    void done(int result) override;

    TDataSet *Row;
    TDataSource *RowSource;
    // The model's name (serial models).
    QLineEdit *ModelText = nullptr;
    QPushButton *BtnDefaults;
    // "..." dialogs and "Άνοιγμα"; replaceable for tests.
    std::function<QString(const QString &filter, const QString &current)> ChooseFile;
    std::function<void(const QString &path)> OpenFile;

protected:
    // 0 for the models that keep no block.
    virtual int BlockSize() const { return 0; }
    virtual void ShowBlock(const TScaleParamBlock &) {}
    virtual void FillBlock(TScaleParamBlock &) {}
    void FormShow() override;
    // The port defaults written into the row (put into editing first).
    void SetPortDefaults(int parity, int baud, int port, int dataBits, int stopBits);
    void EnsureEditing();
    // A path edit with its "..." button (and "Άνοιγμα" when asked).
    QLineEdit *AddPathRow(const QString &label, const QString &filter, bool withOpen);
    QFormLayout *Fields;

private:
    bool m_serial;
};

// Models 1 and 4: the port, "Address Id" and "Μήκος Περιγραφής".
class TProLineScaleForm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TProLineScaleForm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    QComboBox *AddressBox;
    QLineEdit *WidthEdit;

protected:
    int BlockSize() const override { return ScaleBlockSize::Athena; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;
};

// Models 2 and 3: the loader's parameter file and the show check box.
class TLoaderFileScaleForm : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TLoaderFileScaleForm(TDataSet *row, const QString &caption, QString defaultPath, QWidget *parent);
    void ApplyDefaults() override;
    QLineEdit *ParamFile;
    QCheckBox *ShowTransfer;

protected:
    int BlockSize() const override { return ScaleBlockSize::LoaderFile; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;

private:
    QString m_defaultPath;
};

class TBizerbaScaleForm final : public TLoaderFileScaleForm
{
    Q_OBJECT
public:
    TBizerbaScaleForm(TDataSet *row, QWidget *parent);
};

class TDiBalScaleForm final : public TLoaderFileScaleForm
{
    Q_OBJECT
public:
    TDiBalScaleForm(TDataSet *row, QWidget *parent);
};

// Model 5: parameter file, program and the weighing-group check box.
class TDigiSMScaleForm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TDigiSMScaleForm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    QLineEdit *ParamFile;
    QLineEdit *Program;
    QCheckBox *WeighingGroup;

protected:
    int BlockSize() const override { return ScaleBlockSize::DigiSM; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;
};

// Model 6: the port and the font size kept in DIGIRM40_FONTSIZE.
class TDigiRM40Form final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TDigiRM40Form(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    void done(int result) override;
    QLineEdit *FontSize;
};

// Models 7 and 9: the port only.
class TScaleParamForm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TScaleParamForm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
};

// Model 8: the port, "Ετικέτα" and "BarCode Prefix".
class TDsp500Prm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TDsp500Prm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    QLineEdit *Label;
    QLineEdit *Prefix;

protected:
    int BlockSize() const override { return ScaleBlockSize::Dsp500; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;
};

// Model 10: the scale number and the program.
class TEpelsaForm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TEpelsaForm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    QComboBox *ScaleNumber;
    QLineEdit *Program;

protected:
    int BlockSize() const override { return ScaleBlockSize::Epelsa; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;
};

// Model 11: the PLU file name and the link program.
class TILS1100ScaleForm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TILS1100ScaleForm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    QLineEdit *FileName;
    QLineEdit *Program;

protected:
    int BlockSize() const override { return ScaleBlockSize::Ils; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;
};

// Model 12: the full path of the PLU file.
class TIshidaScaleForm final : public T_ScaleParamForm
{
    Q_OBJECT
public:
    TIshidaScaleForm(TDataSet *row, QWidget *parent);
    void ApplyDefaults() override;
    QLineEdit *FileName;

protected:
    int BlockSize() const override { return ScaleBlockSize::Ishida; }
    void ShowBlock(const TScaleParamBlock &block) override;
    void FillBlock(TScaleParamBlock &block) override;
};

// The dialog of a model over the list's dataset; nullptr outside 1..12.
std::unique_ptr<T_ModalForm> CreateScaleParamForm(int model, TDataSet *row, QWidget *parent);
// Shows the model's name in a serial model's dialog.
void SetScaleModelText(T_ModalForm &dialog, const QString &text);
