/*
 * Moves device settings between dialog controls and the holder's parameter bytes in three layouts:
 * one byte per port list, a fixed 14-byte record and a settings text. LoadParams fills the
 * controls; PCNameChanged builds the new bytes from them, compares them with the stored ones and
 * writes them only when apply is set. SetDefaultParams reloads the controls after the inherited
 * defaults, and two of the dialogs then set m_defaults, which makes the next PCNameChanged report
 * a change.
 */
#include "TerminalPrmForms.h"

#include "ModelPictures.h"

#include <devices/station/AdvertiserPanel.h>
#include <devices/station/Cash2FormWidgets_p.h>
#include <devices/station/StationSettings.h>

#include <devices/holders/T_TerminalDeviceDM.h>

#include <core/text/codepages.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Cash2FormWidgets;
using StationSettings::ByteOfChoice;
using StationSettings::ChoiceOfByte;

namespace {

// Adds a widget to the first page, above its stretch.
void AddToDataPage(QWidget *page, QWidget *widget)
{
    // The page must have a QVBoxLayout whose last item is the stretch: with 3 items the widget
    // goes in at index 2 and the stretch moves to 3.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    layout->insertWidget(layout->count() - 1, widget);
}

void SelectByteAt(QComboBox *list, const QByteArray &data, int position)
{
    // A string too short for the position leaves the list's choice as it was.
    if (position < data.size())
        list->setCurrentIndex(ChoiceOfByte(quint8(data.at(position)), list->count()));
}

} // namespace

void LoadPortBytes(const TPortControls &port, const QByteArray &params)
{
    // The order of Lists() is the byte order, so list 0 takes byte 0; WithPortBytes relies on the
    // same order.
    const QList<QComboBox *> lists = port.Lists();
    for (int i = 0; i < lists.size(); ++i)
        SelectByteAt(lists.at(i), params, i);
}

QByteArray WithPortBytes(const TPortControls &port, const QByteArray &params)
{
    QByteArray data = params;
    const QList<QComboBox *> lists = port.Lists();
    // Makes each index used below valid. Bytes after the last list pass through unchanged.
    ModelBytes::Extend(data, int(lists.size()));
    for (int i = 0; i < lists.size(); ++i)
        data[i] = char(ByteOfChoice(lists.at(i)->currentIndex()));
    return data;
}

// -- Shelf labels --------------------------------------------------------------------

TELABELSEM30Prm::TELABELSEM30Prm(QWidget *parent)
    : T_DevicePrm(parent)
    , Port(MakePort(tr("Θύρα Επικοινωνίας"),
                    {QStringLiteral("ComPort"), QStringLiteral("BaudRate"), QStringLiteral("Parity"),
                     QStringLiteral("DataBits"), QStringLiteral("StopBits")},
                    TPortStyle::Device, false))
{
    setObjectName(QStringLiteral("TELABELSEM30Prm"));
    AddToDataPage(DataPage, Port.Panel);
    resize(480, 420);
}

bool TELABELSEM30Prm::SetDefaultParams()
{
    if (!T_DevicePrm::SetDefaultParams())
        return false;
    LoadParams();
    return true;
}

void TELABELSEM30Prm::LoadParams()
{
    T_DevicePrm::LoadParams();
    if (!Device)
        return;
    LoadPortBytes(Port, Device->Params);
}

bool TELABELSEM30Prm::PCNameChanged(bool apply)
{
    if (!Device)
        return T_DevicePrm::PCNameChanged(apply);
    const QByteArray data = WithPortBytes(Port, Device->Params);
    bool changed = T_DevicePrm::PCNameChanged(apply);
    // Strings of different length also differ: one shorter than the number of lists was extended
    // with zeros and counts as changed even if no choice was touched.
    changed = changed || data != Device->Params;
    if (apply)
        Device->Params = data;
    return changed;
}

// -- Price checker -------------------------------------------------------------------

namespace {

constexpr int PriceCheckerRecordSize = 14;
// The port field is a length byte at 8 and five characters at 9 to 13, which ends the record at 14
// bytes. Before it come byte 0, three sizes, three alignments and the T or F flag.
constexpr int PortOffset = 8;
constexpr int PortLength = 5;

} // namespace

TPriceChekerPrm::TPriceChekerPrm(QWidget *parent)
    : T_DevicePrm(parent)
    , ActiveMsgs(new QCheckBox(tr("Ενεργοποίηση ενδεικτικών μυνημάτων")))
    , StPort(new QLineEdit)
    , m_record(PriceCheckerRecordSize, '\0')
{
    setObjectName(QStringLiteral("TPriceChekerPrm"));
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    for (int line = 0; line < 3; ++line) {
        // The position in these lists is what gets stored, so reordering the texts would change
        // the meaning of saved records.
        SizeLine[size_t(line)] = List({tr("Κανονικό"), tr("Μεγάλο")}, QStringLiteral("SizeLine%1").arg(line + 1));
        AlignLine[size_t(line)] =
            List({tr("Αριστερά"), tr("Κεντρό"), tr("Δεξιά")}, QStringLiteral("AlignLine%1").arg(line + 1));
        auto *row = new QHBoxLayout;
        row->addWidget(SizeLine[size_t(line)]);
        row->addWidget(AlignLine[size_t(line)]);
        form->addRow(tr("Γραμμή %1").arg(line + 1), row);
    }
    ActiveMsgs->setObjectName(QStringLiteral("ActiveMsgs"));
    form->addRow(QString(), ActiveMsgs);
    form->addRow(QString(), new QLabel(tr("(Προσφορές , Πόντοι, Κάρτες Πελατών)")));
    StPort->setObjectName(QStringLiteral("StPort"));
    StPort->setMaxLength(PortLength);
    form->addRow(tr("Πόρτα"), StPort);
    AddToDataPage(DataPage, panel);
    resize(480, 440);
}

