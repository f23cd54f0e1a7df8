/*
 * Builds the window of a record form and ties its buttons, menus and grid to the record cycle held
 * in m_controller. The constructor makes the widgets and connections, but the controller comes
 * only with FormCreate and is absent when its creation fails, so the pass-through methods test for
 * it and otherwise do nothing or give a neutral result. Control also runs the other way: the
 * controller gets this window as its host, which offers it the filter dialog, the pick list and
 * the modal loop. A close is first put to the controller, and an accepted one ends the modal loop
 * through m_modalDone.
 */
#include "GenForm.h"

#include "FilterForm.h"
#include "ListForm.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/DataControl.h>
#include <core/forms/FormAction.h>
#include <core/forms/FormOptions.h>
#include <core/widgets/CaptionToolButton.h>
#include <core/data/EAbort.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The message the window posts to itself after a look-up (WM_USER + 256).
const QEvent::Type AfterLookupEvent = static_cast<QEvent::Type>(QEvent::User + 256);

// Checkable by default: New, Edit, Find, Delete and List can stay down, while one-shot commands
// such as Copy or the navigation arrows pass false and spring back.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint, bool checkable = true)
{
    auto *button = new TCaptionToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setText(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    // Taking no focus, the button leaves it in the control being edited when it is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

T_GenForm::T_GenForm(QWidget *parent)
    : T_BForm(parent)
    , m_masterSource(new TDataSource(this))
    , m_formAction(new TFormAction(this))
{
    m_masterSource->setObjectName(QStringLiteral("MasterSource"));
    m_formAction->setObjectName(QStringLiteral("FormAction"));
    // The order matters: BuildPages binds the grid to m_masterSource, which must exist by then,
    // and ConnectHandlers uses the widget pointers that the two build steps assign.
    BuildTools();
    BuildPages();
    ConnectHandlers();
}

T_GenForm::~T_GenForm()
{
    // The controller refers to this window, so it goes first, while the members of this class and
    // the child widgets still exist. The children are deleted later, by the base destructors.
    m_controller.reset();
}

void T_GenForm::BuildTools()
{
    RecJobs = new QMenu(tr("Εργασίες"), this);
    RecJobs->setObjectName(QStringLiteral("RecJobs"));
    RecJobs->menuAction()->setVisible(false);
    RecNew = menuItem(RecJobs, "RecNew", tr("Νέα Εγγραφή"));
    RecEdit = menuItem(RecJobs, "RecEdit", tr("Μεταβολή Εγγραφής"));
    RecDel = menuItem(RecJobs, "RecDel", tr("Διαγραφή Εγγραφής"));
    RecView = menuItem(RecJobs, "RecView", tr("Προβολή Εγγραφής"));
    MenuSplit4 = RecJobs->addSeparator();
    MenuSplit4->setObjectName(QStringLiteral("MenuSplit4"));
    // The two mode items are hidden and serve as storage: their data hold the layout code and the
    // open mode code, both 0 until the window sets them.
    MenuFormMode = menuItem(RecJobs, "MenuFormMode", QString());
    MenuFormMode->setVisible(false);
    MenuFormMode->setData(0);
    MenuFormOpenMode = menuItem(RecJobs, "MenuFormOpenMode", QString());
    MenuFormOpenMode->setVisible(false);
    MenuFormOpenMode->setData(0);

    // This cast relies on the base form giving PanelTool a QHBoxLayout; with another kind of
    // layout its use would be undefined.
    auto *tools = static_cast<QHBoxLayout *>(PanelTool->layout());
    ToolNew = toolButton(PanelTool, "ToolNew", tr("Νέα Εγγραφή"));
    ToolEdit = toolButton(PanelTool, "ToolEdit", tr("Μεταβολή Εγγραφής"));
    ToolFind = toolButton(PanelTool, "ToolFind", tr("Αναζήτηση (F3)"));
    ToolDelete = toolButton(PanelTool, "ToolDelete", tr("Διαγραφή Εγγραφής (Ctrl-Del)"));
    ToolCut = toolButton(PanelTool, "ToolCut", tr("Αποκοπή"), false);
    ToolCopy = toolButton(PanelTool, "ToolCopy", tr("Αντιγραφή"), false);
    ToolPaste = toolButton(PanelTool, "ToolPaste", tr("Επικόλληση"), false);
    ToolPaste->hide();
    ToolList = toolButton(PanelTool, "ToolList", tr("Λίστα Εγγραφών (F5)"));
    ToolLineDel = toolButton(PanelTool, "ToolLineDel", tr("Διαγραφή Γραμμής"), false);
    ToolLineDel->hide();
    ToolSeparator = new QFrame(PanelTool);
    ToolSeparator->setObjectName(QStringLiteral("ToolSeparator"));
    ToolSeparator->setFrameShape(QFrame::VLine);
    ToolPrintButton = toolButton(PanelTool, "ToolPrintButton", tr("Εκτύπωση (Ctrl-P)"), false);
    ToolPrintButton->hide();
    ToolXlsButton = toolButton(PanelTool, "ToolXlsButton", tr("Μεταφορά Δεδομένων σε Excel"), false);
    ToolXlsButton->hide();
    ToolShortcut = toolButton(PanelTool, "ToolShortcut", tr("Συντόμευση"), false);
    // The order of this list is the order of the tools on the bar. ToolShortcut has to stay
    // directly in this layout, because T_GenDbForm looks up its index to place the report button.
    for (QWidget *tool : std::initializer_list<QWidget *>{ToolNew, ToolEdit, ToolFind, ToolDelete, ToolCut, ToolCopy,
                                                         ToolPaste, ToolList, ToolLineDel, ToolSeparator,
                                                         ToolPrintButton, ToolXlsButton, ToolShortcut})
        tools->addWidget(tool);

    PanTool2 = new QWidget(PanelTool);
    PanTool2->setObjectName(QStringLiteral("PanTool2"));
    BtnPrev = toolButton(PanTool2, "BtnPrev", tr("Προηγούμενη Εγγραφή"), false);
    BtnPrev->setArrowType(Qt::LeftArrow);
    BtnNext = toolButton(PanTool2, "BtnNext", tr("Επόμενη Εγγραφή"), false);
    BtnNext->setArrowType(Qt::RightArrow);
    auto *navigation = new QHBoxLayout(PanTool2);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->addWidget(BtnPrev);
    navigation->addWidget(BtnNext);
    tools->addWidget(PanTool2);

    StateLbl = new QLabel(PanelTool);
    StateLbl->setObjectName(QStringLiteral("StateLbl"));
    StateLbl->hide();
    tools->addWidget(StateLbl);

    ToolBar1 = new QToolBar(PanelTool);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton1 = toolButton(ToolBar1, "ToolButton1", QString(), false);
    ToolButtonJobs = toolButton(ToolBar1, "ToolButtonJobs", tr("Επιλογή εργασίας (F10)"), false);
    // Replaces the long hint that toolButton also used as the text; the hint remains as the tool
    // tip.
    ToolButtonJobs->setText(tr("Επιλογές"));
    PopupMenuJobs = new QMenu(this);
    PopupMenuJobs->setObjectName(QStringLiteral("PopupMenuJobs"));
    ToolButtonJobs->setMenu(PopupMenuJobs);
    ToolBar1->addWidget(ToolButton1);
    ToolBar1->addWidget(ToolButtonJobs);
    ToolBar1->hide();
    tools->addWidget(ToolBar1);
    // The stretch takes up the spare width and keeps the tools together at the start of the bar. A
    // widget added after it would land at the far end, so later tools are inserted by index.
    tools->addStretch(1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    NewDetail = menuItem(PopupMenu, "NewDetail", tr("Νέα εγγραφή"));
    MenuDeleteDetail = menuItem(PopupMenu, "MenuDeleteDetail", tr("Διαγραφή εγγραφής"));
    MasterGridMenu = new QMenu(this);
    MasterGridMenu->setObjectName(QStringLiteral("MasterGridMenu"));
    MenuDelete = menuItem(MasterGridMenu, "MenuDelete", tr("Διαγραφή"));
    MenuDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    MenuInsert = menuItem(MasterGridMenu, "MenuInsert", tr("Νέα εγγραφή"));
    MenuInsert->setShortcut(QKeySequence(Qt::Key_Insert));
}

void T_GenForm::BuildPages()
{
    Splitter1 = new QSplitter(Qt::Horizontal, PanMain);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The user cannot drag either pane down to nothing.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(0);

    PanList = new QWidget(Splitter1);
    PanList->setObjectName(QStringLiteral("PanList"));
    MasterGrid = new TDBGrid(PanList);
    MasterGrid->setObjectName(QStringLiteral("MasterGrid"));
    MasterGrid->SetDataSource(m_masterSource);
    // The grid starts as a list to choose from: no typing in its cells, and whole rows selected.
    MasterGrid->SetReadOnly(true);
    MasterGrid->SetRowSelect(true);
    MasterGrid->setCursor(Qt::PointingHandCursor);
    MasterGrid->horizontalHeader()->setSectionsClickable(true);
    MasterGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    MasterGrid->setProperty(ClickActionProperty, true);
    auto *list = new QVBoxLayout(PanList);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(MasterGrid);

    PanRecord = new QWidget(Splitter1);
    PanRecord->setObjectName(QStringLiteral("PanRecord"));
    MainPgCtrl = new QTabWidget(PanRecord);
    MainPgCtrl->setObjectName(QStringLiteral("MainPgCtrl"));
    // With a single page no tab bar is seen and the record page looks like a plain panel; the bar
    // appears once a derived window adds another page.
    MainPgCtrl->setTabBarAutoHide(true);
    TabData = new QWidget(MainPgCtrl);
    TabData->setObjectName(QStringLiteral("TabData"));
    MainPgCtrl->addTab(TabData, QString());
    PanData = new QWidget(TabData);
    PanData->setObjectName(QStringLiteral("PanData"));
    auto *data = new QVBoxLayout(TabData);
    data->setContentsMargins(0, 0, 0, 0);
    data->addWidget(PanData);
    auto *record = new QVBoxLayout(PanRecord);
    record->setContentsMargins(0, 0, 0, 0);
    record->addWidget(MainPgCtrl);

    // Both panes are already children of the splitter; adding them explicitly fixes their order,
    // list first and record second.
    Splitter1->addWidget(PanList);
    Splitter1->addWidget(PanRecord);
    auto *main = new QVBoxLayout(PanMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(Splitter1);
}

void T_GenForm::ConnectHandlers()
{
    // The base handler is taken off the button first, since with both connected one click would
    // run both.
    disconnect(BtnCancel, &QPushButton::clicked, this, &T_BForm::BtnCancelClick);
    connect(BtnCancel, &QPushButton::clicked, this, &T_GenForm::GoCancel);
    // The signal drops the bool result. Code that must know whether the save was refused calls
    // BtnOKClick itself.
    connect(BtnOK, &QPushButton::clicked, this, &T_GenForm::BtnOKClick);
    connect(ToolNew, &QToolButton::clicked, this, &T_GenForm::GoInsert);
    connect(MenuInsert, &QAction::triggered, this, &T_GenForm::GoInsert);
    connect(ToolEdit, &QToolButton::clicked, this, &T_GenForm::ToolEditClick);
    connect(ToolFind, &QToolButton::clicked, this, &T_GenForm::GoSearch);
    connect(ToolDelete, &QToolButton::clicked, this, &T_GenForm::GoDelete);
    connect(MenuDelete, &QAction::triggered, this, &T_GenForm::GoDelete);
    connect(ToolList, &QToolButton::clicked, this, &T_GenForm::GoList);
    connect(ToolCut, &QToolButton::clicked, this, &T_BForm::MenuEditCutClick);
    connect(ToolCopy, &QToolButton::clicked, this, &T_BForm::MenuEditCopyClick);
    connect(ToolPaste, &QToolButton::clicked, this, &T_BForm::MenuEditPasteClick);
    connect(ToolShortcut, &QToolButton::clicked, this, &T_GenForm::ToolShortcutClick);
    connect(BtnPrev, &QToolButton::clicked, this, &T_GenForm::GoPrev);
    connect(BtnNext, &QToolButton::clicked, this, &T_GenForm::GoNext);
    connect(ToolButtonJobs, &QToolButton::clicked, this, &T_GenForm::ToolButtonJobsClick);
    connect(NewDetail, &QAction::triggered, this, &T_GenForm::MenuNewDetailClick);
    connect(MenuDeleteDetail, &QAction::triggered, this, &T_GenForm::MenuDeleteDetailClick);
    // Qt emits clicked for the first press of a double click, so MasterGridCellClick has already
    // run when MasterGridDblClick starts.
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::clicked, this, &T_GenForm::MasterGridCellClick);
    connect(MasterGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &T_GenForm::MasterGridTitleBtnClick);
    // A scroll area reports this position in the coordinates of its viewport, so it is mapped from
    // there and not from the grid, whose header would shift the menu.
    connect(MasterGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { MasterGridMenu->popup(MasterGrid->viewport()->mapToGlobal(at)); });
    // The signal covers the whole application, so focus changes in other windows arrive here too
    // and are sorted out by the ancestor tests. Passing this as the context ends the connection
    // when the window is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        auto inside = [](QWidget *widget, QWidget *container) { return widget && container->isAncestorOf(widget); };
        // now is null when the application loses the focus, which is no entry into either pane.
        if (!now || !m_controller)
            return;
        // isAncestorOf is false for the widget itself, hence the separate test for the grid.
        // Arriving anywhere in the grid counts each time, but PanRecord is entered only from
        // outside it: tabbing from one of its edits to the next does not call PanRecordEnter.
        if (now == MasterGrid || inside(now, MasterGrid))
            MasterGridEnter();
        else if (inside(now, PanRecord) && !inside(old, PanRecord))
            PanRecordEnter();
    });
}

void T_GenForm::FormCreate()
{
    T_BForm::FormCreate();
    // Saved before the controller is built and put back afterwards, so that a title written during
    // its construction does not stay.
    m_designCaption = windowTitle();
    try {
        m_controller = std::make_unique<T_GenBase>(*this);
    } catch (const std::exception &error) {
        m_controller.reset();
        qWarning("T_GenForm: %s", error.what());
        // The close is queued because this runs on the way to the first show; it takes effect once
        // the event loop is reached. With no controller, closeEvent then closes without asking
        // anything.
        QMetaObject::invokeMethod(this, &T_BForm::CloseWindow, Qt::QueuedConnection);
        return;
    }
    setWindowTitle(m_designCaption);
    if (m_initialControl)
        m_initialControl->setFocus();
}

QList<QObject *> T_GenForm::Components()
{
    QList<QObject *> components;
    // The search is recursive, but it finds only objects that have this window as an ancestor. A
    // dataset created with another owner stays unknown to callers of this method.
    const QList<QObject *> owned = findChildren<QObject *>();
    for (QObject *object : owned)
        if (qobject_cast<TDataSet *>(object) || qobject_cast<TDataSource *>(object))
            components.append(object);
    return components;
}

int T_GenForm::OpenModeTag() const
{
    return MenuFormOpenMode->data().toInt();
}

int T_GenForm::FormMode() const
{
    return MenuFormMode->data().toInt();
}

void T_GenForm::SetFormMode(int tag)
{
    // Only stores the code. Unlike SetFormOpenMode it does not inform a controller that already
    // runs, so it belongs before FormCreate.
    MenuFormMode->setData(tag);
}

void T_GenForm::SetFormOpenMode(int tag)
{
    // The stored value serves a controller still to be created, through OpenModeTag; an existing
    // one is told directly.
    MenuFormOpenMode->setData(tag);
    if (m_controller)
        m_controller->OpenMode = tag;
}

int T_GenForm::Tag() const
{
    // A Tag that was never set reads as 0, which T_GenDbForm takes as having no right id.
    return property(TagProperty).toInt();
}

void T_GenForm::SetTag(int tag)
{
    setProperty(TagProperty, tag);
}

void T_GenForm::SaveConfirmed() {}

void T_GenForm::SetDefaultFilter(QString &condition)
{
    Q_UNUSED(condition);
}

void T_GenForm::ApplyUserRights() {}

void T_GenForm::CopyLookupValues(TField &field)
{
    // The base leaves the field aside and lets the controller do the copying; an override can use
    // it to tell one look-up from another.
    Q_UNUSED(field);
    if (m_controller)
        m_controller->CopyLookupValues();
}

void T_GenForm::ApplyGroupPageVisibility(QTabWidget *pages)
{
    const int group = CurrentLoginSession().UserGroupId;
    // Other groups leave the pages as the window built them. For a page marked 1, group 1 shows
    // it, group 2 hides it and group 3 changes nothing.
    if (group != 1 && group != 2)
        return;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->property(TagProperty).toInt() == 1)
            pages->setTabVisible(i, group == 1);
}

