/*
 * Edits the head office's settings, which live as separate application settings rather than in a
 * table row. LoadParams gathers them into the fields of a parameter dataset that the bound edits
 * show, and SaveParams writes them back one by one. The check boxes are not data-bound: click
 * handlers copy the send and lock boxes into their fields, and SaveParams reads the boxes
 * themselves. ApplyLock derives the enabled state of the controls from m_locked and the send
 * boxes, so it has to run after either changes.
 */
#include "HeadOfficePrmForm.h"

#include <exchange/branches/HestovaConnection.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace HeadOfficePrmFormParts {

TDBEdit *boundEdit(QWidget *parent, TDataSource *source, const char *field, int width)
{
    auto *edit = new TDBEdit(parent, source, QLatin1String(field), QLatin1String(field));
    edit->setMinimumWidth(width);
    return edit;
}

TDBDateEdit *boundDate(QWidget *parent, TDataSource *source, const char *field)
{
    // The date edit gets its name, source and field in separate calls, and its object name equals
    // the field name.
    auto *edit = new TDBDateEdit(parent);
    edit->setObjectName(QLatin1String(field));
    edit->SetDataSource(source);
    edit->SetDataField(QLatin1String(field));
    return edit;
}

// The name given here has to be a field of PrmFDS for the boxes in the constructor's click loop,
// because their shared handler finds the field through objectName().
QCheckBox *flagBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The settings and the CHAR(1) fields keep booleans as "T" or "F"; the code here that reads
// settings compares with "T", so anything else counts as off.
QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace HeadOfficePrmFormParts

using namespace HeadOfficePrmFormParts;

