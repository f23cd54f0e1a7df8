#pragma once

#include <QToolButton>

// A tool button that shows its caption whole while its row has room, and cut
// short with "…" when its window is narrower than the captions of the row (its
// tooltip still gives the whole caption). It never grows beyond its caption.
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
