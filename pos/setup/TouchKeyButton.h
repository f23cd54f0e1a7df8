#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QSize>
#include <QString>

// The size and font of a touch key by its place (PK_ID) at screen factors fx
// (screen width / 1024) and fy (screen height / 768): places up to 100 are
// 60 x 60 in Tahoma; 101 to 200 are 60 x 50 in Arial, where a caption "UP" or
// "DOWN" is drawn as an arrow; above 200 they are 100 x 96 in Tahoma at font
// height 14 x fx with the picture above the caption. Every figure is the
// base figure times its factor with the fraction dropped.
struct TTouchKeyLook
{
    QSize Size;
    QString FontFamily;
    // Point size of the caption (PTK_FONTSIZE x fx).
    int FontSize = 0;
    // Pixel height of the caption's font for the picture keys, 0 for the others.
    int FontHeight = 0;
    bool Arrows = false;
    bool PictureAbove = false;
};
TTouchKeyLook TouchKeyLook(int placeId, double fx, double fy, int fontSize);

// Windows colour numbers (0x00BBGGRR) of a key: the pressed colour (red and
// green lowered by 24, blue by 16) and the frame colour (all three lowered by
// 48), none below 0.
int TouchKeyPressedColor(int color);
int TouchKeyFrameColor(int color);

// A key of the touch screens: a rounded rectangle in the key colour with a
// darker frame, the multi-line caption in the text colour (with a shadow when
// that colour is above 0x7FFFFF) and an optional picture above it.
class TTouchKeyButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TTouchKeyButton(QWidget *parent = nullptr);
    ~TTouchKeyButton() override;

    // Colours as Windows colour numbers (0x00BBGGRR).
    int KeyColor() const { return m_color; }
    void SetKeyColor(int color);
    int FontColor() const { return m_fontColor; }
    void SetFontColor(int color);
    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    // "UP" and "DOWN" are drawn as arrows.
    bool Arrows() const { return m_arrows; }
    void SetArrows(bool on);
    // Picture above the caption (else the caption alone, centred).
    bool PictureAbove() const { return m_pictureAbove; }
    void SetPictureAbove(bool on);
    // Roundness of the corners in percent of the smaller side.
    int CornerPercent() const { return m_corner; }
    void SetCornerPercent(int percent);
    // The sales window's look: a pressed key darker (each of red, green and
    // blue lowered by 48) than one under the mouse, in a grey bevel.
    bool DistinctPress() const { return m_distinctPress; }
    void SetDistinctPress(bool on);
    // Size, font and layout of place placeId at the factors.
    void ApplyLook(const TTouchKeyLook &look);

    bool HasShadow() const { return m_fontColor > 0x7FFFFF; }
    // Where the caption is written (below the picture when there is one) and
    // in which font: the key's font, made smaller where a word or the lines of
    // the caption would not fit the key.
    QRect CaptionRect() const;
    QFont CaptionFont() const;
    // The caption as drawn: "UP" and "DOWN" as arrows where they are asked for.
    QString ShownCaption() const;
    // Word wrap, or wrap anywhere for a word that is too long even at the
    // smallest size.
    int CaptionDrawFlags() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture as drawn above the caption, fitted to the key.
    QImage ShownPicture() const;

    int m_color = 10526880;
    int m_fontColor = 0;
    QImage m_picture;
    bool m_arrows = false;
    bool m_pictureAbove = false;
    int m_corner = 8;
    bool m_distinctPress = false;
};
