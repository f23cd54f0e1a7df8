/*
 * Edits print forms: a template text, numbered field lines with formulas and a page of graphic
 * settings, kept in a master record and its detail rows. Showing a record copies its fields and
 * stored layout to the widgets, and the hook before posting writes the widgets back. A shared flag
 * marks the times when code fills the widgets, so that change signals do not mark the record as
 * modified. Formulas are checked on assignment, with the evaluator started at form creation.
 * Export reads the widgets and detail rows; import puts a file's contents into them.
 */
#include "VFormDesign.h"

#include "LabelDesign.h"
#include "TemplateTokens.h"

#include <core/data/EAbort.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/formula/Eval.h>
#include <core/ui/Dlgs.h>
#include <framework/printing/a4/A4ParamsForm.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/TableStatements.h>
#include <pos/engine/RetailHelpTables.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The low byte is red and the third byte blue, so 0xFF0000 gives blue and 0x0000FF gives red.
// PrintFormColours and the highlighter write their values in this order.
QColor Colour(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// A child widget of the editor, so Qt deletes it with the editor and the stored pointer holds for
// its whole life. Painting goes back to PaintGutter because the block geometry it needs is
// protected in QPlainTextEdit.
class TGutter final : public QWidget
{
public:
    explicit TGutter(TTemplateEditor *editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return QSize(m_editor->GutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->PaintGutter(event); }

private:
    TTemplateEditor *m_editor;
};

// Goes by existence and the last suffix, in upper or lower case; the contents are not looked at.
// An empty name gives false.
bool IsPictureFile(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toUpper();
    return QFileInfo::exists(name) && (suffix == QLatin1String("BMP") || suffix == QLatin1String("JPEG")
                                       || suffix == QLatin1String("JPG"));
}

QString Flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

} // namespace

TTemplateHighlighter::TTemplateHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

// Qt calls this for one block at a time, and token positions count from the block's start, as
// setFormat expects. No block state is set, so a change in one line does not recolour the next.
void TTemplateHighlighter::highlightBlock(const QString &text)
{
    for (const TTemplateToken &token : TemplateLineTokens(text)) {
        QTextCharFormat format;
        switch (token.Kind) {
        case TTemplateTokenKind::At:
            format.setForeground(Colour(0xFF0000));
            break;
        case TTemplateTokenKind::Comment:
            format.setForeground(Colour(0x808080));
            break;
        case TTemplateTokenKind::Key:
        case TTemplateTokenKind::ParenthesisFunc:
            format.setForeground(Colour(0x008000));
            break;
        case TTemplateTokenKind::Power:
            format.setForeground(Colour(0x800080));
            break;
        case TTemplateTokenKind::SignProScript:
            format.setForeground(Colour(0x0000FF));
            break;
        default:
            continue;
        }
        setFormat(token.Start, token.Length, format);
    }
}

TTemplateEditor::TTemplateEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_gutter(new TGutter(this))
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Measured after setFont, since the tab width must come from the font in use.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this](int) { setViewportMargins(GutterWidth(), 0, 0, 0); });
    // dy is not zero when the text was scrolled, and the gutter then moves by the same amount;
    // otherwise the strip beside the changed rectangle is repainted. Without this the numbers
    // would no longer stand beside their lines.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    setViewportMargins(GutterWidth(), 0, 0, 0);
}

int TTemplateEditor::GutterWidth() const
{
    const int digits = QString::number(qMax(1, blockCount())).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(3, digits);
}

void TTemplateEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

// Starts at the first visible block and stops below the rectangle to be repainted, so the work
// follows the visible lines and not the length of the document. Each block's top is the bottom of
// the one before, and contentOffset turns document coordinates into viewport ones.
void TTemplateEditor::PaintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), QColor(0xEE, 0xEE, 0xEE));
    painter.setPen(Qt::gray);
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible())
            painter.drawText(0, top, m_gutter->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
    }
}

// The place in this list matters as well as the value: the combos keep the colour as data for the
// stored layout, while Settings and ApplySetting exchange the index. Reordering would give
// exported files other colours. Index 4, for example, is 0x800000, a dark blue.
const QList<int> &PrintFormColours()
{
    static const QList<int> colours = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                       0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                       0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return colours;
}