bool TPriceChekerPrm::SetDefaultParams()
{
    if (!T_DevicePrm::SetDefaultParams())
        return false;
    LoadParams();
    m_defaults = true;
    return true;
}

void TPriceChekerPrm::LoadParams()
{
    T_DevicePrm::LoadParams();
    if (!Device)
        return;
    const QByteArray &data = Device->Params;
    for (int line = 0; line < 3; ++line) {
        SelectByteAt(SizeLine[size_t(line)], data, 1 + line);
        SelectByteAt(AlignLine[size_t(line)], data, 4 + line);
    }
    if (data.size() > 7)
        ActiveMsgs->setChecked(data.at(7) == 'T');
    m_record.fill('\0', PriceCheckerRecordSize);
    // A string longer than the record is not copied, which leaves the port empty. Replacing equal
    // lengths keeps the record at 14 bytes, so the fixed indexes stay valid.
    if (!data.isEmpty() && data.size() <= PriceCheckerRecordSize)
        m_record.replace(0, data.size(), data);
    // The cast keeps a byte above 127 from turning negative, and the cap holds a stored 200 to 5
    // characters.
    const int length = qMin(int(quint8(m_record.at(PortOffset))), PortLength);
    StPort->setText(QString::fromLatin1(m_record.mid(PortOffset + 1, length)));
}

bool TPriceChekerPrm::PCNameChanged(bool apply)
{
    if (!Device)
        return T_DevicePrm::PCNameChanged(apply);
    QByteArray record(PriceCheckerRecordSize, '\0');
    // No control shows byte 0, so the loaded value is carried over.
    record[0] = m_record.at(0);
    for (int line = 0; line < 3; ++line) {
        record[1 + line] = char(ByteOfChoice(SizeLine[size_t(line)]->currentIndex()));
        record[4 + line] = char(ByteOfChoice(AlignLine[size_t(line)]->currentIndex()));
    }
    record[7] = ActiveMsgs->isChecked() ? 'T' : 'F';
    const QByteArray port = StPort->text().left(PortLength).toLatin1();
    record[PortOffset] = char(port.size());
    // Replaces as many bytes as it inserts: for the text 8080, byte 8 is 4, bytes 9 to 12 hold the
    // text and byte 13 stays zero.
    record.replace(PortOffset + 1, port.size(), port);
    bool changed = T_DevicePrm::PCNameChanged(apply);
    // Must be worked out before the write below, or the strings would match. m_defaults counts for
    // one call, whether that call applies or not.
    changed = changed || record != Device->Params || m_defaults;
    m_defaults = false;
    if (apply)
        Device->Params = record;
    return changed;
}

// -- Advertiser ----------------------------------------------------------------------

TAdvertiserParamForm::TAdvertiserParamForm(QWidget *parent) : T_DevicePrm(parent), Advertiser(new TAdvertiserPanel)
{
    setObjectName(QStringLiteral("TAdvertiserParamForm"));
    // The pages scroll when the dialog is smaller than they are.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("AdvertiserScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(Advertiser);
    AddToDataPage(DataPage, scroll);
    static_cast<QVBoxLayout *>(DataPage->layout())->setStretchFactor(scroll, 1);
    resize(620, 600);
}

std::vector<TSettingsField> TAdvertiserParamForm::fields()
{
    // The extra field goes after the panel's own; LoadParams reads with the panel's list alone.
    std::vector<TSettingsField> all = Advertiser->Fields();
    // The advertiser type: always 1, never read back.
    all.push_back({[] { return QStringLiteral("1"); }, [](StationSettings::TFieldReader &, int) { return true; }});
    return all;
}

QString TAdvertiserParamForm::SettingsText()
{
    return BuildSettingsText(fields());
}

bool TAdvertiserParamForm::SetDefaultParams()
{
    if (!T_DevicePrm::SetDefaultParams())
        return false;
    LoadParams();
    m_defaults = true;
    return true;
}

void TAdvertiserParamForm::LoadParams()
{
    T_DevicePrm::LoadParams();
    if (!Device)
        return;
    std::vector<TSettingsField> read = Advertiser->Fields();
    if (!LoadSettingsText(ConvertCodePage(Device->Params, CodePageNone), read))
        return;
    Advertiser->UpdateResolution();
    Advertiser->UpdatePictureSource();
}

bool TAdvertiserParamForm::PCNameChanged(bool apply)
{
    if (!Device)
        return T_DevicePrm::PCNameChanged(apply);
    // Uses the same code page as LoadParams, so stored and new bytes compare like for like.
    const QByteArray text = ConvertCodePage(SettingsText(), CodePageNone);
    bool changed = T_DevicePrm::PCNameChanged(apply);
    changed = changed || text != Device->Params || m_defaults;
    m_defaults = false;
    if (apply)
        Device->Params = text;
    return changed;
}
