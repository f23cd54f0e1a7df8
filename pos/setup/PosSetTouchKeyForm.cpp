/*
 * Edits one touch key's database row and keeps a reusable template beside it. SetDataSource must
 * come before the dialog is shown, because FormShow loads the colours and icon from the current
 * row. Caption, command, font size and dates are bound to the row through data controls, while
 * colours and icon stay in the form until done writes them with an OK result. Choices made through
 * dialogs pass through replaceable callbacks, then reach the row after EditRow has made it
 * writable. DrawPreview combines the row, the unsaved form values and the text being typed.
 */
#include "PosSetTouchKeyForm.h"

#include "RetailItemSearch.h"
#include "TouchKeyButton.h"

#include <items/forms/IconSelector.h>

#include <framework/recordforms/ShortCutForm.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Both directions use this one format: CopyToTemplate writes the dates as text with it and
// ApplyKeyTemplate parses them back. Day 5 of month 3 is written as 05/03 and then the four-digit
// year, and a text without the leading zeros does not match the pattern.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");
const QString AutoText = QStringLiteral("Auto");

QString Field(const char *name)
{
    return QLatin1String(name);
}

// A box or label showing a colour with its text in another.
void Paint(QWidget &box, const QColor &background, const QColor &text)
{
    // Base and Text colour the line edits, Window and WindowText the labels, so setting all four
    // lets one helper serve both. The background fill has to be switched on as well, because a
    // plain label does not paint its own background.
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    box.setPalette(palette);
    box.setAutoFillBackground(true);
}

QToolButton *SmallButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    return button;
}

} // namespace

// The key names here must stay identical to those FromMap reads, since a key that differs is
// silently taken as absent there.
QVariantMap TTouchKeyTemplate::ToMap() const
{
    return {{QStringLiteral("IsSet"), IsSet},       {QStringLiteral("Color"), Color},
            {QStringLiteral("FontColor"), FontColor}, {QStringLiteral("FontSize"), FontSize},
            {QStringLiteral("Caption"), Caption},   {QStringLiteral("Command"), Command},
            {QStringLiteral("Date1"), Date1},       {QStringLiteral("Date2"), Date2}};
}

TTouchKeyTemplate TTouchKeyTemplate::FromMap(const QVariantMap &map)
{
    // Starts from the struct defaults and passes them as fallbacks, so a missing number keeps its
    // default rather than becoming 0. An empty map gives IsSet false, Color 10526880, FontColor 0
    // and FontSize 8 with empty texts. A value that is present but does not convert to a number
    // still yields 0.
    TTouchKeyTemplate result;
    result.IsSet = map.value(QStringLiteral("IsSet"), false).toBool();
    result.Color = map.value(QStringLiteral("Color"), result.Color).toInt();
    result.FontColor = map.value(QStringLiteral("FontColor"), result.FontColor).toInt();
    result.FontSize = map.value(QStringLiteral("FontSize"), result.FontSize).toInt();
    result.Caption = map.value(QStringLiteral("Caption")).toString();
    result.Command = map.value(QStringLiteral("Command")).toString();
    result.Date1 = map.value(QStringLiteral("Date1")).toString();
    result.Date2 = map.value(QStringLiteral("Date2")).toString();
    return result;
}

