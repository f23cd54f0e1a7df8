#pragma once

#include "KindRegistry.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <set>

class T_ModalForm;
class T_TerminalDeviceDM;

// The parameter dialogs of the devices by parameter-form kind, the number each
// driver declares about itself. A dialog is created for its holder; the caller
// shows it modally and frees it.
using TParamFormRegistry = TKindRegistry<T_ModalForm, T_TerminalDeviceDM &>;

// The fiscal devices' dialogs, kinds 0 to 15 (0 the general station set-up form).
TParamFormRegistry &FiscalParamForms();
// The terminals' dialogs, kinds 0 to 6 (0 the general T_DevicePrm).
TParamFormRegistry &TerminalParamForms();

// The parameter-form kind of a fiscal model, from a driver created for the
// purpose; 0 when the model has no driver.
quint8 FiscalParamFormKind(qint32 modelCode);

// The dialog for a fiscal device holder by its model's parameter-form kind, or
// nullptr (no holder, a kind without dialog).
std::unique_ptr<T_ModalForm> CreateFiscalParamForm(T_TerminalDeviceDM *holder);
// The dialog for a terminal holder by the kind of its model, or nullptr (no
// holder, kinds 2, 3 and above 6, a kind without dialog).
std::unique_ptr<T_ModalForm> CreateTerminalParamForm(T_TerminalDeviceDM *holder);

// The fiscal models of the given device kinds (0 batch cash register, 1 on-line
// cash register, 2 fiscal printer), one line "code=model name" CR LF each,
// ordered by name regardless of case, then by code; models whose driver is not
// available are left out.
void BuildModelList(const std::set<int> &deviceKinds, QString &list);