void T_GenForm::ApplyGroupControlVisibility(QWidget *container)
{
    // Unlike the pages, controls are only hidden here and never shown again, so one that the
    // window hid for its own reasons stays hidden for every group.
    if (CurrentLoginSession().UserGroupId != 2)
        return;
    const QList<QWidget *> controls = container->findChildren<QWidget *>();
    for (QWidget *control : controls)
        if (control->property(TagProperty).toInt() == 1)
            control->hide();
}

void T_GenForm::PostAfterLookup(TField &field)
{
    // Only the latest field is remembered. The handler runs when the event loop delivers the
    // event, after the look-up that called this has finished its own work; Qt owns and deletes the
    // posted event.
    m_lookedUpField = &field;
    QCoreApplication::postEvent(this, new QEvent(AfterLookupEvent));
}

void T_GenForm::customEvent(QEvent *event)
{
    if (event->type() != AfterLookupEvent) {
        T_BForm::customEvent(event);
        return;
    }
    if (m_lookedUpField) {
        // An EAbort from the handler ends the step silently. It is caught here because Qt does not
        // support exceptions passing through its event delivery.
        try {
            m_formAction->DoAfterLookup(*m_lookedUpField);
        } catch (const EAbort &) {
        }
    }
}

void T_GenForm::closeEvent(QCloseEvent *event)
{
    if (m_controller) {
        bool canClose = false;
        // The flag is up only while the leave action runs, so that the controller can tell a close
        // from other ways of leaving the record. It is lowered on the abort path as well.
        m_controller->ClosingFlag = true;
        try {
            canClose = m_controller->RunAction(T_GenBase::acLeave, T_GenBase::pgKeep);
        } catch (const EAbort &) {
            // An abort counts as a refusal, just like a false result.
            canClose = false;
        }
        m_controller->ClosingFlag = false;
        if (!canClose) {
            // CloseWhenBrowsing compares this count before and after its action: a change from 0
            // to 1 tells it that a close was refused meanwhile, and it does not ask again.
            ++m_closeRefusals;
            event->ignore();
            return;
        }
    }
    // Reached only when the close is accepted; it releases the loop in ShowModalDialog.
    m_modalDone = true;
    T_BForm::closeEvent(event);
}

