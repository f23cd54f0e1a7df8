/*
 * Runs the record window for one type of trading account: it creates the datasets, hooks into the
 * base form's browse, edit and post steps, and takes in data from the map and tax registry
 * lookups. The constructor builds datasets before pages because the pages bind to them. The SQL
 * waits for FormCreate, where the code length, the fiscal year and the group's hidden fields are
 * read. Those hidden fields then govern the SQL, the searches, the read-only edits and the
 * duplicate warning, together with the T or F protection flag of each account.
 */
#include "AccountForm.h"

#include "ProductList.h"

#include <items/parties/AccountFinance.h>
#include <items/parties/AccountRules.h>
#include <items/parties/AccountSql.h>
#include <items/parties/PartyLookupHooks.h>

#include <core/data/DataMod.h>
#include <core/data/UniqueCode.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>
#include <core/numbers/TextHelpers.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <framework/login/LoginSession.h>
#include <framework/output/MailFrm.h>
#include <framework/recordcycle/GenBase.h>

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// BuildDataSets must come first: the page builders hand its datasets to their combos and add
// fields to the totals and statement queries. A virtual call made here would not reach a
// descendant's override, so ExtraSelectItems, ExtraJoins and ExtraColumns are called in FormCreate
// instead.
TAccountForm::TAccountForm(int accType, QWidget *parent) : T_GenDbForm(parent), m_accType(accType)
{
    setObjectName(QStringLiteral("AccountForm"));
    ExecDialog = [](QDialog &dialog) { dialog.exec(); };
    BuildDataSets();
    BuildRecordPage();
    BuildSpecialPage();
    BuildFinancePages();

    FormAction().OnDefaultValues = [this](TDataSet &dataSet) { FormActionDefaultValues(dataSet); };
    FormAction().OnSetFilter = [this](bool &, QString &filter) {
        AddCondition(filter, QStringLiteral(" ACC.ACC_TYPE = ") + QString::number(m_accType));
    };
    FormAction().OnSetCaption = [this]() -> QString {
        return AccountFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString() + u' ' +
               AccountFDS->FieldByName(QStringLiteral("ACC_NAME")).AsString();
    };
    FormAction().BeforePost = [this](bool &result) {
        QString name = AccountFDS->FieldByName(QStringLiteral("ACC_NAME")).AsString();
        name.remove(u' ');
        if (name.isEmpty()) {
            ShowMessageKind(tr("Δεν έχει καταχωρηθεί η επωνυμία"), QString(), MessageIcon::Warning);
            result = false;
            return;
        }
        // A shared tax id is only reported: result stays as it was, whereas a missing name sets it
        // to false.
        const QString duplicate = DuplicateTaxIdWarning();
        if (!duplicate.isEmpty())
            ShowMessageKind(duplicate, QString(), MessageIcon::Warning);
    };
    FormAction().OnRecordChanged = [this](TRecordState) { RecordBecameCurrent(); };
    // The two checkboxes and the colour of the tax id are not bound to fields, so they have to be
    // set from the record by hand each time.
    FormAction().OnDetailsEnabled = [this] {
        ShowTaxIdClass();
        ShowChecks();
        RefreshActivePage();
    };
    FormAction().OnEditModeChange = [this] { ShowHiddenFields(); };
    FormAction().BeforeCacheUpd = [this](int) { AddProfession(); };
    // Connected after the pages are in place, so that a change of the current tab while they are
    // being added cannot start RefreshActivePage before FormCreate has prepared the datasets.
    connect(MainPgCtrl, &QTabWidget::currentChanged, this, [this] { RefreshActivePage(); });
    connect(&MasterSource(), &TDataSource::dataSetScrolled, this, [this] { ShowHiddenFields(); });
}

TAccountForm::~TAccountForm() = default;