THestPrmForm::THestPrmForm(QWidget *parent)
    : T_ParamForm(parent)
{
    setObjectName(QStringLiteral("HestPrmForm"));
    setWindowTitle(tr("Ρυθμίσεις Κεντρικού"));
    // The query only supplies typed empty columns for the controls to bind to; the real values
    // come from LoadParams. A new parameter needs a column here, a matching AddField, and a line
    // in both LoadParams and SaveParams.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT D, CAST('' AS VARCHAR(15)) AS HCODE, CAST('' AS VARCHAR(39)) AS HDESC, "
        "CAST('' AS VARCHAR(63)) AS HDATABASE, CAST(0 AS INTEGER) AS HSERIAL, CAST('' AS VARCHAR(39)) AS HIP, "
        "CAST(NULL AS DATE) AS ZDATE, CAST(NULL AS DATE) AS BDATE, CAST('F' AS CHAR(1)) AS SENDUPD, "
        "CAST('F' AS CHAR(1)) AS SENDUPD1, CAST('' AS VARCHAR(63)) AS PCNAME, CAST('F' AS CHAR(1)) AS LOCKPRM "
        "FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("HCODE"), ftString, 15);
    PrmFDS->AddField(QStringLiteral("HDESC"), ftString, 39);
    PrmFDS->AddField(QStringLiteral("HDATABASE"), ftString, 63);
    PrmFDS->AddField(QStringLiteral("HSERIAL"), ftInteger);
    PrmFDS->AddField(QStringLiteral("HIP"), ftString, 39);
    PrmFDS->AddField(QStringLiteral("ZDATE"), ftDate);
    PrmFDS->AddField(QStringLiteral("BDATE"), ftDate);
    PrmFDS->AddField(QStringLiteral("SENDUPD"), ftString, 1);
    PrmFDS->AddField(QStringLiteral("SENDUPD1"), ftString, 1);
    PrmFDS->AddField(QStringLiteral("PCNAME"), ftString, 63);
    PrmFDS->AddField(QStringLiteral("LOCKPRM"), ftString, 1);

    // The groups sit on a page inside a scroll area, so they stay reachable when the window is
    // made smaller than its content.
    auto *scroll = new QScrollArea(PanData);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    TDataSource *source = &MasterSource();

    auto *office = new QGroupBox(tr("Κεντρικό"), page);
    EdCode = boundEdit(office, source, "HCODE", 140);
    EdDesc = boundEdit(office, source, "HDESC", 300);
    EdSerial = boundEdit(office, source, "HSERIAL", 140);
    EdAddress = boundEdit(office, source, "HIP", 220);
    EdDatabase = boundEdit(office, source, "HDATABASE", 360);
    auto *officeForm = new QFormLayout(office);
    officeForm->addRow(tr("Κωδικός"), EdCode);
    officeForm->addRow(tr("Περιγραφή"), EdDesc);
    officeForm->addRow(tr("S/N"), EdSerial);
    officeForm->addRow(tr("IP Address"), EdAddress);
    officeForm->addRow(tr("Αρχείο Βάσης"), EdDatabase);

    auto *totals = new QGroupBox(tr("Ημερήσια Αναφορά (Σύνολα Ημέρας)"), page);
    SendBox = flagBox(totals, "SENDUPD", tr("Αποστολή ενημερώσεων κατά το άνοιγμα της εφαρμογής"));
    EdDate = boundDate(totals, source, "ZDATE");
    LblDate = new QLabel(tr("Ημερομηνία έναρξης"), totals);
    auto *totalsForm = new QFormLayout(totals);
    totalsForm->addRow(SendBox);
    totalsForm->addRow(LblDate, EdDate);

    auto *items = new QGroupBox(tr("Ημερήσια Αναφορά (Πωλήσεις Ειδών)"), page);
    SendBox1 = flagBox(items, "SENDUPD1", tr("Αποστολή ενημερώσεων κατά το κλείσιμο της εφαρμογής"));
    EdDate1 = boundDate(items, source, "BDATE");
    LblDate1 = new QLabel(tr("Ημερομηνία έναρξης"), items);
    auto *itemsForm = new QFormLayout(items);
    itemsForm->addRow(SendBox1);
    itemsForm->addRow(LblDate1, EdDate1);

    auto *computer = new QGroupBox(tr("Υπολογιστής (Φυσικής Σύνδεσης)"), page);
    EdPCName = boundEdit(computer, source, "PCNAME", 260);
    // PCBox gets a name that is no field of the dataset, so it is left out of the shared loop
    // below and has its own handler.
    PCBox = new QCheckBox(tr("Σύνδεση στο τρέχον PC "), computer);
    PCBox->setObjectName(QStringLiteral("PCBox"));
    auto *computerForm = new QFormLayout(computer);
    computerForm->addRow(tr("Όνομα"), EdPCName);
    computerForm->addRow(PCBox);

    LockBox = flagBox(page, "LOCKPRM", tr("Κλείδωμα Παραμέτρων"));
    TestBtn = new QPushButton(tr("Δοκιμή Σύνδεσης "), page);
    TestBtn->setObjectName(QStringLiteral("TestBtn"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LockBox);
    bottom->addStretch(1);
    bottom->addWidget(TestBtn);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(office);
    pageLayout->addWidget(totals);
    pageLayout->addWidget(items);
    pageLayout->addWidget(computer);
    pageLayout->addLayout(bottom);
    pageLayout->addStretch(1);
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Each box writes its "T"/"F" into the parameter row; the send boxes enable their dates.
    for (QCheckBox *box : {SendBox, SendBox1, LockBox}) {
        // The box is captured by value, as the loop variable is gone by the time a click arrives.
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
            if (Loading())
                return;
            // A browsing dataset is put into edit before its field is assigned; one already in
            // edit is left alone.
            if (PrmFDS->State() == dsBrowse)
                PrmFDS->Edit();
            PrmFDS->FieldByName(box->objectName()).SetAsString(flag(on));
            SetModified(true);
            // Turning a send box on or off enables or disables its date at once. Ticking LockBox
            // disables nothing yet, because ApplyLock looks at m_locked, which only LoadParams
            // sets.
            ApplyLock();
        });
    }
    connect(TestBtn, &QPushButton::clicked, this, &THestPrmForm::TestBtnClick);
    connect(PCBox, &QCheckBox::clicked, this, &THestPrmForm::PCBoxClick);
    connect(EdPCName, &TDBEdit::editingFinished, this, &THestPrmForm::PCNameExit);
    resize(620, 640);
}

