// The station set-up form's pages of texts, tables, device control and the
// station's own peripherals.
#include "Cash2Form.h"

#include "AdvertiserPanel.h"

#include "StationSettings.h"
#include "Cash2FormWidgets_p.h"

#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/data/datasource.h>
#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/ColorNumber.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Cash2FormWidgets;

// The two editors start empty; LoadParams fills them from the device's HeaderText and FooterText,
// and StoreParams compares their plain text with the same two values. They are created without a
// parent and get one from the layouts: the form layout gives them to the box, and the page layout
// gives the box to the page.
void T_Cash2Form::buildHeadersTab()
{
    QWidget *page = AddPage(PageControl, TabHeaders, QStringLiteral("TabHeaders"), tr("Κείμενα"));
    MemoHeader = new QPlainTextEdit;
    MemoHeader->setObjectName(QStringLiteral("MemoHeader"));
    MemoFooter = new QPlainTextEdit;
    MemoFooter->setObjectName(QStringLiteral("MemoFooter"));
    auto *box = new QGroupBox(tr(" Εκτυπώσιμα Κείμενα "));
    BoldHeading(box);
    auto *form = new QFormLayout(box);
    form->addRow(tr("Αρχή"), MemoHeader);
    form->addRow(tr("Τέλος"), MemoFooter);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
}

// Builds four table pages with one helper, then adds what differs: the department columns, the
// skipping of code columns and the context menus. The data sources and memory tables must exist
// before this runs, because their pointers are handed to the grids and captured by the menu
// actions. The rows themselves come later, from fillTables.
void T_Cash2Form::buildTableTabs()
{
    // grid and readButton are references to the form's pointers, so the members point to the new
    // widgets as soon as a call returns. The code after the four calls uses them directly, so it
    // cannot be moved above them.
    auto makeTable = [this](QWidget *tab, const QString &name, const QString &caption, TDataSource *source,
                            TDBGrid *&grid, const QString &gridName, QPushButton *&readButton,
                            const QString &readName, bool programming) {
        QWidget *page = AddPage(PageControl, tab, name, caption);
        grid = new TDBGrid;
        grid->setObjectName(gridName);
        grid->SetDataSource(source);
        grid->setMinimumHeight(160);
        readButton = Button(tr("Ανάγνωση"), readName);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(readButton);
        if (programming) {
            // The object name is built from the page name, so the VAT page gets "TabVatProgBtn".
            // The pointer is not kept in a member; the name is what tells the three buttons apart.
            auto *program = Button(tr("Προγραμματισμός"), name + QStringLiteral("ProgBtn"));
            program->setEnabled(false);
            buttons->addWidget(program);
        }
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(grid, 1);
        layout->addLayout(buttons);
        // With this policy Qt builds the context menu from the grid's own action list, which is
        // filled further down. The sale types grid is given no actions here, so a right click on
        // it brings up no menu from this code.
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    };
    makeTable(TabVat, QStringLiteral("TabVat"), tr("Κατ. ΦΠΑ"), VatSource, VATGrid, QStringLiteral("VATGrid"), BtnGetVat,
              QStringLiteral("BtnGetVat"), true);
    makeTable(TabDep, QStringLiteral("TabDep"), tr("Τμήματα"), DepSource, DepGrid, QStringLiteral("DepGrid"), BtnGetDep,
              QStringLiteral("BtnGetDep"), true);
    makeTable(TabPay, QStringLiteral("TabPay"), tr("Πληρωμές"), PaySource, PayGrid, QStringLiteral("PayGrid"), BtnGetPay,
              QStringLiteral("BtnGetPay"), true);
    makeTable(TabSaleTypes, QStringLiteral("TabSaleTypes"), tr("Τύποι Πωλήσεων"), SaleTypesSource, DBGrid1,
              QStringLiteral("DBGrid1"), SaleTypeGetBtn, QStringLiteral("SaleTypeGetBtn"), false);
    // The column list is emptied before the five department columns are named in their display
    // order. DepCode has to stay first, because the skipping below treats column 0 as the code
    // column.
    DepGrid->SetColumns({});
    DepGrid->AddColumn(QStringLiteral("DepCode"));
    DepGrid->AddColumn(QStringLiteral("DepDesc"));
    DepGrid->AddColumn(QStringLiteral("DepVat"));
    DepGrid->AddColumn(QStringLiteral("DepVatData"));
    DepGrid->AddColumn(QStringLiteral("DepDefault"));

    // The code columns are not typed in: entering one moves on to the next column.
    for (TDBGrid *grid : {VATGrid, DepGrid}) {
        // Setting the index raises the signal again with column 1, and that call ends at the
        // column test. The columnCount test covers a grid with a single column, where the sibling
        // would be an invalid index and the current cell would be lost. The connection is made to
        // the selection model in use after SetDataSource.
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                [grid](const QModelIndex &current) {
                    if (current.isValid() && current.column() == 0 && grid->model()->columnCount() > 1)
                        grid->setCurrentIndex(current.sibling(current.row(), 1));
                });
    }

    // The grid is both parent of the action and context of the connection, so the action and its
    // handler go away together with the grid.
    auto addAction = [](TDBGrid *grid, const QString &caption, const std::function<void()> &action) {
        auto *item = new QAction(caption, grid);
        QObject::connect(item, &QAction::triggered, grid, action);
        grid->addAction(item);
    };
    // Returns the handler for one table. The pointer is captured by value because the parameter no
    // longer exists when the menu entry is chosen. The row deleted is the table's current one, and
    // the checks run at click time, so a closed or empty table is left alone.
    auto deleteRow = [](TdxMemData *rows) {
        return [rows] {
            if (rows->Active() && !rows->IsEmpty())
                rows->Delete();
        };
    };
    addAction(VATGrid, tr("Διαγραφή"), deleteRow(VatMDS));
    // The clearing entries call members of the form through this, while the deleting entries need
    // just the table pointer and use the shared handler above.
    addAction(VATGrid, tr("Καθαρισμός Πίνακα ΦΠΑ"), [this] { ClearVatTable(); });
    addAction(DepGrid, tr("Διαγραφή"), deleteRow(DepMDS));
    addAction(DepGrid, tr("Καθαρισμός Πίνακα Τμημάτων"), [this] { ClearDepTable(); });
    addAction(PayGrid, tr("Διαγραφή"), deleteRow(PayMDS));
    addAction(PayGrid, tr("Καθαρισμός Πίνακα Πληρωμών"), [this] { ClearPayTable(); });

    connect(BtnGetVat, &QPushButton::clicked, this, &T_Cash2Form::GetVatClick);
    connect(BtnGetDep, &QPushButton::clicked, this, &T_Cash2Form::GetDepClick);
    connect(BtnGetPay, &QPushButton::clicked, this, &T_Cash2Form::GetPayClick);
    connect(SaleTypeGetBtn, &QPushButton::clicked, this, &T_Cash2Form::GetSaleTypesClick);
}