// Sets up the data sets, the pages, the connections and the form hooks. m_layout is used for
// reading and writing the text of VF_GRAPHPRM, while the widgets made here show its values.
TVFormDesignForm::TVFormDesignForm(QWidget *parent)
    : TDetailGridForm(parent)
    , m_layout(std::make_unique<T_A4ParamsForm>())
{
    setObjectName(QStringLiteral("VFormDesignForm"));
    setWindowTitle(tr("Σχεδίαση Φορμών"));
    Master->SetSelectSQL(QStringLiteral("select * from VFORM /*FLT1*/ ORDER BY /*ORD1*/ VF_NO"));
    SetTableStatements(*Master, QStringLiteral("VFORM"), QStringLiteral("VF_ID"),
                       {QStringLiteral("VF_NO"), QStringLiteral("VF_DESC"), QStringLiteral("DK_ID"),
                        QStringLiteral("VF_MEMO"), QStringLiteral("VF_GRAPH"), QStringLiteral("VF_GRAPHPRM"),
                        QStringLiteral("VF_ADDON"), QStringLiteral("VF_ORIENTATION"), QStringLiteral("VF_QRSIZE")},
                       QStringLiteral("VFORM_SEQ"));
    Master->SetNullFilter(QStringLiteral("VF_ID = -1"));
    Master->AddField(QStringLiteral("VF_ID"), ftInteger).SetVisible(false);
    Master->AddField(QStringLiteral("VF_NO"), ftInteger).SetRequired(true);
    Master->FieldByName(QStringLiteral("VF_NO")).SetDisplayLabel(tr("Αριθμός"));
    Master->AddField(QStringLiteral("VF_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    Master->AddField(QStringLiteral("DK_ID"), ftInteger).SetRequired(true);
    Master->FieldByName(QStringLiteral("DK_ID")).SetVisible(false);
    for (const char *name : {"VF_MEMO", "VF_GRAPHPRM"})
        Master->AddField(QLatin1String(name), ftMemo).SetVisible(false);
    for (const char *name : {"VF_GRAPH", "VF_ADDON"})
        Master->AddField(QLatin1String(name), ftString, 1).SetVisible(false);
    Master->AddField(QStringLiteral("VF_ORIENTATION"), ftSmallint).SetVisible(false);
    Master->AddField(QStringLiteral("VF_QRSIZE"), ftInteger).SetVisible(false);
    Master->Loaded();
    Detail->SetSelectSQL(QStringLiteral("select * from VFORMDETAIL WHERE VF_ID=:VF_ID order by VFD_NO"));
    SetTableStatements(*Detail, QStringLiteral("VFORMDETAIL"), QStringLiteral("VFD_ID"),
                       {QStringLiteral("VF_ID"), QStringLiteral("VFD_NO"), QStringLiteral("VFD_DATA"),
                        QStringLiteral("VFD_LENGTH"), QStringLiteral("VFD_DECIMALS"), QStringLiteral("VFD_ALIGN"),
                        QStringLiteral("VFD_COMMENT")},
                       QStringLiteral("VFORMDETAIL_SEQ"));
    Detail->AddField(QStringLiteral("VFD_ID"), ftInteger).SetVisible(false);
    Detail->AddField(QStringLiteral("VF_ID"), ftInteger).SetVisible(false);
    TField &number = Detail->AddField(QStringLiteral("VFD_NO"), ftInteger);
    number.SetRequired(true);
    number.OnValidate = [](TField &field) {
        const QString refusal = CheckFieldLineNumber(field.IsNull() ? 0 : field.AsInteger());
        if (!refusal.isEmpty())
            ShowErrorAbort(refusal);
    };
    TField &formula = Detail->AddField(QStringLiteral("VFD_DATA"), ftString, 250);
    formula.OnValidate = [this](TField &field) { CheckFormula(field); };
    Detail->AddField(QStringLiteral("VFD_LENGTH"), ftInteger);
    Detail->AddField(QStringLiteral("VFD_DECIMALS"), ftInteger);
    Detail->AddField(QStringLiteral("VFD_ALIGN"), ftSmallint);
    Detail->AddField(QStringLiteral("VFD_COMMENT"), ftString, 63);
    Detail->Loaded();
    MasterGrid->SetColumns({{QStringLiteral("VF_NO"), tr("Αριθμός"), 60, true},
                            {QStringLiteral("VF_DESC"), tr("Περιγραφή"), 200, true}});
    AddMasterEdit(QStringLiteral("VF_NO"), tr("Αριθμός"), 9);
    AddMasterEdit(QStringLiteral("VF_DESC"), tr("Περιγραφή"), 39);
    DetailGrid->SetColumns({{QStringLiteral("VFD_NO"), tr("α/α"), 40, true},
                            {QStringLiteral("VFD_DATA"), tr("Τύπος υπολογισμού (F2: Διαθ. συναρτήσεις, F4 Διαθ. πεδία)"), 300, true},
                            {QStringLiteral("VFD_LENGTH"), tr("Μήκος"), 50, true},
                            {QStringLiteral("VFD_DECIMALS"), tr("Δεκαδικά"), 60, true},
                            {QStringLiteral("VFD_ALIGN"), tr("Στοίχιση"), 60, true},
                            {QStringLiteral("VFD_COMMENT"), tr("Περιγραφή - Σχόλιο"), 180, true}});
    DetailGrid->installEventFilter(this);

    // The form type, the template and the graphic page around the field lines.
    auto *layout = qobject_cast<QVBoxLayout *>(PanData->layout());
    FormTypeCombo = new QComboBox(PanData);
    // The data of each entry is the DK_ID that is stored. RecordShown finds the entry by it, so
    // the order may change but not the numbers.
    FormTypeCombo->addItem(tr("Παραστατικά"), 1);
    FormTypeCombo->addItem(tr("Είδη Αποθήκης"), 2);
    FormTypeCombo->addItem(tr("Πόντοι / Δώρα"), 7);
    auto *typeRow = new QFormLayout;
    auto *typeLine = new QHBoxLayout;
    auto *exportButton = new QPushButton(tr("Αποθήκευση σε αρχείο"), PanData);
    auto *importButton = new QPushButton(tr("Άνοιγμα αρχείου"), PanData);
    typeLine->addWidget(FormTypeCombo, 1);
    typeLine->addWidget(exportButton);
    typeLine->addWidget(importButton);
    typeRow->addRow(tr("Τύπος Φόρμας"), typeLine);
    layout->insertLayout(1, typeRow);
    const QString filter = tr("Αρχεία Φόρμας (*.frm);;Όλα τα αρχεία (*.*)");
    connect(exportButton, &QPushButton::clicked, this, [this, filter] {
        if (GetState() == 1 || GetState() == 2) {
            ShowMessageKind(tr("Προσοχή! Η φόρμα δεν έχει ολοκληρωθεί."), QString(), MessageIcon::Warning);
            return;
        }
        QFileDialog dialog(this, QString(), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("vfd"));
        dialog.selectFile(Master->FieldByName(QStringLiteral("VF_DESC")).AsString());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ExportToFile(dialog.selectedFiles().first());
    });
    connect(importButton, &QPushButton::clicked, this, [this, filter] {
        const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        if (!name.isEmpty())
            ImportFromFile(name);
    });
    connect(FormTypeCombo, &QComboBox::activated, this, [this](int) {
        if (m_showing || !Master->Active())
            return;
        SetModified(true);
        Master->FieldByName(QStringLiteral("DK_ID")).SetValue(FormTypeCombo->currentData());
    });

    auto *pages = new QTabWidget(PanData);
    layout->removeWidget(DetailGrid);
    auto *templatePage = new QWidget(pages);
    auto *templateLayout = new QVBoxLayout(templatePage);
    TemplateEdit = new TTemplateEditor(templatePage);
    TemplateEdit->setMinimumHeight(160);
    Highlighter = new TTemplateHighlighter(TemplateEdit->document());
    CaretLabel = new QLabel(templatePage);
    auto *special = new QCheckBox(tr("Εμφάνιση Ειδικών Χαρακτήρων"), templatePage);
    templateLayout->addWidget(TemplateEdit, 1);
    auto *caretRow = new QHBoxLayout;
    caretRow->addWidget(CaretLabel, 1);
    caretRow->addWidget(special);
    templateLayout->addLayout(caretRow);
    pages->addTab(templatePage, tr("Σχεδιασμός"));
    pages->addTab(DetailGrid, tr("Πεδία"));
    connect(special, &QCheckBox::toggled, this, [this](bool on) {
        QTextOption option = TemplateEdit->document()->defaultTextOption();
        option.setFlags(on ? option.flags() | QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators
                           : option.flags() & ~(QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators));
        TemplateEdit->document()->setDefaultTextOption(option);
    });
    connect(TemplateEdit, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor cursor = TemplateEdit->textCursor();
        CaretLabel->setText(QStringLiteral(" Σειρά:%1  Στήλη:%2")
                                .arg(cursor.blockNumber() + 1, 4)
                                .arg(cursor.positionInBlock() + 1, 4));
    });
    // setPlainText emits this signal too, so without m_showing a record would count as modified as
    // soon as it is shown.
    connect(TemplateEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && Master->Active())
            SetModified(true);
    });

    auto *graphic = new QWidget(pages);
    auto *form = new QFormLayout(graphic);
    GraphicsCheck = new QCheckBox(tr("Εκτύπωση σε Graphics Mode"), graphic);
    AddOnCheck = new QCheckBox(tr("Πρόσθετα / Αφαιρούμενα"), graphic);
    OrientationCombo = new QComboBox(graphic);
    OrientationCombo->addItems({tr("Κάθετος"), tr("Οριζόντιος")});
    QrSizeEdit = new QSpinBox(graphic);
    QrSizeEdit->setRange(0, 10000);
    FontCombo = new QComboBox(graphic);
    FontCombo->addItems(QFontDatabase::families());
    FontSizeCombo = new QComboBox(graphic);
    // Starts at 0 so that the index is the point size itself; ShowLayout and StoreLayout use it
    // without conversion.
    for (int size = 0; size <= 64; ++size)
        FontSizeCombo->addItem(QString::number(size));
    FontColorCombo = new QComboBox(graphic);
    BackColorCombo = new QComboBox(graphic);
    for (int colour : PrintFormColours()) {
        QPixmap swatch(24, 12);
        swatch.fill(Colour(colour));
        FontColorCombo->addItem(QIcon(swatch), QString::number(colour), colour);
        BackColorCombo->addItem(QIcon(swatch), QString::number(colour), colour);
    }
    TextTransparentCheck = new QCheckBox(tr("Διαφανές"), graphic);
    BoldCheck = new QCheckBox(QStringLiteral("Bold"), graphic);
    ItalicCheck = new QCheckBox(QStringLiteral("Italics"), graphic);
    BackgroundEdit = new QLineEdit(graphic);
    BackgroundEdit->setMaxLength(255);
    LogoEdit = new QLineEdit(graphic);
    LogoEdit->setMaxLength(255);
    // Index 0 is automatic in all three combos. Line sizes then start at 1, so the index equals
    // the size, but margins start at 0, so the index is the margin plus one: a top margin of 5 is
    // index 6, and -1 stands for automatic.
    LineSizeCombo = new QComboBox(graphic);
    LineSizeCombo->addItem(tr("Αυτόματο"));
    TopMarginCombo = new QComboBox(graphic);
    TopMarginCombo->addItem(tr("Αυτόματο"));
    LeftMarginCombo = new QComboBox(graphic);
    LeftMarginCombo->addItem(tr("Αυτόματο"));
    for (int i = 1; i <= 100; ++i)
        LineSizeCombo->addItem(QString::number(i));
    for (int i = 0; i <= 100; ++i) {
        TopMarginCombo->addItem(QString::number(i));
        LeftMarginCombo->addItem(QString::number(i));
    }
    PageColorEdit = new QSpinBox(graphic);
    PageColorEdit->setRange(-1, 0xFFFFFF);
    PageTransparentCheck = new QCheckBox(tr("Διαφανές"), graphic);
    Preview = new QLabel(graphic);
    Preview->setFixedSize(80, 100);
    Preview->setFrameShape(QFrame::Box);
    Preview->installEventFilter(this);
    form->addRow(QString(), GraphicsCheck);
    form->addRow(QString(), AddOnCheck);
    form->addRow(tr("Προσανατολισμός"), OrientationCombo);
    form->addRow(tr("Μέγεθος QrCode"), QrSizeEdit);
    form->addRow(tr("Γραμματοσειρά"), FontCombo);
    form->addRow(tr("Μέγεθος"), FontSizeCombo);
    form->addRow(tr("Χρώμα"), FontColorCombo);
    auto *back = new QHBoxLayout;
    back->addWidget(BackColorCombo, 1);
    back->addWidget(TextTransparentCheck);
    form->addRow(tr("Χρώμα Φόντου"), back);
    auto *styles = new QHBoxLayout;
    styles->addWidget(BoldCheck);
    styles->addWidget(ItalicCheck);
    form->addRow(QString(), styles);
    // remembered must be a member, since the connections keep a reference to it after the
    // constructor has ended. It holds the last accepted name of its line edit, which
    // PictureNameLeft puts back after a bad entry.
    const auto pictureRow = [this, graphic, form](const QString &caption, QLineEdit *edit, QString &remembered) {
        auto *row = new QHBoxLayout;
        auto *browse = new QPushButton(QStringLiteral("..."), graphic);
        auto *remove = new QPushButton(QStringLiteral("X"), graphic);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        row->addWidget(remove);
        form->addRow(caption, row);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, &remembered] { PictureNameLeft(edit, remembered); });
        connect(browse, &QPushButton::clicked, this, [this, edit, &remembered] {
            const QString name = QFileDialog::getOpenFileName(this, tr("Επιλογή εικόνας"), QString(),
                                                              tr("Αρχείο Εικόνας (*.jpg *.jpeg *.bmp)"));
            if (name.isEmpty())
                return;
            edit->setText(name);
            PictureNameLeft(edit, remembered);
        });
        connect(remove, &QPushButton::clicked, this, [this, edit, &remembered] {
            if (AskQuestion(tr("Επιβεβαίωση αφαίρεσης εικόνας"), QString(), mrNo) != mrYes)
                return;
            // The remembered name is cleared together with the text. If it stayed, PictureNameLeft
            // would put it back when the empty edit is left.
            edit->clear();
            remembered.clear();
            SetModified(true);
        });
    };
    pictureRow(tr("Εικόνα Φόντου"), BackgroundEdit, m_background);
    pictureRow(tr("Λογότυπο"), LogoEdit, m_logo);
    form->addRow(tr("Ύψος γραμμής"), LineSizeCombo);
    form->addRow(tr("Πάνω Περιθώριο"), TopMarginCombo);
    form->addRow(tr("Αριστερό Περιθώριο"), LeftMarginCombo);
    auto *pageColour = new QHBoxLayout;
    pageColour->addWidget(PageColorEdit, 1);
    pageColour->addWidget(PageTransparentCheck);
    form->addRow(tr("Χρώμα Φόντου"), pageColour);
    form->addRow(QString(), Preview);
    pages->addTab(graphic, tr("Παράμετροι Εκτυπωτών Jet"));
    layout->addWidget(pages, 1);

    // activated and clicked come from the user alone, but valueChanged is also emitted when code
    // sets a spin box, and there m_showing holds it back.
    const auto changed = [this] {
        if (!m_showing && Master->Active())
            SetModified(true);
    };
    for (QComboBox *combo : {OrientationCombo, FontCombo, FontSizeCombo, FontColorCombo, BackColorCombo, LineSizeCombo,
                             TopMarginCombo, LeftMarginCombo})
        connect(combo, &QComboBox::activated, this, changed);
    for (QCheckBox *check : {GraphicsCheck, AddOnCheck, TextTransparentCheck, BoldCheck, ItalicCheck, PageTransparentCheck})
        connect(check, &QCheckBox::clicked, this, changed);
    connect(QrSizeEdit, &QSpinBox::valueChanged, this, changed);
    connect(PageColorEdit, &QSpinBox::valueChanged, this, [this, changed](int) {
        if (!m_showing)
            PageTransparentCheck->setChecked(false);
        changed();
    });
    connect(PageTransparentCheck, &QCheckBox::toggled, this, [this](bool on) {
        PageColorEdit->setEnabled(!on);
        if (on)
            PageColorEdit->setValue(-1);
    });
    connect(BackColorCombo, &QComboBox::activated, this, [this] { TextTransparentCheck->setChecked(false); });
    connect(TextTransparentCheck, &QCheckBox::toggled, this, [this](bool on) { BackColorCombo->setEnabled(!on); });
    // Copies three values to the record at once, unless it is in browse state. It is connected
    // after changed, and Qt runs slots in the order of connection, so SetModified comes first.
    const auto writeFlags = [this] {
        if (m_showing || !Master->Active() || Master->State() == dsBrowse)
            return;
        Master->FieldByName(QStringLiteral("VF_GRAPH")).SetAsString(Flag(GraphicsCheck->isChecked()));
        Master->FieldByName(QStringLiteral("VF_ADDON")).SetAsString(Flag(AddOnCheck->isChecked()));
        Master->FieldByName(QStringLiteral("VF_ORIENTATION")).SetAsInteger(OrientationCombo->currentIndex());
    };
    connect(GraphicsCheck, &QCheckBox::clicked, this, writeFlags);
    connect(AddOnCheck, &QCheckBox::clicked, this, writeFlags);
    connect(OrientationCombo, &QComboBox::activated, this, writeFlags);

    TFormAction &action = FormAction();
    action.OnSetCaption = [this] {
        return QStringLiteral("%1 %2 ")
            .arg(Master->FieldByName(QStringLiteral("VF_NO")).AsInteger())
            .arg(Master->FieldByName(QStringLiteral("VF_DESC")).AsString());
    };
    // RecordShown overwrites the widgets, so it runs for browse mode only and not while the user
    // is entering values.
    action.OnRecordChanged = [this](TRecordState mode) {
        if (mode == rsBrowse)
            RecordShown();
    };
    // The template and the layout live in the widgets up to this point, so a post without this
    // hook would store the old ones. toPlainText separates lines with a line feed alone, while the
    // record keeps a carriage return and line feed. The flags are written again, which covers
    // changes made without a click.
    action.BeforePost = [this](bool &result) {
        StoreLayout();
        Master->FieldByName(QStringLiteral("VF_MEMO")).SetAsString(TemplateEdit->toPlainText().replace(
            QLatin1Char('\n'), QStringLiteral("\r\n")));
        Master->FieldByName(QStringLiteral("VF_GRAPH")).SetAsString(Flag(GraphicsCheck->isChecked()));
        Master->FieldByName(QStringLiteral("VF_ADDON")).SetAsString(Flag(AddOnCheck->isChecked()));
        Master->FieldByName(QStringLiteral("VF_ORIENTATION")).SetAsInteger(OrientationCombo->currentIndex());
        Master->FieldByName(QStringLiteral("VF_QRSIZE")).SetAsInteger(QrSizeEdit->value());
        Master->FieldByName(QStringLiteral("DK_ID")).SetValue(FormTypeCombo->currentData());
        result = true;
    };
    // Shows two parallel lists in a modal table and returns the chosen row, or -1 when cancelled.
    // The table is not sorted, so the row is also the index in both lists. A shorter second list
    // leaves its cells empty.
    ChooseRow = [this](const QString &title, const QStringList &first, const QStringList &second) {
        QDialog dialog(this);
        dialog.setWindowTitle(title);
        auto *box = new QVBoxLayout(&dialog);
        auto *table = new QTableWidget(int(first.size()), 2, &dialog);
        for (int row = 0; row < first.size(); ++row) {
            table->setItem(row, 0, new QTableWidgetItem(first[row]));
            table->setItem(row, 1, new QTableWidgetItem(second.value(row)));
        }
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->horizontalHeader()->setStretchLastSection(true);
        // The title decides the headings, so this text must stay the same as the one PickFunction
        // passes.
        table->setHorizontalHeaderLabels(title == tr("Επιλογή συνάρτησης")
                                             ? QStringList{tr("Συνάρτηση"), tr("Περιγραφή")}
                                             : QStringList{tr("α/α"), tr("Περιγραφή")});
        if (!first.isEmpty())
            table->selectRow(0);
        box->addWidget(table);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
        box->addWidget(buttons);
        dialog.resize(560, 420);
        return dialog.exec() == QDialog::Accepted ? table->currentRow() : -1;
    };
    SetClientSize(QSize(900, 600));
}