// The controls are created under the base form's panels, which therefore have to exist before this
// initialiser list runs. Adding a control to the layout of a group box or frame later moves it
// under that box, and Qt's parent ownership deletes it with the form.
TPosSetTouchKeyForm::TPosSetTouchKeyForm(QWidget *parent)
    : T_ModalForm(parent)
    , EdDesc(new TDBEdit(PanClient))
    , EdData(new TDBEdit(PanClient))
    , BtnCommands(SmallButton(QStringLiteral("..."), QStringLiteral("BtnCommands"), PanClient))
    , BtnItem(SmallButton(tr("Είδος"), QStringLiteral("BtnItem"), PanClient))
    , BtnCard(SmallButton(tr("Κάρτα"), QStringLiteral("BtnCard"), PanClient))
    , BtnCustomer(SmallButton(tr("Πελάτης"), QStringLiteral("BtnCustomer"), PanClient))
    , EdFontSize(new TDBEdit(PanClient))
    , EdColor(new QLineEdit(PanClient))
    , BtnColor(SmallButton(QStringLiteral("..."), QStringLiteral("BtnColor"), PanClient))
    , EdFontColor(new QLineEdit(PanClient))
    , BtnFontColor(SmallButton(QStringLiteral("..."), QStringLiteral("BtnFontColor"), PanClient))
    , Icon(new TImage(PanClient))
    , BtnIconFile(new QPushButton(tr("Από Αρχείο"), PanClient))
    , BtnIconList(new QPushButton(tr("Από προεπιλεγμένα εικονίδια"), PanClient))
    , BtnIconClear(new QPushButton(tr("Καθαρισμός"), PanClient))
    , EdDate1(new TDBDateEdit(PanClient))
    , EdDate2(new TDBDateEdit(PanClient))
    , ChkTemplate(new QCheckBox(tr("Ορισμός παραμέτρων ως ") + tr("προεπιλογή"), PanClient))
    , BtnCopy(new QPushButton(tr("Αντιγραφή Πλήκτρου"), PanClient))
    , BtnPaste(new QPushButton(tr("Επικόλληση Πλήκτρου"), PanClient))
    , TplColor(new QLabel(PanClient))
    , TplFontColor(new QLabel(PanClient))
    , TplFontSize(new QLabel(PanClient))
    , TplCaption(new QLabel(PanClient))
    , TplCommand(new QLabel(PanClient))
    , BtnClear(new QPushButton(tr("Καθαρισμός"), PanButton))
    , Preview(new TTouchKeyButton(PanClient))
{
    setObjectName(QStringLiteral("PosSetTouchKeyForm"));
    setWindowTitle(tr("Στοιχεία πλήκτρου"));
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    EdData->setObjectName(QStringLiteral("EdData"));
    EdDesc->setMinimumWidth(240);
    EdData->setMinimumWidth(240);
    EdFontSize->setObjectName(QStringLiteral("EdFontSize"));
    EdFontSize->setMaximumWidth(60);
    EdColor->setObjectName(QStringLiteral("EdColor"));
    EdFontColor->setObjectName(QStringLiteral("EdFontColor"));
    // The colour boxes are read-only because they are swatches painted by ShowColors; the value
    // itself is in m_color and m_fontColor, and text in the box would not reach either.
    for (QLineEdit *box : {EdColor, EdFontColor}) {
        box->setReadOnly(true);
        box->setMaximumWidth(110);
    }
    Icon->setObjectName(QStringLiteral("Icon"));
    Icon->setMinimumSize(64, 64);
    BtnIconFile->setObjectName(QStringLiteral("BtnIconFile"));
    BtnIconList->setObjectName(QStringLiteral("BtnIconList"));
    BtnIconClear->setObjectName(QStringLiteral("BtnIconClear"));
    EdDate1->setObjectName(QStringLiteral("EdDate1"));
    EdDate2->setObjectName(QStringLiteral("EdDate2"));
    ChkTemplate->setObjectName(QStringLiteral("ChkTemplate"));
    BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
    BtnPaste->setObjectName(QStringLiteral("BtnPaste"));
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    Preview->setObjectName(QStringLiteral("Preview"));
    for (QLabel *panel : {TplColor, TplFontColor, TplFontSize, TplCaption, TplCommand}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumSize(32, 24);
    }
    TplColor->setObjectName(QStringLiteral("TplColor"));
    TplFontColor->setObjectName(QStringLiteral("TplFontColor"));
    TplFontSize->setObjectName(QStringLiteral("TplFontSize"));
    TplCaption->setObjectName(QStringLiteral("TplCaption"));
    TplCommand->setObjectName(QStringLiteral("TplCommand"));
    BtnItem->setToolTip(tr("Αναζήτηση Είδους"));
    BtnCard->setToolTip(tr("Αναζήτηση Κάρτας Loyalty"));
    BtnCustomer->setToolTip(tr("Αναζήτηση Πελάτη"));

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(EdData, 1);
    for (QToolButton *button : {BtnCommands, BtnItem, BtnCard, BtnCustomer})
        commandRow->addWidget(button);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(EdColor);
    colorRow->addWidget(BtnColor);
    colorRow->addSpacing(12);
    colorRow->addWidget(new QLabel(tr("Χρώμα Κειμένου"), PanClient));
    colorRow->addWidget(EdFontColor);
    colorRow->addWidget(BtnFontColor);
    colorRow->addStretch(1);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(EdDate1);
    dateRow->addWidget(new QLabel(tr("έως"), PanClient));
    dateRow->addWidget(EdDate2);
    dateRow->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(tr("Περιγραφή"), EdDesc);
    form->addRow(tr("Συνάρτηση"), commandRow);
    form->addRow(tr("Μέγ.Γραμματοσειράς"), EdFontSize);
    form->addRow(tr("Χρώμα"), colorRow);
    form->addRow(tr("Ημερομηνία από"), dateRow);

    auto *iconBox = new QGroupBox(tr("Εικονίδιο"), PanClient);
    auto *iconLayout = new QHBoxLayout(iconBox);
    auto *iconFrame = new QFrame(iconBox);
    iconFrame->setFrameShape(QFrame::StyledPanel);
    iconFrame->setFrameShadow(QFrame::Sunken);
    // The 64 pixel icon and the 4 pixel margin on both sides take 72 pixels, which leaves 4 of the
    // 76 for the frame's border.
    iconFrame->setMinimumSize(76, 76);
    auto *iconFrameLayout = new QVBoxLayout(iconFrame);
    iconFrameLayout->setContentsMargins(4, 4, 4, 4);
    iconFrameLayout->addWidget(Icon);
    iconLayout->addWidget(iconFrame, 0, Qt::AlignTop);
    auto *iconButtons = new QVBoxLayout;
    for (QPushButton *button : {BtnIconFile, BtnIconList, BtnIconClear})
        iconButtons->addWidget(button);
    iconButtons->addStretch(1);
    iconLayout->addLayout(iconButtons, 1);

    auto *templateBox = new QGroupBox(tr("Πρότυπο πλήκτρου"), PanClient);
    auto *templateLayout = new QGridLayout(templateBox);
    templateLayout->addWidget(ChkTemplate, 0, 0, 1, 5);
    // The grid has five columns, one for each template panel. The check box spans all five, and
    // the copy and paste buttons share them as 2 and 3, so a further panel means changing these
    // spans too.
    int column = 0;
    for (QLabel *panel : {TplColor, TplFontColor, TplFontSize, TplCaption, TplCommand})
        templateLayout->addWidget(panel, 1, column++);
    templateLayout->addWidget(BtnCopy, 2, 0, 1, 2);
    templateLayout->addWidget(BtnPaste, 2, 2, 1, 3);

    auto *previewBox = new QGroupBox(tr("Προεπισκόπηση"), PanClient);
    auto *previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(Preview, 0, Qt::AlignCenter);
    previewBox->setMinimumSize(150, 150);

    auto *right = new QVBoxLayout;
    right->addWidget(previewBox, 1);
    right->addWidget(templateBox);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(iconBox);
    left->addStretch(1);
    auto *layout = new QHBoxLayout(PanClient);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    // The clear button goes in front of the base form's own buttons. When the panel has no box
    // layout the cast gives null and the button remains a child of the panel without a place in a
    // layout.
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout()))
        buttons->insertWidget(0, BtnClear);

    // The click handlers call these four functions when they run, not when they are connected, so
    // a caller may replace them after construction and drive the form without real dialogs. A
    // replacement must report cancelling in the same way: an invalid colour, an empty file name, a
    // null picture or false.
    PickColor = [this](const QColor &initial) { return QColorDialog::getColor(initial, this); };
    PickFile = [this](const QString &filter) { return QFileDialog::getOpenFileName(this, QString(), QString(), filter); };
    PickIcon = [this](const QList<QPixmap> &images) {
        TIconSelector selector(this);
        selector.SetImageList(images);
        return selector.exec() == mrOk ? selector.Picture() : QPixmap();
    };
    Search = [this](int kind, const QString &text, QString &code, QString &name) {
        TRetailItemSearch search(this);
        // A search accepted without a code counts as cancelled, and code and name are left
        // untouched in that case.
        if (search.Open(kind, text) != mrOk || search.Code().isEmpty())
            return false;
        code = search.Code();
        name = search.Name();
        return true;
    };

    connect(BtnCommands, &QToolButton::clicked, this, [this] { ChooseCommand(TPosHelpKind::Commands); });
    connect(BtnItem, &QToolButton::clicked, this, [this] { SearchClick(1); });
    connect(BtnCard, &QToolButton::clicked, this, [this] { SearchClick(2); });
    connect(BtnCustomer, &QToolButton::clicked, this, [this] { SearchClick(3); });
    connect(BtnColor, &QToolButton::clicked, this, &TPosSetTouchKeyForm::ColorClick);
    connect(BtnFontColor, &QToolButton::clicked, this, &TPosSetTouchKeyForm::FontColorClick);
    connect(BtnIconFile, &QPushButton::clicked, this, &TPosSetTouchKeyForm::IconFileClick);
    connect(BtnIconList, &QPushButton::clicked, this, &TPosSetTouchKeyForm::IconListClick);
    connect(BtnIconClear, &QPushButton::clicked, this, &TPosSetTouchKeyForm::ClearIconClick);
    connect(BtnClear, &QPushButton::clicked, this, &TPosSetTouchKeyForm::ClearKeyClick);
    connect(BtnCopy, &QPushButton::clicked, this, &TPosSetTouchKeyForm::CopyToTemplate);
    connect(BtnPaste, &QPushButton::clicked, this, &TPosSetTouchKeyForm::ApplyKeyTemplate);
    // Connected to clicked, which setChecked does not emit, so setting the box from code does not
    // copy the key over the template.
    connect(ChkTemplate, &QCheckBox::clicked, this, &TPosSetTouchKeyForm::TemplateBoxClick);
    // The caption and font size are previewed as they are typed.
    connect(EdDesc, &QLineEdit::textEdited, this, [this](const QString &text) { Preview->setText(text); });
    // The size goes through the whole redraw, because it is an input of the key's look, whereas
    // the caption above can be set on the preview directly.
    connect(EdFontSize, &QLineEdit::textEdited, this, [this] { DrawPreview(); });
}

