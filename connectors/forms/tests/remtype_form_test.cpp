/*
 * Checks the window that edits the back office kind and its update schedule. Tests store a
 * schedule record under key -1 or leave it out, open the window, work its controls and read back
 * the record SaveParams wrote. Between the two, times are fractions of a day with -1 for unset,
 * and weekdays are bits of one number. The update mode decides which controls are enabled, but
 * disabled ones are still saved. The two time conversions are also tested alone.
 */
#include <connectors/forms/RemTypeFrm.h>

#include <connectors/erp/RemoteRow.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/text/environment.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/datamodfixture.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

class RemoteTypeFormTest : public DataModTest
{
protected:
    void open()
    {
        form = std::make_unique<TRemoteTypeForm>();
        // The unique_ptr owns the window; deletion on close as well would free it twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
    }
    void store(const TRemoteScheduleRecord &record)
    {
        WriteRemoteData(DataMod->IBTransaction, -1, record.ToBytes());
        DataMod->IBTransaction.commitRetaining();
    }
    TRemoteScheduleRecord stored()
    {
        // Commits what is pending before reading through the form's transaction.
        DataMod->IBTransaction.commitRetaining();
        const auto bytes = ReadRemoteData(form->IBTransaction(), -1);
        EXPECT_TRUE(bytes.has_value());
        // A missing row has already failed the expectation above; the empty array lets the test go
        // on without reading an empty optional.
        return TRemoteScheduleRecord::FromBytes(bytes.value_or(QByteArray()));
    }

