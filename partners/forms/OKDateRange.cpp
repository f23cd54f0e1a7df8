/*
 * Builds the common part of the export dialogs, two date pickers over a body, and routes their
 * signals to the caller's functions.
 */
#include "OKDateRange.h"

#include <core/datacontrols/dateedit.h>
#include <core/forms/ModlFrm.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

void OkDateRangeLayout(T_ModalForm &dialog, TDateEdit *from, TDateEdit *to, QWidget *body,
                       const std::function<void()> &changed, const std::function<void()> &send)
{
    // A fixed translation context, since a free function has no class of its own to supply one.
    const auto tr = [](const char *text) { return QCoreApplication::translate("TOKExportSalesForm", text); };
    from->setObjectName(QStringLiteral("DateTimePicker1"));
    to->setObjectName(QStringLiteral("DateTimePicker2"));
    QWidget *panel = dialog.PanClient;
    auto *layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(tr("Ημερομηνία"), panel), 0, 0);
    layout->addWidget(from, 0, 1);
    layout->addWidget(new QLabel(tr("Εως"), panel), 0, 2);
    layout->addWidget(to, 0, 3);
    layout->setColumnStretch(4, 1);
    layout->addWidget(body, 1, 0, 1, 5);
    layout->setRowStretch(1, 1);
    for (TDateEdit *picker : {from, to}) {
        picker->setCalendarPopup(true);
        // The function is captured by value because the reference parameter is gone when the
        // signal arrives.
        QObject::connect(picker, &QDateEdit::dateChanged, &dialog, [changed] { changed(); });
    }
    dialog.BtnOk->setText(tr("Αποστολή"));
    // Drops the dialog's existing click handlers so that only send runs. It must precede the
    // connect below, or it would remove that one too.
    QObject::disconnect(dialog.BtnOk, &QPushButton::clicked, &dialog, nullptr);
    QObject::connect(dialog.BtnOk, &QPushButton::clicked, &dialog, [send] { send(); });
}

void OkSetDates(TDateEdit *from, TDateEdit *to, const QDate &date)
{
    // Signals stay blocked until the function returns, so the caller has to refresh its own data.
    const QSignalBlocker one(from), two(to);
    from->setDate(date);
    to->setDate(date);
}