TPosSetTouchKeyForm::~TPosSetTouchKeyForm() = default;

void TPosSetTouchKeyForm::SetDataSource(TDataSource *source)
{
    // The old source is disconnected first; otherwise its record changes would go on redrawing the
    // preview, and setting the same source twice would redraw twice for each change.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // Generic in the control type, since text edits and date edits are bound alike. A null source
    // is passed on to the controls too, which is how the form is detached. PTK_COLOR,
    // PTK_FONTCOLOR and PTK_ICON are not bound: FormShow reads them and done writes them.
    const auto bind = [source](auto *control, const char *field) {
        control->SetDataSource(source);
        control->SetDataField(Field(field));
    };
    bind(EdDesc, "PTK_DESC");
    bind(EdData, "PTK_DATA");
    bind(EdFontSize, "PTK_FONTSIZE");
    bind(EdDate1, "PTK_DATE1");
    bind(EdDate2, "PTK_DATE2");
    if (source)
        connect(source, &TDataSource::recordChanged, this, [this](TField *field) {
            // A change reported without a field redraws as well. Other named fields, such as the
            // command or the dates, do not appear on the preview and are ignored.
            if (!field || field->FieldName() == u"PTK_DESC" || field->FieldName() == u"PTK_FONTSIZE")
                DrawPreview();
        });
}