THestPrmForm::~THestPrmForm() = default;

void THestPrmForm::Field(const char *name, const QVariant &value)
{
    PrmFDS->FieldByName(QLatin1String(name)).SetValue(value);
}

// Fills the fields first, then the unbound boxes, and calls ApplyLock last because it reads both
// the boxes and m_locked. The setChecked calls emit no clicked signal, so the handlers do not run
// and the form is not marked as changed by them.
void THestPrmForm::LoadParams()
{
    const QDateTime now = QDateTime::currentDateTime();
    Field("HCODE", GetAppInfoValue(QStringLiteral("HESTOVACODE"), QString()));
    Field("HDESC", GetAppInfoValue(QStringLiteral("HESTOVADESC"), QString()));
    Field("HDATABASE", GetAppInfoValue(QStringLiteral("HESTOVADATABASE"), QString()));
    Field("HSERIAL", GetAppInfoInt(QStringLiteral("HESTOVASERIAL"), 0));
    Field("HIP", GetAppInfoValue(QStringLiteral("HESTOVAIP"), QString()));
    // The current moment is the fallback for both dates, so a missing start date shows as today.
    Field("ZDATE", GetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"), now).date());
    Field("BDATE", GetAppInfoDate(QStringLiteral("DAILYBAR_LASTDATE"), now).date());
    // Comparing and converting again turns any stored value other than "T" into a clean "F".
    Field("SENDUPD", flag(GetAppInfoValue(QStringLiteral("SEND_UPDATES"), QStringLiteral("F")) == u"T"));
    Field("SENDUPD1", flag(GetAppInfoValue(QStringLiteral("SEND_UPDATES1"), QStringLiteral("F")) == u"T"));
    Field("PCNAME", GetAppInfoValue(QStringLiteral("HESTOVAPCNAME"), QString()));
    // The tick comes from its own setting, not from comparing the name with this computer's; that
    // comparison is made only in PCNameExit.
    PCBox->setChecked(GetAppInfoValue(QStringLiteral("HESTOVAPCENABLE"), QStringLiteral("F")) == u"T");
    m_locked = GetAppInfoValue(QStringLiteral("LOCKPARAMS"), QStringLiteral("F")) == u"T";
    Field("LOCKPRM", flag(m_locked));
    SendBox->setChecked(PrmFDS->FieldByName(QStringLiteral("SENDUPD")).AsString() == u"T");
    SendBox1->setChecked(PrmFDS->FieldByName(QStringLiteral("SENDUPD1")).AsString() == u"T");
    LockBox->setChecked(m_locked);
    ApplyLock();
}

// Text, serial and dates come from the dataset, flags from the boxes. The lock is stored like any
// other flag and takes effect the next time LoadParams runs.
void THestPrmForm::SaveParams()
{
    const auto text = [this](const char *name) { return PrmFDS->FieldByName(QLatin1String(name)).AsString(); };
    SetAppInfoValue(QStringLiteral("HESTOVACODE"), text("HCODE"));
    SetAppInfoValue(QStringLiteral("HESTOVADESC"), text("HDESC"));
    SetAppInfoValue(QStringLiteral("HESTOVADATABASE"), text("HDATABASE"));
    SetAppInfoInt(QStringLiteral("HESTOVASERIAL"), PrmFDS->FieldByName(QStringLiteral("HSERIAL")).AsInteger());
    SetAppInfoValue(QStringLiteral("HESTOVAIP"), text("HIP"));
    SetAppInfoValue(QStringLiteral("HESTOVAPCNAME"), text("PCNAME"));
    SetAppInfoValue(QStringLiteral("SEND_UPDATES"), flag(SendBox->isChecked()));
    SetAppInfoValue(QStringLiteral("SEND_UPDATES1"), flag(SendBox1->isChecked()));
    SetAppInfoValue(QStringLiteral("HESTOVAPCENABLE"), flag(PCBox->isChecked()));
    SetAppInfoValue(QStringLiteral("LOCKPARAMS"), flag(LockBox->isChecked()));
    // A start date is written only while its report is switched on; otherwise the stored date
    // stays as it was, even if the field shows another. The date is saved as midnight at the start
    // of that day.
    if (SendBox->isChecked())
        SetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"),
                       PrmFDS->FieldByName(QStringLiteral("ZDATE")).AsDate().startOfDay());
    if (SendBox1->isChecked())
        SetAppInfoDate(QStringLiteral("DAILYBAR_LASTDATE"),
                       PrmFDS->FieldByName(QStringLiteral("BDATE")).AsDate().startOfDay());
}

