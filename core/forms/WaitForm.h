#pragma once

#include <QDialog>

class QLabel;

// "Παρακαλώ περιμένετε...": the one program-wide wait window, on top, with two
// message lines, shown and hidden by long tasks of any subsystem.
class TWaitForm1 final : public QDialog
{
    Q_OBJECT
public:
    explicit TWaitForm1(QWidget *parent = nullptr);
    ~TWaitForm1() override;

    // Shows the window, sets the first line (wrapped within 310 pixels), clears
    // the second and places it 5 pixels below the first, and lets it paint.
    void ShowMessage1(const QString &text);
    // Shows the window, sets the second line and lets it paint.
    void ShowMessage2(const QString &text);
    void HideForm();

    QLabel *Image;
    QLabel *Message1Lbl;
    QLabel *Message2Lbl;

private:
    void ShowCentred();
};

// The program's wait window; nullptr before CreateWaitForm1 and after FreeWaitForm1.
TWaitForm1 *WaitForm1();
// Creates the program's wait window once (a second call keeps the first); it is
// freed when the application quits or by FreeWaitForm1.
void CreateWaitForm1();
void FreeWaitForm1();