void TAccountForm::BuildDataSets()
{
    AccountFDS = new TFIBDataSet(this);
    AccountFDS->setObjectName(QStringLiteral("AccountFDS"));
    AccountFDS->SetNullFilter(QStringLiteral("ACC.ACC_ID = -1"));
    AccountFDS->SetSequence(QStringLiteral("ACCOUNT_SEQ"));
    AccountFDS->SetSequenceField(QStringLiteral("ACC_ID"));
    // ACC_ID is drawn from the sequence at the post, so a new account has a null id until then.
    // FillFinance, OpenStatement and DocListBtnClick test for that null.
    AccountFDS->SetSequenceMode(TFIBDataSet::OnPost);
    AccountFDS->AddField(QStringLiteral("ACC_ID"), ftInteger);
    AccountFDS->AddField(QStringLiteral("ACC_TYPE"), ftInteger);
    for (int n = 1; n <= 8; ++n) {
        const QString prefix = QStringLiteral("AF") + QString::number(n);
        AccountFDS->AddField(prefix + QStringLiteral("_CODE"), ftString, 16, fkInternalCalc);
        AccountFDS->AddField(prefix + QStringLiteral("_DESC"), ftString, 49, fkInternalCalc);
    }
    AccountFDS->AddField(QStringLiteral("AFM_TYPE"), ftString, 39, fkCalculated);
    AccountFDS->OnCalcFields = [](TDataSet &dataSet) {
        QString legalForm;
        ClassifyTaxId(dataSet.FieldByName(QStringLiteral("ACC_AFM")).AsString(), legalForm);
        dataSet.FieldByName(QStringLiteral("AFM_TYPE")).SetAsString(legalForm);
    };
    MasterSource().SetDataSet(AccountFDS);

    const auto lookup = [this](const QString &name, const QString &sql) {
        auto *dataSet = new TFIBDataSet(this);
        dataSet->setObjectName(name);
        dataSet->SetTag(-1);
        dataSet->SetSelectSQL(sql);
        return dataSet;
    };
    for (int n = 1; n <= 8; ++n) {
        const QString prefix = QStringLiteral("AF") + QString::number(n);
        // For n = 3 this reads the rows with AF_TBNO = 3 and names the columns AF3_ID, AF3_CODE
        // and AF3_DESC. The key alias must equal the account's own field, because LookupCombo uses
        // one name for both sides.
        FeatureFDS.append(lookup(QStringLiteral("Feature%1FDS").arg(n),
                                 QStringLiteral("SELECT AF_ID AS %1_ID, AF_CODE AS %1_CODE, AF_DESC AS %1_DESC "
                                                "FROM ACCOUNTFEATURE WHERE AF_TBNO = %2 AND ACC_TYPE = :ACC_TYPE "
                                                "/*FLT1*/ ORDER BY AF_CODE")
                                     .arg(prefix)
                                     .arg(n)));
    }
    AccJobFDS = lookup(QStringLiteral("AccJobFDS"), QStringLiteral("SELECT * FROM ACCOUNTJOB ORDER BY AJ_DESC"));
    CountryFDS = lookup(QStringLiteral("CountryFDS"), QStringLiteral("SELECT * FROM COUNTRY /*FLT1*/ ORDER BY CN_CODE"));
    DOYFDS = lookup(QStringLiteral("DOYFDS"), QStringLiteral("SELECT * FROM DOY /*FLT1*/ ORDER BY DOY_CODE"));
    PaytypeFDS = lookup(QStringLiteral("PaytypeFDS"), QStringLiteral("SELECT * FROM PAYTYPE ORDER BY PA_ID"));
    VatFlagMDS = new TdxMemData(this);
    VatFlagMDS->setObjectName(QStringLiteral("VatFlagMDS"));
    VatFlagMDS->AddField(QStringLiteral("ACC_VATFLAG"), ftSmallint);
    VatFlagMDS->AddField(QStringLiteral("VF_NAME"), ftString, 30);
    VatFlagMDS->Open();
    for (const auto &[flag, name] : { std::pair { 0, tr("Απαλλαγή") }, std::pair { 1, tr("Κανονικό") },
             std::pair { 2, tr("Νήσων / Παραμεθόριος") } }) {
        VatFlagMDS->Append();
        VatFlagMDS->FieldByName(QStringLiteral("ACC_VATFLAG")).SetAsInteger(flag);
        VatFlagMDS->FieldByName(QStringLiteral("VF_NAME")).SetAsString(name);
        VatFlagMDS->Post();
    }
    StatementQry = lookup(QStringLiteral("StatementQry"), AccountSql::Statement());
    // The conditions on T stand in the join and not in WHERE, so a period without totals still
    // gives a row, with null amounts; in WHERE they would drop it. The %1 is the period type: 1
    // for the monthly page, 2 for the periodic one.
    const QString totals = QStringLiteral(
        "SELECT FP.FP_ID, FP.FP_NO, FP.FP_NAME, CAST(T.ATL_V1 AS DOUBLE PRECISION) AS ATL_V1, "
        "CAST(T.ATL_V2 AS DOUBLE PRECISION) AS ATL_V2, CAST(T.ATL_TZR AS DOUBLE PRECISION) AS ATL_TZR "
        "FROM FISCALPERIOD FP LEFT JOIN ACCOUNTTOTAL T ON T.FP_ID = FP.FP_ID AND T.ACC_ID = :ACC_ID AND T.ATL_TYPE = 1 "
        "WHERE FP.FY_ID = :FY_ID AND FP.FP_TYPE = %1 ORDER BY FP.FP_NO");
    Totals1FDS = lookup(QStringLiteral("Totals1FDS"), totals.arg(1));
    Totals2FDS = lookup(QStringLiteral("Totals2FDS"), totals.arg(2));
}

