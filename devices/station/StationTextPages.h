#pragma once

// The station set-up form's pages of settings texts: the card terminals, the cash machine, the advertising
// screen, and the receipt's texts.
#include "StationPage.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TAdvertiserPanel;
struct TSettingsField;

// "Τερματικό POS-1" and "Τερματικό POS-2": the card terminal's text (EftParams, Eft2Params).
class TCardTerminalPage final : public TStationPage
{
    Q_OBJECT
public:
    TCardTerminalPage(TStationPageHost &host, int terminal);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;
    void SetDefaults();
    void Pair();
    void Test();

private:
    std::vector<TSettingsField> fields() const;
    int m_terminal;
    QLineEdit *m_ip;
    QLineEdit *m_port;
    QComboBox *m_type;
    QLineEdit *m_serial;
    QSpinBox *m_time;
    QPushButton *m_test;
};

// "Μηχανισμός Μετρητών": the cash machine's text (CashTerminalParams).
class TCashMachinePage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TCashMachinePage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Entered() override;
    bool ShownForHolder() const override;
    void SetDefaults();
    void Test();

private:
    std::vector<TSettingsField> fields() const;
    QLineEdit *m_ip;
    QLineEdit *m_port;
    QComboBox *m_type;
    QLineEdit *m_user;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QPlainTextEdit *m_memo;
};

// "Display Διαφήμισης": the advertising screen's text (AdvDisplayParams).
class TAdvertiserPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TAdvertiserPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;
    TAdvertiserPanel &Panel() const { return *m_panel; }

private:
    std::vector<TSettingsField> fields() const;
    QComboBox *m_type;
    TAdvertiserPanel *m_panel;
};

// "Κείμενα" (kept hidden): the receipt's header and footer.
class TReceiptTextsPage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TReceiptTextsPage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    bool ShownForHolder() const override;

private:
    QPlainTextEdit *m_header;
    QPlainTextEdit *m_footer;
};