namespace {

// The captions a record window shows its master fields with (grid titles, then
// record page labels), keyed by the upper-case field name.
QHash<QString, QString> masterFieldCaptions(const QWidget &window, const TDBGrid &grid, const TDataSource *master)
{
    QHash<QString, QString> captions;
    const auto add = [&captions](const QString &fieldName, QString caption) {
        caption = caption.trimmed();
        if (caption.endsWith(u':'))
            caption.chop(1);
        // The first caption for a field wins, so a grid title takes precedence over a page label.
        // A field it_code labelled "&Code:" loses the ampersand at the call and the colon here,
        // and is stored as "Code" under IT_CODE.
        if (!fieldName.isEmpty() && !caption.isEmpty() && !captions.contains(fieldName.toUpper()))
            captions.insert(fieldName.toUpper(), caption);
    };
    // The master grid's titles first, then the labels of the record page's edits.
    const QList<TDBGrid::TColumn> columns = grid.Columns();
    for (const TDBGrid::TColumn &column : columns)
        add(column.FieldName, column.Title);
    const QList<QFormLayout *> forms = window.findChildren<QFormLayout *>();
    for (const QFormLayout *form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            const QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            const QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            const auto *label = labelItem ? qobject_cast<const QLabel *>(labelItem->widget()) : nullptr;
            const auto *control = fieldItem ? dynamic_cast<const TDataControl *>(fieldItem->widget()) : nullptr;
            // Rows without both a label and a data control are passed over, and so are controls of
            // other sources: a detail field of the same name would otherwise lend its caption to
            // the master field.
            if (!label || !control || control->DataControlSource() != master)
                continue;
            if (const TField *field = control->DataControlField())
                add(field->FieldName(), label->text().remove(u'&'));
        }
    }
    return captions;
}

} // namespace

