/*
 * Runs the record type chooser and checks the number it answers: zero when closed, otherwise the
 * type of the checked entry. The first test goes through the modal loop, the second calls the OK
 * handler directly for each entry.
 */
#include <framework/recordforms/RecTypeChooseForm.h>

#include <core/ModalResult.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(RecTypeChooseFormTest, TheCloseBoxGivesZeroAndOkTheTypeOfTheEntry)
{
    TRecTypeChooseForm closed;
    EXPECT_EQ(closed.windowTitle(), QStringLiteral("Επιλογή Τύπου Εγγραφών"));
    EXPECT_TRUE(closed.RgType->button(1)->isChecked()) << "the first entry is preselected";
    // Another entry is checked before closing, so the zero cannot come from the selection.
    closed.RgType->button(8)->setChecked(true);
    // exec() blocks, so the close is queued beforehand and runs inside its event loop.
    QTimer::singleShot(0, &closed, [&] { closed.close(); });
    closed.exec();
    EXPECT_EQ(closed.Result(), 0);

    TRecTypeChooseForm chosen;
    QTimer::singleShot(0, &chosen, [&] {
        EXPECT_FALSE(chosen.BtnCancel->isVisible()) << "the chooser has only its OK button";
        chosen.RgType->button(8)->setChecked(true);
        chosen.BtnOk->click();
    });
    EXPECT_EQ(chosen.exec(), mrOk);
    EXPECT_EQ(chosen.Result(), 8);
}

TEST(RecTypeChooseFormTest, EveryEntryGivesItsTerminalDocumentType)
{
    const std::pair<const char16_t *, int> entries[] = {
        { u"Παραγγελίες", 1 },
        { u"Παραλαβές", 8 },
        { u"Λίστες Τιμών", 4 },
        { u"Φθορές", 5 },
        { u"Κλοπές", 6 },
        { u"Ληγμένα", 7 },
        { u"Τιμολόγηση", 9 },
    };
    TRecTypeChooseForm form;
    // Stops here on a different count, since the loop indexes the table by button position.
    ASSERT_EQ(form.RgType->buttons().size(), int(std::size(entries)));
    for (qsizetype i = 0; i < form.RgType->buttons().size(); ++i) {
        QAbstractButton *button = form.RgType->buttons().at(i);
        EXPECT_EQ(button->text(), QString::fromUtf16(entries[i].first));
        button->setChecked(true);
        form.BtnOkClick();
        EXPECT_EQ(form.Result(), entries[i].second) << button->text().toStdString();
    }
}

} // namespace
