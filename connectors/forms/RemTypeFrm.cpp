/*
 * Edits the schedule record that holds the back office kind, the times of the automatic exchange
 * and the computer it belongs to. LoadParams() decodes the stored bytes, keeps the record in
 * m_loaded and fills the controls; SaveParams() starts from that copy, replaces what the controls
 * show and writes the whole record back. The chosen mode decides which inputs are enabled, and
 * user edits mark the form as modified. Times are stored as fractions of a day, with a negative
 * value for none, and two free functions convert them to and from text.
 */
#include "RemTypeFrm.h"

#include <connectors/erp/RemoteRow.h>

#include <framework/recordforms/GenDbForm.h>

#include <core/data/AppInfo.h>
#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

// Uses a fixed translation context, the same one named in the QT_TRANSLATE_NOOP entries; with
// another context the marked texts would not be found.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TRemoteTypeForm", text);
}

// The kinds the list offers, key and text.
const QList<QPair<int, const char *>> &Kinds()
{
    // The key goes into the combo box item and from there into the stored record, so a key must
    // keep its meaning, while texts and order may change.
    static const QList<QPair<int, const char *>> kinds{
        {0, "No Connection"},         {2, "ΚΕΦΑΛΑΙΟ ODBC R/W"}, {4, "ASCII Files"},
        {6, "Atlantis Driver"},       {7, "EnterSoft Driver"},  {8, "Store Terminal Driver"}};
    return kinds;
}

// The index is the bit number in Weekdays: Sunday is bit 0, Saturday bit 6. Reordering the names
// would change the meaning of stored records.
constexpr const char *DayNames[7] = {QT_TRANSLATE_NOOP("TRemoteTypeForm", "Κυριακή"),
                                     QT_TRANSLATE_NOOP("TRemoteTypeForm", "Δευτέρα"),
                                     QT_TRANSLATE_NOOP("TRemoteTypeForm", "Τρίτη"),
                                     QT_TRANSLATE_NOOP("TRemoteTypeForm", "Τετάρτη"),
                                     QT_TRANSLATE_NOOP("TRemoteTypeForm", "Πέμπτη"),
                                     QT_TRANSLATE_NOOP("TRemoteTypeForm", "Παρασκευή"),
                                     QT_TRANSLATE_NOOP("TRemoteTypeForm", "Σάββατο")};

// Shared by the input limit, the tick box and the save, so that all three cut the name at the same
// length.
constexpr int PcNameLength = 39;

} // namespace

QString ScheduleTimeText(double time)
{
    if (time < 0)
        return QString();
    // Rounds because a fraction seldom gives a whole minute: 0.354166 * 1440 = 509.999, which
    // becomes 510 and so 08:30. The remainder handles rounding up to a full day: 0.9999 gives
    // 1440, then 0, shown as 00:00.
    const int minutes = int(std::lround(time * 1440)) % 1440;
    return QTime(minutes / 60, minutes % 60).toString(QStringLiteral("hh:mm"));
}

double ScheduleTimeValue(const QString &text)
{
    // The single h accepts both 8:30 and 08:30, as the validator of the boxes does.
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("h:mm"));
    if (!time.isValid())
        return -1;
    // The divisor is a double on purpose: 8:30 is 510 / 1440.0 = 0.354166..., where whole-number
    // division would give 0.
    return (time.hour() * 60 + time.minute()) / 1440.0;
}

