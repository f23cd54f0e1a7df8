/*
 * Lays out the pages of the account window and fills the read-only ones. The build methods run
 * from the constructor, once the datasets exist, and connect the controls to the form's handlers.
 * RefreshActivePage then reads just the page in view, so the balances, totals and statement are
 * not queried until their tab is shown. All three start from the id of the current account and the
 * working fiscal year; a null id blanks the balances and closes the statement. A double click
 * leads from a statement row to its document, or from a totals row to its period.
 */
#include "AccountForm.h"

#include "AccountFinPreview.h"
#include "AccountTotalsCharts.h"
#include "ItemFormControls.h"

#include <items/parties/AccountFinance.h>
#include <items/parties/PostingNotes.h>
#include <items/parties/AccountRules.h>

#include <core/datacontrols/dateedit.h>
#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Money(double value)
{
    return FormatDecimals(value, 2);
}

// A drop-down of list's text field that stores its key field into the account's
// field of the same name.
TDBLookupComboBox *LookupCombo(QWidget *parent, TDataSource &master, TDataSet *list, const QString &objectName,
                               const QString &keyField, const QString &listField)
{
    // keyField goes in twice, as the account's field and as the list's key. This holds because the
    // lookups name their keys as the account does, such as AF3_ID for the third feature.
    TDBLookupComboBox *combo = AddFieldCombo(parent, nullptr, master, keyField, QString(), list, keyField, listField);
    combo->setObjectName(objectName);
    return combo;
}

} // namespace