// EvalDone is called only when EvalInit in FormCreate gave a true result, which keeps the two
// calls paired.
TVFormDesignForm::~TVFormDesignForm()
{
    if (m_evaluator)
        EvalDone();
}

// The evaluator and the layout are prepared before the base class runs, so that its own start-up
// finds them ready.
void TVFormDesignForm::FormCreate()
{
    m_evaluator = EvalInit(false, false, false, false, 200);
    m_layout->LoadLayout(QString());
    TDetailGridForm::FormCreate();
}

// Gives 0 while the master set is closed. CheckFormula and PickField use this, so for them the
// type in the record decides and not the entry shown in the combo.
int TVFormDesignForm::FormType() const
{
    return Master->Active() ? Master->FieldByName(QStringLiteral("DK_ID")).AsInteger() : 0;
}

// Gives the new record and the widgets the same values, because RecordShown runs in browse mode
// only. Data sets other than Master are left alone. The type comes from the combo, so a new form
// starts with the type last chosen or shown there.
void TVFormDesignForm::DefaultValues(TDataSet &dataSet)
{
    if (&dataSet != Master)
        return;
    m_showing = true;
    dataSet.FieldByName(QStringLiteral("VF_MEMO")).SetAsString(NewPrintFormTemplate());
    dataSet.FieldByName(QStringLiteral("VF_GRAPH")).SetAsString(QStringLiteral("F"));
    dataSet.FieldByName(QStringLiteral("VF_ADDON")).SetAsString(QStringLiteral("F"));
    dataSet.FieldByName(QStringLiteral("VF_ORIENTATION")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("DK_ID")).SetValue(FormTypeCombo->currentData());
    TemplateEdit->setPlainText(NewPrintFormTemplate().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    GraphicsCheck->setChecked(false);
    AddOnCheck->setChecked(false);
    OrientationCombo->setCurrentIndex(0);
    m_layout->LoadLayout(QString());
    ShowLayout();
    m_showing = false;
}

// Copies the record into the widgets with m_showing on. LoadLayout must come before ShowLayout,
// which reads the area it loaded, and the picture names are remembered after that, so that
// PictureNameLeft sees them as unchanged.
void TVFormDesignForm::RecordShown()
{
    m_showing = true;
    // A DK_ID that the combo does not list gives -1 and leaves the present choice.
    const int type = FormTypeCombo->findData(FormType());
    if (type >= 0)
        FormTypeCombo->setCurrentIndex(type);
    // A stored number outside the two entries is brought to the nearer one: 5 becomes 1 and -1
    // becomes 0.
    OrientationCombo->setCurrentIndex(qBound(0, Master->FieldByName(QStringLiteral("VF_ORIENTATION")).AsInteger(), 1));
    GraphicsCheck->setChecked(Master->FieldByName(QStringLiteral("VF_GRAPH")).AsString() == QLatin1String("T"));
    AddOnCheck->setChecked(Master->FieldByName(QStringLiteral("VF_ADDON")).AsString() == QLatin1String("T"));
    QrSizeEdit->setValue(Master->FieldByName(QStringLiteral("VF_QRSIZE")).AsInteger());
    m_layout->LoadLayout(Master->FieldByName(QStringLiteral("VF_GRAPHPRM")).AsString());
    ShowLayout();
    TemplateEdit->setPlainText(
        Master->FieldByName(QStringLiteral("VF_MEMO")).AsString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_background = BackgroundEdit->text();
    m_logo = LogoEdit->text();
    // The picture is fitted into the label, 80 by 100, with its proportions kept, so 400 by 400
    // becomes 80 by 80. A name that is no picture empties the label.
    Preview->setPixmap(IsPictureFile(m_background) ? QPixmap(m_background).scaled(Preview->size(), Qt::KeepAspectRatio)
                                                   : QPixmap());
    m_showing = false;
}

// Moves the layout values to the widgets; area 0 is the one this form edits, and without it
// nothing changes. Callers may already have m_showing on, so its earlier value is restored at the
// end instead of a plain false.
void TVFormDesignForm::ShowLayout()
{
    const A4Area *area = m_layout->GetArea(0);
    if (!area)
        return;
    const bool was = m_showing;
    m_showing = true;
    // Shifted by one for the automatic entry: -1 gives index 0 and 20 gives 21. A margin of 150 is
    // held at the last index, 101, which stands for 100.
    TopMarginCombo->setCurrentIndex(qBound(0, m_layout->TopMargin + 1, TopMarginCombo->count() - 1));
    LeftMarginCombo->setCurrentIndex(qBound(0, m_layout->LeftMargin + 1, LeftMarginCombo->count() - 1));
    PageColorEdit->setValue(m_layout->PageColor);
    PageTransparentCheck->setChecked(m_layout->PageColor < 0);
    // Set outright, because toggled is emitted only when the check state changes, so its handler
    // may not have run. The background combo below is enabled for the same reason.
    PageColorEdit->setEnabled(m_layout->PageColor >= 0);
    const int font = FontCombo->findText(area->FontName);
    if (font >= 0)
        FontCombo->setCurrentIndex(font);
    // A colour that is not in the list gives -1, which is raised to index 0, black. The background
    // colour is treated the same way.
    const int text = FontColorCombo->findData(area->TextColor);
    FontColorCombo->setCurrentIndex(qMax(0, text));
    const int backColour = BackColorCombo->findData(area->BackColor);
    BackColorCombo->setCurrentIndex(qMax(0, backColour));
    TextTransparentCheck->setChecked(area->Transparent);
    BackColorCombo->setEnabled(!area->Transparent);
    FontSizeCombo->setCurrentIndex(qBound(0, area->PointSize, 64));
    BoldCheck->setChecked(area->Bold);
    ItalicCheck->setChecked(area->Italic);
    LineSizeCombo->setCurrentIndex(qBound(0, m_layout->LineSize, 100));
    BackgroundEdit->setText(area->PageImage);
    LogoEdit->setText(area->LogoImage);
    m_showing = was;
}

// The reverse of ShowLayout: the widgets go to m_layout and from there as text to VF_GRAPHPRM. It
// assigns a field of Master, and BeforePost calls it while the record is still being edited.
void TVFormDesignForm::StoreLayout()
{
    // A layout without areas is first given a default one, by formatting it as text and loading
    // that, so that GetArea(0) below has an area to return.
    if (m_layout->AreaCount() == 0) {
        TA4Layout empty;
        empty.Areas.append(A4Area());
        m_layout->LoadLayout(FormatA4Layout(empty));
    }
    // Works on a copy of the stored area, so values that have no widget here are kept.
    A4Area area = *m_layout->GetArea(0);
    area.FontName = FontCombo->currentText().left(63);
    area.PointSize = FontSizeCombo->currentIndex();
    area.TextColor = FontColorCombo->currentData().toInt();
    area.BackColor = BackColorCombo->currentData().toInt();
    area.Bold = BoldCheck->isChecked();
    area.Italic = ItalicCheck->isChecked();
    area.Transparent = TextTransparentCheck->isChecked();
    area.PageImage = BackgroundEdit->text();
    area.LogoImage = LogoEdit->text();
    area.Orientation = OrientationCombo->currentIndex();
    m_layout->SetArea(0, &area);
    m_layout->Transparent = PageTransparentCheck->isChecked();
    m_layout->PageColor = PageTransparentCheck->isChecked() ? -1 : PageColorEdit->value();
    // Index 0, automatic, becomes -1, and index 6 becomes 5. The line size needs no shift.
    m_layout->TopMargin = TopMarginCombo->currentIndex() - 1;
    m_layout->LeftMargin = LeftMarginCombo->currentIndex() - 1;
    m_layout->LineSize = LineSizeCombo->currentIndex();
    Master->FieldByName(QStringLiteral("VF_GRAPHPRM")).SetAsString(m_layout->SaveLayout());
}

// Accepts or refuses a picture name when its edit is left. An unchanged name returns at once, so a
// stored picture whose file has gone gives no message. An empty name is put back silently, which
// leaves the X button for taking a picture off, and a name that is no existing picture is put back
// after a warning. An accepted name becomes the one to fall back on.
void TVFormDesignForm::PictureNameLeft(QLineEdit *edit, QString &remembered)
{
    const QString name = edit->text();
    if (name == remembered)
        return;
    if (name.isEmpty() || !IsPictureFile(name)) {
        if (!name.isEmpty())
            ShowMessageKind(tr("Μη έγκυρο όνομα αρχείου"), QString(), MessageIcon::Warning);
        edit->setText(remembered);
        return;
    }
    remembered = name;
    SetModified(true);
    if (edit == BackgroundEdit)
        Preview->setPixmap(QPixmap(name).scaled(Preview->size(), Qt::KeepAspectRatio));
}

// Runs the formula through the evaluator and uses only whether it worked; the result is dropped.
// The callbacks return an empty text and leave their arguments as they are, so no real document is
// needed. A valid formula may then change the row's comment, which depends on the form type.
void TVFormDesignForm::CheckFormula(TField &field)
{
    const QString text = field.AsString();
    FormulaValue result;
    int position = 0;
    int context = 0;
    QString error;
    const bool valid = EvalLine(
        text, 0, result, position, error, context, [](int) { return QString(); },
        [](int, int, const QString &, FormulaValue &, int &, int &) {});
    if (!valid) {
        // The position and the reason come from the evaluator, and the formula is repeated below
        // them in upper case. Code that assigns VFD_DATA has to be ready for EAbort, as
        // TypeIntoFormula and ImportFile are.
        ShowErrorAbort(QStringLiteral("%1 στη θέση %2\r\n").arg(error).arg(position) + text.toUpper());
        return;
    }
    TField &comment = Detail->FieldByName(QStringLiteral("VFD_COMMENT"));
    const QString automatic = AutomaticFieldComment(text, FormType(), comment.AsString());
    if (automatic != comment.AsString())
        comment.SetAsString(automatic);
}

// Watches the grid and the preview, which the constructor registered. F2 and F4 are taken in the
// formula column only, and returning true keeps the grid from handling them as well; in other
// columns they go on to the base class.
bool TVFormDesignForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DetailGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const TField *field = DetailGrid->SelectedField();
        if ((key == Qt::Key_F2 || key == Qt::Key_F4) && field
            && field->FieldName() == QLatin1String("VFD_DATA")) {
            if (key == Qt::Key_F2)
                PickFunction();
            else
                PickField();
            return true;
        }
    }
    if (watched == Preview && event->type() == QEvent::MouseButtonRelease) {
        // The name is tested again, since the file may have gone after it was accepted. A relative
        // name is made absolute before it becomes a file URL.
        if (IsPictureFile(BackgroundEdit->text()))
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(BackgroundEdit->text()).absoluteFilePath()));
        return true;
    }
    return TDetailGridForm::eventFilter(watched, event);
}

