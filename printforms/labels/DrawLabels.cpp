/*
 * Edits label designs kept in the LABEL table and in files. An open design lives in widgets: the
 * page in spin boxes and combos, each object as a TLabelObjectWidget on LabelArea, with m_objects
 * listing them from back to front. ReadDesign turns stored text into these widgets, and
 * CurrentDesign reads them back for posting or saving to a file. TDrawingControls filters the
 * widgets' mouse events to move and size them and reports to Select. Widgets carry display labels
 * while stored designs carry field names. MarkChanged records edits unless a design is being
 * loaded.
 */
#include "DrawLabels.h"

#include "LabelGeometry.h"
#include "LabelPainter.h"

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/Dlgs.h>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Uses the same translation context as tr() inside T_DrawLabels, so free functions and the object
// widget find their texts beside those of the form.
QString Tr(const char *text) { return QCoreApplication::translate("T_DrawLabels", text); }

// The tool a tool-box button drops, and the drag data that carries it.
constexpr char ToolKindProperty[] = "LabelToolKind";
constexpr char ToolMimeType[] = "application/x-hestova-label-tool";

// Image leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
QString KindName(TLabelObjectKind kind)
{
    switch (kind) {
    case TLabelObjectKind::DbLabel:
        return Tr("Πεδίο Βάσης");
    case TLabelObjectKind::Photo:
        return Tr("Φωτογραφία");
    case TLabelObjectKind::Barcode:
        return QStringLiteral("Barcode");
    case TLabelObjectKind::Label:
        return Tr("Κείμενο");
    case TLabelObjectKind::Image:
        break;
    }
    return QStringLiteral("Picture");
}

// The bar-code dialog's items in their order, and the symbol type of each.
const QList<std::pair<const char *, TLabelBarcodeType>> &BarcodeChoices()
{
    // The position in this list is the index in the dialog's combo. EditProperties reads the
    // chosen type back by that index and also compares it with 6, so a reordering or insertion has
    // to be matched there.
    static const QList<std::pair<const char *, TLabelBarcodeType>> choices = {
        {"UPC_A", TLabelBarcodeType::UpcA},       {"UPC_E", TLabelBarcodeType::UpcE},
        {"EAN_8", TLabelBarcodeType::Ean8},       {"EAN_13", TLabelBarcodeType::Ean13},
        {"Codabar", TLabelBarcodeType::Codabar},  {"Code 39", TLabelBarcodeType::Code39},
        {"Interleaved 2 of 5", TLabelBarcodeType::Interleaved2of5},
        {"Code 11", TLabelBarcodeType::Code11},   {"Code 93", TLabelBarcodeType::Code93},
        {"Code 128", TLabelBarcodeType::Code128},
    };
    return choices;
}

// Memo fields count as binary too, which keeps them out of the field lists for text and bar codes.
bool IsBinary(const TField *field) { return field->DataType() == ftBlob || field->DataType() == ftMemo; }

// QFont reports a point size of -1 when its size was set in pixels; 10 is stored in that case. The
// colour comes separately because a QFont has none.
TLabelFont FontOf(const QFont &font, int color)
{
    return {font.family(), font.pointSize() > 0 ? font.pointSize() : 10, color, font.bold(), font.underline(),
            font.italic(), font.strikeOut()};
}

QFont QFontOf(const TLabelFont &font)
{
    // A design may hold no font name or a size of zero, for which Arial and 10 stand in.
    QFont result(font.Name.isEmpty() ? QStringLiteral("Arial") : font.Name, font.Size > 0 ? font.Size : 10);
    result.setBold(font.Bold);
    result.setUnderline(font.Underline);
    result.setItalic(font.Italic);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

// One decimal means values are rounded to a tenth: 12.34 reads back as 12.3. Values outside 0 to
// maximum are moved to the nearer limit.
QDoubleSpinBox *Millimetres(QWidget *parent, double maximum)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setRange(0, maximum);
    edit->setSingleStep(0.1);
    edit->setDecimals(1);
    return edit;
}

} // namespace

TDrawingControls::TDrawingControls(QObject *parent)
    : QObject(parent)
{
}

TDrawingControls::~TDrawingControls()
{
    m_active = false;
}

// Null and already added widgets are ignored, so a second call for the same widget changes
// nothing.
void TDrawingControls::Add(QWidget *control)
{
    if (!control || m_controls.contains(control))
        return;
    m_controls.append(control);
    control->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // when hovering over an edge.
    control->setMouseTracking(true);
}

// Also drops the resize cursor that hovering may have left on the widget, since no later move
// through this filter would reset it.
void TDrawingControls::Remove(QWidget *control)
{
    m_controls.removeAll(control);
    if (control) {
        control->removeEventFilter(this);
        control->unsetCursor();
    }
}

// Must run while the widgets still exist or after Qt has cleared their pointers; entries already
// null are skipped. Resetting the control and drag state keeps a later move or menu action from
// referring to the previous set.
void TDrawingControls::Clear()
{
    for (const QPointer<QWidget> &control : std::as_const(m_controls)) {
        if (control)
            control->removeEventFilter(this);
    }
    m_controls.clear();
    m_control = nullptr;
    m_dragging = false;
    m_moved = false;
}

// Runs a drag as a small state machine: the press stores the start point and grip zones, moves
// apply the distance since the last event, and the release ends it. Handled events return true, so
// the widget never sees them; an inactive tool or a foreign widget lets them pass.
bool TDrawingControls::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (!m_active || !control || !m_controls.contains(control))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Global coordinates are needed because the widget moves under the pointer, which would
        // shift its local coordinates during the drag.
        m_last = mouse->globalPosition().toPoint();
        // Set before the menu opens, because the menu's actions look up this control when they are
        // triggered.
        m_control = control;
        if (OnSelect)
            OnSelect(control);
        if (mouse->button() == Qt::LeftButton) {
            // The zones are fixed at the press, so a drag begun on an edge goes on sizing that
            // edge wherever the pointer goes.
            m_zones = GripZoneAt(mouse->position().toPoint(), control->size(), Borders);
            m_dragging = true;
        } else if (mouse->button() == Qt::RightButton && PopUpMenu) {
            PopUpMenu->popup(m_last);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        // Reporting again on release lets the owner notice a move made since the press and refresh
        // the shown position and size.
        if (OnSelect)
            OnSelect(control);
        return true;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move without the left button, or over a widget other than the pressed one, is
        // hovering. Clearing the flag here also ends a drag whose release never arrived.
        if (!(mouse->buttons() & Qt::LeftButton) || !m_dragging || m_control != control) {
            m_dragging = false;
            // The zones are bit flags, so corners are compared as exact pairs before the single
            // edges are tested. Top with left gives the falling diagonal, top with right the
            // rising one.
            const int zones = GripZoneAt(mouse->position().toPoint(), control->size(), Borders);
            Qt::CursorShape shape = Qt::ArrowCursor;
            if (zones == (GripTop | GripLeft) || zones == (GripBottom | GripRight))
                shape = Qt::SizeFDiagCursor;
            else if (zones == (GripTop | GripRight) || zones == (GripBottom | GripLeft))
                shape = Qt::SizeBDiagCursor;
            else if (zones & (GripTop | GripBottom))
                shape = Qt::SizeVerCursor;
            else if (zones & (GripLeft | GripRight))
                shape = Qt::SizeHorCursor;
            control->setCursor(shape);
            return true;
        }
        const QPoint now = mouse->globalPosition().toPoint();
        // Only the distance since the previous event is applied, which is why m_last must advance
        // right after it.
        control->setGeometry(DragObject(control->geometry(), m_zones, now - m_last, MinWidth, MinHeight));
        m_last = now;
        m_moved = true;
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TLabelObjectWidget::TLabelObjectWidget(const TLabelObject &object, QWidget *parent)
    : QWidget(parent)
{
    SetObject(object);
}

// A drag changes the widget's geometry but not m_object, so the rectangle is taken from the widget
// and the remaining values from the stored copy.
TLabelObject TLabelObjectWidget::Object() const
{
    TLabelObject object = m_object;
    object.Left = x();
    object.Top = y();
    object.Width = width();
    object.Height = height();
    return object;
}

// The tooltip doubles as the object's name in the property grid. Labels and database fields set
// none here because ShowProperties builds their names from the text.
void TLabelObjectWidget::SetObject(const TLabelObject &object)
{
    m_object = object;
    // A width or height of zero or less becomes 1, and Object() reports that value from then on.
    setGeometry(object.Left, object.Top, qMax(1, object.Width), qMax(1, object.Height));
    if (object.Kind == TLabelObjectKind::Barcode)
        setToolTip(QStringLiteral("<Barcode - ") + object.Text + QLatin1Char('>'));
    else if (object.Kind == TLabelObjectKind::Photo)
        setToolTip(Tr("<Φωτογραφία - ") + object.Text + QLatin1Char('>'));
    else if (object.Kind == TLabelObjectKind::Image)
        setToolTip(object.Text);
    // A change of text, font or colour may leave the geometry as it was, so the repaint has to be
    // requested.
    update();
}

// Paints a design holding just this object, moved to 0,0 because the painter's origin is the
// widget's own corner. The live size replaces the stored one, so the picture follows a drag.
void TLabelObjectWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TLabelDesign single;
    TLabelObject object = m_object;
    object.Left = 0;
    object.Top = 0;
    object.Width = width();
    object.Height = height();
    single.Objects.append(object);
    PaintLabel(painter, single, nullptr, width(), height(), false);
}

