#pragma once

#include <framework/recordforms/DPForm.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDBEdit;
class TDBLookupComboBox;
class TDataSet;
class TdxMemData;
class TFIBDataSet;
class TFormRegistry;
class T_TerminalDeviceDM;

// A model a terminal list offers: its code (TR_TYPE) and the list's text.
struct TTerminalModel
{
    qint32 Code;
    const char *Text;
};

// The list of the TERMINAL rows of one kind beside the record of the selected
// one: description, model, enable flag and the computer the device is attached
// to. The device's own settings are edited by the model's parameter dialog
// (through the registry's holder of the row) or, for the store terminals, on
// the record itself.
class TTerminalListForm : public T_DualParamForm
{
    Q_OBJECT
public:
    ~TTerminalListForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // Ticking marks the record modified.
    void ChkBoxEnableClick();
    // Ticking puts this computer's name into TR_PCNAME, unticking empties it.
    void ChkBoxCurrentPCClick();
    // Saves the record and opens the parameter dialog of the row's holder.
    void ButtonPrmClick();

    // TR_KIND of the rows.
    int Kind() const { return m_kind; }
    // The holder of the current row in the registry, nullptr when none.
    T_TerminalDeviceDM *CurrentHolder() const;

    TFIBDataSet *TerminalFDS;
    TdxMemData *Models;
    TDBEdit *EdDesc;
    TDBLookupComboBox *CbType;
    QCheckBox *ChkBoxEnable;
    TDBEdit *EdPCName;
    QCheckBox *ChkBoxCurrentPC;
    QPushButton *ButtonPrm;

protected:
    TTerminalListForm(int kind, const QString &caption, const std::vector<TTerminalModel> &models,
                      QWidget *parent);

    void FormCreate() override;
    // The defaults of a new row of the kind.
    void DefaultValues(TDataSet &row);
    // The settings text of a new row: empty but for the store terminals.
    virtual QByteArray DefaultData() const { return QByteArray(); }
    // Whether the kind's models have a parameter dialog the button opens.
    virtual bool HasParamDialog() const { return true; }
    // Reloads the kind's holders in the registry after a saved change.
    virtual bool ReloadsHolders() const { return false; }
    // The place for the kind's own controls, under the computer panel.
    QWidget *ExtraPanel;

private:
    void PCNameChanged();
    void ReloadRegistry();

    int m_kind;
    qint32 m_firstModel;
};

// "Φορητά Τερματικά Αποθήκης": the network address and port of each store
// terminal are edited on the record and kept in TR_DATA.
class TStoreTerminals final : public TTerminalListForm
{
    Q_OBJECT
public:
    explicit TStoreTerminals(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;
    // Leaving an edit marks the record modified when its text changed.
    void StAddrExit();
    void StPortExit();

    // The address and port of the current row.
    qint32 Address() const { return m_address; }
    qint32 Port() const { return m_port; }

    QLineEdit *StAddr;
    QLineEdit *StPort;

protected:
    QByteArray DefaultData() const override;
    bool HasParamDialog() const override { return false; }
    bool ReloadsHolders() const override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString addressText() const;
    QString portText() const;

    qint32 m_address = 0;
    qint32 m_port = 0;
};

// "Τερματικά Παραγγελιών": the order terminals have no parameter dialog.
class TOrderTerminals final : public TTerminalListForm
{
    Q_OBJECT
public:
    explicit TOrderTerminals(QWidget *parent = nullptr);

protected:
    bool HasParamDialog() const override { return false; }
};

// "Ηλεκτρονικές Ετικέττες": the shelf-label antennas.
class TESLTerminals final : public TTerminalListForm
{
    Q_OBJECT
public:
    explicit TESLTerminals(QWidget *parent = nullptr);
};

// "Τερματικά Δικτύων": the network modem terminals.
class TNetModTerminal final : public TTerminalListForm
{
    Q_OBJECT
public:
    explicit TNetModTerminal(QWidget *parent = nullptr);
};

// "Τερματικά Ελέγχου Τιμών (Price Checker)": saving reloads the price checkers.
class TPriceCheckers final : public TTerminalListForm
{
    Q_OBJECT
public:
    explicit TPriceCheckers(QWidget *parent = nullptr);

protected:
    bool ReloadsHolders() const override { return true; }
};
