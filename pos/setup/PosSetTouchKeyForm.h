#pragma once

#include "PosHelpList.h"

#include <core/forms/ModlFrm.h>

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSource;
class TDBDateEdit;
class TDBEdit;
class TImage;
class TTouchKeyButton;

// The key template the touch-key editor's caller keeps between keys, so that a
// run of keys can be given the same look and command: set by "Αντιγραφή
// Πλήκτρου", applied by "Επικόλληση Πλήκτρου" or, with the apply flag, to every
// key opened without a caption.
struct TTouchKeyTemplate
{
    bool IsSet = false;
    // Windows colour numbers (0x00BBGGRR).
    int Color = 10526880;
    int FontColor = 0;
    int FontSize = 8;
    QString Caption;
    QString Command;
    // The validity dates as the key shows them ("dd/MM/yyyy"), empty for none.
    QString Date1;
    QString Date2;

    // The template as a map with the keys "IsSet", "Color", "FontColor",
    // "FontSize", "Caption", "Command", "Date1" and "Date2", and back.
    QVariantMap ToMap() const;
    static TTouchKeyTemplate FromMap(const QVariantMap &map);
};

// "Στοιχεία πλήκτρου": one key of a touch-screen layout (a POSTOUCHKEY row on
// the data source the caller gives, positioned or appended by it): caption,
// command, colours, font size, icon and validity dates, with a live preview of
// the key as the touch window draws it. The caller posts or cancels the row
// after the dialog and takes KeyTemplate and ApplyTemplate back.
//
// Registered in FormRegistry() as "TPosSetTouchKeyForm"; a caller that cannot
// include this header sets the properties "dataSource" (a TDataSource),
// "keyTemplate" (TTouchKeyTemplate::ToMap) and "applyTemplate" before exec()
// and reads the last two back.
class TPosSetTouchKeyForm final : public T_ModalForm
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ DataSourceObject WRITE SetDataSourceObject)
    Q_PROPERTY(QVariantMap keyTemplate READ TemplateMap WRITE SetTemplateMap)
    Q_PROPERTY(bool applyTemplate READ ApplyTemplate WRITE SetApplyTemplate)
public:
    // Colour shown as "Auto" (grey A0A0A0) and the automatic text colour.
    static constexpr int AutoColor = 10526880;
    static constexpr int AutoFontColor = 0;

    explicit TPosSetTouchKeyForm(QWidget *parent = nullptr);
    ~TPosSetTouchKeyForm() override;

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);

    TTouchKeyTemplate KeyTemplate;
    bool ApplyTemplate() const { return m_apply; }
    void SetApplyTemplate(bool on);

    // The colours the two colour fields hold.
    int KeyColor() const { return m_color; }
    int KeyFontColor() const { return m_fontColor; }

    // "Αντιγραφή Πλήκτρου": the key's look, texts and dates become the template.
    void CopyToTemplate();
    // "Επικόλληση Πλήκτρου": the template's colours, size, texts and dates go into the key.
    void ApplyKeyTemplate();
    // The check box by hand: ticking copies the key into the template.
    void TemplateBoxClick();
    // Redraws the preview key from the row and the colour fields.
    void DrawPreview();

    // The "..." of the colour fields: PickColor, and the chosen colour.
    void ColorClick();
    void FontColorClick();
    // "Από Αρχείο": PickFile, then LoadIconFile.
    void IconFileClick();
    // Loads a picture file as the icon; a file that cannot be read keeps the previous icon.
    bool LoadIconFile(const QString &fileName);
    // "Από προεπιλεγμένα εικονίδια": PickIcon over the program's image list.
    void IconListClick();
    // "Καθαρισμός" of the icon.
    void ClearIconClick();
    // "Καθαρισμός" of the key: deletes the row and closes as cancelled.
    void ClearKeyClick();
    // The search buttons: 1 item, 2 loyalty card, 3 customer.
    void SearchClick(int kind);
    // F2/F3 in the command field and its "..." (F3): the chosen text replaces the command.
    bool ChooseCommand(TPosHelpKind kind);

    // The screen the preview is scaled for (the primary screen unless set).
    QSize ScreenSize() const;
    void SetScreenSize(const QSize &size) { m_screen = size; }

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    void done(int result) override;

    TDBEdit *EdDesc;
    TDBEdit *EdData;
    QToolButton *BtnCommands;
    QToolButton *BtnItem;
    QToolButton *BtnCard;
    QToolButton *BtnCustomer;
    TDBEdit *EdFontSize;
    QLineEdit *EdColor;
    QToolButton *BtnColor;
    QLineEdit *EdFontColor;
    QToolButton *BtnFontColor;
    TImage *Icon;
    QPushButton *BtnIconFile;
    QPushButton *BtnIconList;
    QPushButton *BtnIconClear;
    TDBDateEdit *EdDate1;
    TDBDateEdit *EdDate2;
    QCheckBox *ChkTemplate;
    QPushButton *BtnCopy;
    QPushButton *BtnPaste;
    QLabel *TplColor;
    QLabel *TplFontColor;
    QLabel *TplFontSize;
    QLabel *TplCaption;
    QLabel *TplCommand;
    QPushButton *BtnClear;
    TTouchKeyButton *Preview;

    TPosHelpList HelpList;
    // The colour dialog at a colour; an invalid colour when cancelled.
    std::function<QColor(const QColor &initial)> PickColor;
    // The open-file dialog under a Qt filter; empty when cancelled.
    std::function<QString(const QString &filter)> PickFile;
    // The icon chooser over an image list; a null picture when cancelled.
    std::function<QPixmap(const QList<QPixmap> &images)> PickIcon;
    // The retail search of a kind from a text; true with the chosen code and name.
    std::function<bool(int kind, const QString &text, QString &code, QString &name)> Search;

protected:
    void FormShow() override;

private:
    QObject *DataSourceObject() const;
    void SetDataSourceObject(QObject *source);
    QVariantMap TemplateMap() const { return KeyTemplate.ToMap(); }
    void SetTemplateMap(const QVariantMap &map) { KeyTemplate = TTouchKeyTemplate::FromMap(map); }
    void ShowColors();
    void ShowTemplate();
    bool EditRow();

    TDataSource *m_source = nullptr;
    QSize m_screen;
    int m_color = AutoColor;
    int m_fontColor = AutoFontColor;
    bool m_apply = false;
    bool m_showing = false;
};