// Builds the dataset, both pages, the context menu and the form callbacks. labelKind selects which
// records of LABEL are listed, and labelsData supplies the fields that objects can refer to.
T_DrawLabels::T_DrawLabels(int labelKind, TDataSet *labelsData, QWidget *parent)
    : T_GenDbForm(parent)
    , Master(new TFIBDataSet(this))
    , Drawing(new TDrawingControls(this))
    , m_labelKind(labelKind)
    , m_labelsData(labelsData)
{
    // A dataset without a parent is adopted and freed with the form; one that already has a parent
    // stays with it.
    if (!m_labelsData->parent())
        m_labelsData->setParent(this);
    SetFormMode(2);
    SetFormOpenMode(1);
    Master->setObjectName(QStringLiteral("Master"));
    Master->SetSelectSQL(QStringLiteral("SELECT * FROM LABEL WHERE /*FLT1*/ LB_KIND=:LB_KIND /*ORD1*/"));
    Master->SetInsertSQL(QStringLiteral("INSERT INTO LABEL (LB_ID, LB_KIND, LB_CODE, LB_DESC, LB_DATA) "
                                        "VALUES (:LB_ID, :LB_KIND, :LB_CODE, :LB_DESC, :LB_DATA)"));
    Master->SetModifySQL(QStringLiteral("UPDATE LABEL SET LB_KIND = :LB_KIND, LB_CODE = :LB_CODE, LB_DESC = :LB_DESC, "
                                        "LB_DATA = :LB_DATA WHERE LB_ID = :OLD_LB_ID"));
    Master->SetDeleteSQL(QStringLiteral("DELETE FROM LABEL WHERE LB_ID = :OLD_LB_ID"));
    Master->SetRefreshSQL(QStringLiteral("SELECT * FROM LABEL WHERE LB_ID = :LB_ID"));
    Master->SetNullFilter(QStringLiteral("LB_ID = -1"));
    Master->SetSequence(QStringLiteral("LABEL_SEQ"));
    Master->SetSequenceField(QStringLiteral("LB_ID"));
    Master->AddField(QStringLiteral("LB_ID"), ftInteger).SetVisible(false);
    Master->AddField(QStringLiteral("LB_KIND"), ftSmallint).SetVisible(false);
    TField &code = Master->AddField(QStringLiteral("LB_CODE"), ftString, 9);
    code.SetDisplayLabel(tr("Κωδικός"));
    code.SetRequired(true);
    Master->AddField(QStringLiteral("LB_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    Master->AddField(QStringLiteral("LB_DATA"), ftBlob).SetVisible(false);
    // Limits the list to designs of this kind. BeforePost writes the same value, so a new record
    // belongs to the list it was made in.
    Master->ParamByName(QStringLiteral("LB_KIND")).SetValue(labelKind);
    Master->Loaded();
    MasterSource().SetDataSet(Master);
    MasterGrid->SetColumns({{QStringLiteral("LB_CODE"), tr("Κωδικός"), 70, true},
                            {QStringLiteral("LB_DESC"), tr("Περιγραφή"), 180, true}});

    // An asterisk or equals sign anywhere in the typed code asks for a generated one; other codes
    // are left as typed. The code is sought among designs of the same kind, and 9 matches the
    // field's length.
    code.OnChange = [this](TField &field) {
        const QString typed = field.AsString();
        if (!typed.contains(QLatin1Char('*')) && !typed.contains(QLatin1Char('=')))
            return;
        field.SetAsString(NextCode(typed, QStringLiteral("LB_CODE"), QStringLiteral("LABEL"),
                                   QStringLiteral("LB_KIND=") + QString::number(m_labelKind), 9));
    };

    auto *pages = new QTabWidget(PanData);
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // "Σταθερά Στοιχεία"
    auto *fixed = new QWidget(pages);
    auto *form = new QFormLayout(fixed);
    auto *codeEdit = new TDBEdit(fixed);
    codeEdit->SetDataSource(&MasterSource());
    codeEdit->SetDataField(QStringLiteral("LB_CODE"));
    auto *descEdit = new TDBEdit(fixed);
    descEdit->SetDataSource(&MasterSource());
    descEdit->SetDataField(QStringLiteral("LB_DESC"));
    form->addRow(tr("Κωδικός"), codeEdit);
    form->addRow(tr("Περιγραφή"), descEdit);
    PaperCombo = new QComboBox(fixed);
    for (const TLabelPaper &paper : LabelPapers())
        PaperCombo->addItem(paper.Text);
    OrientationCombo = new QComboBox(fixed);
    OrientationCombo->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    RowGapEdit = Millimetres(fixed, 1000);
    ColumnGapEdit = Millimetres(fixed, 50);
    WidthEdit = Millimetres(fixed, 1000);
    LengthEdit = Millimetres(fixed, 1000);
    ColumnsEdit = new QSpinBox(fixed);
    ColumnsEdit->setRange(1, 20);
    TopEdit = Millimetres(fixed, 1000);
    BottomEdit = Millimetres(fixed, 1000);
    LeftEdit = Millimetres(fixed, 1000);
    RightEdit = Millimetres(fixed, 1000);
    LabelHeightEdit = Millimetres(fixed, 1000);
    FrameCheck = new QCheckBox(tr("Πλαίσιο"), fixed);
    PerPageLabel = new QLabel(QStringLiteral("0"), fixed);
    form->addRow(tr("Μέγεθος"), PaperCombo);
    form->addRow(tr("Προσανατολισμός"), OrientationCombo);
    form->addRow(tr("Διάκενο ετικετών"), RowGapEdit);
    form->addRow(tr("Διάκενο στηλών"), ColumnGapEdit);
    form->addRow(tr("Πλάτος"), WidthEdit);
    form->addRow(tr("Ύψος"), LengthEdit);
    form->addRow(tr("Στήλες"), ColumnsEdit);
    auto *margins = new QGridLayout;
    margins->addWidget(new QLabel(tr("Πάνω"), fixed), 0, 0);
    margins->addWidget(TopEdit, 0, 1);
    margins->addWidget(new QLabel(tr("Κάτω"), fixed), 0, 2);
    margins->addWidget(BottomEdit, 0, 3);
    margins->addWidget(new QLabel(tr("Αριστερά"), fixed), 1, 0);
    margins->addWidget(LeftEdit, 1, 1);
    margins->addWidget(new QLabel(tr("Δεξιά"), fixed), 1, 2);
    margins->addWidget(RightEdit, 1, 3);
    form->addRow(tr("Περιθώρια σελίδας"), margins);
    form->addRow(tr("Ύψος Ετικέτας"), LabelHeightEdit);
    form->addRow(QString(), FrameCheck);
    form->addRow(tr("Ετικέτες / Σελίδα"), PerPageLabel);
    pages->addTab(fixed, tr("Σταθερά Στοιχεία"));

    // "Σχεδιασμός"
    auto *drawing = new QWidget(pages);
    auto *drawingLayout = new QHBoxLayout(drawing);
    drawingLayout->setContentsMargins(4, 4, 4, 4);
    auto *tools = new QVBoxLayout;
    // Buttons appear in the order of the calls below, with the headings added in between.
    const auto tool = [drawing, tools](const QString &caption) {
        auto *button = new QToolButton(drawing);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(button);
        return button;
    };
    tools->addWidget(new QLabel(tr("Μεταβλητά Στοιχεία"), drawing));
    QToolButton *fieldTool = tool(tr("Πεδία"));
    QToolButton *barcodeTool = tool(QStringLiteral("Barcode"));
    QToolButton *photoTool = tool(tr("Φωτογραφία"));
    PhotoTool = photoTool;
    tools->addWidget(new QLabel(tr("Σταθερά Στοιχεία"), drawing));
    QToolButton *textTool = tool(tr("Κείμενο"));
    QToolButton *pictureTool = tool(tr("Εικόνα"));
    tools->addSpacing(12);
    QToolButton *vertical = tool(tr("Κάθετο κεντράρισμα"));
    QToolButton *horizontal = tool(tr("Οριζόντιο κεντράρισμα"));
    QToolButton *properties = tool(tr("Ιδιότητες Αντικειμένου"));
    QToolButton *remove = tool(tr("Διαγραφή Αντικειμένου"));
    QToolButton *clear = tool(tr("Καθαρισμός Ετικέτας"));
    QToolButton *copy = tool(tr("Αντιγραφή του συγκεκριμένου αντικειμένου"));
    QToolButton *open = tool(tr("Άνοιγμα αρχείου"));
    QToolButton *save = tool(tr("Αποθήκευση σε αρχείο"));
    tools->addStretch();
    drawingLayout->addLayout(tools);
    auto *scroll = new QScrollArea(drawing);
    scroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent because the scroll area takes ownership in setWidget.
    LabelArea = new QWidget;
    LabelArea->setObjectName(QStringLiteral("LabelArea"));
    // The form handles the area's painting, drops and clicks in its own eventFilter, so a plain
    // QWidget is enough.
    LabelArea->installEventFilter(this);
    scroll->setWidget(LabelArea);
    scroll->setMinimumSize(200, 200);
    // The label area stands over the object's properties, so the page is no wider than its tools and the grid.
    auto *sheet = new QVBoxLayout;
    sheet->addWidget(scroll, 1);
    drawingLayout->addLayout(sheet, 1);
    PropertyGrid = new QTableWidget(6, 2, drawing);
    PropertyGrid->setColumnWidth(0, 90);
    PropertyGrid->setColumnWidth(1, 150);
    PropertyGrid->horizontalHeader()->hide();
    PropertyGrid->verticalHeader()->hide();
    PropertyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PropertyGrid->setFixedWidth(250);
    // Row numbers are fixed: ShowProperties and eventFilter write rows 0 to 5 in this order, with
    // height in row 4 and width in row 5. Both columns get items at once because those methods use
    // item(row, 1) without a null test.
    const QStringList titles = {tr("Αντικείμενο"), tr("Τύπος"), tr("Αριστερά"), tr("Πάνω"), tr("Υψος"), tr("Μήκος")};
    for (int row = 0; row < titles.size(); ++row) {
        PropertyGrid->setItem(row, 0, new QTableWidgetItem(titles[row]));
        PropertyGrid->setItem(row, 1, new QTableWidgetItem);
    }
    sheet->addWidget(PropertyGrid);
    pages->addTab(drawing, tr("Σχεδιασμός"));
    connect(pages, &QTabWidget::currentChanged, this, [this](int) { ResizeLabelArea(); });

    // A tool is dragged from the tool box and dropped onto the label area.
    LabelArea->setAcceptDrops(true);
    // The property is what eventFilter recognises as a drag source. Its value is the object kind
    // as a number, and buttons without it behave as ordinary ones.
    const auto dropTool = [this](QToolButton *button, TLabelObjectKind kind) {
        button->setProperty(ToolKindProperty, int(kind));
        button->installEventFilter(this);
    };
    dropTool(fieldTool, TLabelObjectKind::DbLabel);
    dropTool(barcodeTool, TLabelObjectKind::Barcode);
    dropTool(photoTool, TLabelObjectKind::Photo);
    dropTool(textTool, TLabelObjectKind::Label);
    dropTool(pictureTool, TLabelObjectKind::Image);
    connect(vertical, &QToolButton::clicked, this, [this] { CenterVertically(); });
    connect(horizontal, &QToolButton::clicked, this, [this] { CenterHorizontally(); });
    connect(properties, &QToolButton::clicked, this, [this] { EditProperties(m_selected); });
    connect(remove, &QToolButton::clicked, this, [this] { DeleteSelected(); });
    connect(clear, &QToolButton::clicked, this, [this] { ClearLabel(); });
    connect(copy, &QToolButton::clicked, this, [this] { CopySelected(); });
    connect(open, &QToolButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("Orvanta Custom Labels (*.ocl)"));
        if (!name.isEmpty())
            LoadFile(name);
    });
    connect(save, &QToolButton::clicked, this, [this] {
        QString name = QFileDialog::getSaveFileName(this, QString(), Master->FieldByName(QStringLiteral("LB_DESC")).AsString(),
                                                    QStringLiteral("Orvanta Custom Labels (*.ocl)"));
        if (name.isEmpty())
            return;
        // The suffix test ignores case: shelf becomes shelf.ocl, while shelf.OCL is kept.
        if (!name.endsWith(QStringLiteral(".ocl"), Qt::CaseInsensitive))
            name += QStringLiteral(".ocl");
        SaveFile(name);
    });

    ObjectMenu = new QMenu(this);
    // Evaluated when an action is triggered, not when the menu is built, and gives the widget last
    // pressed. It is null when there is none, which the receiving methods check for.
    const auto target = [this] { return qobject_cast<TLabelObjectWidget *>(Drawing->Control()); };
    ObjectMenu->addAction(tr("Στοίχιση στο πλέγμα"), this, [this, target] { SnapToGridObject(target()); });
    ObjectMenu->addAction(tr("Μεταφορά Εμπρός"), this, [this, target] { BringToFront(target()); });
    ObjectMenu->addAction(tr("Μεταφορά Πίσω"), this, [this, target] { SendToBack(target()); });
    ObjectMenu->addAction(tr("Διαγραφή Αντικειμένου"), this, [this] { DeleteSelected(); });
    ObjectMenu->addAction(tr("Αντιγραφή Aντικειμένου"), this, [this] { CopySelected(); });
    ObjectMenu->addAction(tr("Καθαρισμός Ετικέτας"), this, [this] { ClearLabel(); });
    QMenu *dock = ObjectMenu->addMenu(tr("Στοίχιση"));
    // where is the position in the docks list below, so both must keep the same order. In an area
    // of 400 by 200, a 50 by 20 object docked at the bottom (2) gets the rectangle 0, 180, 400,
    // 20. Entry 0 leaves through the default branch and marks no change.
    const auto dockTo = [this, target](int where) {
        TLabelObjectWidget *object = target();
        if (!object)
            return;
        QRect rect = object->geometry();
        const QSize area = LabelArea->size();
        switch (where) {
        case 1:
            rect = QRect(0, 0, area.width(), rect.height());
            break;
        case 2:
            rect = QRect(0, area.height() - rect.height(), area.width(), rect.height());
            break;
        case 3:
            rect = QRect(area.width() - rect.width(), 0, rect.width(), area.height());
            break;
        case 4:
            rect = QRect(0, 0, rect.width(), area.height());
            break;
        case 5:
            rect = QRect(QPoint(0, 0), area);
            break;
        default:
            return;
        }
        object->setGeometry(rect);
        MarkChanged();
    };
    const QStringList docks = {tr("Τίποτα"), tr("Πάνω"), tr("Κάτω"), tr("Δεξιά"), tr("Αριστερά"), tr("Στο χώρο")};
    for (int i = 0; i < docks.size(); ++i)
        dock->addAction(docks[i], this, [dockTo, i] { dockTo(i); });
    ObjectMenu->addAction(tr("Κάθετο κεντράρισμα"), this, [this] { CenterVertically(); });
    ObjectMenu->addAction(tr("Οριζόντιο κεντράρισμα"), this, [this] { CenterHorizontally(); });
    ObjectMenu->addAction(tr("Ιδιότητες"), this, [this, target] { EditProperties(target()); });
    Drawing->PopUpMenu = ObjectMenu;
    // The cast gives null for another type of widget, and Select ignores null.
    Drawing->OnSelect = [this](QWidget *control) { Select(qobject_cast<TLabelObjectWidget *>(control)); };

    // valueChanged also fires when the program sets a value, so PageChanged has to tell loading
    // from typing by m_rotating.
    for (QDoubleSpinBox *edit : {RowGapEdit, ColumnGapEdit, WidthEdit, LengthEdit, TopEdit, BottomEdit, LeftEdit,
                                 RightEdit, LabelHeightEdit})
        connect(edit, &QDoubleSpinBox::valueChanged, this, [this](double) { PageChanged(); });
    connect(ColumnsEdit, &QSpinBox::valueChanged, this, [this](int) { PageChanged(); });
    connect(FrameCheck, &QCheckBox::toggled, this, [this](bool) { PageChanged(); });
    // activated fires only on a user's choice. ShowPageSettings can therefore set both combos
    // without choosing a paper or turning the page again.
    connect(PaperCombo, &QComboBox::activated, this, [this](int index) { ChoosePaper(index); });
    connect(OrientationCombo, &QComboBox::activated, this, [this](int index) { SetOrientation(index); });

    TFormAction &action = FormAction();
    action.OnSetCaption = [this]() -> QString {
        const QString code = Master->FieldByName(QStringLiteral("LB_CODE")).AsString();
        return code + QLatin1Char(' ') + Master->FieldByName(QStringLiteral("LB_DESC")).AsString();
    };
    // A new record starts with an empty label and fresh page settings, not with the objects of the
    // record shown before.
    action.OnDefaultValues = [this](TDataSet &dataSet) {
        if (&dataSet != Master)
            return;
        RemoveObjects();
        TLabelPage page = PageSettings();
        NewLabelPage(page);
        ShowPageSettings(page);
    };
    // The design is reloaded only on reaching browse mode; in other modes the widgets hold the
    // user's work and must stay.
    action.OnRecordChanged = [this](TRecordState mode) {
        if (mode != rsBrowse)
            return;
        RemoveObjects();
        // Kept as text so that OnCancel can rebuild the widgets without reading the record again.
        m_keptText = LabelDesignFromBytes(Master->FieldByName(QStringLiteral("LB_DATA")).AsBytes());
        if (!m_keptText.isEmpty())
            ReadDesign(m_keptText);
    };
    // Editing widgets does not touch LB_DATA, so the design is gathered and written here, just
    // before the record is posted.
    action.BeforePost = [this](bool &result) {
        const QString text = LabelDesignText(CurrentDesign());
        Master->FieldByName(QStringLiteral("LB_KIND")).SetValue(m_labelKind);
        Master->FieldByName(QStringLiteral("LB_DATA")).SetValue(LabelDesignBytes(text));
        m_keptText = text;
        result = true;
    };
    // Cancelling the dataset does not reach the widgets, so they are rebuilt from the text last
    // kept. If that is empty, the label is left without objects.
    action.OnCancel = [this](bool &result) {
        RemoveObjects();
        if (!m_keptText.isEmpty())
            ReadDesign(m_keptText);
        result = true;
    };
    SetClientSize(QSize(900, 560));
}

