#include <core/widgets/CaptionToolButton.h>

#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A row of three captioned tool buttons, as the tool row of a record window.
struct ToolRow
{
    ToolRow()
    {
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const char *caption : {"Μεταβολή Εγγραφής", "Λίστα Εγγραφών (F5)", "Αναζήτηση (F3)"}) {
            auto *button = new TCaptionToolButton(&row);
            button->setText(QString::fromUtf8(caption));
            button->setToolTip(button->text());
            layout->addWidget(button);
            buttons.append(button);
        }
        layout->addStretch(1);
    }

    void showAt(int width)
    {
        row.resize(width, 40);
        row.show();
        row.layout()->activate();
    }

    QWidget row;
    QList<TCaptionToolButton *> buttons;
};

TEST(CaptionToolButton, ShowsCaptionsWholeWhenThereIsRoomAndShortensThemOnlyWhenThereIsNot)
{
    ToolRow tools;
    tools.showAt(1200);
    for (const TCaptionToolButton *button : std::as_const(tools.buttons)) {
        EXPECT_EQ(button->ShownCaption(), button->text());
        // The button does not stretch beyond its caption.
        EXPECT_EQ(button->width(), button->sizeHint().width());
    }

    tools.showAt(150);
    for (const TCaptionToolButton *button : std::as_const(tools.buttons)) {
        const QString shown = button->ShownCaption();
        EXPECT_NE(shown, button->text());
        EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        // Cut at the end, never at the start.
        EXPECT_TRUE(button->text().startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_EQ(button->toolTip(), button->text());
    }
}

TEST(CaptionToolButton, AnArrowButtonKeepsItsSize)
{
    TCaptionToolButton button;
    button.setText(QStringLiteral("Επόμενη Εγγραφή"));
    button.setArrowType(Qt::RightArrow);
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    EXPECT_EQ(button.ShownCaption(), button.text());
}

} // namespace
