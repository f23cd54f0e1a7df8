/*
 * Edits the serial-port part of a terminal's settings and shows four answers of its running modem.
 * LoadParams fills the port controls from Device->Params; PCNameChanged builds the bytes back from
 * the controls, compares them and stores them when applying. Without a Device both do the base
 * class's work alone.
 */
#include "NetModPrm.h"

#include <devices/drivers/peripherals/modems/IntrNetModDm.h>
#include <devices/holders/T_TerminalDeviceDM.h>
#include <devices/station/Cash2FormWidgets_p.h>
#include <devices/station/models/TerminalPrmForms.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace NetModPrmForm {

// Entry i belongs to Answers[i], so the two arrays must stay equally long; the third edit shows
// answer 3, not 2.
constexpr std::array<int, 4> AnswerIndexes{0, 1, 3, 4};

} // namespace NetModPrmForm

TNetModPrm::TNetModPrm(QWidget *parent)
    : T_DevicePrm(parent)
    , Port(Cash2FormWidgets::MakePort(tr("Θύρα Επικοινωνίας"),
                    {QStringLiteral("POSComport"), QStringLiteral("POSBaud"), QStringLiteral("Parity"),
                     QStringLiteral("Data"), QStringLiteral("Stop")},
                    Cash2FormWidgets::TPortStyle::Device, false))
    , TestPage(new QWidget)
    , Button1(new QPushButton(tr("Δοκιμή")))
{
    setObjectName(QStringLiteral("TNetModPrm"));
    setWindowTitle(tr("Τερματικό Δικτύου"));
    auto *dataLayout = static_cast<QVBoxLayout *>(DataPage->layout());
    // Goes in before the layout's last item, which stays at the end: with three items the panel
    // gets index 2.
    dataLayout->insertWidget(dataLayout->count() - 1, Port.Panel);

    TestPage->setObjectName(QStringLiteral("TestPage"));
    auto *form = new QFormLayout(TestPage);
    for (size_t i = 0; i < Answers.size(); ++i) {
        Answers[i] = new QLineEdit;
        Answers[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        Answers[i]->setReadOnly(true);
        form->addRow(QStringLiteral("ATI%1").arg(NetModPrmForm::AnswerIndexes[i]), Answers[i]);
    }
    Button1->setObjectName(QStringLiteral("Button1"));
    form->addRow(QString(), Button1);
    PageControl->addTab(TestPage, tr("Έλεγχος"));
    connect(Button1, &QPushButton::clicked, this, &TNetModPrm::Button1Click);
    resize(480, 440);
}

bool TNetModPrm::SetDefaultParams()
{
    if (!T_DevicePrm::SetDefaultParams())
        return false;
    // Reloads the controls once the base class has succeeded, so they show the parameters now in
    // Device.
    LoadParams();
    return true;
}

void TNetModPrm::LoadParams()
{
    T_DevicePrm::LoadParams();
    if (!Device)
        return;
    LoadPortBytes(Port, Device->Params);
}

bool TNetModPrm::PCNameChanged(bool apply)
{
    if (!Device)
        return T_DevicePrm::PCNameChanged(apply);
    const QByteArray data = WithPortBytes(Port, Device->Params);
    // The base call stands first because || would skip it, and its work, once the port bytes
    // differ.
    const bool changed = T_DevicePrm::PCNameChanged(apply) || data != Device->Params;
    if (apply)
        Device->Params = data;
    return changed;
}

void TNetModPrm::Button1Click()
{
    // A driver of another class gives null here and clears the edits, as a missing one does.
    const auto *modem = Device ? qobject_cast<const TIntrNetModDm *>(Device->Driver.get()) : nullptr;
    for (size_t i = 0; i < Answers.size(); ++i)
        Answers[i]->setText(modem ? modem->GetAnswer(NetModPrmForm::AnswerIndexes[i]) : QString());
}
