/*
 * Shows the event log of the cash registers as it grows. TCaTraceForm lists the desks and passes
 * the chosen one to OpenTraceMonitor, which points a TTraceForm at that position. From then on
 * each timer tick rereads the log, newest event first, and fills two display lines, either from
 * that event or from an attached customer display. The checkbox and the slider control the timer,
 * and a click on a row stops it. TAutoRepairForm stands apart: it is a wait window shown while the
 * log is purged.
 */
#include "TraceForms.h"

#include "TraceLog.h"

#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/ui/CursorGuard.h>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Trace rows in the colour of their event: problems red and bold, receipt ends
// bold, unknown codes olive, voids, discounts, returns and coupons purple.
class TTraceRowDelegate final : public QStyledItemDelegate
{
public:
    TTraceRowDelegate(TFIBDataSet *trace, QObject *parent) : QStyledItemDelegate(parent), m_trace(trace) {}

protected:
    // The code is read from the dataset by row number, whichever column is being painted, so the
    // grid must show the rows in the order of the dataset. The base call comes first because it
    // fills the font and palette that are changed afterwards. Code 91 leaves the colour invalid
    // and so keeps the normal text colour.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int code = m_trace->ValueAt(index.row(), m_trace->FieldByName(u"TR_ID"_s)).toInt();
        QColor colour;
        if (code == 99) {
            colour = Qt::red;
            option->font.setBold(true);
        } else if (code == 91) {
            option->font.setBold(true);
        } else if (code == 98) {
            colour = QColor(0x80, 0x80, 0x00);
        } else if (code == 1 || code == 2 || code == 3 || code == 5) {
            colour = QColor(0x80, 0x00, 0x80);
        }
        if (colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }

private:
    TFIBDataSet *m_trace;
};

// The event codes as "key=text" lines for the look-up column.
QStringList EventCodeLines()
{
    QStringList lines;
    // A code that is not listed here has no key in the look-up, so its rows find no description
    // there.
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 90, 91, 92, 93, 97, 98, 99})
        lines << QString::number(code) + u'=' + TraceEventText(code);
    return lines;
}

// The fixed-pitch font lines up the characters of both rows; the zero that Line1 starts with is
// pushed to the right by spaces and depends on it.
QLineEdit *NewDisplayLine(QWidget *parent, const QString &name)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPixelSize(40);
    line->setFont(font);
    line->setStyleSheet(u"QLineEdit { color: #00c000; background: black; }"_s);
    line->setMinimumHeight(52);
    return line;
}

} // namespace

