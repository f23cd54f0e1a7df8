#pragma once

#include "MessageRequest.h"

#include <QDialog>

class QLabel;

// What the three message forms share: the dialog font, the four icons at 8,8,
// the message panel PanMsg at 48,0 with its label at 8,16, the sizing of the
// form around the label and the centring over the main window.
class T_MessageBaseForm : public QDialog
{
    Q_OBJECT

public:
    explicit T_MessageBaseForm(QWidget *parent = nullptr);

    // Hides the four icons and shows the one given (none for MessageIcon::None).
    void showIcon(MessageIcon icon);

protected:
    static constexpr int WrapWidth = 400;
    static constexpr int NarrowLabelWidth = 250;
    static constexpr int MinLabelWidth = 225;
    static constexpr int MinLabelHeight = 41;

    // The size of the text on one line per line break, as an auto-sized label.
    QSize naturalLabelSize(const QString &text) const;
    // The height of the text word-wrapped at width.
    int wrappedLabelHeight(const QString &text, int width) const;

    // Label sizing of the plain box: wider than 400 wraps at 400, anything else
    // gets 250 pixels at its natural height; word wrap is on in both.
    void layoutLabelFixedWidth(const QString &text);
    // Label sizing of the timed question and the notice: wider than 400 wraps at
    // 400, narrower than 225 is widened to 225.
    void layoutLabelNaturalWidth(const QString &text);

    // Sizes PanMsg around the label and the form's client width around PanMsg.
    void fitMessagePanel();
    int messagePanelBottom() const;
    // Centres the box over the main window, or on the screen when there is none;
    // again when it is shown and its frame is known.
    void centreOverMainWindow();
    void showEvent(QShowEvent *event) override;

private:
    void placeLabel(const QString &text, int width, int height, bool wordWrap);

    QLabel *Image1;
    QLabel *Image2;
    QLabel *Image3;
    QLabel *Image4;
    QWidget *PanMsg;
    QLabel *LblMessage;
    bool m_centred = false;
};