TRemoteTypeForm::TRemoteTypeForm(QWidget *parent)
    : T_ParamForm(parent)
    , KindCombo(new QComboBox(PanData))
    , CurrentPC(new QCheckBox(Tr("Σύνδεση στο τρέχον PC "), PanData))
    , EditPCName(new QLineEdit(PanData))
    , EditTimeFrom(new QLineEdit(PanData))
    , EditTimeTo(new QLineEdit(PanData))
    , EditPeriod(new QLineEdit(PanData))
    , EditLastUpdate(new QLineEdit(PanData))
    , BitBtnPrm(new QPushButton(Tr("Παράμετροι"), PanData))
    , m_modes(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("RemoteTypeForm"));
    setWindowTitle(Tr("Κεντρικό Σύστημα Back Office"));
    BtnCancel->hide();
    // Supplies one row of constants, so that the fields RMID and RMPERIOD exist; their real values
    // come from the schedule record in LoadParams().
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS RMID, CAST(0 AS INTEGER) AS RMPERIOD FROM DUAL"));

    // The kind is kept as item data because it differs from the position: kind 4 is at index 2.
    for (const auto &[key, text] : Kinds())
        KindCombo->addItem(QString::fromUtf8(text), key);
    KindCombo->setObjectName(QStringLiteral("RMID"));
    const char *modeTexts[3] = {QT_TRANSLATE_NOOP("TRemoteTypeForm", "Μη αυτόματη ενημέρωση"),
                                QT_TRANSLATE_NOOP("TRemoteTypeForm", "Επικοινωνία σε συγκεκριμένες ώρες"),
                                QT_TRANSLATE_NOOP("TRemoteTypeForm", "Περιοδική επικοινωνία")};
    for (int mode = 0; mode < 3; ++mode) {
        ModeRadios[mode] = new QRadioButton(Tr(modeTexts[mode]), PanData);
        // The button id is the mode number, which lets checkedMode() use checkedId() directly.
        m_modes->addButton(ModeRadios[mode], mode);
    }
    for (int day = 0; day < 7; ++day)
        DayBoxes[day] = new QCheckBox(Tr(DayNames[day]), PanData);
    // Accepts an empty box, meaning no time, or 0:00 to 23:59 with an optional leading zero. One
    // validator serves all six time boxes.
    const auto timeValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^$|^([01]?\\d|2[0-3]):[0-5]\\d$")), this);
    const QString timeNames[4] = {QStringLiteral("RMTIME1"), QStringLiteral("RMTIME2"), QStringLiteral("RMTIME3"),
                                  QStringLiteral("RMTIME4")};
    for (int i = 0; i < 4; ++i) {
        TimeEdits[i] = new QLineEdit(PanData);
        TimeEdits[i]->setObjectName(timeNames[i]);
    }
    EditTimeFrom->setObjectName(QStringLiteral("RMTIMEF"));
    EditTimeTo->setObjectName(QStringLiteral("RMTIMET"));
    for (QLineEdit *edit : {TimeEdits[0], TimeEdits[1], TimeEdits[2], TimeEdits[3], EditTimeFrom, EditTimeTo}) {
        edit->setValidator(timeValidator);
        edit->setPlaceholderText(QStringLiteral("hh:mm"));
        // textEdited comes only from typing, not from setText(), so filling the boxes in
        // LoadParams() does not mark the form as modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    }
    EditPeriod->setObjectName(QStringLiteral("RMPERIOD"));
    EditPeriod->setValidator(new QIntValidator(0, 100000, this));
    connect(EditPeriod, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    EditPCName->setObjectName(QStringLiteral("EditPCName"));
    EditPCName->setMaxLength(PcNameLength);
    EditLastUpdate->setObjectName(QStringLiteral("LASTUPD"));
    EditLastUpdate->setReadOnly(true);

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(new QLabel(Tr("Επιλογή τύπου κεντρικού συστήματος ανταλλαγής δεδομένων"), PanData));
    auto *kindRow = new QFormLayout;
    kindRow->addRow(Tr("Τύπος συστήματος Back Office"), KindCombo);
    layout->addLayout(kindRow);
    auto *modeBox = new QGroupBox(PanData);
    auto *modeLayout = new QGridLayout(modeBox);
    modeLayout->addWidget(ModeRadios[0], 0, 0, 1, 4);
    modeLayout->addWidget(ModeRadios[1], 1, 0, 1, 4);
    for (int i = 0; i < 4; ++i)
        modeLayout->addWidget(TimeEdits[i], 2, i);
    modeLayout->addWidget(ModeRadios[2], 3, 0, 1, 4);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(Tr("Από"), modeBox));
    periodRow->addWidget(EditTimeFrom);
    periodRow->addWidget(new QLabel(Tr("έως"), modeBox));
    periodRow->addWidget(EditTimeTo);
    periodRow->addWidget(new QLabel(Tr("ανά"), modeBox));
    periodRow->addWidget(EditPeriod);
    periodRow->addWidget(new QLabel(Tr("Λεπτά"), modeBox));
    modeLayout->addLayout(periodRow, 4, 0, 1, 4);
    layout->addWidget(modeBox);
    auto *days = new QGridLayout;
    // Four boxes to a row: Saturday, day 6, lands in row 1, column 2.
    for (int day = 0; day < 7; ++day)
        days->addWidget(DayBoxes[day], day / 4, day % 4);
    layout->addLayout(days);
    auto *pcBox = new QGroupBox(Tr("Υπολογιστής (Φυσικής Σύνδεσης)"), PanData);
    auto *pcLayout = new QFormLayout(pcBox);
    pcLayout->addRow(CurrentPC);
    pcLayout->addRow(Tr("Όνομα"), EditPCName);
    layout->addWidget(pcBox);
    auto *lastRow = new QFormLayout;
    lastRow->addRow(Tr("Τελευταία ενημέρωση"), EditLastUpdate);
    layout->addLayout(lastRow);
    layout->addWidget(BitBtnPrm, 0, Qt::AlignLeft);
    layout->addStretch();

    // idClicked, like clicked and activated below, reports user actions only, so setting these
    // controls from code does not run the handlers.
    connect(m_modes, &QButtonGroup::idClicked, this, [this] { RadioClick(); });
    for (QCheckBox *box : DayBoxes)
        connect(box, &QCheckBox::clicked, this, [this] { SetModified(true); });
    connect(KindCombo, &QComboBox::activated, this, [this] { SetModified(true); });
    connect(CurrentPC, &QCheckBox::clicked, this, [this] { CurrentPCClick(); });
    connect(EditPCName, &QLineEdit::editingFinished, this, [this] { EditPCNameExit(); });
    connect(BitBtnPrm, &QPushButton::clicked, this, [this] { BitBtnPrmClick(); });
    resize(560, 560);
}