// Line1, Line2 and Traceon take DisplayPanel as their parent. Members are initialised in the order
// of their declaration, so DisplayPanel has to stay declared before them.
TTraceForm::TTraceForm(QWidget *parent)
    : T_BForm(parent)
    , TraceFDS(new TFIBDataSet(this))
    , TraceSource(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanMain))
    , DisplayPanel(new QWidget(PanMain))
    , Line1(NewDisplayLine(DisplayPanel, u"Line1"_s))
    , Line2(NewDisplayLine(DisplayPanel, u"Line2"_s))
    , Traceon(new QCheckBox(u"TraceOn"_s, DisplayPanel))
    , RxSlider1(new QSlider(Qt::Horizontal, PanMain))
    , Timer(new QTimer(this))
{
    setObjectName(u"TraceForm"_s);
    setWindowTitle(tr("Monitor"));
    auto *events = new TLookupDataSet(this);
    events->SetData(EventCodeLines());
    events->Open();
    TraceFDS->setObjectName(u"TraceFDS"_s);
    // Newest first, by the date index: the first screen is the latest events.
    TraceFDS->SetSelectSQL(u"SELECT * \nFROM TRACELOG\nWHERE TR_POS = :TR_POS\nORDER BY TR_DATE DESC\n"_s);
    TraceFDS->AddField(u"TR_POS"_s, ftInteger).SetVisible(false);
    TField &date = TraceFDS->AddField(u"TR_DATE"_s, ftDateTime);
    date.SetDisplayLabel(tr("Ημερομηνία"));
    date.SetRequired(true);
    TField &code = TraceFDS->AddField(u"TR_ID"_s, ftInteger);
    code.SetDisplayLabel(tr("ΚΚ"));
    code.SetVisible(false);
    TraceFDS->AddLookupField(u"TR_DESC"_s, ftString, 19, u"TR_ID"_s, events, u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Περιγραφή"));
    TraceFDS->AddField(u"TR_COMM"_s, ftString, 63).SetDisplayLabel(tr("Είδος / Αιτιολογία"));
    TField &quantity = TraceFDS->AddField(u"TR_QUANT"_s, ftBCD, 3);
    quantity.SetDisplayLabel(tr("Ποσότ"));
    quantity.SetDisplayFormat(u"0.###;0.###;#"_s);
    TField &value = TraceFDS->AddField(u"TR_VALUE"_s, ftBCD, 3);
    value.SetDisplayLabel(tr("Αξία"));
    value.SetDisplayFormat(u"0.00;0.00;#"_s);
    TraceSource->SetDataSet(TraceFDS);

    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(TraceSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetColumns({{u"TR_DATE"_s, tr("Ημερομηνία"), 140, true},
                         {u"TR_DESC"_s, tr("Περιγραφή"), 150, true},
                         {u"TR_COMM"_s, tr("Είδος / Αιτιολογία"), 260, true},
                         {u"TR_QUANT"_s, tr("Ποσότ"), 60, true},
                         {u"TR_VALUE"_s, tr("Αξία"), 70, true}});
    // A view does not take ownership of its delegate; the grid is given as parent so that the
    // delegate is deleted with it.
    DBGrid1->setItemDelegate(new TTraceRowDelegate(TraceFDS, DBGrid1));
    DBGrid1->setMinimumHeight(160);
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TTraceForm::DBGrid1CellClick);

    Line1->setText(u"                   0"_s);
    auto *panel = new QVBoxLayout(DisplayPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Line1);
    panel->addWidget(Line2);
    panel->addWidget(Traceon);
    connect(Traceon, &QCheckBox::clicked, this, &TTraceForm::TraceonCboxClick);

    RxSlider1->setObjectName(u"RxSlider1"_s);
    // The values are milliseconds and go to the timer as they are. The range is set before
    // valueChanged is connected, because it moves the slider from 0 up to 2000, which would
    // otherwise be reported as a change of interval.
    RxSlider1->setRange(2000, 15000);
    RxSlider1->setSingleStep(1000);
    RxSlider1->setPageStep(1000);
    connect(RxSlider1, &QSlider::valueChanged, this, &TTraceForm::RxSlider1Change);

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(DisplayPanel);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(RxSlider1);

    Timer->setInterval(5000);
    connect(Timer, &QTimer::timeout, this, &TTraceForm::TimerTimer);
    // Ticks arrive from here on but do nothing until OpenMonitor has given TR_POS a value.
    Timer->start();
}

TTraceForm::~TTraceForm() = default;

void TTraceForm::FormCreate()
{
    T_BForm::FormCreate();
    // Moves the slider from its lower limit to the interval in use; the signal this raises sets
    // the same interval again.
    RxSlider1->setValue(Timer->interval());
    applyLiveLayout();
}

// The position takes effect only when the query is opened again. The display lines are not touched
// here and follow at the next tick. An error of the query is not caught and reaches the caller.
void TTraceForm::OpenMonitor(qint32 posNumber, const QString &description)
{
    setWindowTitle(tr("Monitor:") + description);
    TraceFDS->Close();
    TraceFDS->Params().ParamByName(u"TR_POS"_s).SetAsInteger(posNumber);
    TraceFDS->Open();
}

// Ends on the newest row each time, so a row picked by the user keeps its place only because
// DBGrid1CellClick stops the timer. After a failed query the dataset may be closed, but the test
// at the start looks at the parameter and not at the dataset, so a later tick can open it again.
void TTraceForm::TimerTimer()
{
    if (m_refreshing || TraceFDS->Params().ParamByName(u"TR_POS"_s).Value().isNull())
        return;
    m_refreshing = true;
    TraceFDS->DisableControls();
    try {
        TraceFDS->Close();
        TraceFDS->Open();
        // The newest row leads; an empty log reads as a sale line of nothing.
        TraceFDS->First();
        const bool empty = TraceFDS->IsEmpty();
        // m_lines lives on from tick to tick and is passed in as the last event left it. It is
        // kept up to date even with a display attached, although the display's text is then the
        // one shown.
        UpdateTraceLines(m_lines, empty ? 0 : TraceFDS->FieldByName(u"TR_ID"_s).AsInteger(),
                         empty ? QString() : TraceFDS->FieldByName(u"TR_COMM"_s).AsString(),
                         empty ? 0.0 : TraceFDS->FieldByName(u"TR_QUANT"_s).AsFloat(),
                         empty ? 0.0 : TraceFDS->FieldByName(u"TR_VALUE"_s).AsFloat());
        Line1->setText(m_display ? m_display->LineText(1) : m_lines.Line1);
        Line2->setText(m_display ? m_display->LineText(2) : m_lines.Line2);
    } catch (const std::exception &) {
        // The next tick tries again.
    }
    TraceFDS->EnableControls();
    m_refreshing = false;
}

void TTraceForm::TraceonCboxClick()
{
    if (Traceon->isChecked())
        Timer->start();
    else
        Timer->stop();
    applyLiveLayout();
}

// setChecked does not emit clicked, so TraceonCboxClick does not run from here; the timer and the
// layout have to be dealt with directly.
void TTraceForm::DBGrid1CellClick()
{
    Traceon->setChecked(false);
    Timer->stop();
    applyLiveLayout();
}

// A running timer goes over to the new interval at once; a stopped one stays stopped and uses it
// at its next start.
void TTraceForm::RxSlider1Change(int value)
{
    Timer->setInterval(value);
}

void TTraceForm::ShowDisplayPanel()
{
    DisplayPanel->show();
}

// The text of the display appears with the next tick. A null display makes the lines follow the
// log again.
void TTraceForm::AttachDisplay(T_CustomerDisplayDM *display)
{
    m_display = display;
    ShowDisplayPanel();
}

void TTraceForm::applyLiveLayout()
{
    const bool live = Traceon->isChecked();
    RxSlider1->setVisible(live);
    SetClientSize(live ? QSize(668, 480) : QSize(668, 360));
}

TCaTraceForm::TCaTraceForm(QWidget *parent) : T_AuxForm(parent)
{
    setObjectName(u"CaTraceForm"_s);
    setWindowTitle(tr("Monitor Ταμειακών Συστημάτων"));
    DataTable->SetSelectSQL(u"SELECT *\nFROM CASH\nORDER BY /*ORD1*/ CA_NO\n"_s);
    DataTable->AddField(u"CA_ID"_s, ftInteger).SetVisible(false);
    DataTable->AddField(u"CA_NO"_s, ftInteger).SetDisplayLabel(tr("α/α"));
    DataTable->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Περιγραφή"));
    DataTable->AddField(u"CA_POS"_s, ftInteger).SetDisplayLabel(tr("ESN"));
    DataTable->AddField(u"CA_TRACE"_s, ftString, 1).SetVisible(false);
    DataTable
        ->AddLookupField(u"TRACE"_s, ftString, 10, u"CA_TRACE"_s, DataMod ? DataMod->YesNoLDS : nullptr, u"Key"_s,
                         u"Value"_s)
        .SetDisplayLabel(tr("Trace"));
    DataTable->Loaded();
    MasterGrid->SetColumns({{u"CA_NO"_s, tr("α/α"), 50, true},
                            {u"CA_DESC"_s, tr("Περιγραφή"), 180, true},
                            {u"CA_POS"_s, tr("ESN"), 80, true},
                            {u"TRACE"_s, tr("Trace"), 60, true}});
    MasterGrid->SetReadOnly(true);
    // Without this the handler of the base form would still answer the double click, besides the
    // monitor opened below.
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenMonitor(); });
    // The desks are only looked at here.
    TFormAction &action = FormAction();
    const auto refuse = [](bool &result) { result = false; };
    action.OnInsert = refuse;
    action.OnEdit = refuse;
    action.BeforeDelete = refuse;
}

