#pragma once

#include <core/forms/BForm.h>
#include <core/db/fbtransaction.h>

#include <QList>
#include <QStringList>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TFormRegistry;
class TStagingExchange;

// "Ανανέωση (Εισαγωγή) Ειδών" of the Entersoft staging link: the user ticks
// imports and exports, sets the export range and presses OK; the window runs the
// ticked operations of TStagingExchange in their fixed order, shows the
// counters, and prints the error list ("Σφάλματα"). Unattended, it runs on its
// first activation and closes itself, and waits for no one: what would be a
// message box (the staging connector's warnings and refused items, a missing
// connection) goes to its Log and the program's trace instead.
class TRefreshItemZForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TRefreshItemZForm(QWidget *parent = nullptr);
    ~TRefreshItemZForm() override;

    void BtnOKClick();
    void BtnErrorClick();
    // Gives "ΕΞΑΓΩΓΗ Ζ" and "ΕΞΑΓΩΓΗ ΕΙΣΠΡΑΞΕΩΝ" the state of "ΕΞΑΓΩΓΗ ΛΙΑΝΙΚΩΝ ΠΩΛΗΣΕΩΝ".
    void CheckBox5Click();
    // Writes the counters into their boxes and lets the window repaint.
    void RefreshCounters();
    void ShowProgress(const QString &text);
    // Whether the main window's connector is connected, recreating it once when not.
    bool EnsureConnected();
    // The unattended run of the first activation: runs, then posts its close.
    void RunUnattended();
    // Ticks every option whose tag is listed.
    void TickTags(const QList<int> &tags);
    // Keeps a message of an unattended run: in Log and the program's trace.
    void LogLine(const QString &text);

    // The options by their tag: imports 100-103, exports 0-8.
    QCheckBox *CheckBox(int tag) const;
    QDateEdit *DatePicker1;
    QDateEdit *DatePicker2;
    QLabel *Duration;
    QPushButton *BtnError;
    QWidget *PanOptions;

    bool Unattended = false;
    // The messages of the unattended run.
    QStringList Log;
    // Set when the connection could not be made or an operation ended with an error.
    bool Failed = false;
    bool Finished = false;
    // The window's own transaction on the site database.
    fb::Transaction IBTransaction;
    std::unique_ptr<TStagingExchange> Exchange;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

private:
    struct Option
    {
        int tag;
        QCheckBox *box;
    };
    QList<Option> m_options;
    QLineEdit *m_counterEdits[60] = {};
    bool m_activated = false;
};

// Runs the staging exchange unattended for a scheduled scenario's tag list
// ("100,1"): the options of those tags, modal, closing by itself; the window's
// failure flag. An empty list does nothing and answers true. The
// run's messages are added to log when given (and always to the program's trace).
bool RunStagingExchange(const QString &tagList, QStringList *log = nullptr);

// Registers the window and the staging connector of kind 7 (its warnings shown in message boxes).
void RegisterStagingLink(TFormRegistry &registry);