QObject *TPosSetTouchKeyForm::DataSourceObject() const
{
    return m_source;
}

void TPosSetTouchKeyForm::SetDataSourceObject(QObject *source)
{
    // An object of another type casts to null, so setting the property to one detaches the form
    // instead of keeping the previous source.
    SetDataSource(qobject_cast<TDataSource *>(source));
}

void TPosSetTouchKeyForm::SetApplyTemplate(bool on)
{
    // Changes the flag and the tick alone. The template is not touched here; copying the key into
    // it belongs to a click by hand, in TemplateBoxClick. The blocker keeps the box from emitting
    // signals meanwhile.
    m_apply = on;
    const QSignalBlocker quiet(ChkTemplate);
    ChkTemplate->setChecked(on);
}

QSize TPosSetTouchKeyForm::ScreenSize() const
{
    // A size with a zero or negative side counts as not set, so the primary screen decides.
    // Without a screen the result is 1024 x 768, the size at which both preview factors are 1.
    if (m_screen.isValid() && !m_screen.isEmpty())
        return m_screen;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1024, 768);
}

bool TPosSetTouchKeyForm::EditRow()
{
    // Precondition for every write to the row in this form. A browsing row is put into edit state,
    // and one already being edited or inserted is used as it is. The state is read again
    // afterwards, so the answer is true only if the row can really be written. Nothing is posted
    // here.
    TDataSet *row = m_source ? m_source->DataSet() : nullptr;
    if (!row || !row->Active())
        return false;
    if (row->State() == dsBrowse)
        row->Edit();
    return row->State() == dsEdit || row->State() == dsInsert;
}

