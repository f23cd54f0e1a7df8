/*
 * Lets a user, or a stored scenario named in ScenarioCode, choose branches, import and export
 * steps and filters, and then runs the branch update with them. The choices live in the widgets
 * and in Branches; CurrentScenario and ApplyScenario carry them to and from a TScenarioSettings.
 * BtnOkClick copies them into a TBranchUpdateRun, whose callbacks send report lines, branch states
 * and progress back to the window while it works. With a ScenarioCode, the first show event queues
 * RunScenario, which loads the scenario, calls BtnOkClick and closes the window. The busy hook is
 * raised in the constructor and lowered in the destructor.
 */
#include "BrUpdateForm.h"

#include "ItemFieldRules.h"
#include "ScenarioTexts.h"

#include <exchange/forms/ReplicateForm.h>
#include <exchange/replication/ImpData.h>

#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/MultiSelect.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/text/textfiles.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

// The function object is a local static handed out by reference, so it is created on the first
// call and other code can assign it without depending on start-up order. While it is empty, the
// window skips the call.
std::function<void(bool)> &BranchUpdateBusyHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Called with the window from two places: by the run through PrepareTransfers, and by the
// destructor when a run reported prepared transfers.
std::function<void(QWidget *)> &BranchUpdatePendingPreparation()
{
    static std::function<void(QWidget *)> hook;
    return hook;
}

namespace {

// The position in this list is the key for everything else in the row: its box in ImportBoxes, its
// place in the scenario's check text and its filter. Index 1 is also fixed in ParamBtnClick and
// BtnOkClick as the row with the series filter, so a new label inserted before it would shift all
// of these.
const QStringList &ImportLabels()
{
    static const QStringList labels{QStringLiteral("Πελάτες"), QStringLiteral("Αγορές"), QStringLiteral("Πωλήσεις"),
                                    QStringLiteral("Πληρωμές"), QStringLiteral("Εισπράξεις"), QStringLiteral("Εσοδα"),
                                    QStringLiteral("Εξοδα"), QStringLiteral("Κάρτες Πελατών"),
                                    QStringLiteral("Παραστατιά Πόντων"), QStringLiteral("Σύνολα Πόντων"),
                                    QStringLiteral("Φυσική Απογραφή")};
    return labels;
}

// Positions matter here as they do for the import labels, because the checks and filters of a
// scenario are matched to rows by index.
const QStringList &ExportLabels()
{
    static const QStringList labels{QStringLiteral("Αποθήκη"), QStringLiteral("Αποθηκευτικοί Χώροι"),
                                    QStringLiteral("Εκκρεμότητες"), QStringLiteral("Κάρτες (Loyalty Cards)"),
                                    QStringLiteral("Σύνολα Πόντων"), QStringLiteral("Πελάτες"),
                                    QStringLiteral("Προμηθευτές"), QStringLiteral("Εκκρεμή Παραστατικά Αγοράς"),
                                    QStringLiteral("Συνταγή"), QStringLiteral("Φυλλάδιο")};
    return labels;
}

// A step grid: a box in column 0, the label in 1, the parameter button's place in 2
// and the row's filter hidden in 3.
QTableWidget *StepGrid(const QStringList &labels, QList<QCheckBox *> &boxes, const QString &boxPrefix, int firstTag)
{
    auto *grid = new QTableWidget(int(labels.size()), 4);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 23);
    grid->setColumnWidth(1, 180);
    grid->setColumnWidth(2, 17);
    grid->setColumnHidden(3, true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < labels.size(); ++row) {
        auto *box = new QCheckBox;
        // Object names continue from firstTag, so the import boxes are CheckBox1 to CheckBox11 and
        // the export boxes CheckBox101 to CheckBox110. The Tag property restarts at 1 in each
        // grid.
        box->setObjectName(boxPrefix + QString::number(firstTag + row));
        box->setChecked(true);
        box->setProperty("Tag", row + 1);
        grid->setCellWidget(row, 0, box);
        auto *label = new QTableWidgetItem(labels.at(row));
        grid->setItem(row, 1, label);
        grid->setItem(row, 3, new QTableWidgetItem);
        // Also fires when a scenario changes a box from code, so loading one greys the labels
        // correctly and moves the current row. In the export grid that move takes the parameter
        // button along. The first setChecked above comes before this connection and has no such
        // effect.
        QObject::connect(box, &QCheckBox::toggled, grid, [grid, label, row](bool on) {
            label->setForeground(on ? Qt::black : Qt::gray);
            grid->setCurrentCell(row, 1);
        });
        boxes.append(box);
    }
    grid->setCurrentCell(0, 1);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setMinimumWidth(240);
    // Tall enough for all rows at 20 pixels each, for example 11 * 20 + 4 = 224 for the import
    // steps. Small windows scroll the surrounding area rather than the grid.
    grid->setMinimumHeight(int(labels.size()) * 20 + 4);
    return grid;
}