// The order matters: code length, year and hidden fields are read first, the SQL and the ACC_CODE
// field are made from them, and then the base class does its own creation. The feature queries
// need ACC_TYPE set before they open.
void TAccountForm::FormCreate()
{
    m_codeLength = AccountCodeLength(m_accType);
    m_creditSign = CreditSignFlag();
    TFiscalYearRec year;
    GetFiscalYear(year, GetWorkingDate());
    m_fyId = year.FY_ID;
    m_fyDate1 = year.FY_DATE1.date();
    m_fyDate2 = year.FY_DATE2.date();
    m_hidden.Load(DataMod->IBTransaction, AccountTypeJobId(m_accType), CurrentLoginSession().UserGroupId);

    AccountFDS->SetSelectSQL(AccountSql::Select(m_hidden, ExtraSelectItems(), ExtraJoins()));
    AccountFDS->SetInsertSQL(AccountSql::Insert(ExtraColumns()));
    AccountFDS->SetModifySQL(AccountSql::Update(m_hidden, ExtraColumns()));
    AccountFDS->SetDeleteSQL(AccountSql::Delete());
    TField &code = AccountFDS->AddField(QStringLiteral("ACC_CODE"), ftString, m_codeLength);
    code.SetRequired(true);
    code.SetDisplayLabel(tr("Κωδικός"));
    code.OnSetText = [this](TField &field, const QString &text) {
        const bool inserting = AccountFDS->State() == dsInsert;
        // Text with * or = typed for a new account is kept as the pattern; plain text clears it,
        // and so does a change to an existing account. NextAccountCode works on the text of new
        // records only, while an existing account takes its code as typed.
        m_uniqueCode.Pattern = inserting && (text.contains(u'*') || text.contains(u'=')) ? text : QString();
        field.SetAsString(inserting ? NextAccountCode(text, m_accType, m_codeLength) : text);
    };
    m_uniqueCode.Rule = AccountCodeRule(m_accType, m_codeLength);
    m_uniqueCode.Field = QStringLiteral("ACC_CODE");
    EdCode->setMaxLength(m_codeLength);

    T_GenDbForm::FormCreate();
    SetReportKind(2);

    for (TFIBDataSet *feature : FeatureFDS) {
        feature->ParamByName(QStringLiteral("ACC_TYPE")).SetValue(m_accType);
        feature->Open();
    }
    ReadFeatureTitles();
    for (TFIBDataSet *dataSet : {AccJobFDS, CountryFDS, DOYFDS, PaytypeFDS})
        dataSet->Open();
}