// Two display lines stand above an inner tab control with a status, an operating and a programming
// page. The inner pages are created as bare widgets and added as tabs first; their layouts are
// attached further down, each by passing the page to the layout's constructor.
void T_Cash2Form::buildControlTab()
{
    QWidget *page = AddPage(PageControl, TabControl, QStringLiteral("TabControl"), tr("Έλεγχος"));
    DLine1 = Edit(QStringLiteral("DLine1"));
    DLine2 = Edit(QStringLiteral("DLine2"));
    for (QLineEdit *line : {DLine1, DLine2}) {
        line->setReadOnly(true);
        line->setStyleSheet(QStringLiteral("background: black; color: lime;"));
        line->setFont(QFont(QStringLiteral("Courier")));
    }
    // Nineteen spaces and the zero make a line of 20 characters, with the amount at the right
    // edge. The alignment is done with spaces, so it depends on the fixed-pitch font set above.
    DLine1->setText(QString(19, u' ') + u'0');
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabStatus = new QWidget;
    TabStatus->setObjectName(QStringLiteral("TabStatus"));
    TabUserControl = new QWidget;
    TabUserControl->setObjectName(QStringLiteral("TabUserControl"));
    TabPosProgramming = new QWidget;
    TabPosProgramming->setObjectName(QStringLiteral("TabPosProgramming"));
    PageControl2->addTab(TabStatus, tr("Κατάσταση"));
    PageControl2->addTab(TabUserControl, tr("Χειρισμός"));
    PageControl2->addTab(TabPosProgramming, tr("Προγραμματισμός"));
    // Index 2 is the programming page, the third one added; another order of the addTab calls
    // would hide a different page. The page is still built and its buttons are still connected, so
    // showing it later takes no more than making the tab visible.
    PageControl2->setTabVisible(2, false);

    auto *statusBox = new QGroupBox(tr("Status / Κατάσταση"));
    BoldHeading(statusBox);
    // The label starts in the disconnected state, red text included, before a device has been
    // asked for its status.
    CashStatus1 = new QLabel(QStringLiteral("OFF-LINE"));
    CashStatus1->setObjectName(QStringLiteral("CashStatus1"));
    CashStatus1->setStyleSheet(QStringLiteral("color: red;"));
    auto readOnly = [](const QString &name) {
        QLineEdit *edit = Edit(name);
        edit->setReadOnly(true);
        return edit;
    };
    CashDate = readOnly(QStringLiteral("CashDate"));
    CashVersion = readOnly(QStringLiteral("CashVersion"));
    CashSoftVersion = readOnly(QStringLiteral("CashSoftVersion"));
    VoucherStatus = readOnly(QStringLiteral("VoucherStatus"));
    CashFiscalNo = readOnly(QStringLiteral("CashFiscalNo"));
    OperateTime = readOnly(QStringLiteral("OperateTime"));
    // Names, labels and ErrorCounters are matched by position: entry 4 is "ErrorNR", shown as "No
    // Response". A new counter needs an entry in both lists at the same place, since the loops run
    // over the size of ErrorCounters and at() must not be called past the end of a list.
    const QStringList counterNames{QStringLiteral("ErrorNAK"), QStringLiteral("ErrorCHK"), QStringLiteral("ErrorSKIP"),
                                   QStringLiteral("ErrorERR"), QStringLiteral("ErrorNR"),  QStringLiteral("ErrorDSR"),
                                   QStringLiteral("ErrorCTS")};
    const QStringList counterLabels{QStringLiteral("NAK"), QStringLiteral("CHK"), QStringLiteral("SKIP"),
                                    QStringLiteral("ERR"), QStringLiteral("No Response"), QStringLiteral("DSR"),
                                    QStringLiteral("CTS")};
    for (size_t i = 0; i < ErrorCounters.size(); ++i)
        ErrorCounters[i] = readOnly(counterNames.at(qsizetype(i)));
    MemoCapabilities = new QPlainTextEdit;
    MemoCapabilities->setObjectName(QStringLiteral("MemoCapabilities"));
    MemoCapabilities->setReadOnly(true);
    auto *statusForm = new QFormLayout(statusBox);
    auto row = [&](const QString &label, QWidget *field) {
        auto *text = new QLabel(label);
        statusForm->addRow(text, field);
    };
    // A row with a single widget spans both columns of the form, so the status text stands above
    // the labelled fields.
    statusForm->addRow(CashStatus1);
    row(tr("Ημερομηνία"), CashDate);
    row(tr("Firmware Version"), CashVersion);
    row(tr("Software Version"), CashSoftVersion);
    row(tr("Απόδειξη"), VoucherStatus);
    row(tr("Αριθμός Μητρώου"), CashFiscalNo);
    row(tr("Χρόνος Λειτουργίας"), OperateTime);
    auto *counters = new QGridLayout;
    for (int i = 0; i < int(ErrorCounters.size()); ++i) {
        auto *label = new QLabel(counterLabels.at(i));
        // Four counters fit in a row, and each takes two grid columns, the label and then the
        // field. Counter 5 goes to row 1 (5 / 4) with its label in column 2 ((5 % 4) * 2) and its
        // field in column 3; the seven counters make rows of four and three.
        counters->addWidget(label, i / 4, (i % 4) * 2);
        counters->addWidget(ErrorCounters[size_t(i)], i / 4, (i % 4) * 2 + 1);
    }
    statusForm->addRow(counters);
    auto *statusLayout = new QVBoxLayout(TabStatus);
    statusLayout->addWidget(statusBox);
    statusLayout->addWidget(new QLabel(tr("Ειδικές Δυνατότητες / Περιορισμοί")));
    // The stretch factor gives the spare height of the page to the capabilities text, and the
    // status box keeps its natural size.
    statusLayout->addWidget(MemoCapabilities, 1);

    BtnXreport = Button(QStringLiteral("X Report"), QStringLiteral("BtnXreport"));
    BtnZreport = Button(QStringLiteral("Z Report"), QStringLiteral("BtnZreport"));
    BtnFeed1 = Button(tr("Aπ^"), QStringLiteral("BtnFeed1"));
    BtnFeed2 = Button(tr("Ημ^"), QStringLiteral("BtnFeed2"));
    CouponBtn = Button(tr("Κ^"), QStringLiteral("CouponBtn"));
    SpeedButton2 = Button(QStringLiteral("Check EFTPOS"), QStringLiteral("SpeedButton2"));
    auto *controlLayout = new QGridLayout(TabUserControl);
    controlLayout->addWidget(BtnXreport, 0, 0);
    controlLayout->addWidget(BtnZreport, 0, 1);
    controlLayout->addWidget(BtnFeed1, 1, 0);
    controlLayout->addWidget(BtnFeed2, 1, 1);
    controlLayout->addWidget(CouponBtn, 2, 0);
    controlLayout->addWidget(SpeedButton2, 2, 1);
    // Rows 0 to 2 hold the buttons. The empty row 3 takes the spare height and keeps them together
    // at the top.
    controlLayout->setRowStretch(3, 1);
    connect(BtnXreport, &QPushButton::clicked, this, &T_Cash2Form::XReportClick);
    connect(BtnZreport, &QPushButton::clicked, this, &T_Cash2Form::ZReportClick);
    connect(BtnFeed1, &QPushButton::clicked, this, &T_Cash2Form::Feed1Click);
    connect(BtnFeed2, &QPushButton::clicked, this, &T_Cash2Form::Feed2Click);
    connect(CouponBtn, &QPushButton::clicked, this, &T_Cash2Form::CouponClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &T_Cash2Form::CheckEftClick);

    auto *header = Button(tr("Στοιχεία εκδότη"), QStringLiteral("BtnProgHeader"));
    BtnProgDepartments = Button(tr("Τμήματα"), QStringLiteral("BtnProgDepartments"));
    BtnProgVATs = Button(tr("Κατηγορίες ΦΠΑ"), QStringLiteral("BtnProgVATs"));
    BtnProgPayments = Button(tr("Κινήσεις Είσπραξης"), QStringLiteral("BtnProgPayments"));
    auto *backup = Button(tr("   Backup"), QStringLiteral("BtnBackup"));
    auto *restore = Button(tr("   Restore"), QStringLiteral("BtnRestore"));
    auto *progLayout = new QGridLayout(TabPosProgramming);
    progLayout->addWidget(header, 0, 0);
    progLayout->addWidget(BtnProgDepartments, 0, 1);
    progLayout->addWidget(BtnProgVATs, 1, 0);
    progLayout->addWidget(BtnProgPayments, 1, 1);
    progLayout->addWidget(backup, 2, 0);
    progLayout->addWidget(restore, 2, 1);
    progLayout->setRowStretch(3, 1);
    connect(BtnProgVATs, &QPushButton::clicked, this, &T_Cash2Form::ProgVatsClick);
    connect(BtnProgDepartments, &QPushButton::clicked, this, &T_Cash2Form::ProgDepartmentsClick);
    connect(BtnProgPayments, &QPushButton::clicked, this, &T_Cash2Form::ProgPaymentsClick);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DLine1);
    layout->addWidget(DLine2);
    layout->addWidget(PageControl2, 1);
    // Coming back to the control page starts on the status page again, whichever inner page was
    // open before. Comparing the widget and not the index keeps this right when pages are added or
    // moved.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabControl)
            PageControl2->setCurrentIndex(0);
    });
}