QList<bool> Checks(const QList<QCheckBox *> &boxes)
{
    QList<bool> checks;
    for (const QCheckBox *box : boxes)
        checks.append(box->isChecked());
    return checks;
}

void SetChecks(const QList<QCheckBox *> &boxes, const QString &text)
{
    // Starts from the present ticks, which gives ApplyScenarioCheckText a list with one entry per
    // box to change in place.
    QList<bool> checks = Checks(boxes);
    ApplyScenarioCheckText(text, checks);
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(checks.at(i));
}

QStringList Filters(const QTableWidget *grid)
{
    QStringList filters;
    // Empty filters are added too, so that the index in the list remains the row number.
    for (int row = 0; row < grid->rowCount(); ++row)
        filters.append(grid->item(row, 3)->text());
    return filters;
}

void SetFilters(QTableWidget *grid, const QString &text)
{
    const QStringList filters = ScenarioFilters(text, grid->rowCount());
    // value() gives an empty text past the end of the list, so a short filter list clears the
    // remaining rows instead of leaving old filters in force.
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->item(row, 3)->setText(filters.value(row));
}

// The order must match the header labels and the seven columns created for GridBranch. The last
// two stay hidden until a run starts.
enum BranchColumn { bcNo = 0, bcCode, bcDesc, bcDatabase, bcEnable, bcConnect, bcStatus };

// The commit interval's spin steps grow with the value: 1 up to 10, 5 above 10, 10
// above 100, 50 above 1000 and 100 above 5000.
class TCommitSpinBox final : public QSpinBox
{
public:
    void stepBy(int steps) override
    {
        // The step size is looked up again after each single step, so a jump of several steps can
        // cross a boundary: two steps up from 100 give 105 and then 115. setValue keeps the result
        // inside the range of the box.
        for (; steps > 0; --steps)
            setValue(value() + CommitSpinStep(value()));
        for (; steps < 0; ++steps)
            setValue(value() - CommitSpinStep(value()));
    }
};

} // namespace

// The limits belong to the smaller step: 1000 goes up by 10 to 1010. From there the step is 50, so
// one step down leads to 960 and not back to 1000.
int CommitSpinStep(int value)
{
    if (value > 5000)
        return 100;
    if (value > 1000)
        return 50;
    if (value > 100)
        return 10;
    if (value > 10)
        return 5;
    return 1;
}

// The five icons are drawn once, on the first call, which must come after the application object
// exists because pixmaps need it. The array is indexed by the enum value, so its order has to
// follow the declaration of TBranchStateImage. Chosen and Done share the green tick.
QIcon BranchStateIcon(TBranchStateImage image)
{
    static const auto draw = [](TBranchStateImage kind) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (kind) {
        case TBranchStateImage::Done:
        case TBranchStateImage::Chosen:
            painter.setPen(QPen(QColor(0, 150, 0), 2.5));
            painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
            break;
        case TBranchStateImage::Off:
            painter.setPen(QPen(QColor(160, 160, 160), 1.5));
            painter.drawEllipse(QRectF(3, 3, 10, 10));
            break;
        case TBranchStateImage::Aborted:
            painter.setPen(QPen(QColor(210, 0, 0), 2.5));
            painter.drawLine(QPointF(4, 4), QPointF(12, 12));
            painter.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case TBranchStateImage::Running:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 90, 200));
            painter.drawPolygon(QPolygonF({QPointF(4, 3), QPointF(13, 8), QPointF(4, 13)}));
            break;
        }
        return QIcon(pixmap);
    };
    static const QIcon icons[] = {draw(TBranchStateImage::Chosen), draw(TBranchStateImage::Off),
                                  draw(TBranchStateImage::Running), draw(TBranchStateImage::Done),
                                  draw(TBranchStateImage::Aborted)};
    return icons[static_cast<int>(image)];
}

namespace {

// The image of a connection or update state: -1 abort mark, 1 step mark, 2 green mark, 0 none.
QIcon StateIcon(int state)
{
    switch (state) {
    case -1:
        return BranchStateIcon(TBranchStateImage::Aborted);
    case 1:
        return BranchStateIcon(TBranchStateImage::Running);
    case 2:
        return BranchStateIcon(TBranchStateImage::Done);
    default:
        return {};
    }
}

} // namespace