TRemoteTypeForm::~TRemoteTypeForm() = default;

void TRemoteTypeForm::LoadParams()
{
    TRemoteScheduleRecord record;
    // Without a stored record the defaults of TRemoteScheduleRecord are used, and only the kind is
    // taken from the RDB_ID setting.
    const auto stored = ReadRemoteData(IBTransaction(), -1);
    if (stored)
        record = TRemoteScheduleRecord::FromBytes(*stored);
    else
        record.BackOfficeKind = GetAppInfoInt(QStringLiteral("RDB_ID"), 4);
    // Kept whole, so SaveParams() can write back the parts that have no editable control, such as
    // LastRun.
    m_loaded = record;
    // One bit for each day: Weekdays 62 is 2 + 4 + 8 + 16 + 32, which ticks Monday to Friday.
    for (int day = 0; day < 7; ++day)
        DayBoxes[day]->setChecked((record.Weekdays & (1 << day)) != 0);
    // Anything other than 1 or 2 is treated as mode 0, which keeps the index inside the three
    // radio buttons.
    const int mode = record.UpdateMode >= 1 && record.UpdateMode <= 2 ? record.UpdateMode : 0;
    ModeRadios[mode]->setChecked(true);
    const int kindIndex = KindCombo->findData(record.BackOfficeKind);
    KindCombo->setCurrentIndex(kindIndex);
    PrmFDS->FieldByName(QStringLiteral("RMID")).SetValue(record.BackOfficeKind);
    PrmFDS->FieldByName(QStringLiteral("RMPERIOD")).SetValue(record.PeriodMinutes);
    for (int i = 0; i < 4; ++i)
        TimeEdits[i]->setText(ScheduleTimeText(record.Times[i]));
    EditTimeFrom->setText(ScheduleTimeText(record.WindowFrom));
    EditTimeTo->setText(ScheduleTimeText(record.WindowTo));
    EditPeriod->setText(QString::number(record.PeriodMinutes));
    EditPCName->setText(record.PcName);
    CurrentPC->setChecked(record.PcName == GetPCName());
    // Zero or less means that there is no last run to show, so the box is left empty.
    EditLastUpdate->setText(record.LastRun > 0
                                ? DaysToDateTime(record.LastRun).toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                : QString());
    // Needed here because setChecked() on the radio buttons does not emit idClicked, so
    // RadioClick() has not run.
    ApplyEnabling();
}