void TVFormDesignForm::PickFunction()
{
    QStringList functions;
    QStringList descriptions;
    for (const TRetailHelpRow &row : GetMacroFunctionTable()) {
        functions.append(row.Syntax());
        descriptions.append(row.Description());
    }
    const int chosen = ChooseRow ? ChooseRow(tr("Επιλογή συνάρτησης"), functions, descriptions) : -1;
    // A cancelled or absent chooser gives -1, so nothing is inserted then, nor for a row without
    // syntax.
    if (chosen >= 0 && chosen < functions.size() && !functions[chosen].isEmpty())
        TypeIntoFormula(functions[chosen]);
}

// The chooser returns a row and not a field number, so the number is taken from the list: if the
// third row holds field 12, row 2 inserts &12. The fields on offer depend on the record's form
// type.
void TVFormDesignForm::PickField()
{
    QStringList numbers;
    QStringList descriptions;
    for (const TPrintFormField &field : PrintFormFields(FormType())) {
        numbers.append(QString::number(field.Number));
        descriptions.append(field.Description);
    }
    const int chosen = ChooseRow ? ChooseRow(tr("Διαθέσιμα πεδία"), numbers, descriptions) : -1;
    if (chosen >= 0 && chosen < numbers.size())
        TypeIntoFormula(QLatin1Char('&') + numbers[chosen]);
}

