/*
 * Shows the number of attached users in a small modal dialog; the count is read once, in the
 * constructor.
 */
#include "ActiveUserFrm.h"

#include <core/data/DbServices.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TActiveUserFrm::TActiveUserFrm(QWidget *parent) : T_ModalForm(parent), LblUsers(new QLabel(PanClient))
{
    setObjectName(QStringLiteral("ActiveUserFrm"));
    setWindowTitle(tr("Πληροφορίες Χρηστών"));
    LblUsers->setObjectName(QStringLiteral("LblUsers"));
    LblUsers->setText(tr("Αρ.Ενεργών Χρηστών:") + u' ' + QString::number(AttachedUserCount()));
    // The dialog only informs, so there is nothing to cancel.
    BtnCancel->hide();
    // Passing PanClient installs the layout on the base form's panel, which then arranges the
    // label.
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LblUsers);
    resize(280, 100);
}

TActiveUserFrm::~TActiveUserFrm() = default;