    std::unique_ptr<TRemoteTypeForm> form;
    QStringList messages;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(RemoteTypeFormTest, TimesShowAsHoursAndMinutesAndAnEmptiedTimeSavesUnset)
{
    TRemoteScheduleRecord record;
    record.BackOfficeKind = 7;
    record.UpdateMode = 1;
    record.PcName = QStringLiteral("SHOP-PC");
    // Bit n belongs to DayBoxes[n]: bits 1 and 5 are set here, so boxes 1 and 5 are checked and
    // box 0 is not.
    record.Weekdays = 0b0100010;
    // Midnight is 0 and a valid time, so unset needs a value of its own, -1. The first shows as
    // 00:00, the second as an empty field.
    record.Times[0] = 0;
    record.Times[1] = -1;
    // 18.5 hours of 24 is about 0.7708 of a day and shows as 18:30.
    record.Times[2] = 18.5 / 24;
    record.PeriodMinutes = 15;
    record.LastRun = 46000.25;
    store(record);
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Κεντρικό Σύστημα Back Office"));
    EXPECT_EQ(form->TimeEdits[0]->text(), QStringLiteral("00:00"));
    EXPECT_EQ(form->TimeEdits[1]->text(), QString());
    EXPECT_EQ(form->TimeEdits[2]->text(), QStringLiteral("18:30"));
    EXPECT_EQ(form->KindCombo->currentText(), QStringLiteral("EnterSoft Driver"));
    EXPECT_TRUE(form->ModeRadios[1]->isChecked());
    EXPECT_TRUE(form->DayBoxes[1]->isChecked() && form->DayBoxes[5]->isChecked());
    EXPECT_FALSE(form->DayBoxes[0]->isChecked());
    // Mode 1 runs at fixed times, so the time fields are enabled and the period is not.
    EXPECT_TRUE(form->TimeEdits[0]->isEnabled());
    EXPECT_FALSE(form->EditPeriod->isEnabled());
    EXPECT_FALSE(form->EditLastUpdate->text().isEmpty());

    form->TimeEdits[0]->clear();
    // An hour of one digit is accepted: 7:05 is 425 minutes, and 425 / 1440 is about 0.2951.
    form->TimeEdits[3]->setText(QStringLiteral("7:05"));
    // SaveParams works on a data set in edit state, and Edit() is called only if it is not there
    // yet.
    if (form->PrmFDS->State() != dsEdit)
        form->PrmFDS->Edit();
    form->SaveParams();
    const TRemoteScheduleRecord saved = stored();
    // The unset mark is compared exactly, while computed fractions below allow for rounding.
    EXPECT_EQ(saved.Times[0], -1.0);
    EXPECT_EQ(saved.Times[1], -1.0);
    EXPECT_DOUBLE_EQ(saved.Times[2], 18.5 / 24);
    EXPECT_DOUBLE_EQ(saved.Times[3], (7 * 60 + 5) / 1440.0);
    EXPECT_EQ(saved.LastRun, 46000.25) << "the last run is kept";
    EXPECT_EQ(saved.PcName, QStringLiteral("SHOP-PC"));
    EXPECT_EQ(saved.Weekdays, 0b0100010);
    EXPECT_EQ(saved.BackOfficeKind, 7);
}

TEST_F(RemoteTypeFormTest, WithoutARowTheKindComesFromAppInfoAndManualModeKeepsTheDisabledValues)
{
    // With no record under key -1, the window takes its kind from this setting; 6 selects the
    // Atlantis entry.
    SetAppInfoInt(QStringLiteral("RDB_ID"), 6);
    open();
    EXPECT_EQ(form->KindCombo->currentText(), QStringLiteral("Atlantis Driver"));
    EXPECT_TRUE(form->ModeRadios[0]->isChecked());
    for (QLineEdit *edit : form->TimeEdits)
        EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(form->DayBoxes[0]->isEnabled());
    EXPECT_FALSE(form->EditPCName->isEnabled());

    // Mode 2 enables the period and the weekdays, so a day can be set before going back to manual.
    form->ModeRadios[2]->click();
    EXPECT_TRUE(form->EditPeriod->isEnabled());
    EXPECT_TRUE(form->DayBoxes[3]->isEnabled());
    form->DayBoxes[3]->setChecked(true);
    form->EditPCName->setText(GetPCName());
    // The exit handler is called directly, because setText moves no focus. It brings the CurrentPC
    // box in line with the name typed.
    form->EditPCNameExit();
    EXPECT_TRUE(form->CurrentPC->isChecked());
    form->EditPCName->setText(QStringLiteral("OTHER"));
    form->EditPCNameExit();
    EXPECT_FALSE(form->CurrentPC->isChecked());
    EXPECT_EQ(form->EditPCName->text(), QStringLiteral("OTHER"));
    // Manual mode disables the boxes without clearing them, so day 3 is still saved as 1 << 3,
    // which is 8.
    form->ModeRadios[0]->click();
    EXPECT_FALSE(form->DayBoxes[3]->isEnabled());
    if (form->PrmFDS->State() != dsEdit)
        form->PrmFDS->Edit();
    form->SaveParams();
    const TRemoteScheduleRecord saved = stored();
    EXPECT_EQ(saved.UpdateMode, 0);
    EXPECT_EQ(saved.Weekdays, 1 << 3);
    EXPECT_EQ(saved.PcName, QStringLiteral("OTHER"));
    EXPECT_EQ(saved.BackOfficeKind, 6);
}

TEST_F(RemoteTypeFormTest, ParametersOpenTheFormOfTheKindShownAndNothingForNoConnection)
{
    open();
    // Entries are found by the kind in their item data, so the test does not depend on their order
    // in the list.
    form->KindCombo->setCurrentIndex(form->KindCombo->findData(0));
    form->BitBtnPrmClick();
    EXPECT_TRUE(messages.isEmpty());
    // The settings windows wait in the form registry; unregistered, the button says so.
    form->KindCombo->setCurrentIndex(form->KindCombo->findData(2));
    form->BitBtnPrmClick();
    // The whole list is compared, so this also shows that the click for kind 0 added no message.
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Οι παράμετροι αυτού του συστήματος δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση")});
    EXPECT_EQ(TRemoteTypeForm::SettingsFormClass(2), QStringLiteral("TRemoteKefODBCPrmForm"));
    EXPECT_EQ(TRemoteTypeForm::SettingsFormClass(5), QStringLiteral("TRemoteVeroPrmForm"));
    EXPECT_EQ(TRemoteTypeForm::SettingsFormClass(0), QString());
}

TEST(ScheduleTimeTest, TextsAndValues)
{
    EXPECT_EQ(ScheduleTimeText(0), QStringLiteral("00:00"));
    // -1 and the empty text stand for each other in both directions, and 0 stays apart from them
    // as 00:00.
    EXPECT_EQ(ScheduleTimeText(-1), QString());
    EXPECT_EQ(ScheduleTimeText(0.75), QStringLiteral("18:00"));
    EXPECT_EQ(ScheduleTimeValue(QString()), -1.0);
    EXPECT_EQ(ScheduleTimeValue(QStringLiteral("00:00")), 0.0);
    EXPECT_EQ(ScheduleTimeValue(QStringLiteral("12:00")), 0.5);
}
