/*
 * Builds a fixed-size wait window in its constructor: a bold message over a hidden strip whose
 * empty label shows only after Panel2 is shown.
 */
#include "ZReportForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// CustomizeWindowHint turns off the default title-bar hints, so the window has a title but no
// close button.
TZReportForm::TZReportForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(tr("Έκδοση Δελτίου Ζ"));
    setFixedSize(272, 83);

    auto *panel1 = new QFrame(this);
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Raised);
    panel1->setGeometry(0, 0, 272, 64);
    Panel1 = panel1;
    Label1 = new QLabel(tr("Παρακαλώ περιμένετε"), panel1);
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setBold(true);
    Label1->setFont(font);
    auto *layout = new QVBoxLayout(panel1);
    layout->addWidget(Label1);

    auto *panel2 = new QFrame(this);
    panel2->setFrameShape(QFrame::Panel);
    // Starts at 64, right under the upper panel, and ends at the window's height of 83.
    panel2->setGeometry(0, 83 - 19, 272, 19);
    Label2 = new QLabel(panel2);
    auto *layout2 = new QVBoxLayout(panel2);
    layout2->setContentsMargins(4, 0, 4, 0);
    layout2->addWidget(Label2);
    panel2->hide();
    Panel2 = panel2;

    // Centred on the window it belongs to, else on the active window.
    const QWidget *anchor = parent ? parent->window() : QApplication::activeWindow();
    // Without a parent or active window the position is left to the system.
    if (anchor)
        move(anchor->geometry().center() - rect().center());
}
