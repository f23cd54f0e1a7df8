#pragma once

#include <QWidget>

class QTimer;

// The start-up splash: a borderless, stay-on-top picture of 739 x 319 pixels.
// StartCloseTimer lets it fall behind other windows and close itself after
// 10,000 ms; Escape closes it at once.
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
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