void TVFormDesignForm::TypeIntoFormula(const QString &text)
{
    // In an open cell editor the text goes in at the cursor, checked when the cell is left.
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        editor && DetailGrid->isAncestorOf(editor)) {
        editor->insert(text);
        return;
    }
    // With no cell editor open the text is added to the end of the current row's formula, so there
    // must be a row, and it must be opened for editing before the field is assigned.
    if (!Detail->Active() || Detail->IsEmpty())
        return;
    if (Detail->State() == dsBrowse)
        Detail->Edit();
    TField &formula = Detail->FieldByName(QStringLiteral("VFD_DATA"));
    // This assignment runs CheckFormula at once, so half a formula, such as a function still
    // without its arguments, can be refused here.
    try {
        formula.SetAsString(formula.AsString() + text);
    } catch (const EAbort &) {
        // The text as typed so far is not a whole formula yet; the user goes on typing.
    }
}

// Values are paired with the keys by position, so this order must follow PrintFormSettingKeys, and
// there may be no more keys than the 17 values here. Combos other than the font go out as indexes:
// a top margin of 5 is written as 6. ApplySetting reads them back in the same way.
QList<std::pair<QString, QString>> TVFormDesignForm::Settings() const
{
    const QStringList &keys = PrintFormSettingKeys();
    const QStringList values = {
        Flag(GraphicsCheck->isChecked()),
        QString::number(TopMarginCombo->currentIndex()),
        QString::number(LeftMarginCombo->currentIndex()),
        QString::number(PageTransparentCheck->isChecked() ? -1 : PageColorEdit->value()),
        QString::number(LineSizeCombo->currentIndex()),
        FontCombo->currentText(),
        QString::number(FontSizeCombo->currentIndex()),
        QString::number(FontColorCombo->currentIndex()),
        Flag(BoldCheck->isChecked()),
        Flag(ItalicCheck->isChecked()),
        Flag(TextTransparentCheck->isChecked()),
        QString::number(BackColorCombo->currentIndex()),
        BackgroundEdit->text(),
        LogoEdit->text(),
        QString::number(OrientationCombo->currentIndex()),
        Flag(AddOnCheck->isChecked()),
        QString::number(QrSizeEdit->value()),
    };
    QList<std::pair<QString, QString>> settings;
    for (qsizetype i = 0; i < keys.size(); ++i)
        settings.append({keys[i], values[i]});
    return settings;
}

