#pragma once

#include "ItemSidePage.h"

#include <core/picture/picture.h>

#include <QColor>
#include <QList>
#include <QPixmap>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSource;
class TDBCheckBox;
class TFieldDataLink;
class TImage;
class TScanSource;

// A page that keeps one picture column of the item (IT_IMAGE or IT_ICON): the
// picture control follows the column, every change is written into the column
// at once and puts the record into edit, and the small preview of the first
// data page shows a copy (a JPEG at a quarter of its size).
class TItemImagePage : public TItemSidePage
{
    Q_OBJECT
public:
    ~TItemImagePage() override;

    // Clears the file-name box; the picture follows the record by itself.
    void ItemChanged() override;

    // Asks for a file (PickFile, starting at the file-name box) and loads it.
    void FileBtnClick();
    // Loads a picture file; its name goes into the file-name box. A file that
    // cannot be read leaves the picture empty (after the error message).
    bool LoadFile(const QString &fileName);
    // "Καθαρισμός": empties the picture, its column and its preview.
    void ClearBtnClick();

    TImage *Image;
    QLineEdit *FileEdt;
    QToolButton *FileBtn;
    QPushButton *ClearBtn;
    // The open-file dialog: the file chosen under a Qt filter from a start name; empty when cancelled.
    std::function<QString(const QString &filter, const QString &start)> PickFile;

protected:
    TItemImagePage(const TItemSideContext &context, const QString &column, const QString &filter,
                   QLabel *preview, QWidget *parent);

    // Writes the control's picture into the column (record into edit) and updates the preview.
    void StorePicture();
    // The control has a new picture at full size (read from the record, a file or elsewhere).
    virtual void PictureChanged() {}
    // The row of buttons under the picture, for the pages' own buttons.
    QWidget *ButtonRow() const { return m_buttons; }
    TDataSource *ItemSource() const { return m_itemSource; }

private:
    void ShowColumn();
    void UpdatePreview();

    QString m_column;
    QString m_filter;
    QLabel *m_preview;
    TDataSource *m_itemSource;
    TFieldDataLink *m_link;
    QWidget *m_buttons;
    bool m_storing = false;
};

// "Εικόνα": the item's picture (IT_IMAGE) from a file or a scanner, with the
// display scale of a JPEG picture.
class TItemPicturePage final : public TItemImagePage
{
    Q_OBJECT
public:
    explicit TItemPicturePage(const TItemSideContext &context, QWidget *parent = nullptr);

    // Acquires a picture from ScanSource (the platform's source when none).
    void ScanBtnClick();

    // "1:1", "1:2", "1:4", "1:8": enabled only for a JPEG picture.
    QComboBox *ScaleCBox;
    QPushButton *ScanBtn;
    TScanSource *ScanSource = nullptr;

protected:
    void PictureChanged() override;

private:
    void ApplyScale();

    TPicture m_fullPicture;
};

// "Εικονίδιο": the item's icon (IT_ICON) from a file or the program's image list,
// and the look of its point-of-sale button: colour (IT_BTNCOLOR), font colour
// (IT_BTNFONTCOLOR) and automatic showing (IT_BTNAUTO).
class TItemIconPage final : public TItemImagePage
{
    Q_OBJECT
public:
    explicit TItemIconPage(const TItemSideContext &context, QWidget *parent = nullptr);
    ~TItemIconPage() override;

    // The colour number (0x00BBGGRR) a button has when nothing was chosen; shown as "Auto".
    static constexpr int AutoColor = 14737632;

    // Offers the program's image list; the picture chosen becomes the icon.
    void IconListBtnClick();
    // "..." of the colour box: a chosen colour becomes the button colour and the text "Auto" goes.
    void BtnColorClick();
    // "..." of the font-colour box: the same for the font colour, keeping the box's text.
    void BtnFontColorClick();

    // The colour numbers the two boxes show.
    int ButtonColor() const { return m_buttonColor; }
    int ButtonFontColor() const { return m_fontColor; }

    QToolButton *IconListBtn;
    QLineEdit *BtnColorEdt;
    QToolButton *BtnColorBtn;
    QLineEdit *BtnFontColorEdt;
    QToolButton *BtnFontColorBtn;
    // "Αυτόματη Εμφάνιση Πλήκτρου" over IT_BTNAUTO.
    TDBCheckBox *BtnAutoChk;
    // The colour dialog at a colour; an invalid colour when cancelled.
    std::function<QColor(const QColor &initial)> PickColor;
    // The icon selector over an image list; a null picture when cancelled.
    std::function<QPixmap(const QList<QPixmap> &images)> PickIcon;

private:
    void ShowColors();
    void StoreColor(const QString &column, int color);
    void PaintBoxes();

    TFieldDataLink *m_colorLink;
    TFieldDataLink *m_fontColorLink;
    int m_buttonColor = AutoColor;
    int m_fontColor = 0;
    bool m_storing = false;
};
