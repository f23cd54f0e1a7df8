#pragma once

#include <devices/fiscal/PosTables.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class T_FiscalDeviceDM;
class T_ModalForm;
class T_PointOfSalesDM;

// The values of a device holder that the station set-up form edits, as one
// record: the configuration string (the working copy a store extends to its 106
// positions), the settings texts, the key map, the receipt texts, the time-out
// and the tables. Each page of the form loads its own part from it and stores
// its own part into it; the form compares the record with the holder and hands
// it over on acceptance.
struct TStationSettings
{
    QByteArray Params;
    QString Params2;
    QString EftParams;
    QString Eft2Params;
    QString CashTerminalParams;
    QString DisplayParams;
    QString AdvDisplayParams;
    QString KeyMap;
    QString HeaderText;
    QString FooterText;
    qint32 TimerInterval = 0;
    TArrVatData VatRates;
    TArrDepData Departments;
    TArrPayData Payments;
    TArrSaleTypes SaleTypes;

    static TStationSettings Of(const T_FiscalDeviceDM &holder);
    // Whether any stored value differs from the holder's (the payments are never stored).
    bool Differs(const T_FiscalDeviceDM &holder) const;
    void ApplyTo(T_FiscalDeviceDM &holder) const;
};

// The dialogs the pickers and the programming commands open; tests replace them.
struct TStationDialogs
{
    std::function<QColor(const QColor &initial)> ChooseColor;
    std::function<bool(QFont &font)> ChooseFont;
    std::function<QString(const QString &current)> ChooseFolder;
    std::function<QString()> ChooseImageFile;
    // Runs a programming dialog; its modal result.
    std::function<int(T_ModalForm &dialog)> ExecDialog;
};

// What a page asks of the form that shows it.
class TStationPageHost
{
public:
    // The holder being edited, and its driver; null when there is none.
    virtual T_FiscalDeviceDM *Holder() const = 0;
    virtual T_PointOfSalesDM *Driver() const = 0;
    virtual const TStationDialogs &PageDialogs() const = 0;
    // The holder's status is 3 (activated) and the operator confirms.
    virtual bool ConfirmCommand() = 0;
    // The form is loading the holder's values into its pages.
    virtual bool Loading() const = 0;
    // A page's choice changed which tabs the holder shows.
    virtual void TabsChanged() = 0;
    // A page's tab shown or hidden.
    virtual void ShowTab(QWidget *page, bool shown) = 0;

protected:
    ~TStationPageHost() = default;
};

// One page of the station set-up form: a tab, or a section of the first tab. It
// builds its own controls, loads its own part of the holder's values and stores
// it back; its tests and defaults reach the device through the host. The form
// composes its pages; a per-model form adds a page or a section of its own or
// replaces one (T_Cash2Form::AddPage, AddDataSection, ReplacePage).
class TStationPage : public QWidget
{
    Q_OBJECT
public:
    // name: the object name (tests find the tab by it); caption: the tab's.
    TStationPage(TStationPageHost &host, const QString &name, const QString &caption);

    const QString &Caption() const { return m_caption; }
    virtual void Load(const TStationSettings &settings);
    virtual void Store(TStationSettings &settings) const;
    // The dialog is shown (the holder is known): the page's own showing.
    virtual void Showing();
    // The tab was entered.
    virtual void Entered();
    // Whether the tab is shown for the form's holder (station device, cash register, fiscal printer).
    virtual bool ShownForHolder() const;

protected:
    TStationPageHost &Host;
    // The controls' widget of a tab, which scrolls when the dialog is small.
    QWidget *ScrollingContent();

private:
    QString m_caption;
};