// Collects the template, the field lines and the settings from what the form shows now. When
// states 1 and 2 are refused, file is left as it came.
bool TVFormDesignForm::ExportForm(TPrintFormFile &file)
{
    if (GetState() == 1 || GetState() == 2) {
        ShowMessageKind(tr("Προσοχή! Η φόρμα δεν έχει ολοκληρωθεί."), QString(), MessageIcon::Warning);
        return false;
    }
    file.Template = TemplateEdit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!file.Template.isEmpty() && !file.Template.endsWith(QStringLiteral("\r\n")))
        file.Template += QStringLiteral("\r\n");
    file.Lines.clear();
    // Rows are read by number and not by moving through the set. Empty lengths and decimals become
    // 0, which ImportFile does not assign.
    for (int row = 0; Detail->Active() && row < Detail->RecordCount(); ++row) {
        const auto value = [this, row](const char *name) {
            return Detail->ValueAt(row, Detail->FieldByName(QLatin1String(name)));
        };
        file.Lines.append({value("VFD_NO").toInt(), value("VFD_DATA").toString(), value("VFD_LENGTH").toInt(),
                           value("VFD_DECIMALS").toInt(), value("VFD_ALIGN").toInt(), value("VFD_COMMENT").toString()});
    }
    file.Settings = Settings();
    return true;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves an