TBrUpdateForm::TBrUpdateForm(QWidget *parent) : T_ModalForm(parent)
{
    setWindowTitle(tr("Ενημέρωση Υποκαταστημάτων"));
    // Raised before any other work and held as long as the window exists, not just during a run.
    if (BranchUpdateBusyHook())
        BranchUpdateBusyHook()(true);

    auto *layout = new QVBoxLayout(PanClient);
    TopPanel = new QWidget;
    TopPanel->setLayout(new QHBoxLayout);
    TopPanel->layout()->setContentsMargins(0, 0, 0, 0);
    TopPanel->hide();
    layout->addWidget(TopPanel);

    allBranchCbox = new QCheckBox(tr("Ενημέρωση όλων των υποκαταστήματων"));
    allBranchCbox->setChecked(true);
    // Connected to clicked, which a setChecked from code does not emit. GridBranchCellClick and
    // ApplyScenario set this box to reflect the rows; with toggled, unticking one branch would
    // clear the box and then clear every other branch as well.
    connect(allBranchCbox, &QCheckBox::clicked, this, [this] { allBranchCboxClick(); });
    layout->addWidget(allBranchCbox);

    GridBranch = new QTableWidget(0, 7);
    GridBranch->setHorizontalHeaderLabels({tr("α/α"), tr("Κωδικός"), tr("Περιγραφή"), tr("Βάση Δεδομένων"),
                                           tr("Ενεργό"), tr("Σύνδεση"), tr("Κατάσταση")});
    GridBranch->verticalHeader()->hide();
    GridBranch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridBranch->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridBranch->setColumnWidth(bcNo, 40);
    GridBranch->setColumnWidth(bcCode, 70);
    GridBranch->setColumnWidth(bcDesc, 170);
    GridBranch->setColumnWidth(bcDatabase, 280);
    GridBranch->setColumnWidth(bcEnable, 60);
    GridBranch->setColumnHidden(bcConnect, true);
    GridBranch->setColumnHidden(bcStatus, true);
    connect(GridBranch, &QTableWidget::cellClicked, this, &TBrUpdateForm::GridBranchCellClick);
    layout->addWidget(GridBranch, 1);

    // Collects report lines from the start but stays hidden until the run has ended and the branch
    // grid gives way to it.
    MemoReport = new QTextEdit;
    MemoReport->setReadOnly(true);
    MemoReport->hide();
    layout->addWidget(MemoReport, 1);

    // The options: the two step grids, the commit interval, the item-field scenario
    // and the scenario buttons, in a scroll area so a small window keeps them usable.
    OptionsPanel = new QWidget;
    auto *options = new QGridLayout(OptionsPanel);
    options->addWidget(new QLabel(tr("Εισαγωγή : ")), 0, 0);
    options->addWidget(new QLabel(tr("Εξαγωγή : ")), 0, 1);
    Grid1 = StepGrid(ImportLabels(), ImportBoxes, QStringLiteral("CheckBox"), 1);
    Grid2 = StepGrid(ExportLabels(), ExportBoxes, QStringLiteral("CheckBox"), 101);
    options->addWidget(Grid1, 1, 0);
    options->addWidget(Grid2, 1, 1);
    ParamBtn = new QPushButton(QStringLiteral("..."));
    ParamBtn->setToolTip(tr("Παράμετροι Εισαγωγής"));
    // Row 1 is the purchases step, the same row whose hidden filter ParamBtnClick edits.
    Grid1->setCellWidget(1, 2, ParamBtn);
    connect(ParamBtn, &QPushButton::clicked, this, &TBrUpdateForm::ParamBtnClick);
    // The export parameter button follows the current export row.
    ExpParamBtn = new QPushButton(QStringLiteral("..."));
    ExpParamBtn->setToolTip(tr("Παράμετροι Εξαγωγής"));
    // StepGrid made row 0 current before the handler below was connected, so the first button has
    // to be placed by hand.
    Grid2->setCellWidget(0, 2, ExpParamBtn);
    connect(ExpParamBtn, &QPushButton::clicked, this, &TBrUpdateForm::ExpParamBtnClick);
    // A cell widget belongs to the grid and is destroyed when removed from its cell, so the button
    // cannot be moved and a new one is made for each row. A move inside the same row, or to no row
    // at all, keeps the present button.
    connect(Grid2, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row < 0 || row == previous)
            return;
        if (QWidget *old = previous >= 0 ? Grid2->cellWidget(previous, 2) : nullptr) {
            old->hide();
            Grid2->removeCellWidget(previous, 2);
        }
        ExpParamBtn = new QPushButton(QStringLiteral("..."));
        ExpParamBtn->setToolTip(tr("Παράμετροι Εξαγωγής"));
        connect(ExpParamBtn, &QPushButton::clicked, this, &TBrUpdateForm::ExpParamBtnClick);
        Grid2->setCellWidget(row, 2, ExpParamBtn);
    });

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(tr("Ενημέρωση ανά (εγγραφές)")));
    BuffNo = new TCommitSpinBox;
    // The lower limit of 1 keeps a commit interval of zero out of the run.
    BuffNo->setRange(1, 10000);
    BuffNo->setValue(1000);
    side->addWidget(BuffNo);
    side->addWidget(new QLabel(tr("Σενάριο πεδίων ειδών")));
    ComboBox1 = new QComboBox;
    // The first entry carries no code, and BtnOkClick answers an empty code with an empty field
    // list.
    ComboBox1->addItem(QStringLiteral("-"), QString());
    // When the read fails, the list keeps what it has so far, at least the "-" entry, and the
    // window still opens.
    try {
        auto rows = fb::SelectRows(DataMod->IBTransaction,
                                   QStringLiteral("SELECT SI_CODE, SI_DESC FROM SYNCHROITEM ORDER BY SI_CODE"));
        while (rows->next())
            ComboBox1->addItem(u'[' + rows->asString(0) + QStringLiteral("] ") + rows->asString(1), rows->asString(0));
    } catch (const std::exception &) {
    }
    side->addWidget(ComboBox1);
    // activated reports a choice by the user and not a setCurrentIndex from code. That lets
    // ApplyScenario show "-" for a lost code without changing ItemScenarioInForce.
    connect(ComboBox1, &QComboBox::activated, this, &TBrUpdateForm::ComboBox1Change);
    LoadBtn = new QPushButton(tr("Ανάκτηση σεναρίου"));
    SaveBtn = new QPushButton(tr("Αποθήκευση σεναρίου"));
    connect(LoadBtn, &QPushButton::clicked, this, &TBrUpdateForm::LoadBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TBrUpdateForm::SaveBtnClick);
    ExtraBtn = new QPushButton(QStringLiteral("Extra"));
    connect(ExtraBtn, &QPushButton::clicked, this, &TBrUpdateForm::ExtraBtnClick);
    RunSelector = [](TMultiSelector &selector) { return selector.exec() == mrOk; };
    side->addWidget(LoadBtn);
    side->addWidget(SaveBtn);
    side->addWidget(ExtraBtn);
    side->addStretch(1);
    options->addLayout(side, 1, 2);
    auto *scroll = new QScrollArea;
    scroll->setWidget(OptionsPanel);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(200);
    layout->addWidget(scroll, 1);
    // Kept because BtnOkClick hides the whole scroll area; hiding the inner panel alone would
    // leave an empty frame.
    m_optionsScroll = scroll;

    TraceBtn = new QPushButton(tr("&Trace"));
    TraceBtn->hide();
    connect(TraceBtn, &QPushButton::clicked, this, &TBrUpdateForm::TraceBtnClick);
    PanButton->layout()->addWidget(TraceBtn);
    // Drops whatever the base class connected from this button to the window, leaving BtnOkClick
    // as the one handler, which decides itself when the window closes.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TBrUpdateForm::BtnOkClick);

    AddReportLine(QString(), rsNormal);
    // Comes after the grid is built, since ShowBranches fills its cells straight from this list.
    Branches = ReadUpdateBranches(DataMod->IBTransaction);
    ShowBranches();
    resize(820, 615);
}

