#pragma once

#include "ModelPictures.h"

#include <devices/station/Cash2Form.h>

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QUrl;
class QWidget;

// The per-model fiscal device dialogs: the station set-up form with the
// settings a model needs besides its general ones, kept in bytes of the
// configuration string that the general layout leaves free or in the
// holder's second parameter text. Each loads and stores its own values after
// the inherited ones, so the model's byte wins where both use the same byte.

// The station set-up form with the model pictures of a family, the one of
// the holder's model shown when the dialog is shown.
class TModelCash2Form : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TModelCash2Form(QWidget *parent = nullptr);
    // The pictures' panel, under the model on the first tab.
    QWidget *PicturePanel;
    TModelPictures Pictures;

protected:
    void FormShow() override;
};

// [1] The no-device driver: no port.
class TNoPosPrm final : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TNoPosPrm(QWidget *parent = nullptr);
};

// [4] Sarema: pictures only.
class TSaremaPrm final : public TModelCash2Form
{
    Q_OBJECT
public:
    explicit TSaremaPrm(QWidget *parent = nullptr);
};

// [14] Sarema X: no port, pictures.
class TSaremaXPrm final : public TModelCash2Form
{
    Q_OBJECT
public:
    explicit TSaremaXPrm(QWidget *parent = nullptr);
};

// The number the user sets on an Eutron device for the port settings (list
// positions of the station set-up form), or empty when they are not supported.
QString EutronProtocolCode(int baud, int parity, int dataBits, int stopBits, bool connectionPhase);

// [5] Eutron: byte 10 CTS/DTR, byte 11 connection phase, the protocol code.
class TEutronPrm final : public TModelCash2Form
{
    Q_OBJECT
public:
    explicit TEutronPrm(QWidget *parent = nullptr);
    void LoadParams() override;
    bool StoreParams(bool store) override;
    // Recomputes the protocol code.
    void DataChange();

    QCheckBox *DTRCbox;
    QCheckBox *ENQCbox;
    QLineEdit *Protocol;
};

// [6] Sharp: byte 10 the terminal number 1 to 25.
class TSharp455Prm final : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TSharp455Prm(QWidget *parent = nullptr);
    void LoadParams() override;
    bool StoreParams(bool store) override;

    QSpinBox *TerminalNo;
};

// [7] SAM4S: byte 12 the floating-quantity flag, kept through the dialog.
class TSAM4SPrm final : public TModelCash2Form
{
    Q_OBJECT
public:
    explicit TSAM4SPrm(QWidget *parent = nullptr);
    void LoadParams() override;
    bool StoreParams(bool store) override;

    QCheckBox *QuantCbox;
};

// [15] iPalm: reads its VAT rates and its whole department table at once.
class TiPalmPrm final : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TiPalmPrm(QWidget *parent = nullptr);
    void BtnGetVatClick();
    void BtnGetDepClick();
};

// [3] The Micrelec family: bytes 12 to 15, the status query before each
// transmission, reading the fiscal files at receipt close, invoice copies
// with the Z report and amounts without VAT.
class TMicrelecPrm final : public TModelCash2Form
{
    Q_OBJECT
public:
    explicit TMicrelecPrm(QWidget *parent = nullptr);
    void LoadParams() override;
    bool StoreParams(bool store) override;

    QCheckBox *StatusCbox;
    QCheckBox *TransferFilesCBox;
    QCheckBox *InvoiceZCBox;
    QCheckBox *WithoutVatAmountCBox;

protected:
    void FormShow() override;
};

// [2] The draft printer: a printer of the system, its code page and emulation
// in the holder's second parameter text "printer;code page;emulation".
class TDraftPrinter : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TDraftPrinter(QWidget *parent = nullptr);
    bool SetDefault() override;
    void LoadParams() override;
    bool StoreParams(bool store) override;

    QComboBox *PPort;
    QComboBox *CodePageCbox;
    QComboBox *ComboEmulation;
    QLabel *EmulationLabel;
};

// [13] Posiflex 7000: the draft printer on code page 928 always.
class TPosiflex7000 final : public TDraftPrinter
{
    Q_OBJECT
public:
    explicit TPosiflex7000(QWidget *parent = nullptr);
    void LoadParams() override;
};
