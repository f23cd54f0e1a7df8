#pragma once

#include <items/parties/AccountHiddenFields.h>

#include <framework/recordforms/GenDbForm.h>

#include <QDate>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class TAccountTotalsCharts;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDataSource;
class TFIBDataSet;
class TdxMemData;

// The record window of the trading parties (ACCOUNT) of one type: identity and
// addresses, tax id with its check and legal form, eight classification features,
// contact, the personal-data protection per operator group, and read-only views of
// the working fiscal year: balance, statement with drill-down and totals per period.
// Each kind is a small descendant that passes its type to the constructor.
class TAccountForm : public T_GenDbForm
{
    Q_OBJECT
public:
    TAccountForm(int accType, QWidget *parent = nullptr);
    ~TAccountForm() override;

    int AccountType() const { return m_accType; }
    // The code length of the window's account type (read at creation).
    int GetCodeLength() const { return m_codeLength; }
    int CreditSign() const { return m_creditSign; }
    // The hidden personal fields of the logged-in operator's group.
    const TAccountHiddenFields &HiddenFields() const { return m_hidden; }
    // True when field is hidden for the group on the current record (a protected account).
    bool IsFieldHiddenForGroup(const QString &field) const;
    // A field the operator's group has masked is no criterion of his searches.
    bool Searchable(const TField &field) const override;

    // The address a web-page text opens: http and https only (a bare host name is
    // read as http); an empty URL for anything else.
    static QUrl WebAddressOf(const QString &text);

    // Defaults of a new account; the customer and supplier windows call it first.
    virtual void FormActionDefaultValues(TDataSet &dataSet);
    // Fills the page now shown: balance, statement or totals.
    void RefreshActivePage();
    // Re-reads the statement with one of its dates (FDATE or LDATE) changed.
    void ReadStatement(const QString &param, const QDate &date);
    // Opens the document of the current statement row, then reads the statement again.
    void StatementGridDblClick();
    // Opens the period statement of the current row of the monthly (1) or periodic (2) totals.
    void TotalsGridDblClick(int fpType);
    void UrlBtnClick();
    // "..." beside the tax id: the registry's data for it, shown for the user to
    // accept; a refusal or a failed call is a warning and changes nothing.
    void AfmInfoBtnClick();
    // The address search over the account's place; OK takes the place into the record.
    void BtnMapClick();
    // Pops up the e-mail menu near the mouse.
    void MailBtnClick();
    // "Αποστολή Email": the e-mail window for the current account's code and type.
    void MenuSendEmailClick();
    // "Λοιπά Παραστατικά": the customer's production documents between the statement dates.
    void DocListBtnClick();
    // The warning for a tax id that another account of the same type already carries
    // (naming the first of them); empty when there is none.
    QString DuplicateTaxIdWarning() const;

    // Runs the e-mail, document-list and period-statement dialogs modally; tests replace it.
    std::function<void(QDialog &)> ExecDialog;

    TFIBDataSet *AccountFDS;
    QList<TFIBDataSet *> FeatureFDS;
    TFIBDataSet *AccJobFDS;
    TFIBDataSet *CountryFDS;
    TFIBDataSet *DOYFDS;
    TFIBDataSet *PaytypeFDS;
    // The three VAT regimes (ACC_VATFLAG, VF_NAME): 0 "Απαλλαγή", 1 "Κανονικό", 2 "Νήσων / Παραμεθόριος".
    TdxMemData *VatFlagMDS;
    TFIBDataSet *StatementQry;
    TFIBDataSet *Totals1FDS;
    TFIBDataSet *Totals2FDS;

    QWidget *TabSpecial;
    QWidget *TabEshop;
    QWidget *TabFinance;
    QWidget *TabMonthly;
    QWidget *TabPeriodic;
    QWidget *TabStatement;
    TDBEdit *EdCode;
    TDBEdit *EdName;
    TDBEdit *EdAfm;
    TDBEdit *EdEmail;
    TDBEdit *EdUrl;
    QLabel *AfmTypeLbl;
    QList<QLabel *> FeatureLabels;
    QCheckBox *HideFieldsCBox;
    QCheckBox *ObligedCBox;
    QLabel *PaytypeLbl;
    TDBLookupComboBox *PaytypeCombo;
    // "Καθεστώς ΦΠΑ": the VAT regime the party's documents take.
    TDBLookupComboBox *VatFlagCombo;
    QPushButton *AfmInfoBtn;
    // "Χάρτης": the address search; says it is not available until the map layer fills its hook.
    QPushButton *BtnMap;
    QPushButton *UrlBtn;
    QPushButton *MailBtn;
    QMenu *MailMenu;
    QAction *MenuSendEmail;
    // No Skype on this platform: the entry stays hidden.
    QAction *MenuSkypeCall;
    QPushButton *DocListBtn;
    // The balance page: "Απογραφή", "Χρήση", "Προοδευτικά", "Υπόλοιπο" (debit, credit), "Τζίρος".
    QList<QLabel *> FinanceValues;
    // Under the balances: they wait for a re-update while on-line party posting is off.
    QLabel *FinancePostingNote;
    QDateEdit *StatementDate1;
    QDateEdit *StatementDate2;
    TDBGrid *StatementGrid;
    // The monthly and periodic totals pages: memory tables Totals1MDS and Totals2MDS,
    // grids and charts.
    TAccountTotalsCharts *Totals1Charts;
    TAccountTotalsCharts *Totals2Charts;
    TDBGrid *Totals1Grid;
    TDBGrid *Totals2Grid;

    TUniqueCodeField *UniqueCode() override { return &m_uniqueCode; }

protected:
    void FormCreate() override;
    void FormShow() override;

    // The customer window's additions to the statements.
    virtual QString ExtraSelectItems() const { return QString(); }
    virtual QString ExtraJoins() const { return QString(); }
    virtual QStringList ExtraColumns() const { return {}; }

    // Expense and income accounts have no payment type.
    void HidePaymentType();
    // The page "Ειδικά", where descendants add their controls.
    QWidget *SpecialPanel() const { return m_specialPanel; }

private:
    void BuildDataSets();
    void BuildRecordPage();
    void BuildSpecialPage();
    void BuildFinancePages();
    void ReadFeatureTitles();
    void ShowTaxIdClass();
    void ShowHiddenFields();
    void ShowChecks();
    void FillFinance();
    void OpenStatement();
    void CheckEmail();
    void SetFlag(const QString &field, bool on);
    void RecordBecameCurrent();
    void AddProfession();

    int m_accType;
    int m_codeLength = 15;
    // The account code and the pattern typed for it: the save keeps it unique within the kind.
    TUniqueCodeField m_uniqueCode;
    int m_creditSign = 0;
    int m_fyId = 0;
    QDate m_fyDate1;
    QDate m_fyDate2;
    QString m_rememberedEmail;
    TAccountHiddenFields m_hidden;
    QWidget *m_specialPanel = nullptr;
    QList<TDBEdit *> m_maskableEdits;
    bool m_settingChecks = false;
};
