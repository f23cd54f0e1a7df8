#pragma once

class QDate;
class TFormRegistry;

// The windows of the ZUV bridge: "Παράμετροι Αριστα", "Ενημέρωση ειδών Άριστα"
// and "Ενημέρωση πωλήσεων Άριστα".
void RegisterZuvForms(TFormRegistry &registry);

// The task timer's ZUV jobs: the item export of the day on a hidden export
// window, and the sales import on a hidden import window without messages.
void RunZuvItemsJob(const QDate &day);
void RunZuvSalesJob();
