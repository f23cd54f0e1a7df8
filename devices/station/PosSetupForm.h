#pragma once

#include <framework/recordforms/DPForm.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QAbstractButton;
class QDialog;
class QLabel;
class QStackedWidget;
class TFClrBtn;
class TKeyMessageHook;
class TPosSetKeyForm;
class QCheckBox;
class QComboBox;
class QTabWidget;
class TDBGrid;
class TDataSource;
class TFIBDataSet;
class TdxMemData;
class TDataSet;

// "Ομάδες - Παράμετροι Ταμειακών Συστημάτων": the POS groups (POSSETUP rows of
// PS_TYPE 0) beside the parameter pages of the current group, its payment-mode
// numbers (POSPAYMODE) and its document series per transaction type
// (PS_TRANSACTION). The keyboard and touch-screen pages join Pages with the
// keys (POSKEY, on the page "Πληκτρολόγιο", PosSetupKeyboard.cpp) and touch
// keys (POSTOUCHKEY, on "Touch Screen", PosSetupTouch.cpp). Deleting a group
// keeps its row: the delete is sent as an update of the row with its own
// values, so the group is back at the next read.
class TPosSetupForm : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPosSetupForm(QWidget *parent = nullptr);
    ~TPosSetupForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Enabled states that follow the boxes.
    void UpdateDependentControls();
    // Re-reads the payment modes of the current group.
    void RefreshPayModes();

    TFIBDataSet *PosSetupFDS;
    // Every payment mode of pay-kind type 2 with this group's number and card terminal.
    TFIBDataSet *PayModeFDS;
    TDataSource *PayModeSource;
    // The transaction types (PTR_CODE, PTR_DESC) with the series chosen (DS2_ID).
    TdxMemData *TransactionMDS;
    TDataSource *TransactionSource;
    TDBGrid *PayModeGrid;
    TDBGrid *TransactionGrid;
    QTabWidget *Pages;
    // The "T"/"F" boxes by column.
    QMap<QString, QCheckBox *> FlagBoxes;
    QCheckBox *DrawerAtStart;
    QCheckBox *DrawerAtEnd;
    QCheckBox *Ean13Check;
    QCheckBox *Ean8Check;
    QCheckBox *Ean14Check;
    QCheckBox *PrintBarcodeBox;
    QCheckBox *ReplaceDescriptionBox;
    QCheckBox *EuroModeBox;
    QCheckBox *PrintOperatorBox;
    QCheckBox *PrintTillLockBox;
    QCheckBox *PrintDrawerBox;
    QCheckBox *PriceChangeBox;
    QCheckBox *PriceZeroBox;
    QCheckBox *PriceMarkedBox;
    QCheckBox *AskPriceBox;
    QCheckBox *DailyToFile;
    QCheckBox *DailyToPrinter;
    QCheckBox *CouponToFile;
    QCheckBox *CouponToPrinter;
    QComboBox *DailyPrinter;
    QComboBox *CouponPrinter;
    QComboBox *FontSize;
    QComboBox *PrinterWidth;
    QComboBox *PrinterEnter;
    QComboBox *OrderLimit;

    // The keyboard page.
    QWidget *KeyboardTab;
    // The group's POSKEY rows with their virtual key's name, description and macro.
    TFIBDataSet *PosKeyFDS;
    TDataSource *PosKeySource;
    // Every VKEY row by VK_ID; a delete is written back as an update, nothing is inserted.
    TFIBDataSet *VKeyFDS;
    TDataSource *VKeySource;
    // "ddd=name" for the key codes 0 to 255.
    QStringList pKeyLDS;
    QComboBox *KeyboardList;
    // One page per keyboard type (the grid page for type 8).
    QStackedWidget *KeyboardPages;
    TDBGrid *KeyGrid;
    // The keyboard driver of the type shown (subsystem 13); none until one is registered.
    std::unique_ptr<QObject> KeyboardDriver;
    // Key learning: off while the key dialog is open.
    bool KeyLearning = true;
    // The trace of the key actions in debug mode, written to "possetup.DBG" at close.
    QString KeyTrace;
    // Runs the key dialog and answers its result (1 OK, 2 cancel, 3 no function); exec() unless replaced.
    std::function<int(TPosSetKeyForm &dialog)> ExecKeyDialog;

    // Shows the type of PS_KEYBOARD with its driver and paints its keys.
    void OpenKeyboardLayout();
    // The key buttons of the page shown.
    QList<TFClrBtn *> KeyButtons() const;
    void RefreshKeyButton(TFClrBtn *button);
    // The key action of a key code: its row, the key dialog, its result.
    void KeyAction(TFClrBtn *button);
    // "Αρχικές Ρυθμίσεις" and "Καθαρισμός" of the keyboard page.
    void ButtonDefaultClick();
    void ButtonClearClick();
    // The key-learning hook: a key pressed on the keyboard page opens its dialog.
    void KeyMessageHook(int &code, QObject *receiver);
    // A key pressed in the key column of the grid page goes to the row of its code.
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    // The touch page.
    QWidget *TouchTab;
    TFIBDataSet *TouchKeyFDS;
    TDataSource *TouchKeySource;
    QComboBox *TouchList;
    QWidget *TouchLayout;
    QLabel *TouchPageLabel;
    QLabel *MenuLevelLabel;
    QLabel *ControlLevelLabel;
    int TouchPageNo = 0;
    int MenuLevel = 0;
    int ControlLevel = 0;
    // The values kept for the touch-key editor while the form lives.
    QVariantMap TouchKeyTemplate;
    bool TouchApplyTemplate = false;
    // Runs the touch-key editor and answers its result; exec() unless replaced.
    std::function<int(QDialog &editor)> ExecTouchEditor;
    // The file dialogs of the touch page: a file name, empty when cancelled.
    std::function<QString(bool save)> PickTouchFile;
    // The number the "..." buttons ask for; nothing when cancelled.
    std::function<QString(const QString &caption, const QString &prompt)> AskNumber;

    // The touch key button of a key id (pad, control or menu position of the page shown).
    TFClrBtn *TouchButton(int id) const;
    // The id and level a touch button stands for now.
    int TouchKeyLevel(int id) const;
    void RefreshTouchPage();
    void TouchButtonClick(int id);
    void TouchDefaultClick(bool leftPart);
    void TouchClearClick(bool leftPart);
    // Writes the part's keys; false with the error shown when the file cannot be written.
    bool SaveTouchFile(bool leftPart, const QString &fileName);
    // Reads the part's keys from a file after the user agrees.
    bool LoadTouchFile(bool leftPart, const QString &fileName);
    void StepTouch(int &value, int step);

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildKeyboardPage();
    QWidget *buildTouchPage();
    QWidget *buildKeyboardLayout(int type);
    void keyboardTypeChosen();
    void touchTypeChosen();
    void deleteGroupKeys(TFIBDataSet &keys, const std::function<bool(const TDataSet &)> &which);
    void locateKeyRow(int code);
    void touchFile(bool leftPart, bool save);
    void clearTouchPart(bool leftPart);
    bool confirm(const QString &text);

    QWidget *buildGeneralPage();
    QWidget *buildRetailPage();
    QWidget *buildLimitsPage();
    QWidget *buildReceiptPage();
    QWidget *buildSpecialPage();
    QWidget *buildDailyPage();
    QWidget *buildCouponPage();
    QWidget *buildProductionPage();
    QWidget *buildPaymentPage();
    QWidget *buildTransactionPage();
    QCheckBox *flagBox(const QString &column, const QString &caption);
    QCheckBox *box(const QString &caption, const QString &name);
    void boxClicked();
    // Two boxes of which exactly one is ticked: clicking one sets the other to its opposite.
    void linkExclusive(QCheckBox *first, QCheckBox *second);
    void loadTransactions();
    void storeTransactions();
    void insertPendingPayModes();
    void applyZeroPayFormat();

    // Payment modes typed for a group that has no row for them yet: (PM_ID, PP_NO).
    QList<QPair<qint32, qint32>> m_pendingPayModes;
    bool m_payModeInsertAllowed = false;
    bool m_fillingTransactions = false;
    std::unique_ptr<TKeyMessageHook> m_keyHook;
};
