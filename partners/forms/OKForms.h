#pragma once

class QDate;
class TFormRegistry;

// Registers the OK Markets windows by class name.
void RegisterOkMarketsForms(TFormRegistry &registry);

// The task timer's OK Markets jobs (a hidden dialog each, messages off): the
// sales of `from` up to before `to`, and the accounting export from `from` to
// `to`; true when sent.
bool OkMarketsSalesJob(const QDate &from, const QDate &to);
bool OkMarketsAccountingJob(const QDate &from, const QDate &to);