void TRemoteTypeForm::SaveParams()
{
    // Works on a copy; m_loaded is replaced only after the write succeeds, so a failed save leaves
    // it as it was.
    TRemoteScheduleRecord record = m_loaded;
    // Cleared first because the loop only sets bits; otherwise a day that was unticked would stay
    // in the record.
    record.Weekdays = 0;
    for (int day = 0; day < 7; ++day)
        if (DayBoxes[day]->isChecked())
            record.Weekdays |= 1 << day;
    record.UpdateMode = checkedMode();
    // Disabled boxes are saved too, so times entered for one mode survive a switch to another. An
    // empty box is stored as -1.
    for (int i = 0; i < 4; ++i)
        record.Times[i] = ScheduleTimeValue(TimeEdits[i]->text());
    record.WindowFrom = ScheduleTimeValue(EditTimeFrom->text());
    record.WindowTo = ScheduleTimeValue(EditTimeTo->text());
    // Empty text converts to 0.
    record.PeriodMinutes = EditPeriod->text().toInt();
    record.BackOfficeKind = KindCombo->currentData().toInt();
    record.PcName = EditPCName->text().left(PcNameLength);
    PrmFDS->FieldByName(QStringLiteral("RMID")).SetValue(record.BackOfficeKind);
    PrmFDS->FieldByName(QStringLiteral("RMPERIOD")).SetValue(record.PeriodMinutes);
    // Any standard exception from encoding or writing is passed on as a DataSetError with the same
    // message.
    try {
        WriteRemoteData(IBTransaction(), -1, record.ToBytes());
    } catch (const std::exception &error) {
        throw DataSetError(QString::fromUtf8(error.what()));
    }
    m_loaded = record;
}

int TRemoteTypeForm::checkedMode() const
{
    // checkedId() is -1 when no button is checked; this counts as mode 0.
    const int mode = m_modes->checkedId();
    return mode < 0 ? 0 : mode;
}

void TRemoteTypeForm::ApplyEnabling()
{
    // Mode 0 disables every input handled here, mode 1 leaves the four times open, and mode 2 the
    // window and the minutes. Weekdays and the computer name are open in both automatic modes.
    const int mode = checkedMode();
    for (QCheckBox *box : DayBoxes)
        box->setEnabled(mode != 0);
    CurrentPC->setEnabled(mode != 0);
    EditPCName->setEnabled(mode != 0);
    for (QLineEdit *edit : TimeEdits)
        edit->setEnabled(mode == 1);
    for (QLineEdit *edit : {EditTimeFrom, EditTimeTo, EditPeriod})
        edit->setEnabled(mode == 2);
}

void TRemoteTypeForm::RadioClick()
{
    SetModified(true);
    ApplyEnabling();
}

void TRemoteTypeForm::CurrentPCClick()
{
    SetModified(true);
    // Unticking clears the name. setText() does not emit editingFinished, so EditPCNameExit() is
    // not called in return.
    EditPCName->setText(CurrentPC->isChecked() ? GetPCName().left(PcNameLength) : QString());
}

void TRemoteTypeForm::EditPCNameExit()
{
    SetModified(true);
    // The tick follows the typed name. setChecked() does not emit clicked, so CurrentPCClick()
    // does not run and overwrite what was typed.
    CurrentPC->setChecked(EditPCName->text() == GetPCName());
}

// The names are handed to OpenRecordWindowModal() as text, so they must match the class names
// known there exactly; the compiler does not check them.
QString TRemoteTypeForm::SettingsFormClass(int kind)
{
    switch (kind) {
    case 2:
        return QStringLiteral("TRemoteKefODBCPrmForm");
    case 4:
        return QStringLiteral("TRemoteAsciiPrmForm");
    case 5:
        return QStringLiteral("TRemoteVeroPrmForm");
    case 6:
        return QStringLiteral("TRemoteAtlantisPrmForm");
    case 7:
        return QStringLiteral("TRemoteZeuxiPrmForm");
    case 8:
        return QStringLiteral("TRemoteStorePrmForm");
    default:
        return QString();
    }
}

void TRemoteTypeForm::BitBtnPrmClick()
{
    // Uses the kind shown in the list, which may not have been saved yet.
    const QString className = SettingsFormClass(KindCombo->currentData().toInt());
    // Kind 0 has no settings window, so the button does nothing and gives no message.
    if (className.isEmpty())
        return;
    // A false result means the window was not opened, and the user gets a notice in its place.
    if (!OpenRecordWindowModal(className, QString(), Tag()))
        ShowMessageKind(Tr("Οι παράμετροι αυτού του συστήματος δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"),
                        QString(), MessageIcon::Information);
}
