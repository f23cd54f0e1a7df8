#pragma once

#include <framework/recordforms/SideTableForm.h>

#include <documents/model/CardTotals.h>

#include <core/forms/BForm.h>
#include <core/forms/ModlFrm.h>

#include <QColor>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TFormRegistry;

// "Κατηγορίες Καρτών": the card categories with their colour (a number
// 0x00BBGGRR), painted as a plain block in its column; a double-click on the list
// opens the colour dialog and the chosen colour goes into the row.
class TCardModeForm final : public TSideTableForm
{
    Q_OBJECT
public:
    TCardModeForm();

    // The colour dialog; replaceable for tests. An invalid colour: cancelled.
    std::function<QColor(const QColor &current)> ChooseColor;
    void ColorDblClick();
};

// "Επανενημέρωση Καρτών": rebuilds this site's card totals from the documents in
// one transaction. A failure rolls everything back and its message is shown before
// the dialog closes.
class TReUpdateCardForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TReUpdateCardForm(QWidget *parent = nullptr);

    // Runs the rebuild and closes the dialog; true when it was committed.
    bool Run();
    QProgressBar *Gauge;
    QLabel *LblInfo;
};

// "Μηδενισμός πόντων": a points document taking each card of a range to zero in
// the collections ticked. An empty range takes every card.
class TZeroPointForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TZeroPointForm(QWidget *parent = nullptr);

    // Runs the zeroing; the number of documents saved. Nothing without a box ticked.
    int Run();

    // The points document of one card, saved unattended; replaceable for tests.
    TPointsDocumentOpener OpenDocument;

    QLineEdit *EdFrom;
    QLineEdit *EdTo;
    QCheckBox *ChkCollection1;
    QCheckBox *ChkCollection2;
    QPushButton *BtnOk;
};

// The loyalty windows by class name.
void RegisterLoyaltyForms(TFormRegistry &registry);