// The child widgets are deleted after this body has run. With the tool inactive, their last events
// no longer reach OnSelect, which would call into a form already partly destroyed.
T_DrawLabels::~T_DrawLabels()
{
    Drawing->SetActive(false);
}

void T_DrawLabels::FormCreate()
{
    T_GenDbForm::FormCreate();
    bool binary = false;
    // The photo tool is offered only when a visible binary field exists, the same test that fills
    // the photo dialog's list. The card fields are strings, so it is hidden there; the item fields
    // include IT_IMAGE, so it shows.
    for (const TField *field : m_labelsData->Fields())
        binary = binary || (field->Visible() && IsBinary(field));
    PhotoTool->setVisible(binary);
    TLabelPage page;
    NewLabelPage(page);
    ShowPageSettings(page);
    Drawing->SetActive(true);
}

// Objects can be moved only while this window is the active one, so dragging stops as soon as a
// dialog takes over.
void T_DrawLabels::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        Drawing->SetActive(isActiveWindow());
    T_GenDbForm::changeEvent(event);
}

// Serves three sources: tool buttons that start a drag, the label area that receives it, and
// object widgets for the Delete key. Returning true stops an event; the paint and area-click
// branches go on to the base class instead.
bool T_DrawLabels::eventFilter(QObject *watched, QEvent *event)
{
    const QVariant tool = watched->property(ToolKindProperty);
    if (tool.isValid() && event->type() == QEvent::MouseMove
        && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
        // exec returns only when the drag is over, so DropObject runs inside this call. The drag
        // owns the mime data once it is set.
        auto *drag = new QDrag(watched);
        auto *data = new QMimeData;
        data->setData(QLatin1String(ToolMimeType), QByteArray::number(tool.toInt()));
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        return true;
    }
    if (watched == LabelArea && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // A drag-enter event derives from the drag-move event, so one cast serves both. Other mime
        // types are refused, which shows in the cursor.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData()->hasFormat(QLatin1String(ToolMimeType)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (watched == LabelArea && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasFormat(QLatin1String(ToolMimeType)))
            return true;
        const int kind = drop->mimeData()->data(QLatin1String(ToolMimeType)).toInt();
        // Data that is not a number converts to 0, and an outside number must not become an
        // enumerator. The test relies on Label having the lowest value and Image the highest.
        if (kind >= int(TLabelObjectKind::Label) && kind <= int(TLabelObjectKind::Image)) {
            drop->acceptProposedAction();
            DropObject(TLabelObjectKind(kind), drop->position().toPoint());
        }
        return true;
    }
    // Only the background is painted here. The painter must be gone before the event continues to
    // the widget's own handling, hence its narrow scope.
    if (watched == LabelArea && event->type() == QEvent::Paint) {
        QPainter painter(LabelArea);
        painter.fillRect(LabelArea->rect(), Qt::white);
    }
    // A click on the bare area describes the label itself. The name is left empty while m_selected
    // keeps its object, and DeleteSelected takes the empty name as a sign to do nothing.
    if (watched == LabelArea && event->type() == QEvent::MouseButtonPress) {
        PropertyGrid->item(0, 1)->setText(QString());
        PropertyGrid->item(1, 1)->setText(tr("Ετικέτα"));
        PropertyGrid->item(2, 1)->setText(PixelsAsMillimetres(0));
        PropertyGrid->item(3, 1)->setText(PixelsAsMillimetres(0));
        PropertyGrid->item(4, 1)->setText(PixelsAsMillimetres(LabelArea->height()));
        PropertyGrid->item(5, 1)->setText(PixelsAsMillimetres(LabelArea->width()));
    }
    // The cast pointer is only compared with the list and never dereferenced, so it does no harm
    // for objects of another type.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && (watched == LabelArea || m_objects.contains(static_cast<TLabelObjectWidget *>(watched)))) {
        // This may delete the watched widget itself. The filter must then return true, because Qt
        // may not deliver the event to it any more.
        DeleteSelected();
        return true;
    }
    return T_GenDbForm::eventFilter(watched, event);
}