TBrUpdateForm::~TBrUpdateForm()
{
    // Runs while the busy flag is still raised; the flag is lowered last.
    if (m_prepared && BranchUpdatePendingPreparation())
        BranchUpdatePendingPreparation()(this);
    if (BranchUpdateBusyHook())
        BranchUpdateBusyHook()(false);
}

void TBrUpdateForm::ShowBranches()
{
    // Grid row and index in Branches are the same number, and the click handler and
    // ShowBranchState rely on that. Sorting the grid on its own would break the link.
    GridBranch->setRowCount(int(Branches.size()));
    for (int i = 0; i < Branches.size(); ++i) {
        const TBranchUpdateRow &row = Branches.at(i);
        GridBranch->setItem(i, bcNo, new QTableWidgetItem(QString::number(row.No)));
        GridBranch->setItem(i, bcCode, new QTableWidgetItem(row.Code));
        GridBranch->setItem(i, bcDesc, new QTableWidgetItem(row.Desc));
        GridBranch->setItem(i, bcDatabase, new QTableWidgetItem(row.Path));
        // The three icon cells need their items before ShowBranchState, which uses them without a
        // null check.
        for (int column : {bcEnable, bcConnect, bcStatus})
            GridBranch->setItem(i, column, new QTableWidgetItem);
        ShowBranchState(i);
    }
}