void TPosSetTouchKeyForm::FormShow()
{
    // The dialog sits at the screen's top-left corner.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    TDataSet *row = m_source ? m_source->DataSet() : nullptr;
    if (!row || !row->Active())
        return;
    // While this is true TemplateBoxClick does nothing, so filling the form cannot overwrite the
    // template. The rollback restores the flag on every way out of the method.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const TField &color = row->FieldByName(Field("PTK_COLOR"));
    const TField &fontColor = row->FieldByName(Field("PTK_FONTCOLOR"));
    // A null colour means the automatic one. It has to be told apart from a stored 0, which is
    // black and would otherwise be shown as the background of a key that has no colour.
    m_color = color.IsNull() ? AutoColor : color.AsInteger();
    m_fontColor = fontColor.IsNull() ? AutoFontColor : fontColor.AsInteger();
    const QByteArray icon = row->FieldByName(Field("PTK_ICON")).AsBytes();
    // Missing and unreadable icon bytes both end in an empty picture, so an icon from an earlier
    // showing does not remain.
    if (icon.isEmpty() || !StringToPicture(*Icon, icon))
        Icon->ClearPicture();
    SetApplyTemplate(m_apply);
    // This must come after the colours are read, since the template replaces them. A key that
    // already has a caption is left alone. Applying puts the row into edit state, so a key without
    // a caption can be changed as soon as the dialog opens.
    if (m_apply && row->FieldByName(Field("PTK_DESC")).AsString().isEmpty())
        ApplyKeyTemplate();
    ShowColors();
    ShowTemplate();
    DrawPreview();
}