// The controls are the only place where the current page is held, so callers that need it build it
// afresh here.
TLabelPage T_DrawLabels::PageSettings() const
{
    TLabelPage page;
    page.PaperType = PaperCombo->currentIndex();
    page.Orientation = OrientationCombo->currentIndex();
    page.RowGap = RowGapEdit->value();
    page.ColumnGap = ColumnGapEdit->value();
    page.Width = WidthEdit->value();
    page.Length = LengthEdit->value();
    page.Columns = ColumnsEdit->value();
    page.TopMargin = TopEdit->value();
    page.BottomMargin = BottomEdit->value();
    page.LeftMargin = LeftEdit->value();
    page.RightMargin = RightEdit->value();
    page.LabelHeight = LabelHeightEdit->value();
    page.Frame = FrameCheck->isChecked();
    return page;
}

// Each setter below can emit a change signal. m_rotating silences PageChanged until the last one
// is done, so no half-filled page is measured or marked as changed; the count and area are then
// computed once.
void T_DrawLabels::ShowPageSettings(const TLabelPage &page)
{
    m_rotating = true;
    // -1 means no selection in a combo. A stored paper type beyond the list lands on its last
    // entry.
    PaperCombo->setCurrentIndex(qBound(-1, page.PaperType, PaperCombo->count() - 1));
    OrientationCombo->setCurrentIndex(qBound(-1, page.Orientation, 1));
    RowGapEdit->setValue(page.RowGap);
    ColumnGapEdit->setValue(page.ColumnGap);
    WidthEdit->setValue(page.Width);
    LengthEdit->setValue(page.Length);
    // The spin box allows 1 to 20, so a stored 30 is shown as 20, and 20 is what a later save
    // writes.
    ColumnsEdit->setValue(int(page.Columns));
    TopEdit->setValue(page.TopMargin);
    BottomEdit->setValue(page.BottomMargin);
    LeftEdit->setValue(page.LeftMargin);
    RightEdit->setValue(page.RightMargin);
    LabelHeightEdit->setValue(page.LabelHeight);
    FrameCheck->setChecked(page.Frame);
    m_rotating = false;
    PerPageLabel->setText(QString::number(LabelsPerPage(PageSettings())));
    ResizeLabelArea();
}