// A branch that is not chosen shows neither a connection nor a status mark, whatever C and S hold.
// The index must be a valid row with its items already created.
void TBrUpdateForm::ShowBranchState(int index)
{
    const TBranchUpdateRow &row = Branches.at(index);
    GridBranch->item(index, bcEnable)->setIcon(BranchStateIcon(row.Chosen ? TBranchStateImage::Chosen : TBranchStateImage::Off));
    GridBranch->item(index, bcConnect)->setIcon(row.Chosen ? StateIcon(row.C) : QIcon());
    GridBranch->item(index, bcStatus)->setIcon(row.Chosen ? StateIcon(row.S) : QIcon());
}

void TBrUpdateForm::allBranchCboxClick()
{
    // The box has already changed when clicked arrives, so isChecked is the new state. C and S are
    // left as they are.
    for (int i = 0; i < Branches.size(); ++i) {
        Branches[i].Chosen = allBranchCbox->isChecked();
        ShowBranchState(i);
    }
}

void TBrUpdateForm::GridBranchCellClick(int row, int column)
{
    // BtnOk doubles as the sign that no run has begun: BtnOkClick disables it and does not enable
    // it again, which freezes the choice of branches from then on.
    if (column != bcEnable || row < 0 || row >= Branches.size() || !BtnOk->isEnabled())
        return;
    TBranchUpdateRow &branch = Branches[row];
    branch.Chosen = !branch.Chosen;
    branch.C = 0;
    branch.S = 0;
    ShowBranchState(row);
    // The box above the grid is ticked exactly when no branch is left out.
    bool all = true;
    for (const TBranchUpdateRow &b : Branches)
        all = all && b.Chosen;
    allBranchCbox->setChecked(all);
}

QList<bool> TBrUpdateForm::ImportChecks() const
{
    return Checks(ImportBoxes);
}

QList<bool> TBrUpdateForm::ExportChecks() const
{
    return Checks(ExportBoxes);
}

void TBrUpdateForm::AddReportLine(const QString &text, int style)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
    format.setFontPointSize(style == rsStore ? 12 : 8);
    format.setFontWeight(style == rsNormal ? QFont::Normal : QFont::Bold);
    format.setFontUnderline(style == rsStore);
    format.setForeground(style == rsStore   ? QColor(128, 128, 128)
                         : style == rsError ? QColor(Qt::red)
                         : style == rsTable ? QColor(Qt::blue)
                                            : QColor(Qt::black));
    // A cursor of its own writes at the end of the document, so the user's selection and the
    // read-only setting do not matter. A new block is opened only when there is text already,
    // which avoids an empty first line.
    QTextCursor cursor(MemoReport->document());
    cursor.movePosition(QTextCursor::End);
    if (!MemoReport->document()->isEmpty())
        cursor.insertBlock();
    // Report texts may contain CRLF pairs, as the ones from BtnOkClick do; each pair becomes a
    // single line break.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.insertText(plain, format);
}

// The counterpart of ApplyScenario: a field added to one must be added to the other. Branches are
// stored by code and not by position, so with A and C chosen the text is "A,C".
TScenarioSettings TBrUpdateForm::CurrentScenario() const
{
    TScenarioSettings settings;
    settings.ImpCheck = ScenarioCheckText(ImportChecks());
    settings.ExpCheck = ScenarioCheckText(ExportChecks());
    QStringList branches;
    for (const TBranchUpdateRow &row : Branches)
        if (row.Chosen)
            branches.append(row.Code);
    settings.BranchCheck = branches.join(u',');
    settings.ImpFilters = ScenarioFilterText(Filters(Grid1));
    settings.ExpFilters = ScenarioFilterText(Filters(Grid2));
    // Takes the entry shown in the box, which can differ from ItemScenarioInForce after a scenario
    // with a lost code was loaded.
    settings.ItemScenario = ComboBox1->currentData().toString();
    settings.Commit = BuffNo->value();
    return settings;
}

