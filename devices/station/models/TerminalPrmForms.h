#pragma once

#include <devices/holders/DevicePrm.h>

#include <devices/station/SettingsFields.h>
#include <devices/station/StationPages.h>

class QComboBox;
class TAdvertiserPanel;

// The per-model terminal dialogs: T_DevicePrm editing the terminal's settings
// text (TR_DATA) as well.

// Bytes 0-4 of a terminal's settings text in its port lists, and the text with
// the lists written back into them (lengthened to five bytes when shorter).
void LoadPortBytes(const TPortControls &port, const QByteArray &params);
QByteArray WithPortBytes(const TPortControls &port, const QByteArray &params);

// [1] The electronic shelf-label terminal: its serial port, bytes 0 to 4.
class TELABELSEM30Prm final : public T_DevicePrm
{
    Q_OBJECT
public:
    explicit TELABELSEM30Prm(QWidget *parent = nullptr);
    bool SetDefaultParams() override;
    void LoadParams() override;
    bool PCNameChanged(bool apply) override;

    TPortControls Port;
};

// [5] The price checker: size and alignment of its three lines, the message
// line and its TCP port, the 14-byte price-checker layout.
class TPriceChekerPrm final : public T_DevicePrm
{
    Q_OBJECT
public:
    explicit TPriceChekerPrm(QWidget *parent = nullptr);
    bool SetDefaultParams() override;
    void LoadParams() override;
    bool PCNameChanged(bool apply) override;

    std::array<QComboBox *, 3> SizeLine{};
    std::array<QComboBox *, 3> AlignLine{};
    QCheckBox *ActiveMsgs;
    QLineEdit *StPort;

private:
    QByteArray m_record;
    bool m_defaults = false;
};

// [6] The advertiser screen: its 34-field settings text.
class TAdvertiserParamForm final : public T_DevicePrm
{
    Q_OBJECT
public:
    explicit TAdvertiserParamForm(QWidget *parent = nullptr);
    bool SetDefaultParams() override;
    void LoadParams() override;
    bool PCNameChanged(bool apply) override;
    // The settings text of the dialog's controls.
    QString SettingsText();

    TAdvertiserPanel *Advertiser;

private:
    std::vector<TSettingsField> fields();
    bool m_defaults = false;
};