// Reacts to a user's edit of a page value. The label count and area are refreshed in any case,
// while the change mark waits until loading is over.
void T_DrawLabels::PageChanged()
{
    if (m_rotating)
        return;
    PerPageLabel->setText(QString::number(LabelsPerPage(PageSettings())));
    ResizeLabelArea();
    if (!m_loading)
        MarkChanged();
}

// Keeps the area at least 1 by 1 pixel when the page values give a label of no size.
void T_DrawLabels::ResizeLabelArea()
{
    LabelArea->resize(LabelAreaSize(PageSettings()).expandedTo(QSize(1, 1)));
}

// Also callable from code, so the combo is brought in line first. The page is then turned only if
// its sides disagree with the chosen direction.
void T_DrawLabels::SetOrientation(int orientation)
{
    if (OrientationCombo->currentIndex() != orientation)
        OrientationCombo->setCurrentIndex(orientation);
    TLabelPage page = PageSettings();
    // Landscape is 1 and expects the width to exceed the length. With 210 by 297 and landscape
    // chosen the sides say 0, so the page is turned; with 297 by 210 nothing is left to do. Equal
    // sides count as portrait.
    if (page.Orientation == (WidthEdit->value() > LengthEdit->value() ? 1 : 0))
        return;
    TurnLabelPage(page);
    ShowPageSettings(page);
    MarkChanged();
}

// The page is collected, adapted to the paper and shown again, so page values the paper does not
// alter survive the choice.
void T_DrawLabels::ChoosePaper(int paper)
{
    TLabelPage page = PageSettings();
    ChooseLabelPaper(page, paper);
    ShowPageSettings(page);
    MarkChanged();
}

// Common end of the editing methods. Loading a design passes through some of the same code and
// must not count as an edit, nor can a form without an open dataset be modified.
void T_DrawLabels::MarkChanged()
{
    if (!m_loading && Master->Active())
        SetModified(true);
}

// A name that matches no field is returned as it is. FieldNameOf does the same in reverse, so the
// placeholder text of a freshly dropped object survives saving and loading.
QString T_DrawLabels::DisplayLabelOf(const QString &fieldName) const
{
    const TField *field = m_labelsData->FindField(fieldName);
    return field ? field->DisplayLabel() : fieldName;
}

// Designs store the field name because the display label is translated: an object showing
// Περιγραφή is saved as IT_DESC1.
QString T_DrawLabels::FieldNameOf(const QString &displayLabel) const
{
    const QString name = FieldNameByDisplayLabel(displayLabel, *m_labelsData);
    return name.isEmpty() ? displayLabel : name;
}

// The drawing tool lets go of the widgets before they are deleted, and m_selected is cleared so
// that later commands find no selection.
void T_DrawLabels::RemoveObjects()
{
    Drawing->Clear();
    qDeleteAll(m_objects);
    m_objects.clear();
    m_selected = nullptr;
}

// Creates the widget on top of the others and at the end of m_objects, which keeps the list in
// stacking order. It neither selects the object nor marks a change; callers do that where it
// applies.
TLabelObjectWidget *T_DrawLabels::AddObject(const TLabelObject &object, const QString &name)
{
    auto *widget = new TLabelObjectWidget(object, LabelArea);
    widget->DisplayName = name;
    widget->setFocusPolicy(Qt::ClickFocus);
    widget->installEventFilter(this);
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    widget->show();
    widget->raise();
    m_objects.append(widget);
    // Qt runs the filter installed last first, so the drawing tool gets the mouse events before
    // the form's own filter.
    Drawing->Add(widget);
    return widget;
}

// Replaces page and objects with those of the text. m_loading is held throughout so that filling
// the widgets is not taken for an edit.
void T_DrawLabels::ReadDesign(const QString &text)
{
    m_loading = true;
    RemoveObjects();
    const TLabelDesign design = ReadLabelDesign(text);
    ShowPageSettings(design.Page);
    for (TLabelObject object : design.Objects) {
        // These three kinds refer to a field, so the stored name is turned into its label. For a
        // label the text is literal, and for an image it is a file name.
        if (object.Kind == TLabelObjectKind::DbLabel || object.Kind == TLabelObjectKind::Barcode
            || object.Kind == TLabelObjectKind::Photo)
            object.Text = DisplayLabelOf(object.Text);
        // Indexed by the object kind, so the entries must follow the order of the enumeration.
        static const char *const prefixes[] = {"Label_", "DBLabel_", "Barcode_", "Photo_", "Image_"};
        AddObject(object, QLatin1String(prefixes[int(object.Kind)]) + QString::number(m_objects.size() + 1));
    }
    for (TLabelObjectWidget *object : std::as_const(m_objects))
        object->raise();
    m_loading = false;
}

// Walks m_objects from back to front, so the stacking order is saved with the design. Geometry
// comes from the widgets, which include any dragging done since loading.
TLabelDesign T_DrawLabels::CurrentDesign() const
{
    TLabelDesign design;
    design.Page = PageSettings();
    for (const TLabelObjectWidget *widget : m_objects) {
        TLabelObject object = widget->Object();
        if (object.Kind == TLabelObjectKind::DbLabel || object.Kind == TLabelObjectKind::Barcode
            || object.Kind == TLabelObjectKind::Photo)
            object.Text = FieldNameOf(object.Text);
        design.Objects.append(object);
    }
    return design;
}

// Called on press and on release. The call on release finds the moved flag set by a drag and turns
// it into a single change mark; a plain click leaves the record unmodified.
void T_DrawLabels::Select(TLabelObjectWidget *object)
{
    if (!object)
        return;
    if (Drawing->Moved()) {
        Drawing->SetMoved(false);
        MarkChanged();
    }
    m_selected = object;
    ShowProperties();
}