// Builds three independent pages; the braces let each block use its own page, form and layout
// names. The values are not set here: LoadParams puts them into these controls after the tabs are
// built.
void T_Cash2Form::buildTextTabs()
{
    // The advertising screen.
    {
        QWidget *page = AddPage(PageControl, TabAdvertiser, QStringLiteral("TabAdvertiser"), tr("Display Διαφήμισης"));
        AdvertiserType = List({tr("Όχι"), QStringLiteral("Kestrano Advertiser")}, QStringLiteral("AdvertiserType"));
        Advertiser = new TAdvertiserPanel;
        // The three callbacks look into m_dialogs at the moment the panel asks, not now. Functions
        // put there after the page is built are therefore the ones that run, and the panel itself
        // opens no dialog through a fixed call here.
        Advertiser->ChooseColor = [this](const QColor &initial) { return m_dialogs.ChooseColor(initial); };
        Advertiser->ChooseFont = [this](QFont &font) { return m_dialogs.ChooseFont(font); };
        Advertiser->ChooseFolder = [this](const QString &current) { return m_dialogs.ChooseFolder(current); };
        auto *typeForm = new QFormLayout;
        typeForm->addRow(tr("Τύπος"), AdvertiserType);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(typeForm);
        layout->addWidget(Advertiser, 1);
    }
    // The receipt monitor.
    {
        QWidget *page = AddPage(PageControl, TabMonitor, QStringLiteral("TabMonitor"), tr("Καταγραφικό αποδείξεων"));
        // The port lists go to the configuration string from byte 100 on, in the order Lists()
        // returns them, and the type goes to byte 105.
        MonitorPort = MakePort(tr("Θύρα Επικοινωνίας"),
                               {QStringLiteral("MonitorComPort"), QStringLiteral("MonitorBaudRate"),
                                QStringLiteral("MonitorParity"), QStringLiteral("Monitordatabits"),
                                QStringLiteral("MonitorStopBits")},
                               TPortStyle::Device, false);
        // The type is stored by its index in the list, so the order of the entries is part of the
        // stored data: inserting one before the end would change the meaning of existing settings.
        MonitorType = List({tr("Όχι"), QStringLiteral("Clever Eye")}, QStringLiteral("MonitorType"));
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), MonitorType);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addWidget(MonitorPort.Panel);
        layout->addStretch(1);
    }
    // The cash machine.
    {
        QWidget *page = AddPage(PageControl, TabCashTerminal, QStringLiteral("TabCashTerminal"), tr("Μηχανισμός Μετρητών"));
        CashTerminalIP = Edit(QStringLiteral("CashTerminalIP"));
        CashTerminalPort = Edit(QStringLiteral("CashTerminalPort"));
        // The first entry is the "no" choice. LoadParams selects it when the stored text leaves
        // the list without a selection, so it has to stay at index 0.
        CashTerminalType = List({tr("Όχι"), QStringLiteral("Cashmatic SelfPay 460")}, QStringLiteral("CashTerminalType"));
        CashTerminalUser = Edit(QStringLiteral("CashTerminalUser"));
        CashTerminalUserName = Edit(QStringLiteral("CashTerminalUserName"));
        CashTerminalPassword = Edit(QStringLiteral("CashTerminalPassword"), true);
        CashTerminalMemo = new QPlainTextEdit;
        CashTerminalMemo->setObjectName(QStringLiteral("CashTerminalMemo"));
        CashTerminalMemo->setReadOnly(true);
        CashTerminalTestBtn = Button(tr("Δοκιμή"), QStringLiteral("CashTerminalTestBtn"));
        // The test button is placed in the layout and connected like the others but starts hidden,
        // so the defaults button appears first in the row.
        CashTerminalTestBtn->hide();
        auto *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnCashTerminalDefault"));
        connect(CashTerminalTestBtn, &QPushButton::clicked, this, &T_Cash2Form::CashTerminalTest);
        connect(defaults, &QPushButton::clicked, this, &T_Cash2Form::CashTerminalDefaults);
        auto *form = new QFormLayout;
        form->addRow(tr("Τύπος"), CashTerminalType);
        form->addRow(tr("Διεύθυνση (IP)"), CashTerminalIP);
        form->addRow(tr("Θύρα (Port)"), CashTerminalPort);
        form->addRow(tr("Χειριστής"), CashTerminalUser);
        form->addRow(tr("Username"), CashTerminalUserName);
        form->addRow(tr("Password"), CashTerminalPassword);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(CashTerminalTestBtn);
        buttons->addWidget(defaults);
        buttons->addStretch(1);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(form);
        layout->addLayout(buttons);
        layout->addWidget(CashTerminalMemo, 1);
    }
}
