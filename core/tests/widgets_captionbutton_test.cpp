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

    // The narrowest row keeps each caption's first word, never cutting inside one.
    const int narrowest = tools.row.layout()->minimumSize().width();
    tools.showAt(narrowest);
    QStringList shown;
    for (const TCaptionToolButton *button : std::as_const(tools.buttons)) {
        shown << button->ShownCaption();
        EXPECT_EQ(button->toolTip(), button->text());
    }
    EXPECT_EQ(shown, (QStringList{u"Μεταβολή"_qs, u"Λίστα"_qs, u"Αναζήτηση"_qs}));

    // Below the row's own minimum the last form is cut at its end.
    tools.showAt(narrowest / 2);
    for (const TCaptionToolButton *button : std::as_const(tools.buttons)) {
        const QString shown = button->ShownCaption();
        if (shown.endsWith(u'…')) {
            EXPECT_TRUE(button->text().startsWith(shown.chopped(1))) << shown.toStdString();
        }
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