// The name shown is the text for a label, the text in angle brackets for a field, and the tooltip
// for the other kinds.
void T_DrawLabels::ShowProperties()
{
    if (!m_selected)
        return;
    const TLabelObject object = m_selected->Object();
    QString name = object.Kind == TLabelObjectKind::Label ? object.Text : m_selected->toolTip();
    if (object.Kind == TLabelObjectKind::DbLabel)
        name = QLatin1Char('<') + object.Text + QLatin1Char('>');
    // An image without a file and a label without text have nothing to show. The fallback matters
    // beyond display, because DeleteSelected ignores an object whose name is empty.
    if (name.isEmpty())
        name = m_selected->DisplayName;
    PropertyGrid->item(0, 1)->setText(name);
    PropertyGrid->item(1, 1)->setText(KindName(object.Kind));
    PropertyGrid->item(2, 1)->setText(PixelsAsMillimetres(object.Left));
    PropertyGrid->item(3, 1)->setText(PixelsAsMillimetres(object.Top));
    PropertyGrid->item(4, 1)->setText(PixelsAsMillimetres(object.Height));
    PropertyGrid->item(5, 1)->setText(PixelsAsMillimetres(object.Width));
}

// Gives each kind a starting size and text, then adds, marks and selects the object so that the
// grid shows it at once. The drop point becomes its upper left corner.
TLabelObjectWidget *T_DrawLabels::DropObject(TLabelObjectKind kind, const QPoint &at)
{
    TLabelObject object;
    object.Kind = kind;
    object.Left = at.x();
    object.Top = at.y();
    object.Font.Size = 10;
    object.Color = LabelWhite;
    // Derived from the current count, so a number can occur again after a deletion. It serves as a
    // caption and must not be used as a key.
    const QString number = QString::number(m_objects.size() + 1);
    QString name;
    switch (kind) {
    case TLabelObjectKind::Label:
        name = Tr("Κείμενο_") + number;
        object.Text = name;
        object.Width = 80;
        object.Height = 20;
        break;
    case TLabelObjectKind::DbLabel:
        name = Tr("<Πεδίο Βάσης - ") + number + QLatin1Char('>');
        // Matches no field, so it stays a placeholder until a field is picked in EditProperties.
        object.Text = Tr("Πεδίο Βάσης - ") + number;
        object.Width = 120;
        object.Height = 20;
        break;
    case TLabelObjectKind::Barcode:
        name = QStringLiteral("Barcode_") + number;
        object.Text = number;
        object.Width = 200;
        object.Height = 75;
        object.ShowCode = true;
        object.AddCheckChar = true;
        break;
    case TLabelObjectKind::Photo:
        name = QStringLiteral("Photo_") + number;
        object.Text = number;
        object.Width = 65;
        object.Height = 73;
        object.Stretch = true;
        break;
    case TLabelObjectKind::Image:
        name = QStringLiteral("Picture_") + number;
        object.Width = 90;
        object.Height = 80;
        object.Stretch = true;
        break;
    }
    TLabelObjectWidget *widget = AddObject(object, name);
    MarkChanged();
    Select(widget);
    return widget;
}

// Works on m_selected, not on the widget that received the key or the menu click. With ask set to
// false it deletes without a question and without looking at the name.
void T_DrawLabels::DeleteSelected(bool ask)
{
    if (!m_selected)
        return;
    const QString name = PropertyGrid->item(0, 1)->text();
    // The grid's name is empty after a click on the bare label area, so Delete does nothing then,
    // although an object is still selected.
    if (ask && (name.isEmpty()
                || AskQuestion(tr("Να διαγραφεί το αντικείμενο \"%1\";").arg(name), QString(), mrYes) != mrYes))
        return;
    TLabelObjectWidget *object = m_selected;
    // Every holder of the pointer lets go before the delete: the drawing tool, the list and the
    // selection.
    Drawing->Remove(object);
    m_objects.removeAll(object);
    m_selected = nullptr;
    delete object;
    MarkChanged();
}

// Removes the objects only; the page settings stay as they are.
void T_DrawLabels::ClearLabel(bool ask)
{
    if (ask && AskQuestion(tr("Επιβεβαίωση καθαρισμού ετικέτας"), QString(), mrYes) != mrYes)
        return;
    RemoveObjects();
    MarkChanged();
}

// Adds the copy on top and leaves the original selected, so repeating the command places further
// copies at the same offset from the original.
void T_DrawLabels::CopySelected()
{
    if (!m_selected)
        return;
    TLabelObject object = m_selected->Object();
    // The shift keeps the copy from covering the original exactly: an object at 40, 30 is copied
    // to 46, 36, a photo to 52, 42.
    const int step = object.Kind == TLabelObjectKind::Photo ? 12 : 6;
    object.Left += step;
    object.Top += step;
    // A label may have only one background, so the copy becomes an ordinary object.
    object.Background = false;
    static const char *const prefixes[] = {"Κείμενο_", "DBLabel_", "Barcode_", "Photo_", "Picture_"};
    AddObject(object, Tr(prefixes[int(object.Kind)]) + QString::number(m_objects.size() + 1));
    MarkChanged();
}

// Changes the position only; width and height keep their values even when they do not fit the
// grid.
void T_DrawLabels::SnapToGridObject(TLabelObjectWidget *object)
{
    if (!object)
        return;
    object->move(SnapToGrid(object->pos()));
    MarkChanged();
}

// The list and the widget stack are changed together. raise() alone would look right on screen but
// be lost on saving, since CurrentDesign stores the list order.
void T_DrawLabels::BringToFront(TLabelObjectWidget *object)
{
    if (!object)
        return;
    m_objects.removeAll(object);
    m_objects.append(object);
    object->raise();
    MarkChanged();
}

// The mirror of BringToFront: first in the list means painted first and lying below the rest.
// EditProperties also uses it for a new background.
void T_DrawLabels::SendToBack(TLabelObjectWidget *object)
{
    if (!object)
        return;
    m_objects.removeAll(object);
    m_objects.prepend(object);
    object->lower();
    MarkChanged();
}

void T_DrawLabels::CenterVertically()
{
    if (!m_selected)
        return;
    // An object higher than the area gets a negative position and sticks out equally at both ends:
    // 160 in 100 gives -30.
    m_selected->move(m_selected->x(), (LabelArea->height() - m_selected->height()) / 2);
    MarkChanged();
}

// Moves the object along x alone, using the selection and not the menu's target, which are the
// same widget after a right click.
void T_DrawLabels::CenterHorizontally()
{
    if (!m_selected)
        return;
    m_selected->move((LabelArea->width() - m_selected->width()) / 2, m_selected->y());
    MarkChanged();
}

