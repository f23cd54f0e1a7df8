#pragma once

#include <QWidget>

class QLabel;

// The borderless, always-on-top "please wait" window of long mass operations.
class TSplashForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);
    ~TSplashForm() override;

    // "Παρακαλώ Περιμένετε" by default.
    QLabel *LblTitle;
    // "Γίνονται Εργασίες" by default: the task under way.
    QLabel *LblTask;
};

// The one splash window, when one is shown.
extern TSplashForm *SplashForm;

// Centres form on the screen, shows it without modality and paints it at once.
void ShowSplashForm(TSplashForm *form);
// Hides and frees SplashForm and clears it: true when there was one.
bool CloseSplashForm();
