#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// A push button whose face takes any colour, with a two-pixel bevel shaded from
// that colour, an optional glyph beside the caption and the usual keyboard
// behaviour (Space, the underlined letter with Alt). The POS keyboard set-up
// draws one per key, with the key's code in Tag.
class TFClrBtn final : public QAbstractButton
{
    Q_OBJECT
public:
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    enum TButtonState { bsUp, bsDisabled, bsDown };

    // Pixels between glyph and caption; -1 margin centres glyph and caption together.
    static constexpr int Spacing = 4;
    static constexpr int Margin = -1;

    explicit TFClrBtn(QWidget *parent = nullptr);
    ~TFClrBtn() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    QColor Color() const { return m_color; }
    // Also derives the bevel colours and rebuilds the glyph images.
    void SetColor(const QColor &color);
    bool ParentColor() const { return m_parentColor; }
    // Takes over the parent's colour now and whenever it changes.
    void SetParentColor(bool on);
    QColor HighlightColor() const { return m_highlight; }
    QColor ShadowColor() const { return m_shadow; }
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    // 1 to 4 images side by side in the glyph: up, disabled, down and a fourth.
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    QPixmap Glyph() const { return m_glyph; }
    // The colour of the glyph's lower-left pixel is transparent.
    void SetGlyph(const QPixmap &glyph);
    TButtonState State() const;
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The highlight and shadow colours of the bevel for a face colour.
    static QColor HighlightOf(const QColor &color);
    static QColor ShadowOf(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The image of the glyph for the current state (empty without a glyph).
    QPixmap stateImage() const;
    void rebuildImages();
    void takeParentColor();

    QColor m_color;
    QColor m_highlight;
    QColor m_shadow;
    bool m_parentColor = false;
    TButtonLayout m_layout = blGlyphLeft;
    int m_numGlyphs = 1;
    QPixmap m_glyph;
    QList<QPixmap> m_images;
    int m_tag = 0;
};
