#pragma once

#include <QWidget>

class QTimer;

// The start-up splash: a borderless, stay-on-top picture of 739 x 319 pixels.
// StartCloseTimer lets it fall behind other windows and close itself after
// 10,000 ms; Escape closes it at once. Until then it hides while a dialog is
// open (the start-up questions, their messages, the log-in) and comes back when
// the last one closes: a window kept on top would otherwise cover the dialog.
class TLogoForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TLogoForm(QWidget *parent = nullptr);
    ~TLogoForm() override;

    void StartCloseTimer();
    // The bold font of the title: 28 points, smaller where the window is too narrow for it.
    QFont TitleFont() const;
    // Where the title is written.
    QRect TitleRect() const;

    QTimer *Timer1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // No longer on top of other windows; shown again where it was visible.
    void FallBehind();
    // A dialog opened or closed while the splash is on top.
    void DialogShown(QObject *dialog);
    void DialogGone(QObject *dialog);

    // The dialogs open now, and whether the splash was shown when the first opened.
    QList<QObject *> m_dialogs;
    bool m_shownUnderDialogs = false;
};