TCaTraceForm::~TCaTraceForm() = default;

void TCaTraceForm::FormCreate()
{
    T_AuxForm::FormCreate();
}

TTraceForm *TCaTraceForm::OpenMonitor()
{
    if (!DataTable->Active() || DataTable->IsEmpty())
        return nullptr;
    return OpenTraceMonitor(DataTable->FieldByName(u"CA_POS"_s).AsInteger(),
                            DataTable->FieldByName(u"CA_DESC"_s).AsString());
}

TTraceForm *OpenTraceMonitor(qint32 posNumber, const QString &description)
{
    // The cast gives null both when the registry returns no form and when it returns one of
    // another class; a window without a parent is then created and shown here.
    auto *form = qobject_cast<TTraceForm *>(FormRegistry().OpenChild(u"TTraceForm"_s, 0));
    if (!form) {
        form = new TTraceForm;
        form->show();
    }
    form->OpenMonitor(posNumber, description);
    return form;
}

TAutoRepairForm::TAutoRepairForm(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(u"AutoRepairForm"_s);
    setWindowTitle(tr("Διαδικασία Συντήρησης Βάσης Δεδομένων"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(tr("Παρακαλώ περιμένετε ..."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    resize(360, 100);
}

bool TAutoRepairForm::PurgeTraceLog()
{
    // Subtracts the centre of the window from the centre of the usable screen. On 1920 x 1080 a
    // window of 360 x 100 goes to (959 - 179, 539 - 49) = (780, 490).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // The purge blocks the event loop, so pending events are handled now; otherwise the window
    // could stay unpainted until the work is over.
    QApplication::processEvents();
    bool purged = false;
    {
        TCursorGuard hourglass;
        if (DataMod) {
            fb::Transaction transaction(&DataMod->IBase);
            // The purge reads the latest committed rows without being held up by uncommitted
            // changes, and waits for a row that another transaction has locked instead of failing
            // at once.
            transaction.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
            // The leading :: is needed because the method has the same name as the function and
            // hides it. Without DataMod this is not reached and the result stays false.
            purged = ::PurgeTraceLog(transaction, GetTraceLogDays(), QDateTime::currentDateTime());
        }
    }
    hide();
    return purged;
}