void TPosSetTouchKeyForm::ShowColors()
{
    // The text and the swatch both come from the number, so a colour picked by hand that equals
    // the automatic one is also shown as Auto: grey A0A0A0 for the key, black for its text. Other
    // colours leave the box without text.
    EdColor->setText(m_color == AutoColor ? AutoText : QString());
    Paint(*EdColor, ColorFromNumber(m_color, Qt::lightGray), Qt::black);
    EdFontColor->setText(m_fontColor == AutoFontColor ? AutoText : QString());
    Paint(*EdFontColor, m_fontColor == AutoFontColor ? palette().color(QPalette::Base) : ColorFromNumber(m_fontColor),
          Qt::gray);
}

void TPosSetTouchKeyForm::ShowTemplate()
{
    // A template that is not set is shown with the struct defaults, whatever values it holds.
    const TTouchKeyTemplate shown = KeyTemplate.IsSet ? KeyTemplate : TTouchKeyTemplate();
    Paint(*TplColor, ColorFromNumber(shown.Color, Qt::lightGray), Qt::black);
    Paint(*TplFontColor, ColorFromNumber(shown.FontColor), Qt::white);
    TplFontSize->setText(QString::number(shown.FontSize));
    // The panels are small, so they show just the first character and the tooltip carries the
    // whole text: a caption "Coffee" appears as C.
    TplCaption->setText(shown.Caption.left(1));
    TplCaption->setToolTip(shown.Caption);
    TplCommand->setText(shown.Command.left(1));
    TplCommand->setToolTip(shown.Command);
}

void TPosSetTouchKeyForm::DrawPreview()
{
    TDataSet *row = m_source ? m_source->DataSet() : nullptr;
    if (!row || !row->Active())
        return;
    const QSize screen = ScreenSize();
    // The factors are relative to a 1024 x 768 layout. A 1920 x 1080 screen gives fx 1.875 and fy
    // 1.40625, so width and height are scaled independently.
    const double fx = screen.width() > 0 ? screen.width() / 1024.0 : 1.0;
    const double fy = screen.height() > 0 ? screen.height() / 768.0 : 1.0;
    bool typedSize = false;
    // While the size box has the focus its text wins, because the row may not have the typed value
    // yet. Text that is not a number, such as an emptied box, falls back to the row's size. The
    // result is replaced by 8 when it is 0 or less, so typing 0 previews at 8.
    const int typed = EdFontSize->hasFocus() ? EdFontSize->text().toInt(&typedSize) : 0;
    const int fontSize = typedSize ? typed : row->FieldByName(Field("PTK_FONTSIZE")).AsInteger();
    const int placeId = row->FieldByName(Field("PK_ID")).AsInteger();
    const TTouchKeyLook look = TouchKeyLook(placeId, fx, fy, fontSize > 0 ? fontSize : 8);
    Preview->ApplyLook(look);
    // The same rule as for the size: the caption being typed is shown while its box has the focus,
    // otherwise the row's caption.
    Preview->setText(EdDesc->hasFocus() ? EdDesc->text() : row->FieldByName(Field("PTK_DESC")).AsString());
    Preview->SetKeyColor(m_color);
    Preview->SetFontColor(m_fontColor);
    // The look decides whether this key has a picture; if not, an empty image removes the one
    // drawn before.
    Preview->SetPicture(look.PictureAbove ? Icon->Picture().image() : QImage());
}

void TPosSetTouchKeyForm::CopyToTemplate()
{
    TDataSet *row = m_source ? m_source->DataSet() : nullptr;
    if (!row || !row->Active())
        return;
    // A null or invalid date becomes an empty text, which ApplyKeyTemplate takes as no date to
    // apply.
    const auto dateText = [row](const char *name) {
        const QDate date = row->FieldByName(Field(name)).AsDate();
        return date.isValid() ? date.toString(DateFormat) : QString();
    };
    // The colours come from the form, since the row does not receive them until OK, and the rest
    // comes from the row. The icon is not part of the template.
    KeyTemplate.Color = m_color;
    KeyTemplate.FontColor = m_fontColor;
    KeyTemplate.FontSize = row->FieldByName(Field("PTK_FONTSIZE")).AsInteger();
    KeyTemplate.Caption = row->FieldByName(Field("PTK_DESC")).AsString();
    KeyTemplate.Command = row->FieldByName(Field("PTK_DATA")).AsString();
    KeyTemplate.Date1 = dateText("PTK_DATE1");
    KeyTemplate.Date2 = dateText("PTK_DATE2");
    KeyTemplate.IsSet = true;
    ShowTemplate();
}

