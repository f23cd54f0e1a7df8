/*
 * Lets the user pick a record type by radio button and keeps the number of the checked one for the
 * caller when OK is clicked.
 */
#include "RecTypeChooseForm.h"

#include <core/ModalResult.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TRecTypeChooseForm::TRecTypeChooseForm(QWidget *parent)
    : T_ModalForm(parent)
    , RgType(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("RecTypeChooseForm"));
    setWindowTitle(tr("Επιλογή Τύπου Εγγραφών"));
    auto *group = new QGroupBox(tr(" Τύπος Εγγραφών "), PanClient);
    auto *buttons = new QVBoxLayout(group);
    // The numbers become the button ids and so the result. They do not follow the order of the
    // entries: the second one gives 8.
    const std::pair<const char *, int> kinds[] = {
        { QT_TR_NOOP("Παραγγελίες"), 1 },
        { QT_TR_NOOP("Παραλαβές"), 8 },
        { QT_TR_NOOP("Λίστες Τιμών"), 4 },
        { QT_TR_NOOP("Φθορές"), 5 },
        { QT_TR_NOOP("Κλοπές"), 6 },
        { QT_TR_NOOP("Ληγμένα"), 7 },
        { QT_TR_NOOP("Τιμολόγηση"), 9 },
    };
    for (const auto &[caption, type] : kinds) {
        auto *button = new QRadioButton(tr(caption), group);
        RgType->addButton(button, type);
        buttons->addWidget(button);
    }
    RgType->button(1)->setChecked(true);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(group);

    BtnCancel->setEnabled(false);
    // Cuts the button's existing click connections to this form, so that BtnOkClick alone answers
    // and stores the type before closing.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TRecTypeChooseForm::BtnOkClick);
}

TRecTypeChooseForm::~TRecTypeChooseForm() = default;

void TRecTypeChooseForm::BtnOkClick()
{
    // checkedId() is -1 with nothing checked, which becomes 0, the value for no choice.
    m_result = RgType->checkedId() > 0 ? RgType->checkedId() : 0;
    done(mrOk);
}
