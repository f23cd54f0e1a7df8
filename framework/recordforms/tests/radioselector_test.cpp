#include <framework/recordforms/RadioSelector.h>

#include <core/data/datasource.h>
#include <core/data/lookupdataset.h>
#include <core/ModalResult.h>

#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

// One radio button per row, the row's second field as its text; the preselected
// option checked when it lies within the options; the chosen index after OK, -1
// after Cancel; 60 pixels more for every full three options, at most 600.
TEST(RadioSelectorTest, OffersTheRowsAndAnswersTheChosenIndex)
{
    struct Case
    {
        int rows;
        int preselected;
        int click; // -1: none
        int result;
        int checkedAtShow;
        int height;
    };
    const Case cases[] = {
        {2, 0, -1, mrOk, 0, 170},        // the preselected one stands
        {6, 1, 4, mrOk, 1, 290},         // a click chooses another
        {3, 7, -1, mrOk, -1, 230},       // a preselection beyond the options checks none
        {5, 2, 3, mrCancel, 2, 230},     // Cancel answers -1
        {30, 0, 29, mrOk, 0, 600},       // the height stops at 600
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        QStringList lines;
        for (int i = 0; i < c.rows; ++i)
            lines << QStringLiteral("%1=Επιλογή %1").arg(i);
        TLookupDataSet options(lines);
        TRadioSelector selector;
        selector.DataSrc->SetDataSet(&options);
        selector.ItemIndex = c.preselected;
        selector.show();
        ASSERT_EQ(selector.OptionCount(), c.rows);
        EXPECT_EQ(selector.height(), c.height);
        const QList<QRadioButton *> buttons = selector.RadioGroup->findChildren<QRadioButton *>();
        EXPECT_EQ(buttons.at(c.rows - 1)->text(), QStringLiteral("Επιλογή %1").arg(c.rows - 1));
        int checked = -1;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons.at(i)->isChecked())
                checked = i;
        EXPECT_EQ(checked, c.checkedAtShow);
        if (c.click >= 0)
            buttons.at(c.click)->click();
        selector.done(c.result);
        const int expected = c.result != mrOk ? -1 : c.click >= 0 ? c.click : c.checkedAtShow;
        EXPECT_EQ(selector.ItemIndex, expected);
    }
}