void TPosSetTouchKeyForm::ApplyKeyTemplate()
{
    // The colours are form state and change even when the row cannot be edited; they reach the row
    // in done. The remaining values are written at once and need EditRow to succeed.
    m_color = KeyTemplate.Color;
    m_fontColor = KeyTemplate.FontColor;
    ShowColors();
    if (EditRow()) {
        TDataSet &row = *m_source->DataSet();
        row.FieldByName(Field("PTK_FONTSIZE")).SetAsInteger(KeyTemplate.FontSize);
        row.FieldByName(Field("PTK_DESC")).SetAsString(KeyTemplate.Caption);
        row.FieldByName(Field("PTK_DATA")).SetAsString(KeyTemplate.Command);
        for (const auto &[name, text] : {std::pair{"PTK_DATE1", KeyTemplate.Date1}, std::pair{"PTK_DATE2", KeyTemplate.Date2}}) {
            // An empty template date is skipped, so the key keeps the date it has.
            if (text.trimmed().isEmpty())
                continue;
            const QDate date = QDate::fromString(text.trimmed(), DateFormat);
            if (!date.isValid()) {
                // What was applied before the date stays.
                ShowMessageKind(tr("Λανθασμένη ημερομηνία: %1").arg(text), QString(), MessageIcon::Error);
                // Leaves the loop, so a bad first date also keeps the second from being applied.
                // The preview is still redrawn below.
                break;
            }
            row.FieldByName(Field(name)).SetValue(date);
        }
    }
    DrawPreview();
}

void TPosSetTouchKeyForm::TemplateBoxClick()
{
    if (m_showing)
        return;
    // Unticking only clears the flag. The template keeps its contents and can still be pasted with
    // the button.
    m_apply = ChkTemplate->isChecked();
    if (m_apply)
        CopyToTemplate();
}

void TPosSetTouchKeyForm::ColorClick()
{
    // The dialog opens at the current colour. An invalid result means it was cancelled and changes
    // nothing. The chosen colour stays in the form, so cancelling the editor later leaves the
    // row's colour as it was.
    const QColor chosen = PickColor(ColorFromNumber(m_color));
    if (!chosen.isValid())
        return;
    m_color = ColorToNumber(chosen);
    ShowColors();
    DrawPreview();
}

void TPosSetTouchKeyForm::FontColorClick()
{
    const QColor chosen = PickColor(ColorFromNumber(m_fontColor));
    if (!chosen.isValid())
        return;
    m_fontColor = ColorToNumber(chosen);
    ShowColors();
    DrawPreview();
}