bool T_GenForm::RunFilterDialog(QString &condition)
{
    // Built at the first search and kept as a child of the window, so the fields and captions
    // offered are those of that moment. The controller must exist by then, as its master dataset
    // supplies the fields.
    if (!m_filterForm) {
        m_filterForm = new T_FilterForm(this);
        m_filterForm->AddDataSetFields(m_controller->MasterDataSet(),
                                        masterFieldCaptions(*this, *MasterGrid, m_masterSource),
                                        [this](const TField &field) { return Searchable(field); });
    }
    // On cancel the condition is left as the caller passed it.
    if (m_filterForm->exec() != mrOk)
        return false;
    condition = m_filterForm->Condition();
    return true;
}

bool T_GenForm::PickRecord(TDataSet &dataSet)
{
    T_ListForm list(this);
    // The list works on the caller's own dataset, not on a copy, and only OK counts as a pick.
    list.SrcList->SetDataSet(&dataSet);
    return list.exec() == mrOk;
}

void T_GenForm::ShowModalDialog()
{
    QWidget *mainForm = ApplicationMainForm();
    // Changing the parent hides a widget and resets its window flags, so this has to come before
    // show.
    setParent(mainForm, Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    if (mainForm)
        CenterWindowOnRect(this, mainForm->geometry());
    // Cleared before showing, since an earlier accepted close would have left it true and the loop
    // would end at once.
    m_modalDone = false;
    // The window deletes itself when closed: nothing of it is touched afterwards.
    QPointer<T_GenForm> alive(this);
    show();
    // The loop ends when the window is deleted, accepts a close or is hidden. alive is tested
    // first because the other two tests read the window itself. WaitForMoreEvents sleeps until
    // something happens, so waiting costs no processor time.
    while (alive && !m_modalDone && isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool T_GenForm::IsModified()
{
    return m_controller && m_controller->IsModified();
}

void T_GenForm::SetModified(bool on)
{
    if (m_controller)
        m_controller->SetModified(on);
}

TFormState T_GenForm::GetState() const
{
    // Without a controller the state is fsNone, which never equals fsBrowse, so CloseWhenBrowsing
    // leaves such a window alone.
    return m_controller ? m_controller->State() : TFormState(T_GenBase::fsNone);
}

int T_GenForm::GetLayout() const
{
    return m_controller ? m_controller->Layout() : int(fmNone);
}

int T_GenForm::GetView() const
{
    return m_controller ? m_controller->Page() : 0;
}

bool T_GenForm::SaveRecord()
{
    return m_controller && m_controller->SaveRecord();
}

bool T_GenForm::SetBrowseState()
{
    return m_controller && m_controller->RunAction(T_GenBase::acBrowse, T_GenBase::pgKeep);
}

void T_GenForm::ShowRecordModal(const QString &condition)
{
    EnsureCreated();
    // When the controller could not be created nothing is opened, and the close that FormCreate
    // queued deals with the window.
    if (!m_controller)
        return;
    // Set before the call, which may return only after the window has closed and deleted itself;
    // no member may be touched after it.
    m_modalOpened = true;
    m_controller->ShowModalOnRecords(condition);
}

bool T_GenForm::SetEventsDisabled(bool on)
{
    // Without a controller there is no setting to change and the argument comes straight back.
    return m_controller ? m_controller->SetEventsDisabled(on) : on;
}

bool T_GenForm::GetEventsDisabled() const
{
    return m_controller && m_controller->EventsDisabled();
}

void T_GenForm::SetControlsDisabled(bool on)
{
    // Ignored without a controller; WithControlsDisabled likewise takes the previous setting as
    // false in that case.
    if (m_controller)
        m_controller->SetControlsDisabled(on);
}

void T_GenForm::SetLookupRestoreValue(const QVariant &value)
{
    // The value is kept by the controller alone, so one set before FormCreate is lost. The same
    // holds for SetSilentLookup.
    if (m_controller)
        m_controller->LookupRestoreValue = value;
}

void T_GenForm::SetSilentLookup(bool on)
{
    if (m_controller)
        m_controller->SilentLookup = on;
}

void T_GenForm::ResolveLookup(TField &field)
{
    if (m_controller)
        m_controller->ResolveLookup(field);
}
