#pragma once

#include <QToolButton>

// A tool button that shows its caption whole while its row has room; in a narrower
// row it drops the key in brackets, then keeps the first word, and only in a window
// narrower than those cuts it with "…" (its tooltip still gives the whole caption).
// It never grows beyond its caption.
class TCaptionToolButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit TCaptionToolButton(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // The caption as painted at the button's present width.
    QString ShownCaption() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool showsCaption() const;
};