void TPosSetTouchKeyForm::IconFileClick()
{
    const QString fileName =
        PickFile(tr("Εικονίδια (*.jpg *.jpeg *.bmp *.ico);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                    "Bitmaps (*.bmp);;Icons (*.ico)"));
    if (!fileName.isEmpty())
        LoadIconFile(fileName);
}

bool TPosSetTouchKeyForm::LoadIconFile(const QString &fileName)
{
    // Read aside, so that a file that cannot be read leaves the icon as it was.
    TImage loaded;
    if (!LoadPictureFile(loaded, fileName))
        return false;
    // Only the picture is taken over from the local image. The row does not get it until done
    // stores it.
    Icon->SetPicture(loaded.Picture());
    DrawPreview();
    return true;
}

void TPosSetTouchKeyForm::IconListClick()
{
    const QPixmap chosen = PickIcon(ShortcutList());
    if (chosen.isNull())
        return;
    // The chooser returns a pixmap, so it is converted to an image and marked as an icon, the kind
    // the stored picture is built from.
    Icon->SetPicture(TPicture(TPicture::Kind::Icon, chosen.toImage()));
    DrawPreview();
}

void TPosSetTouchKeyForm::ClearIconClick()
{
    Icon->ClearPicture();
    DrawPreview();
}

void TPosSetTouchKeyForm::ClearKeyClick()
{
    // A row being inserted was never posted, so cancelling is enough to remove it. An existing row
    // first drops its pending edits and is then deleted, unless the dataset is empty.
    if (TDataSet *row = m_source ? m_source->DataSet() : nullptr; row && row->Active()) {
        if (row->State() == dsInsert)
            row->Cancel();
        else {
            if (row->State() == dsEdit)
                row->Cancel();
            if (!row->IsEmpty())
                row->Delete();
        }
    }
    // Closing with the cancel result skips the writes in done, which would otherwise put a
    // neighbouring or missing row into edit state after the deletion.
    done(mrCancel);
}

void TPosSetTouchKeyForm::SearchClick(int kind)
{
    TDataSet *row = m_source ? m_source->DataSet() : nullptr;
    if (!row || !row->Active())
        return;
    QString code;
    QString name;
    // The search runs before EditRow, so a cancelled search does not put the row into edit state.
    if (!Search(kind, row->FieldByName(Field("PTK_DATA")).AsString().trimmed(), code, name) || !EditRow())
        return;
    // The suffix tells the kinds of code apart in the command text. Kind 2 with code 1234 uses
    // index 1 and stores 1234[LOYALTYCARD]. The clamp keeps the index between 0 and 2, so a kind
    // below 1 acts as 1 and one above 3 as 3. The order must match the kinds the buttons pass.
    static const char *const Suffixes[] = {"[PLU]", "[LOYALTYCARD]", "[CUSTOMER]"};
    row->FieldByName(Field("PTK_DESC")).SetAsString(name);
    row->FieldByName(Field("PTK_DATA")).SetAsString(code + QLatin1String(Suffixes[std::clamp(kind, 1, 3) - 1]));
}

bool TPosSetTouchKeyForm::ChooseCommand(TPosHelpKind kind)
{
    const std::optional<QString> chosen = HelpList.Choose(this, kind);
    // Cancelling is the absence of a value, not an empty text: an empty text that was chosen still
    // replaces the command.
    if (!chosen || !EditRow())
        return false;
    EdData->DataLink().Reset();
    m_source->DataSet()->FieldByName(Field("PTK_DATA")).SetAsString(*chosen);
    return true;
}

bool TPosSetTouchKeyForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // The keys count only without modifiers and with the focus in the command field. They are
    // reported as handled even when the list is cancelled; everything else goes to the base form.
    if (focused == EdData && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3)) {
        ChooseCommand(event->key() == Qt::Key_F2 ? TPosHelpKind::Functions : TPosHelpKind::Commands);
        return true;
    }
    return T_ModalForm::CMChildKey(event, focused);
}

void TPosSetTouchKeyForm::done(int result)
{
    // The colours and icon have to be in the row before the base class closes the dialog, because
    // the caller posts the row once exec returns. With another result the row is left as it
    // stands. If the row cannot be edited the dialog closes all the same, without these values.
    if (result == mrOk && EditRow()) {
        TDataSet &row = *m_source->DataSet();
        row.FieldByName(Field("PTK_COLOR")).SetAsInteger(m_color);
        row.FieldByName(Field("PTK_FONTCOLOR")).SetAsInteger(m_fontColor);
        QByteArray bytes;
        PictureToString(*Icon, bytes);
        // An empty picture is stored as null rather than as zero-length bytes, so clearing the
        // icon empties the column.
        row.FieldByName(Field("PTK_ICON")).SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    }
    T_ModalForm::done(result);
}