void TAccountForm::BuildRecordPage()
{
    auto *grid = new QGridLayout(PanData);
    int row = 0;
    // The Ed name and the entry in m_maskableEdits belong together: ShowHiddenFields walks the
    // list and finds the field from the name. An edit made without this helper would not be locked
    // on a protected account.
    const auto edit = [this](const QString &field, QWidget *parent) {
        auto *control = new TDBEdit(parent, &MasterSource(), field, QStringLiteral("Ed") + field);
        m_maskableEdits.append(control);
        return control;
    };
    // Column 0 places the left pair and stays on the row; column 2 places the right pair and moves
    // to the next row. Calls must therefore alternate left and right, or two pairs land in the
    // same cells.
    const auto add = [&](const QString &label, QWidget *control, int column = 0) {
        grid->addWidget(new QLabel(label, PanData), row, column);
        grid->addWidget(control, row, column + 1);
        if (column > 0)
            ++row;
    };
    EdCode = edit(QStringLiteral("ACC_CODE"), PanData);
    EdName = edit(QStringLiteral("ACC_NAME"), PanData);
    EdAfm = edit(QStringLiteral("ACC_AFM"), PanData);
    EdEmail = edit(QStringLiteral("ACC_EMAIL"), PanData);
    EdUrl = edit(QStringLiteral("ACC_URL"), PanData);
    add(tr("Κωδικός"), EdCode);
    add(tr("Επωνυμία"), EdName, 2);
    add(tr("Διακριτική Επωνυμία"), edit(QStringLiteral("ACC_DNAME"), PanData));
    add(tr("Επάγγελμα"), edit(QStringLiteral("ACC_JOB"), PanData), 2);
    auto *afmRow = new QWidget(PanData);
    auto *afmLayout = new QHBoxLayout(afmRow);
    afmLayout->setContentsMargins(0, 0, 0, 0);
    // EdAfm was created on PanData; adding it to this layout moves it into afmRow, so the edit,
    // the button and the legal form share one grid cell. EdEmail and EdUrl are moved into their
    // rows in the same way.
    afmLayout->addWidget(EdAfm);
    AfmInfoBtn = new QPushButton(QStringLiteral("..."), afmRow);
    AfmInfoBtn->setObjectName(QStringLiteral("AfmInfoBtn"));
    AfmInfoBtn->setToolTip(tr("Βασικά στοιχεία μητρώου επιχείρησης"));
    afmLayout->addWidget(AfmInfoBtn);
    connect(AfmInfoBtn, &QPushButton::clicked, this, [this] { AfmInfoBtnClick(); });
    AfmTypeLbl = new QLabel(afmRow);
    afmLayout->addWidget(AfmTypeLbl);
    add(tr("Α.Φ.Μ."), afmRow);
    add(tr("Δ.Ο.Υ."), edit(QStringLiteral("ACC_DOY"), PanData), 2);
    add(tr("Διεύθυνση 1"), edit(QStringLiteral("ACC_ADDR1"), PanData));
    add(tr("Αριθμός Διεύθυνσης"), edit(QStringLiteral("ACC_ADDR1NO"), PanData), 2);
    add(tr("Διεύθυνση 2"), edit(QStringLiteral("ACC_ADDR2"), PanData));
    add(tr("Ταχ.Κώδικας"), edit(QStringLiteral("ACC_ZIP"), PanData), 2);
    auto *areaRow = new QWidget(PanData);
    auto *areaLayout = new QHBoxLayout(areaRow);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(edit(QStringLiteral("ACC_AREA"), areaRow));
    BtnMap = new QPushButton(tr("Χάρτης"), areaRow);
    BtnMap->setObjectName(QStringLiteral("BtnMap"));
    BtnMap->setToolTip(tr("Αναζήτηση Τοποθεσίας"));
    areaLayout->addWidget(BtnMap);
    connect(BtnMap, &QPushButton::clicked, this, [this] { BtnMapClick(); });
    add(tr("Περιοχή"), areaRow);
    add(tr("Πόλη"), edit(QStringLiteral("ACC_CITY"), PanData), 2);
    auto *country = LookupCombo(PanData, MasterSource(), CountryFDS, QStringLiteral("CountryCombo"),
        QStringLiteral("CN_CODE"), QStringLiteral("CN_NAME"));
    add(tr("Κωδ. Χώρας"), country);
    add(tr("Τηλέφωνο 1"), edit(QStringLiteral("ACC_PHONE1"), PanData), 2);
    add(tr("Τηλέφωνο 2"), edit(QStringLiteral("ACC_PHONE2"), PanData));
    add(tr("Κινητό"), edit(QStringLiteral("ACC_MOBILE"), PanData), 2);
    add(tr("FAX"), edit(QStringLiteral("ACC_FAX"), PanData));
    auto *mailRow = new QWidget(PanData);
    auto *mailLayout = new QHBoxLayout(mailRow);
    mailLayout->setContentsMargins(0, 0, 0, 0);
    mailLayout->addWidget(EdEmail);
    MailBtn = new QPushButton(QStringLiteral("..."), mailRow);
    MailBtn->setObjectName(QStringLiteral("MailBtn"));
    mailLayout->addWidget(MailBtn);
    MailMenu = new QMenu(this);
    MenuSendEmail = MailMenu->addAction(tr("Αποστολή Email"));
    MenuSkypeCall = MailMenu->addAction(tr("Αποστολή μηνύματος Skype"));
    MenuSkypeCall->setVisible(false);
    add(tr("E-Mail"), mailRow, 2);
    connect(MailBtn, &QPushButton::clicked, this, [this] { MailBtnClick(); });
    connect(MenuSendEmail, &QAction::triggered, this, [this] { MenuSendEmailClick(); });
    auto *urlRow = new QWidget(PanData);
    auto *urlLayout = new QHBoxLayout(urlRow);
    urlLayout->setContentsMargins(0, 0, 0, 0);
    urlLayout->addWidget(EdUrl);
    UrlBtn = new QPushButton(QStringLiteral("..."), urlRow);
    UrlBtn->setObjectName(QStringLiteral("UrlBtn"));
    urlLayout->addWidget(UrlBtn);
    add(tr("Web Page"), urlRow);
    VatFlagCombo = LookupCombo(PanData, MasterSource(), VatFlagMDS, QStringLiteral("VatFlagCombo"),
        QStringLiteral("ACC_VATFLAG"), QStringLiteral("VF_NAME"));
    add(tr("Καθεστώς ΦΠΑ"), VatFlagCombo, 2);
    connect(UrlBtn, &QPushButton::clicked, this, [this] { UrlBtnClick(); });
    // editingFinished comes on Enter or on loss of focus, so the address is judged when typing
    // ends and not at each key.
    connect(EdEmail, &QLineEdit::editingFinished, this, [this] { CheckEmail(); });
    // textChanged fires for text set by code as well as for typed text, so the legal form follows
    // both typing and a move to another record.
    connect(EdAfm, &QLineEdit::textChanged, this, [this] {
        QString legalForm;
        ClassifyTaxId(EdAfm->text(), legalForm);
        AfmTypeLbl->setText(legalForm);
        ShowTaxIdClass();
    });
    // Feature n has its label and its dataset at index n - 1. ReadFeatureTitles relies on this
    // order for the labels, and FeatureFDS must already hold its eight datasets here.
    for (int n = 1; n <= 8; ++n) {
        auto *label = new QLabel(QStringLiteral(".........."), PanData);
        label->setObjectName(QStringLiteral("FeatureLbl%1").arg(n));
        FeatureLabels.append(label);
        auto *feature = LookupCombo(PanData, MasterSource(), FeatureFDS.at(n - 1),
            QStringLiteral("Feature%1Combo").arg(n), QStringLiteral("AF%1_ID").arg(n),
            QStringLiteral("AF%1_DESC").arg(n));
        // Two features share a row. For n = 5 the column is 4 % 2 * 2 = 0 and the row offset 4 / 2
        // = 2; for n = 6 the column is 2 and the offset is still 2.
        const int column = (n - 1) % 2 * 2;
        grid->addWidget(label, row + (n - 1) / 2, column);
        grid->addWidget(feature, row + (n - 1) / 2, column + 1);
    }
    // The loop leaves row unchanged, so the four rows taken by the eight features are added here;
    // otherwise the checkboxes would cover the first of them.
    row += 4;
    HideFieldsCBox = new QCheckBox(tr("Προστασία προσωπικών δεδομένων"), PanData);
    HideFieldsCBox->setObjectName(QStringLiteral("HideFieldsCBox"));
    ObligedCBox = new QCheckBox(tr("Υπόχρεος"), PanData);
    ObligedCBox->setObjectName(QStringLiteral("ObligedCBox"));
    grid->addWidget(HideFieldsCBox, row, 0, 1, 2);
    grid->addWidget(ObligedCBox, row, 2, 1, 2);
    // toggled also fires when ShowChecks sets a box from the record; SetFlag ignores those calls
    // and acts on the user's clicks.
    connect(HideFieldsCBox, &QCheckBox::toggled, this, [this](bool on) { SetFlag(QStringLiteral("ACC_HIDEFIELDS"), on); });
    connect(ObligedCBox, &QCheckBox::toggled, this, [this](bool on) { SetFlag(QStringLiteral("ACC_OBLIGED"), on); });

    MasterGrid->SetColumns({{QStringLiteral("ACC_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 220, true},
                            {QStringLiteral("ACC_AFM"), tr("Α.Φ.Μ."), 90, true},
                            {QStringLiteral("ACC_PHONE1"), tr("Τηλέφωνο 1"), 100, true},
                            {QStringLiteral("ACC_CITY"), tr("Πόλη"), 120, true}});
}

void TAccountForm::BuildSpecialPage()
{
    TabSpecial = new QWidget(MainPgCtrl);
    TabSpecial->setObjectName(QStringLiteral("TabSpecial"));
    MainPgCtrl->addTab(TabSpecial, tr("Ειδικά"));
    // SpecialPanel returns this page, so it is null until this method has run. The base
    // constructor runs it, which makes the page ready for a descendant's constructor.
    m_specialPanel = TabSpecial;
    auto *form = new QFormLayout(TabSpecial);
    // These edits go into the same list as those of the record page, so one call of
    // ShowHiddenFields covers both pages.
    const auto edit = [this](const QString &field) {
        auto *control = new TDBEdit(TabSpecial, &MasterSource(), field, QStringLiteral("Ed") + field);
        m_maskableEdits.append(control);
        return control;
    };
    form->addRow(tr("Διεύθυνση 3"), edit(QStringLiteral("ACC_ADDR3")));
    form->addRow(tr("Διεύθυνση 4"), edit(QStringLiteral("ACC_ADDR4")));
    form->addRow(tr("Ταχ.Κώδικας 1"), edit(QStringLiteral("ACC_ZIP1")));
    form->addRow(tr("Περιοχή 1"), edit(QStringLiteral("ACC_AREA1")));
    form->addRow(tr("Κ. Λογιστικής"), edit(QStringLiteral("ACC_GLCODE")));
    form->addRow(tr("Κωδικός ΑΑΗΤ"), edit(QStringLiteral("ACC_AAHT")));
    form->addRow(tr("'Εκπτωση %"), edit(QStringLiteral("ACC_DISCP")));
    form->addRow(tr("Κατάστημα"), edit(QStringLiteral("ACC_BRANCHNO")));
    PaytypeLbl = new QLabel(tr("Τρόπος είσπραξης / πληρωμής"), TabSpecial);
    PaytypeCombo = LookupCombo(TabSpecial, MasterSource(), PaytypeFDS, QStringLiteral("PaytypeCombo"),
        QStringLiteral("PA_ID"), QStringLiteral("PA_DESC"));
    form->addRow(PaytypeLbl, PaytypeCombo);
    auto *comments = new TDBMemo(TabSpecial);
    comments->setObjectName(QStringLiteral("EdACC_COMMENTS"));
    comments->SetDataSource(&MasterSource());
    comments->SetDataField(QStringLiteral("ACC_COMMENTS"));
    form->addRow(tr("Κείμενο"), comments);

    TabEshop = new QWidget(MainPgCtrl);
    MainPgCtrl->addTab(TabEshop, tr("Ηλεκτρονικό Κατάστημα"));
}

// Only the label and the combo are hidden; PA_ID in the record is left as it is. Both controls
// exist once the base constructor is done, so a descendant's constructor can already call this.
void TAccountForm::HidePaymentType()
{
    PaytypeLbl->setVisible(false);
    PaytypeCombo->setVisible(false);
}

void TAccountForm::BuildFinancePages()
{
    TabFinance = new QWidget(MainPgCtrl);
    TabFinance->setObjectName(QStringLiteral("TabFinance"));
    MainPgCtrl->addTab(TabFinance, tr("Οικονομικά Στοιχεία"));
    auto *grid = new QGridLayout(TabFinance);
    FinancePostingNote = new QLabel(PartyPostingNote(), TabFinance);
    FinancePostingNote->setObjectName(QStringLiteral("FinancePostingNote"));
    FinancePostingNote->setWordWrap(true);
    // The text is read once, when the window is built; if it is empty, the label is hidden and
    // takes no room.
    FinancePostingNote->setVisible(!FinancePostingNote->text().isEmpty());
    grid->addWidget(FinancePostingNote, 7, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Χρέωση"), TabFinance), 0, 1);
    grid->addWidget(new QLabel(tr("Πίστωση"), TabFinance), 0, 2);
    // Labels are appended row by row, debit before credit, so a cell has index r * 2 + c. The
    // credit of the second row is 1 * 2 + 1 = 3. FillFinance counts on this order.
    const QStringList rows = {tr("Απογραφή"), tr("Χρήση"), tr("Προοδευτικά"), tr("Υπόλοιπο")};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(new QLabel(rows.at(r), TabFinance), r + 1, 0);
        for (int c = 0; c < 2; ++c) {
            auto *value = new QLabel(TabFinance);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setFrameShape(QFrame::Panel);
            FinanceValues.append(value);
            grid->addWidget(value, r + 1, c + 1);
        }
    }
    // Index 6 is r = 3 and c = 0, the debit cell of the "Υπόλοιπο" row.
    FinanceValues.at(6)->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto *turnover = new QLabel(TabFinance);
    turnover->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    turnover->setFrameShape(QFrame::Panel);
    // The turnover comes ninth, at index 8. FillFinance loops over the size of this list and reads
    // two arrays of nine entries, so another label here needs an entry in both.
    FinanceValues.append(turnover);
    grid->addWidget(new QLabel(tr("Τζίρος"), TabFinance), 6, 0);
    grid->addWidget(turnover, 6, 1);
    grid->setRowStretch(8, 1);

    // The page, charts and grid are passed by reference because this helper assigns the form's
    // members. The double-click handler captures fpType by value, since it runs long after this
    // call has ended.
    const auto totalsPage = [this](QWidget *&page, TAccountTotalsCharts *&charts, TDBGrid *&totalsGrid, int fpType,
                                   const QString &caption) {
        page = new QWidget(MainPgCtrl);
        MainPgCtrl->addTab(page, caption);
        auto *layout = new QVBoxLayout(page);
        charts = new TAccountTotalsCharts(fpType == 1 ? TAccountTotalsCharts::plName : TAccountTotalsCharts::plNumber,
                                          QStringLiteral("Totals%1MDS").arg(fpType), page);
        layout->addWidget(charts);
        totalsGrid = charts->Grid;
        connect(totalsGrid, &QAbstractItemView::doubleClicked, this, [this, fpType] { TotalsGridDblClick(fpType); });
        TFIBDataSet *dataSet = fpType == 1 ? Totals1FDS : Totals2FDS;
        // The three amounts are declared as floats before the query is first opened, in line with
        // the casts to DOUBLE PRECISION in its SQL.
        for (const char *name : {"ATL_V1", "ATL_V2", "ATL_TZR"})
            dataSet->AddField(QLatin1String(name), ftFloat);
    };
    totalsPage(TabMonthly, Totals1Charts, Totals1Grid, 1, tr("Μηνιαία Ανάλυση"));
    totalsPage(TabPeriodic, Totals2Charts, Totals2Grid, 2, tr("Περιοδική Ανάλυση"));

    TabStatement = new QWidget(MainPgCtrl);
    TabStatement->setObjectName(QStringLiteral("TabStatement"));
    MainPgCtrl->addTab(TabStatement, tr("Καρτέλα"));
    auto *layout = new QVBoxLayout(TabStatement);
    auto *dates = new QHBoxLayout;
    StatementDate1 = new TDateEdit(TabStatement);
    StatementDate2 = new TDateEdit(TabStatement);
    for (QDateEdit *date : {StatementDate1, StatementDate2}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    dates->addWidget(new QLabel(tr("Από"), TabStatement));
    dates->addWidget(StatementDate1);
    dates->addWidget(new QLabel(tr("έως"), TabStatement));
    dates->addWidget(StatementDate2);
    dates->addStretch();
    DocListBtn = new QPushButton(tr("Λοιπά Παραστατικά"), TabStatement);
    dates->addWidget(DocListBtn);
    connect(DocListBtn, &QPushButton::clicked, this, [this] { DocListBtnClick(); });
    layout->addLayout(dates);
    StatementGrid = new TDBGrid(TabStatement);
    StatementGrid->setObjectName(QStringLiteral("StatementGrid"));
    auto *statementSource = new TDataSource(this);
    statementSource->SetDataSet(StatementQry);
    StatementGrid->SetDataSource(statementSource);
    StatementGrid->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερ/νία"), 80, true},
                               {QStringLiteral("DOC"), tr("Παρασ/κό"), 90, true},
                               {QStringLiteral("RC_KIND"), tr("KK"), 40, true},
                               {QStringLiteral("RC_DESC"), tr("Αιτιολογία"), 200, true},
                               {QStringLiteral("ACC_DEBIT"), tr("Χρέωση"), 90, true},
                               {QStringLiteral("ACC_CREDIT"), tr("Πίστωση"), 90, true},
                               {QStringLiteral("ACC_PREMAIN"), tr("Υπόλοιπο"), 90, true}});
    StatementGrid->SetReadOnly(true);
    StatementGrid->SetRowSelect(true);
    for (const char *name : {"ACC_DEBIT", "ACC_CREDIT", "ACC_PREMAIN"})
        StatementQry->AddField(QLatin1String(name), ftFloat).SetDisplayFormat(QStringLiteral("0.00;-0.00;0.00"));
    layout->addWidget(StatementGrid);
    connect(StatementGrid, &QAbstractItemView::doubleClicked, this, [this] { StatementGridDblClick(); });
    // Each edit changes its own parameter and leaves the other date alone. OpenStatement blocks
    // these signals while it sets both dates itself.
    connect(StatementDate1, &QDateEdit::dateChanged, this, [this](const QDate &date) { ReadStatement(QStringLiteral("FDATE"), date); });
    connect(StatementDate2, &QDateEdit::dateChanged, this, [this](const QDate &date) { ReadStatement(QStringLiteral("LDATE"), date); });
}

// Runs on a change of tab and when the details of a record are enabled. Pages that need no query,
// such as the special page, match none of the tests and cost nothing.
void TAccountForm::RefreshActivePage()
{
    QWidget *page = MainPgCtrl->currentWidget();
    if (page == TabFinance)
        FillFinance();
    else if (page == TabStatement)
        OpenStatement();
    else if (page == TabMonthly || page == TabPeriodic) {
        TFIBDataSet *totals = page == TabMonthly ? Totals1FDS : Totals2FDS;
        // The query is closed while its parameters change. With a null ACC_ID the left join still
        // returns the periods of the year, without amounts, so the figures of the previous account
        // do not stay on the page.
        totals->Close();
        totals->ParamByName(QStringLiteral("ACC_ID")).SetValue(AccountFDS->FieldByName(QStringLiteral("ACC_ID")).Value());
        totals->ParamByName(QStringLiteral("FY_ID")).SetValue(m_fyId);
        totals->Open();
        (page == TabMonthly ? Totals1Charts : Totals2Charts)->Fill(*totals);
    }
}

// Each label ends in one of three states: blank when there is no account id, the mask when the
// account is protected and the group may not see that figure, and otherwise the amount with two
// decimals.
void TAccountForm::FillFinance()
{
    const QVariant accId = AccountFDS->Active() ? AccountFDS->FieldByName(QStringLiteral("ACC_ID")).Value() : QVariant();
    if (accId.isNull()) {
        for (QLabel *value : FinanceValues)
            value->clear();
        return;
    }
    const bool protectedAccount = AccountFDS->FieldByName(QStringLiteral("ACC_HIDEFIELDS")).AsString() == u"T";
    // On a protected account one hidden figure is enough to leave the balances unread. The labels
    // that are not masked then show the defaults of TAccountFinance, so a hidden figure cannot be
    // worked out from the ones beside it.
    const TAccountFinance finance =
        protectedAccount && m_hidden.AnyFigureHidden() ? TAccountFinance() : ReadAccountFinance(DataMod->IBTransaction, accId.toInt(), m_fyId);
    // This must follow the order of FinanceValues: debit and credit for each of the four rows,
    // then the turnover.
    const double values[] = {finance.Debit0,   finance.Credit0,   finance.Debit,     finance.Credit,  finance.DebitP(),
                             finance.CreditP(), finance.DebRemain, finance.CredRemain, finance.Turnover};
    const QStringList &names = TAccountHiddenFields::FigureNames();
    // Gives for each label its place in FigureNames, which differs from the label's own index
    // after the first four. Label 4, the progressive debit, takes name 7; label 6, the debit
    // balance, takes name 4; label 8, the turnover, takes name 6. A wrong entry would mask the
    // wrong figure.
    const int order[] = {0, 1, 2, 3, 7, 8, 4, 5, 6};
    for (int i = 0; i < FinanceValues.size(); ++i) {
        const QString text = Money(values[i]);
        const bool hidden = protectedAccount && m_hidden.IsHidden(names.at(order[i]));
        FinanceValues.at(i)->setText(hidden ? TAccountHiddenFields::Mask() : text);
    }
}

void TAccountForm::OpenStatement()
{
    const QVariant accId = AccountFDS->Active() ? AccountFDS->FieldByName(QStringLiteral("ACC_ID")).Value() : QVariant();
    // Without an id the statement is closed, so that rows of the account shown before do not
    // remain in the grid.
    if (accId.isNull()) {
        StatementQry->Close();
        return;
    }
    fb::Query dates(&DataMod->IBTransaction, QStringLiteral("SELECT MIN(RC_DATE), MAX(RC_DATE) FROM RECEIPT WHERE ACC_ID = :ACC_ID "
                                                            "AND RC_DATE BETWEEN :FY_DATE1 AND :FY_DATE2"));
    dates.setParam(QStringLiteral("ACC_ID"), accId);
    dates.setParam(QStringLiteral("FY_DATE1"), m_fyDate1);
    dates.setParam(QStringLiteral("FY_DATE2"), m_fyDate2);
    dates.execute();
    QDate first = m_fyDate1, last = m_fyDate2;
    // MIN and MAX return one row even when no receipt matches, with both values null. The null
    // tests therefore decide, and the dates fall back to the start and end of the fiscal year.
    if (dates.next()) {
        if (!dates.isNull(0))
            first = dates.asDate(0);
        if (!dates.isNull(1))
            last = dates.asDate(1);
    }
    {
        // Without the blockers each setDate that changes a date would run ReadStatement, while the
        // query may still hold the id of the previous account. They end with this block, so the
        // user's later changes are heard again.
        const QSignalBlocker block1(StatementDate1), block2(StatementDate2);
        StatementDate1->setDate(first);
        StatementDate2->setDate(last);
    }
    StatementQry->Close();
    StatementQry->ParamByName(QStringLiteral("ACC_ID")).SetValue(accId);
    StatementQry->ParamByName(QStringLiteral("FDATE")).SetValue(m_fyDate1);
    StatementQry->ParamByName(QStringLiteral("LDATE")).SetValue(m_fyDate2);
    StatementQry->ParamByName(QStringLiteral("FLAG")).SetValue(m_creditSign);
    StatementQry->Open();
}

void TAccountForm::ReadStatement(const QString &param, const QDate &date)
{
    // ACC_ID has no value until OpenStatement has first run, so a date changed before that is
    // ignored; there would be no account to read.
    if (StatementQry->ParamByName(QStringLiteral("ACC_ID")).Value().isNull())
        return;
    StatementQry->Close();
    // Only the named parameter changes: when FDATE moves, ACC_ID, LDATE and FLAG keep the values
    // of the last read.
    StatementQry->ParamByName(param).SetValue(date);
    StatementQry->Open();
}

void TAccountForm::StatementGridDblClick()
{
    if (!StatementQry->Active() || StatementQry->IsEmpty())
        return;
    // The document is opened first and the statement read again afterwards, because its amounts
    // may have changed in between.
    OpenStatementDocument(*StatementQry);
    const int keep = StatementQry->RecNo();
    StatementQry->Close();
    StatementQry->Open();
    // RecNo counts from 1 and the reopened query stands on its first row, so row 7 is reached by
    // moving 6 rows. The place is kept by number, not by document: if the reread puts a new row
    // above it, a different document becomes current.
    StatementQry->MoveBy(keep - 1);
}

void TAccountForm::TotalsGridDblClick(int fpType)
{
    const QVariant accId = AccountFDS->FieldByName(QStringLiteral("ACC_ID")).Value();
    // Works on the memory table of the charts and not on the query that filled it, because the
    // current row there gives the period number. An empty table or a null account id opens
    // nothing.
    TdxMemData *totals = (fpType == 1 ? Totals1Charts : Totals2Charts)->TotalsMDS;
    if (accId.isNull() || !totals->Active() || totals->IsEmpty())
        return;
    TFinAccPreviewForm preview(this);
    // The account, period type, period number and credit sign are all set before ExecDialog, since
    // the preview is shown and finished with inside that call.
    preview.AccId = accId.toInt();
    preview.FpType = fpType;
    preview.FpNo = totals->FieldByName(QStringLiteral("FP_NO")).AsInteger();
    preview.CreditSign = m_creditSign;
    ExecDialog(preview);
}