// Enables or disables the controls from scratch at each call, so it can be repeated freely.
// TestBtn is not in the list and keeps working under a lock, while LockBox is, so a stored lock
// cannot be unticked here.
void THestPrmForm::ApplyLock()
{
    const bool locked = m_locked;
    for (QWidget *control : std::initializer_list<QWidget *>{EdCode, EdDesc, EdSerial, EdAddress, EdDatabase,
                                                             EdPCName, PCBox, SendBox, SendBox1, LockBox})
        control->setEnabled(!locked);
    // A date needs both an unlocked form and its own ticked box: unlocked with only SendBox
    // ticked, EdDate is enabled and EdDate1 is not.
    const bool totals = !locked && SendBox->isChecked();
    const bool items = !locked && SendBox1->isChecked();
    EdDate->setEnabled(totals);
    LblDate->setEnabled(totals);
    EdDate1->setEnabled(items);
    LblDate1->setEnabled(items);
    // Takes the focus away from the panel's control, so that no cursor is left in a locked form.
    if (locked && PanData->focusWidget())
        PanData->focusWidget()->clearFocus();
}

void THestPrmForm::PCBoxClick()
{
    if (Loading())
        return;
    if (PrmFDS->State() == dsBrowse)
        PrmFDS->Edit();
    // Unticking clears the name, whatever was typed there. The tick itself is stored separately by
    // SaveParams.
    Field("PCNAME", PCBox->isChecked() ? GetPCName() : QString());
    SetModified(true);
}

void THestPrmForm::PCNameExit()
{
    // Changing the tick with setChecked does not trigger PCBoxClick, which would otherwise erase a
    // name typed for another computer. The comparison is case-sensitive, and an empty name always
    // unticks the box.
    PCBox->setChecked(!EdPCName->text().isEmpty() && EdPCName->text() == GetPCName());
}

QString THestPrmForm::TestResultText(int result)
{
    switch (result) {
    case 1:
        return tr("Επιτυχής σύνδεσης");
    case -1:
        return tr("Δεν βρέθηκε η απομακρυσμένη βάση");
    case -2:
        return tr("Configuration error");
    case -3:
        return tr("Ασυμφωνία SN");
    case -5:
        return tr("Ελλιπή στοιχεία");
    // Covers 0 and any code without its own text, such as -4, with the general failure message.
    default:
        return tr("Αποτυχία σύνδεσης");
    }
}

void THestPrmForm::TestBtnClick()
{
    int result = 0;
    {
        // The inner block ends the hourglass and the connection object before the message box
        // waits for the user; only the result code outlives it.
        const TCursorGuard hourglass;
        THestovaConnectionDM connection;
        // Reads the edits rather than the dataset, so values not yet saved are tested. A serial
        // that is empty or not a number is passed as 0.
        result = connection.TestConnection(EdSerial->text().toLongLong(), EdCode->text(), EdDesc->text(),
                                           EdAddress->text(), EdDatabase->text());
    }
    ShowMessageKind(TestResultText(result), QString(),
                    result == 1 ? MessageIcon::Information : MessageIcon::Error);
}