void TBrUpdateForm::ApplyScenario(const TScenarioSettings &settings)
{
    SetChecks(ImportBoxes, settings.ImpCheck);
    SetChecks(ExportBoxes, settings.ExpCheck);
    // A store is chosen exactly when its code is in the list.
    const QStringList branches = settings.BranchCheck.split(u',');
    bool all = true;
    for (int i = 0; i < Branches.size(); ++i) {
        Branches[i].Chosen = branches.contains(Branches.at(i).Code);
        all = all && Branches.at(i).Chosen;
        ShowBranchState(i);
    }
    allBranchCbox->setChecked(all);
    SetFilters(Grid1, settings.ImpFilters);
    SetFilters(Grid2, settings.ExpFilters);
    // A scenario whose item-field code is gone shows "-" and leaves the one in force.
    const int item = ComboBox1->findData(settings.ItemScenario);
    ComboBox1->setCurrentIndex(item < 0 ? 0 : item);
    if (item >= 0)
        ItemScenarioInForce = settings.ItemScenario;
    // A commit value of 0, which LoadScenarioByCode also uses for a null column, keeps the present
    // interval. Larger values are held to the 10000 limit by the box.
    if (settings.Commit > 0)
        BuffNo->setValue(settings.Commit);
}

// Gives false both when the code does not exist and when the read fails, and RunScenario then
// starts no run. The code becomes the current one only after its settings were applied.
bool TBrUpdateForm::LoadScenarioByCode(const QString &code)
{
    try {
        auto rows = fb::SelectRows(DataMod->IBTransaction,
                                   QStringLiteral("SELECT SS_IMPCHECK, SS_EXPCHECK, SS_BRANCHCHECK, SS_IMPFILTERS, "
                                                  "SS_EXPFILTERS, SI_CODE, SS_COMMIT FROM SYNCHROSET WHERE SS_CODE = "
                                                  ":SS_CODE"),
                                   {{QStringLiteral("SS_CODE"), code}});
        if (!rows->next())
            return false;
        TScenarioSettings settings;
        settings.ImpCheck = rows->asString(0);
        settings.ExpCheck = rows->asString(1);
        settings.BranchCheck = rows->asString(2);
        settings.ImpFilters = rows->asString(3);
        settings.ExpFilters = rows->asString(4);
        settings.ItemScenario = rows->asString(5);
        settings.Commit = rows->isNull(6) ? 0 : int(rows->asInt64(6));
        ApplyScenario(settings);
        CurrentScenarioCode = code;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TBrUpdateForm::LoadBtnClick()
{
    // With no stored scenario there is nothing to pick from, so the dialog is not opened.
    if (!ScenariosExist(DataMod->IBTransaction))
        return;
    TSynchroSetLoadFrm dialog(this);
    if (dialog.exec() != mrOk)
        return;
    ApplyScenario(dialog.ReadScenario());
    CurrentScenarioCode = dialog.Code();
    setWindowTitle(tr("Ενημέρωση Υποκαταστημάτων - ") + dialog.Desc());
}

void TBrUpdateForm::SaveBtnClick()
{
    TSynchroSetSaveFrm dialog(CurrentScenarioCode, CurrentScenario(), this);
    dialog.ShowModalDialog();
    // An empty SavedCode means nothing was stored, so the current code and the title stay as they
    // were.
    if (dialog.SavedCode.isEmpty())
        return;
    CurrentScenarioCode = dialog.SavedCode;
    setWindowTitle(tr("Ενημέρωση Υποκαταστημάτων - ") + dialog.SavedDesc);
}

void TBrUpdateForm::ParamBtnClick()
{
    TBrUpdateImpParams dialog(this);
    // The hidden filter cell is the storage: the dialog is filled from its text and writes it back
    // on OK. A filter that is not empty also ticks the purchases step, while an empty one leaves
    // the tick alone.
    dialog.ParseSeriesFilter(Grid1->item(1, 3)->text());
    if (dialog.exec() != mrOk)
        return;
    Grid1->item(1, 3)->setText(dialog.BuildSeriesFilter());
    if (!Grid1->item(1, 3)->text().isEmpty())
        ImportBoxes.at(1)->setChecked(true);
}

void TBrUpdateForm::ExpParamBtnClick()
{
    // No export page has parameters: a row with a filter from a scenario is ticked.
    const int row = Grid2->currentRow();
    if (row >= 0 && row < ExportBoxes.size() && !Grid2->item(row, 3)->text().isEmpty())
        ExportBoxes.at(row)->setChecked(true);
}

void TBrUpdateForm::ComboBox1Change()
{
    ItemScenarioInForce = ComboBox1->currentData().toString();
}

void TBrUpdateForm::TraceBtnClick()
{
    // The trace rows are copied into a data set in memory because the print window takes a data
    // set. It is a local object and lives until this method returns.
    TdxMemData data;
    data.AddField(QStringLiteral("DATETIME"), ftDateTime).SetDisplayLabel(tr("Ημερομηνία"));
    data.AddField(QStringLiteral("STORE"), ftString, 39).SetDisplayLabel(tr("Κατάστημα"));
    data.AddField(QStringLiteral("COMMENT"), ftString, 63).SetDisplayLabel(tr("Αιτιολογία"));
    data.Open();
    for (const TBranchTraceRow &row : Trace) {
        data.Append();
        data.FieldByName(QStringLiteral("DATETIME")).SetAsDateTime(row.When);
        data.FieldByName(QStringLiteral("STORE")).SetAsString(row.Store);
        data.FieldByName(QStringLiteral("COMMENT")).SetAsString(row.Comment);
        data.Post();
    }
    // Appending leaves the last row current, so the data set is rewound before it is handed on.
    data.First();
    ShowPrintDestination(data, tr("Κατάσταση ελέγχου επικοινωνίας καταστημάτων"), this);
}

void TBrUpdateForm::ExtraBtnClick()
{
    TMultiSelector selector(this);
    selector.Items = {tr("Σειρές παραστατικών"), tr("Τρόποι τύποι πληρωμής"), tr("Κατηγορίες Πελατών")};
    QStringList chosen;
    // The chooser's positions are stored in Extras directly, with no mapping in between: 1 is the
    // first text in Items. Reordering the texts would therefore change what a number means.
    for (const int extra : Extras)
        chosen.append(QString::number(extra));
    selector.Selection = chosen.join(u',');
    if (!RunSelector(selector))
        return;
    Extras.clear();
    for (const QString &part : selector.Selection.split(u',', Qt::SkipEmptyParts)) {
        // Text that is not a number becomes 0. An entry is kept only if BranchExtraKey has a key
        // for its number.
        const int extra = part.trimmed().toInt();
        if (!BranchExtraKey(extra).isEmpty())
            Extras.append(extra);
    }
}

void TBrUpdateForm::showEvent(QShowEvent *event)
{
    T_ModalForm::showEvent(event);
    // A window can receive several show events, for instance after being hidden; the flag makes
    // the scenario start on the first one only.
    if (m_activated)
        return;
    m_activated = true;
    // A zero timer starts the run from the event loop, after this show event has been handled.
    if (!ScenarioCode.isEmpty())
        QTimer::singleShot(0, this, &TBrUpdateForm::RunScenario);
}

void TBrUpdateForm::RunScenario()
{
    // The window closes with mrOk whether or not the scenario could be loaded. The close is
    // queued, so it happens after this method has returned.
    if (LoadScenarioByCode(ScenarioCode))
        BtnOkClick();
    QMetaObject::invokeMethod(this, [this] { done(mrOk); }, Qt::QueuedConnection);
}

// Performs the one run this window allows: it locks the choices, fills a TBranchUpdateRun from
// them, runs it, and then shows the report in place of the branch grid. Everything the run needs
// must be set before run.Run, because the callbacks fire during that call.
void TBrUpdateForm::BtnOkClick()
{
    BtnOk->setEnabled(false);
    allBranchCbox->setEnabled(false);
    m_optionsScroll->hide();
    GridBranch->setColumnHidden(bcConnect, false);
    GridBranch->setColumnHidden(bcStatus, false);
    AddReportLine(QStringLiteral("Αποτελέσματα :\r\nΈναρξη επικοινωνίας ") + Clock().toString(QStringLiteral("(hh:mm:ss)")),
                  rsBold);
    // The question is put only to a user. In a scenario run the value stays false, because
    // RunScenario closes the window itself.
    bool closeAfter = false;
    if (ScenarioCode.isEmpty())
        closeAfter = AskQuestion(tr("Να κλείσει το παράθυρο μετά την ενημέρωση;"), QString(), mrYes) == mrYes;

    TBranchUpdateRun run;
    run.LocalPath = DataMod->DatabasePath;
    run.Main = &DataMod->IBTransaction;
    run.CommitEvery = BuffNo->value();
    run.Steps = BranchUpdateSteps(ImportChecks(), ExportChecks(), Extras);
    // The stored text is parsed and built again, so the run gets the filter in the form
    // BuildSeriesFilter writes and not the raw cell text.
    run.PurchaseFilter = BuildSeriesFilter(ParseSeriesFilter(Grid1->item(1, 3)->text()));
    run.InformBarcode = AppSettings().SynchroInformBarcode;
    run.Clock = Clock;
    // Copied so that the function below holds its own code and does not look at the window. The
    // rules themselves are read when the run asks for them.
    const QString itemScenario = ItemScenarioInForce;
    run.ItemFields = [itemScenario] {
        if (itemScenario.isEmpty())
            return TItemFieldSelection(QList<TFieldRec>{});
        return TItemFieldSelection(LoadItemFieldRules(DataMod->IBTransaction, itemScenario));
    };
    // Left unset when the hook is empty.
    if (BranchUpdatePendingPreparation())
        run.PrepareTransfers = [this] { BranchUpdatePendingPreparation()(this); };
    run.OnReport = [this](const QString &text, int style) { AddReportLine(text, style); };
    run.OnState = [this](const TBranchUpdateRow &row) {
        // The run works on its own copy of the rows, so the matching one is found by Id. Only the
        // two states are copied, which keeps the grid current while the run is still going.
        for (int i = 0; i < Branches.size(); ++i)
            if (Branches.at(i).Id == row.Id) {
                Branches[i].C = row.C;
                Branches[i].S = row.S;
                ShowBranchState(i);
            }
        // The run occupies this thread, so pending events are handled here to repaint the window.
        // User input is excluded, so clicks cannot reach the handlers in the middle of a run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Each engine gets a progress form of its own inside TopPanel, and OnEngineEnd deletes it
    // again.
    run.OnEngineStart = [this](TImpData &engine, const TBranchUpdateRow &row) {
        TopPanel->setFixedHeight(120);
        TopPanel->show();
        m_progress = new T_ReplicateForm(TopPanel);
        m_progress->setWindowTitle(tr("Ενημέρωση αρχείων: ") + row.Desc);
        TopPanel->layout()->addWidget(m_progress);
        m_progress->show();
        // The function is stored in the engine it refers to. The check on m_progress covers calls
        // after the form was deleted.
        engine.OnProgress = [this, &engine](int value, int count) {
            if (m_progress) {
                m_progress->LabelFile->setText(engine.GetTableCaption());
                m_progress->ShowProgress(value, count);
            }
        };
    };
    run.OnEngineEnd = [this] {
        delete m_progress;
        // Cleared at once, because OnProgress tests this pointer before using it.
        m_progress = nullptr;
    };

    // The run changes a copy, and Branches takes it over only when the run returns normally. After
    // an exception it still holds the states that arrived through OnState.
    QList<TBranchUpdateRow> rows = Branches;
    try {
        run.Run(rows);
    } catch (...) {
        // An aborted run still leaves its trace, in the window and in the trace file, before the
        // exception goes on to the caller.
        Trace = run.Trace;
        if (!Trace.isEmpty())
            WritePrivateTextFile(BranchTraceFileName(ProgramFolder(), Clock()), BranchTraceText(Trace), false);
        throw;
    }
    Branches = rows;
    // Both flags add up and are not reset here: once true they stay true, and the destructor
    // relies on m_prepared.
    Failed = Failed || run.Failed;
    m_prepared = m_prepared || run.PreparedTransfers;
    Trace = run.Trace;
    // A run without trace rows writes no file and shows no Trace button.
    if (!Trace.isEmpty()) {
        TopPanel->hide();
        TraceBtn->show();
        WritePrivateTextFile(BranchTraceFileName(ProgramFolder(), Clock()), BranchTraceText(Trace), false);
    }
    AddReportLine(QStringLiteral("\r\nΤερματισμός επικοινωνίας ") + Clock().toString(QStringLiteral("(hh:mm:ss)")), rsBold);
    GridBranch->hide();
    MemoReport->show();
    if (closeAfter) {
        // The report is written to a file when the window closes by itself, since the user then
        // has no time to read it on screen.
        WritePrivateTextFile(BranchReportFileName(ProgramFolder(), Clock()), MemoReport->toPlainText().toUtf8(), false);
        QMetaObject::invokeMethod(this, [this] { done(mrOk); }, Qt::QueuedConnection);
    }
}
