#pragma once

#include "picture.h"

#include <QWidget>

// The image control of the forms: shows one picture unscaled from its top-left
// corner. A transparent bitmap leaves out the colour of its bottom-left pixel.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    const TPicture &Picture() const { return m_picture; }
    void SetPicture(const TPicture &picture);
    void ClearPicture();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPicture m_picture;
    QPixmap m_pixmap;
};
