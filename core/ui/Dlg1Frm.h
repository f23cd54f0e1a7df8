#pragma once

#include "MessageBaseForm.h"

class QPushButton;

// The modal message box: Yes / No / Cancel for questions or OK for messages,
// sized around its text and centred over the main window.
class T_Dialog1Form : public T_MessageBaseForm
{
    Q_OBJECT

public:
    enum class ButtonPanel { YesNoCancel, Ok };

    explicit T_Dialog1Form(QWidget *parent = nullptr);

    void chooseButtonPanel(ButtonPanel panel);
    // Lays the box out around text, gives the focus to the button whose modal
    // result is defaultResult (the first button when none), shows it modally
    // and returns the answer.
    int Execute(const QString &text, int defaultResult);
    // The answer a button of the box gives (mrNone for any other control).
    static int ButtonResult(const QObject *button);

protected:
    virtual void layoutLabel(const QString &text);
    // The button that Escape presses; Escape does nothing when it is not on the
    // chosen panel.
    void setCancelButton(QPushButton *button);
    QPushButton *noButton() const { return BtnNo; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QPushButton *addButton(QWidget *panel, const char *name, const QString &caption, int modalResult, int left);

    QWidget *PanYesNoCan;
    QPushButton *BtnYes;
    QPushButton *BtnNo;
    QPushButton *BtnCancel;
    QWidget *PanOK;
    QPushButton *BtnOK;
    QWidget *m_panel;
    QPushButton *m_cancelButton;
};