void TAccountForm::FormShow()
{
    SetClientSize(QSize(730, 440));
    T_GenDbForm::FormShow();
    DocListBtn->setVisible(m_accType == atCustomer);
    // Only group 0 sees the box that switches protection on or off; ShowChecks still keeps it in
    // step when it is hidden.
    HideFieldsCBox->setVisible(CurrentLoginSession().UserGroupId == 0);
}

// Rows with AF_TBNO = 0 hold the titles of the eight features, with the feature number as their
// code. A feature without such a row keeps the dotted label from BuildRecordPage.
void TAccountForm::ReadFeatureTitles()
{
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT AF_CODE, AF_DESC FROM ACCOUNTFEATURE "
                                                            "WHERE AF_TBNO = 0 AND ACC_TYPE = :ACC_TYPE ORDER BY AF_CODE"));
    query.setParam(QStringLiteral("ACC_TYPE"), m_accType);
    query.execute();
    while (query.next()) {
        bool ok = false;
        const int n = query.asString(0).trimmed().toInt(&ok);
        // The trimmed code must read exactly 1 to 8. A fails the conversion, 9 fails the range,
        // and 03 converts to 3 but differs from the text 3. Without the range test, at(n - 1)
        // could go outside the list.
        if (!ok || n < 1 || n > 8 || query.asString(0).trimmed() != QString::number(n))
            continue;
        const QString title = query.asString(1);
        FeatureLabels.at(n - 1)->setText(title);
        const QString prefix = QStringLiteral("AF") + QString::number(n);
        if (TField *desc = AccountFDS->FindField(prefix + QStringLiteral("_DESC")))
            desc->SetDisplayLabel(title);
        if (TField *codeField = AccountFDS->FindField(prefix + QStringLiteral("_CODE")))
            codeField->SetDisplayLabel(tr("Κωδ(") + title + u')');
    }
}

void TAccountForm::FormActionDefaultValues(TDataSet &dataSet)
{
    // Forgets a pattern typed for an earlier new account, which would otherwise still be set for
    // this one.
    if (&dataSet == AccountFDS)
        m_uniqueCode.Pattern.clear();
    dataSet.FieldByName(QStringLiteral("ACC_TYPE")).SetAsInteger(m_accType);
    dataSet.FieldByName(QStringLiteral("ACC_VATFLAG")).SetAsInteger(1);
    dataSet.FieldByName(QStringLiteral("ACC_HIDEFIELDS")).SetAsString(QStringLiteral("F"));
    dataSet.FieldByName(QStringLiteral("CN_CODE")).SetAsString(QStringLiteral("GR"));
    dataSet.FieldByName(QStringLiteral("ACC_BRANCHNO")).SetAsInteger(0);
}

bool TAccountForm::IsFieldHiddenForGroup(const QString &field) const
{
    // There must be a current record, marked as protected, and the group must hide the field. With
    // no record the answer is false, and the order of the tests keeps the flag from being read on
    // a closed or empty dataset.
    return AccountFDS->Active() && !AccountFDS->IsEmpty() &&
           AccountFDS->FieldByName(QStringLiteral("ACC_HIDEFIELDS")).AsString() == u"T" && m_hidden.IsHidden(field);
}

bool TAccountForm::Searchable(const TField &field) const
{
    // An origin of ACC.ACC_AFM gives ACC_AFM, the part after the last dot; a name without a dot is
    // taken whole. Both this and the field name are tested, so an alias does not open a hidden
    // column to searches. The record's own protection flag plays no part, unlike in
    // IsFieldHiddenForGroup.
    const QString name = (field.Origin().isEmpty() ? field.FieldName() : field.Origin()).section(u'.', -1).trimmed().toUpper();
    return !m_hidden.IsHidden(field.FieldName().toUpper()) && !m_hidden.IsHidden(name);
}