// existing file as it was. commit also reports earlier write errors, which is why the result of
// write is not tested.
bool TVFormDesignForm::ExportToFile(const QString &fileName)
{
    TPrintFormFile file;
    if (!ExportForm(file))
        return false;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(LabelDesignBytes(PrintFormFileText(file)));
    return out.commit();
}

// Sets the widget that belongs to one key; an unknown key does nothing. Flags are on for T alone,
// and other text turns them off. Master must be open for editing, since the two mode keys also
// write fields.
void TVFormDesignForm::ApplySetting(const QString &key, const QString &value)
{
    bool number = false;
    const int index = value.toInt(&number);
    const auto select = [&](QComboBox *combo) {
        // Text that is not a number or lies outside the combo leaves the present choice: an
        // Orientation of 2 is ignored, as its entries are 0 and 1.
        if (number && index >= 0 && index < combo->count())
            combo->setCurrentIndex(index);
    };
    if (key == QLatin1String("Graphics Mode"))
        GraphicsCheck->setChecked(value == QLatin1String("T"));
    else if (key == QLatin1String("AddOn Mode"))
        AddOnCheck->setChecked(value == QLatin1String("T"));
    else if (key == QLatin1String("Top Margin"))
        select(TopMarginCombo);
    else if (key == QLatin1String("Left Margin"))
        select(LeftMarginCombo);
    else if (key == QLatin1String("Line Size"))
        select(LineSizeCombo);
    else if (key == QLatin1String("Font Size"))
        select(FontSizeCombo);
    else if (key == QLatin1String("Font Color"))
        select(FontColorCombo);
    else if (key == QLatin1String("Font Background Color"))
        select(BackColorCombo);
    else if (key == QLatin1String("Orientation"))
        select(OrientationCombo);
    else if (key == QLatin1String("Page Color") && number) {
        // The value goes first: its change signal clears the transparent box when m_showing is
        // off, so the box has to be set after it. 255 leaves the box off and -1 turns it on.
        PageColorEdit->setValue(index);
        PageTransparentCheck->setChecked(index < 0);
    } else if (key == QLatin1String("Font")) {
        const int font = FontCombo->findText(value);
        if (font >= 0)
            FontCombo->setCurrentIndex(font);
    } else if (key == QLatin1String("Page Background Image"))
        BackgroundEdit->setText(value);
    else if (key == QLatin1String("Logo Image"))
        LogoEdit->setText(value);
    else if (key == QLatin1String("Font Bold"))
        BoldCheck->setChecked(value == QLatin1String("T"));
    else if (key == QLatin1String("Font Italics"))
        ItalicCheck->setChecked(value == QLatin1String("T"));
    else if (key == QLatin1String("Font Transparent"))
        TextTransparentCheck->setChecked(value == QLatin1String("T"));
    else if (key == QLatin1String("QrSize") && number)
        QrSizeEdit->setValue(index);
    // setChecked emits no clicked signal, so writeFlags has not run and the fields are written
    // here. The other settings reach the record in BeforePost.
    if (key == QLatin1String("Graphics Mode") || key == QLatin1String("AddOn Mode")) {
        Master->FieldByName(QStringLiteral("VF_GRAPH")).SetAsString(Flag(GraphicsCheck->isChecked()));
        Master->FieldByName(QStringLiteral("VF_ADDON")).SetAsString(Flag(AddOnCheck->isChecked()));
        Master->FieldByName(QStringLiteral("VF_ORIENTATION")).SetAsInteger(OrientationCombo->currentIndex());
    }
}