// Edits a copy of the object in a modal dialog built for its kind. Controls the kind does not use
// stay null, and after OK only the existing ones are read back. On cancel the copy is dropped and
// the widget is untouched.
void T_DrawLabels::EditProperties(TLabelObjectWidget *widget)
{
    if (!widget)
        return;
    TLabelObject object = widget->Object();
    QDialog dialog(this);
    auto *form = new QFormLayout(&dialog);
    QLineEdit *text = nullptr;
    QComboBox *field = nullptr;
    QSpinBox *decimals = nullptr;
    QComboBox *type = nullptr;
    QCheckBox *check = nullptr;
    QCheckBox *showCode = nullptr;
    QCheckBox *guards = nullptr;
    QCheckBox *transparent = nullptr;
    QComboBox *alignment = nullptr;
    QCheckBox *stretch = nullptr;
    QCheckBox *center = nullptr;
    QCheckBox *background = nullptr;
    QFont font = QFontOf(object.Font);
    int fontColor = object.Font.Color;
    int color = object.Color;
    int barColor = object.BarColor;
    // Lists binary fields for photos and the others for text and bar codes. A binary field must
    // also be visible, while a text field is offered even when hidden.
    const auto fieldChoice = [&](bool binary) {
        field = new QComboBox(&dialog);
        for (const TField *f : m_labelsData->Fields()) {
            if (IsBinary(f) == binary && (!binary || f->Visible()))
                field->addItem(f->DisplayLabel());
        }
        // If the text matches no entry, as with a placeholder, the first field remains selected
        // and OK takes it over.
        field->setCurrentText(object.Text);
        form->addRow(tr("Πεδίο"), field);
    };
    const auto fontButton = [&] {
        auto *button = new QPushButton(tr("Γραμματοσειρά"), &dialog);
        // Two dialogs follow each other, and each can be cancelled alone: refusing the font still
        // allows a new colour, and the other way round.
        connect(button, &QPushButton::clicked, &dialog, [&] {
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, font, &dialog);
            if (ok)
                font = chosen;
            const QColor chosenColor = QColorDialog::getColor(LabelColor(fontColor), &dialog);
            if (chosenColor.isValid())
                fontColor = LabelColorValue(chosenColor);
        });
        form->addRow(QString(), button);
    };
    // value refers to a variable of EditProperties, which outlives the dialog, so the click
    // handler can write to it after this helper has returned.
    const auto colourButton = [&](const QString &caption, int &value) {
        auto *button = new QPushButton(caption, &dialog);
        connect(button, &QPushButton::clicked, &dialog, [&dialog, &value] {
            const QColor chosen = QColorDialog::getColor(LabelColor(value), &dialog);
            if (chosen.isValid())
                value = LabelColorValue(chosen);
        });
        form->addRow(QString(), button);
    };
    const auto textSettings = [&] {
        fontButton();
        colourButton(tr("Χρώμα Φόντου"), color);
        transparent = new QCheckBox(tr("Διαφανές"), &dialog);
        transparent->setChecked(object.Transparent);
        form->addRow(QString(), transparent);
        alignment = new QComboBox(&dialog);
        alignment->addItems({tr("Αριστερά"), tr("Δεξιά"), tr("Κέντρο")});
        alignment->setCurrentIndex(int(object.Alignment));
        form->addRow(tr("Στοίχιση"), alignment);
    };
    switch (object.Kind) {
    case TLabelObjectKind::Label:
        dialog.setWindowTitle(tr(" Ιδιότητες Σταθερού Κειμένου"));
        text = new QLineEdit(object.Text, &dialog);
        text->selectAll();
        form->addRow(tr("Κείμενο"), text);
        textSettings();
        break;
    case TLabelObjectKind::DbLabel:
        dialog.setWindowTitle(tr(" Ιδιότητες Πεδίου"));
        fieldChoice(false);
        decimals = new QSpinBox(&dialog);
        decimals->setRange(0, 5);
        // The stored number of decimals is text, hence the conversion here and back after OK; the
        // box limits it to 5.
        decimals->setValue(LabelWholeValue(object.Decimals));
        form->addRow(tr("Αριθμός Δεκαδικών Ψηφίων:"), decimals);
        textSettings();
        break;
    case TLabelObjectKind::Barcode: {
        dialog.setWindowTitle(tr(" Ιδιότητες Barcode"));
        fieldChoice(false);
        type = new QComboBox(&dialog);
        // A stored type that is not in the list leaves the first entry selected.
        for (const auto &[name, symbol] : BarcodeChoices()) {
            type->addItem(QLatin1String(name));
            if (symbol == object.BarcodeType)
                type->setCurrentIndex(type->count() - 1);
        }
        form->addRow(tr("Τύπος Barcode"), type);
        check = new QCheckBox(tr("Προσθήκη Check Digit"), &dialog);
        check->setChecked(object.AddCheckChar);
        // Index 6 is Interleaved 2 of 5, so the box is enabled from there to Code 128 and disabled
        // for the UPC, EAN, Codabar and Code 39 entries. A disabled box keeps its tick, which is
        // still saved.
        const auto enableCheck = [check, type] { check->setEnabled(type->currentIndex() >= 6); };
        connect(type, &QComboBox::currentIndexChanged, &dialog, enableCheck);
        // The signal was connected after the stored type had been selected, so the first state has
        // to be set by hand.
        enableCheck();
        showCode = new QCheckBox(tr("Εμφάνιση κωδικού"), &dialog);
        showCode->setChecked(object.ShowCode);
        guards = new QCheckBox(tr("Εμφάνιση οδηγών"), &dialog);
        guards->setChecked(object.TallGuardBars);
        form->addRow(QString(), check);
        form->addRow(QString(), showCode);
        form->addRow(QString(), guards);
        fontButton();
        colourButton(tr("Χρώμα Φόντου"), color);
        colourButton(tr("Χρώμα Γραμμών"), barColor);
        break;
    }
    case TLabelObjectKind::Photo:
        dialog.setWindowTitle(tr(" Ιδιότητες Φωτογραφίας"));
        fieldChoice(true);
        break;
    case TLabelObjectKind::Image: {
        dialog.setWindowTitle(tr(" Ιδιότητες Σταθερής Εικόνας"));
        text = new QLineEdit(object.Text, &dialog);
        auto *browse = new QPushButton(QStringLiteral("..."), &dialog);
        auto *row = new QHBoxLayout;
        row->addWidget(text, 1);
        row->addWidget(browse);
        form->addRow(tr("Αρχείο"), row);
        connect(browse, &QPushButton::clicked, &dialog, [&dialog, text] {
            const QString name = QFileDialog::getOpenFileName(
                &dialog, QString(), QString(),
                QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp *.emf *.wmf);;CompuServe GIF Image (*.gif);;"
                               "JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;"
                               "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)"));
            if (!name.isEmpty())
                text->setText(name);
        });
        background = new QCheckBox(tr("Ορισμός ως Background"), &dialog);
        background->setChecked(object.Background);
        form->addRow(QString(), background);
        // Allows one background image per label. The widget being edited is left out of the
        // search, since it may be the present background itself.
        connect(background, &QCheckBox::toggled, &dialog, [this, widget, background](bool on) {
            if (!on)
                return;
            for (const TLabelObjectWidget *other : std::as_const(m_objects)) {
                if (other != widget && other->Object().Background) {
                    ShowMessageKind(tr("Έχει ήδη ανατεθεί άλλη εικόνα ως background!"), QString(), MessageIcon::Warning);
                    // Emits toggled again with false, which the test at the top of this handler
                    // ends at once.
                    background->setChecked(false);
                    return;
                }
            }
        });
        break;
    }
    }
    if (object.Kind == TLabelObjectKind::Photo || object.Kind == TLabelObjectKind::Image) {
        stretch = new QCheckBox(tr("Προσαρμογή (Stretch)"), &dialog);
        stretch->setChecked(object.Stretch);
        center = new QCheckBox(tr("Κεντράρισμα (Center)"), &dialog);
        center->setChecked(object.Center);
        form->addRow(QString(), stretch);
        form->addRow(QString(), center);
        if (background) {
            // Asks the box for its state and does not use the signal's argument, because the
            // handler connected earlier may already have taken the tick back.
            const auto follow = [stretch, center, background] {
                if (background->isChecked()) {
                    stretch->setChecked(false);
                    center->setChecked(false);
                }
                stretch->setEnabled(!background->isChecked());
                center->setEnabled(!background->isChecked());
            };
            connect(background, &QCheckBox::toggled, &dialog, follow);
            follow();
        }
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;

    if (text)
        object.Text = text->text();
    // With no field to choose from, the index is -1 and the old text is kept.
    if (field && field->currentIndex() >= 0)
        object.Text = field->currentText();
    if (decimals)
        object.Decimals = QString::number(decimals->value());
    // The combo was filled from the same list in the same order, so its index leads straight to
    // the symbol type.
    if (type)
        object.BarcodeType = BarcodeChoices()[type->currentIndex()].second;
    if (check)
        object.AddCheckChar = check->isChecked();
    if (showCode)
        object.ShowCode = showCode->isChecked();
    if (guards)
        object.TallGuardBars = guards->isChecked();
    if (transparent)
        object.Transparent = transparent->isChecked();
    if (alignment)
        object.Alignment = TLabelAlignment(alignment->currentIndex());
    if (stretch)
        object.Stretch = stretch->isChecked();
    if (center)
        object.Center = center->isChecked();
    object.Font = FontOf(font, fontColor);
    object.Color = color;
    object.BarColor = barColor;
    if (background) {
        object.Background = background->isChecked();
        // A background covers the label area at its present size and is stretched to it, whatever
        // the dimmed boxes showed.
        if (object.Background) {
            object.Left = object.Top = 0;
            object.Width = LabelArea->width();
            object.Height = LabelArea->height();
            object.Stretch = true;
        }
    }
    // Applied before SendToBack, so that the widget already has its new size when it goes behind
    // the others.
    widget->SetObject(object);
    if (object.Background)
        SendToBack(widget);
    MarkChanged();
    ShowProperties();
}