QUrl TAccountForm::WebAddressOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    // fromUserInput can yield other schemes: a host name starting with ftp. becomes an ftp address
    // and a file path a file address. The test after it turns these into an empty URL, for which
    // UrlBtnClick opens nothing.
    const QUrl url = QUrl::fromUserInput(trimmed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QUrl();
    return url;
}

void TAccountForm::UrlBtnClick()
{
    const QUrl url = WebAddressOf(AccountFDS->FieldByName(QStringLiteral("ACC_URL")).AsString());
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

void TAccountForm::ShowTaxIdClass()
{
    QString legalForm;
    const int code = ClassifyTaxId(AccountFDS->FieldByName(QStringLiteral("ACC_AFM")).AsString(), legalForm);
    // Codes below -1 turn the text red, so -2 is coloured and -1 is not; the empty style sheet
    // takes off the red left by an earlier record.
    EdAfm->setStyleSheet(code < -1 ? QStringLiteral("color: red") : QString());
}

void TAccountForm::ShowChecks()
{
    // setChecked emits toggled, which leads to SetFlag. Without this guard, merely showing a
    // record whose flag differs from the previous one would start an edit and write the flag.
    m_settingChecks = true;
    HideFieldsCBox->setChecked(AccountFDS->FieldByName(QStringLiteral("ACC_HIDEFIELDS")).AsString() == u"T");
    ObligedCBox->setChecked(AccountFDS->FieldByName(QStringLiteral("ACC_OBLIGED")).AsString() == u"T");
    m_settingChecks = false;
}

// Enters edit mode if needed, writes T or F, then sets the boxes from the record again. If edit
// mode is not reached, nothing is written and that last step puts the clicked box back.
void TAccountForm::SetFlag(const QString &field, bool on)
{
    if (m_settingChecks)
        return;
    if (AccountFDS->State() != dsInsert && AccountFDS->State() != dsEdit)
        ToolEditClick();
    if (AccountFDS->State() == dsInsert || AccountFDS->State() == dsEdit)
        AccountFDS->FieldByName(field).SetAsString(on ? QStringLiteral("T") : QStringLiteral("F"));
    ShowChecks();
}

void TAccountForm::ShowHiddenFields()
{
    for (TDBEdit *edit : m_maskableEdits)
        edit->SetReadOnly(IsFieldHiddenForGroup(edit->objectName().mid(2)));
}

// Empty text is accepted. After a bad address the field returns to the value it had when the
// record became current, not to the last valid one typed, and only while the record is in edit or
// insert state.
void TAccountForm::CheckEmail()
{
    const QString email = EdEmail->text().trimmed();
    if (email.isEmpty() || IsValidEmail(email))
        return;
    ShowMessageKind(tr("Η ηλεκτρονική διεύθυνση δεν είναι έγκυρη"), QString(), MessageIcon::Warning);
    TField &field = AccountFDS->FieldByName(QStringLiteral("ACC_EMAIL"));
    if (field.AsString() != m_rememberedEmail && (AccountFDS->State() == dsEdit || AccountFDS->State() == dsInsert))
        field.SetAsString(m_rememberedEmail);
}

void TAccountForm::RecordBecameCurrent()
{
    m_rememberedEmail = AccountFDS->FieldByName(QStringLiteral("ACC_EMAIL")).AsString();
    // The statement and the figures belong to the previous account, so they are emptied until
    // their page is read again. The professions are reopened to pick up any that AddProfession has
    // stored.
    StatementQry->Close();
    for (QLabel *value : FinanceValues)
        value->clear();
    AccJobFDS->Close();
    AccJobFDS->Open();
    ShowHiddenFields();
}

void TAccountForm::AddProfession()
{
    fb::Transaction *transaction = AccountFDS->Transaction();
    // Uses the dataset's own transaction when it has one, so the profession is written together
    // with the account; the shared transaction is the fallback.
    AddAccountJob(transaction ? *transaction : DataMod->IBTransaction,
                  AccountFDS->FieldByName(QStringLiteral("ACC_JOB")).AsString());
}

QString TAccountForm::DuplicateTaxIdWarning() const
{
    const QString taxId = AccountFDS->FieldByName(QStringLiteral("ACC_AFM")).AsString().trimmed();
    // A tax id hidden on the current account is not compared, so the warning gives nothing away
    // about a number the operator may not see.
    if (taxId.isEmpty() || IsFieldHiddenForGroup(QStringLiteral("ACC_AFM")))
        return QString();
    fb::Transaction *transaction = AccountFDS->Transaction();
    // IS DISTINCT FROM matters for a new account, whose id is null: with <> the comparison would
    // be unknown for each row and no duplicate would be found.
    fb::Query query(transaction ? transaction : &DataMod->IBTransaction,
                    QStringLiteral("SELECT ACC_CODE, ACC_NAME, ACC_HIDEFIELDS FROM ACCOUNT WHERE ACC_TYPE = :ACC_TYPE "
                                   "AND ACC_AFM = :ACC_AFM AND ACC_ID IS DISTINCT FROM :ACC_ID ORDER BY ACC_CODE"));
    query.setParam(QStringLiteral("ACC_TYPE"), m_accType);
    query.setParam(QStringLiteral("ACC_AFM"), taxId);
    query.setParam(QStringLiteral("ACC_ID"), AccountFDS->FieldByName(QStringLiteral("ACC_ID")).Value());
    query.execute();
    if (!query.next())
        return QString();
    // The flag is that of the account found, so m_hidden is asked directly; IsFieldHiddenForGroup
    // would judge by the record in the window. If the group hides only ACC_NAME, the warning shows
    // the code and a masked name.
    const bool otherProtected = query.asString(2) == u"T";
    const auto shown = [&](int column, const char *field) {
        return otherProtected && m_hidden.IsHidden(QLatin1String(field)) ? TAccountHiddenFields::Mask()
                                                                          : query.asString(column).trimmed();
    };
    return tr("Ο Αριθμός Φορ. Μητρώου είναι ήδη καταχωρήμένος \r\n") + shown(0, "ACC_CODE") + u',' + shown(1, "ACC_NAME");
}

void TAccountForm::BtnMapClick()
{
    const TPartyLookupHooks &hooks = PartyLookupHooks();
    if (!hooks.PickMapLocation) {
        ShowMessageKind(LookupNotAvailableText(), QString(), MessageIcon::Warning);
        return;
    }
    if (!AccountFDS->Active() || (AccountFDS->IsEmpty() && AccountFDS->State() != dsInsert))
        return;
    const TMapLocationColumns columns{"ACC_ADDR1", "ACC_AREA", "ACC_ZIP", "ACC_LATITUDE", "ACC_LONGITUDE", "ACC_MAP"};
    TMapLocation location = MapLocationOf(*AccountFDS, columns);
    if (!hooks.PickMapLocation(this, location))
        return;
    // Editing starts only after the user has accepted a place, so a cancelled search leaves the
    // record untouched. A record already being inserted or edited simply goes on.
    if (AccountFDS->State() == dsBrowse)
        AccountFDS->Edit();
    ApplyMapLocation(*AccountFDS, columns, location);
    SetModified(true);
}

void TAccountForm::AfmInfoBtnClick()
{
    const TPartyLookupHooks &hooks = PartyLookupHooks();
    if (!hooks.LookupTaxId || !hooks.ShowTaxRegistryEntry) {
        ShowMessageKind(LookupNotAvailableText(), QString(), MessageIcon::Warning);
        return;
    }
    if (!AccountFDS->Active())
        return;
    const QString taxId = AccountFDS->FieldByName(QStringLiteral("ACC_AFM")).AsString();
    TTaxRegistryRequest request = TaxRegistryRequestFromSettings(taxId);
    TCursorGuard hourglass;
    const TTaxRegistryEntry entry = hooks.LookupTaxId(request);
    // Ends the wait cursor before a message or the registry window opens, instead of when the
    // guard goes out of scope.
    hourglass.Restore();
    request.Password.fill(u'0');
    if (!entry.ErrorCode.isEmpty()) {
        ShowMessageKind(entry.ErrorCode + QStringLiteral("\r\n") + entry.ErrorText, QString(), MessageIcon::Warning);
        return;
    }
    if (!hooks.ShowTaxRegistryEntry(this, taxId, entry))
        return;
    // Editing begins only once the entry is accepted. The controller may be absent or the record
    // may stay in browse state, so the state is tested again before any field is written.
    if (AccountFDS->State() != dsInsert && AccountFDS->State() != dsEdit && Controller())
        Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    if (AccountFDS->State() != dsInsert && AccountFDS->State() != dsEdit)
        return;
    const auto set = [this](const char *column, const QString &value, int length) {
        AccountFDS->FieldByName(QLatin1String(column)).SetAsString(value.left(length));
    };
    for (const TAccountColumnValue &column : TaxRegistryAddressColumns(entry))
        AccountFDS->FieldByName(QLatin1String(column.Column)).SetAsString(column.Value);
    set("ACC_CITY", entry.Area, 50);
    set("ACC_JOB", entry.MainActivity, 29);
    const QString doyCode = entry.TaxOfficeCode.left(5);
    fb::Transaction *transaction = AccountFDS->Transaction();
    fb::Query doy(transaction ? transaction : &DataMod->IBTransaction,
                  QStringLiteral("SELECT DOY_ID, DOY_NAME FROM DOY WHERE DOY_CODE = :DOY_CODE"));
    doy.setParam(QStringLiteral("DOY_CODE"), doyCode);
    doy.execute();
    const bool found = doy.next();
    // When the code is not found in DOY, the id and the name become null, so the previous tax
    // office does not remain beside the new code.
    AccountFDS->FieldByName(QStringLiteral("DOY_ID")).SetValue(found ? doy.value(0) : QVariant());
    if (TField *code = AccountFDS->FindField(QStringLiteral("DOY_CODE")))
        code->SetAsString(doyCode);
    if (TField *name = AccountFDS->FindField(QStringLiteral("DOY_NAME")))
        name->SetValue(found ? doy.value(1) : QVariant());
    doy.close();
    // A country already entered is kept, while the VAT regime is set to 1 whatever it was.
    if (AccountFDS->FieldByName(QStringLiteral("CN_CODE")).AsString().isEmpty())
        set("CN_CODE", QStringLiteral("GR"), 3);
    AccountFDS->FieldByName(QStringLiteral("ACC_VATFLAG")).SetAsInteger(1);
}

void TAccountForm::MailBtnClick()
{
    MailMenu->popup(QCursor::pos() + QPoint(-32, -8));
}

void TAccountForm::MenuSendEmailClick()
{
    if (!AccountFDS->Active())
        return;
    // The dialog is a local object, so a replacement for ExecDialog must be done with it when it
    // returns.
    TMailForm mail(this);
    mail.InitialAccountCode = AccountFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString();
    mail.AccountType = m_accType;
    ExecDialog(mail);
}

void TAccountForm::DocListBtnClick()
{
    // A closed dataset and an account not yet posted both give null here, and then no list is
    // opened.
    const QVariant accId = AccountFDS->Active() ? AccountFDS->FieldByName(QStringLiteral("ACC_ID")).Value() : QVariant();
    if (accId.isNull())
        return;
    TProductListForm list(this);
    list.ACCID = accId.toInt();
    list.RCDATE1 = StatementDate1->date();
    list.RCDATE2 = StatementDate2->date();
    list.FillList();
    ExecDialog(list);
}