// Puts the file's form into the current record and returns false at once when there is none. Rows
// are matched by VFD_NO: with rows 1, 2 and 3 and a file holding 2 and 4, rows 1 and 3 are
// deleted, 2 is edited and 4 is appended. For a number that occurs twice in the file, the later
// line overwrites the earlier one.
bool TVFormDesignForm::ImportFile(const QStringList &lines)
{
    const TPrintFormFile file = ReadPrintFormFile(lines);
    if (!Master->Active() || Master->IsEmpty())
        return false;
    SetModified(true);
    if (Master->State() == dsBrowse)
        Master->Edit();
    m_showing = true;
    Master->FieldByName(QStringLiteral("VF_MEMO")).SetAsString(file.Template);
    TemplateEdit->setPlainText(QString(file.Template).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_showing = false;

    QList<int> numbers;
    for (const TPrintFormLine &line : file.Lines)
        numbers.append(line.No);
    Detail->First();
    while (!Detail->Eof()) {
        // Next is called only for a row that stays; after a deletion the following row is already
        // the current one and would be skipped.
        if (!numbers.contains(Detail->FieldByName(QStringLiteral("VFD_NO")).AsInteger()))
            Detail->Delete();
        else
            Detail->Next();
    }
    for (const TPrintFormLine &line : file.Lines) {
        try {
            if (Detail->Locate(QStringLiteral("VFD_NO"), line.No))
                Detail->Edit();
            else
                Detail->Append();
            Detail->FieldByName(QStringLiteral("VFD_NO")).SetAsInteger(line.No);
            Detail->FieldByName(QStringLiteral("VFD_DATA")).SetAsString(line.Data);
            // Assigned after the formula, because CheckFormula may put an automatic comment in
            // this field; in this order the file's comment stands.
            Detail->FieldByName(QStringLiteral("VFD_COMMENT")).SetAsString(line.Comment);
            Detail->FieldByName(QStringLiteral("VFD_ALIGN")).SetAsInteger(line.Align);
            // A length or decimals of 0 is not assigned, so an existing row keeps its old number.
            if (line.Length > 0)
                Detail->FieldByName(QStringLiteral("VFD_LENGTH")).SetAsInteger(line.Length);
            if (line.Decimals > 0)
                Detail->FieldByName(QStringLiteral("VFD_DECIMALS")).SetAsInteger(line.Decimals);
            Detail->Post();
        } catch (const EAbort &) {
            // Drops the row being entered and stops. The template and the rows handled before it
            // stay changed, and the file's settings are not applied.
            Detail->Cancel();
            return false;
        }
    }
    for (const auto &[key, value] : file.Settings)
        ApplySetting(key, value);
    return true;
}

// ImportFile runs only after the lines were read, so an unreadable file leaves the form as it was.
bool TVFormDesignForm::ImportFromFile(const QString &fileName)
{
    QStringList lines;
    return ReadImportLines(fileName, lines) && ImportFile(lines);
}