// Shows the file's design in place of the current one. m_keptText is not replaced, so cancelling
// returns to the earlier design. A file that cannot be opened leaves everything as it was.
void T_DrawLabels::LoadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = LabelDesignFromBytes(file.readAll());
    if (GetState() == 3)
        SetModified(true);
    ReadDesign(text);
    // Only a dataset being edited or inserted accepts a value; in other states just the widgets
    // show the file.
    if (Master->State() == dsEdit || Master->State() == dsInsert)
        Master->FieldByName(QStringLiteral("LB_DATA")).SetValue(LabelDesignBytes(text));
}

// Returns false when the file cannot be opened or completed, in which case the kept text is
// unchanged too.
bool T_DrawLabels::SaveFile(const QString &fileName)
{
    const QString text = LabelDesignText(CurrentDesign());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The data goes to a temporary file that replaces the target only on commit. A failed write
    // makes commit fail, and an existing file keeps its old content.
    file.write(LabelDesignBytes(text));
    if (!file.commit())
        return false;
    m_keptText = text;
    return true;
}

// Makes a dataset that serves as a list of fields and has no rows added here. Names are what
// designs store; labels are what the user picks from.
TDataSet *NewItemLabelFields(QObject *parent)
{
    auto *fields = new TdxMemData(parent);
    // Labels must differ from one another, since FieldNameOf finds the field by its label alone.
    // Renaming a field breaks the link with saved designs, while changing a label does not.
    static const std::pair<const char *, const char *> items[] = {
        {"IT_CODE", "Κωδικός"},
        {"IT_BARCODE", "BarCode"},
        {"IP_DATEVALID1", "Έναρξη"},
        {"IP_DATEVALID2", "Λήξη"},
        {"IP_PRICE", "Τιμή Λιανικής"},
        {"IT_DESC1", "Περιγραφή"},
        {"IT_DESC21", "Συν.Περιγραφή"},
        {"IT_SUPCODE", "Κωδικοπ.Προμηθευτή"},
        {"VAT_CODE", "Κατ.ΦΠΑ"},
        {"IP_UPDATETIME", "Ημ/νία Αλλαγής Τιμής"},
        {"IP_POINT", "Πόντοι"},
        {"DP_NO", "Φορολογικό Τμήμα"},
        {"IT_WGTM", "Μνήμη Ζυγιστικής"},
        {"IT_ORDERLIMIT", "Όριο αναπαραγγελίας"},
        {"IT_MARKUP", "Markup είδους"},
        {"IT_STOCKPOS", "Θέση / Ράφι"},
        {"IT_COMMENTS", "Σχόλια"},
        {"IT_COMMONPRICE", "Ενιαία τιμή"},
        {"IT_LOTSIZE", "Σχέση μονάδων"},
        {"IT_SUPPRICE", "Συμφωνία Τιμής προμηθευτή"},
        {"IT_SUPLDATE", "Ημ/νία συμφ.τιμής προμηθευτή"},
        {"IT_IMAGE", "Εικόνα"},
        {"IT_ICON", "Εικονίδιο"},
        {"IT_IVRATIO", "Τιμή Μονάδος"},
        {"IVR_DESC", "Σχέση Μονάδος"},
        {"IP_COLOR", "Χρώμα"},
        {"IP_SIZE", "Μέγεθος"},
        {"IF1_CODE", "Κωδικός Χαρ/κού 1"},
        {"IF1_DESC", "Περιγραφή Χαρ/κού 1"},
        {"IF2_CODE", "Κωδικός Χαρ/κού 2"},
        {"IF2_DESC", "Περιγραφή Χαρ/κού 2"},
        {"IF3_CODE", "Κωδικός Χαρ/κού 3"},
        {"IF3_DESC", "Περιγραφή Χαρ/κού 3"},
        {"IF4_CODE", "Κωδικός Χαρ/κού 4"},
        {"IF4_DESC", "Περιγραφή Χαρ/κού 4"},
        {"PRICE2", "Αρχική Τιμή"},
        {"IT_SUGGPRICE", "Ενδεικτική Τιμή Λιανικής"},
        {"IT_SUGGCOST", "Πρότυπη Τιμή Κόστους"},
        {"IP_WHPRICE", "Χονδρική Τιμή"},
        {"SU_CODE", "Μονάδα Μέτρησης 1 (Κωδ)"},
        {"SU_DESC", "Μονάδα Μέτρησης 1"},
        {"SU_CODE1", "Μονάδα Μέτρησης 2 (Κωδ)"},
        {"SU_DESC1", "Μονάδα Μέτρησης 2"},
        {"SU_CODE2", "Μονάδα Μέτρησης 3 (Κωδ)"},
        {"SU_DESC2", "Μονάδα Μέτρησης 3"},
        {"SU_CODE3", "Μονάδα Μέτρησης 4 (Κωδ)"},
        {"SU_DESC3", "Μονάδα Μέτρησης 4"},
        {"IT_STOCKVALUE2", "Σχέση Μονάδα Μέτρησης 1"},
        {"IT_STOCKVALUE3", "Σχέση Μονάδα Μέτρησης 2"},
        {"IT_STOCKVALUE4", "Σχέση Μονάδα Μέτρησης 3"},
        {"IT_LOTNO", "Παρτίδα"},
        {"IT_ORIGIN", "Προέλευση"},
        {"IT_VARIETY", "Ποικιλία"},
    };
    for (const auto &[name, label] : items) {
        const QLatin1String fieldName(name);
        // Being blobs, these three stay out of the lists for text and bar codes, and their
        // presence is what makes the photo tool appear.
        const bool binary = fieldName == QLatin1String("IT_COMMENTS") || fieldName == QLatin1String("IT_IMAGE")
                            || fieldName == QLatin1String("IT_ICON");
        TField &field = fields->AddField(fieldName, binary ? ftBlob : ftString);
        field.SetDisplayLabel(Tr(label));
        field.SetVisible(fieldName != QLatin1String("IT_COMMONPRICE"));
    }
    return fields;
}

// The counterpart for cards. With string fields alone there is nothing a photo object could show.
TDataSet *NewCardLabelFields(QObject *parent)
{
    auto *fields = new TdxMemData(parent);
    static const std::pair<const char *, const char *> cards[] = {
        {"CD_CODE", "Κωδικός"}, {"CD_NAME", "Ονοματεπώνυμο"}, {"CD_ADDRESS", "Διεύθυνση"},
        {"CD_ZIP", "Ταχ.Κωδ"},  {"CD_AREA", "Περιοχή"},       {"CD_DATE", "Ημ.Εγγρ"},
    };
    for (const auto &[name, label] : cards)
        fields->AddField(QLatin1String(name), ftString).SetDisplayLabel(Tr(label));
    return fields;
}

// The dataset is made without a parent because the form does not exist yet while the base
// arguments are evaluated; the base constructor then adopts it. The 1 is stored as LB_KIND, so
// changing it would hide the designs saved so far.
TItemDrawLabels::TItemDrawLabels(QWidget *parent)
    : T_DrawLabels(1, NewItemLabelFields(nullptr), parent)
{
    setObjectName(QStringLiteral("ItemDrawLabels"));
    setWindowTitle(tr("Σχεδίαση Ετικεττών Αποθήκης"));
}

// Kind 2 keeps the card designs apart from the item designs in the same table, including the
// search for the next free code.
TCardLabels::TCardLabels(QWidget *parent)
    : T_DrawLabels(2, NewCardLabelFields(nullptr), parent)
{
    setObjectName(QStringLiteral("CardLabels"));
    setWindowTitle(tr("Σχεδίαση Καρτών (Loyalty Cards)"));
}
