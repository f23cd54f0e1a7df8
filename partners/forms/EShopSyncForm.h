#pragma once

#include <core/forms/BForm.h>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QMenu;
class QModelIndex;
class QTableView;
class TEShopLink;
class TEShopListModel;

// "Ενημέρωση Magento": the four tasks of the e-shop link. The first press of OK
// fetches the chosen task's list; later presses store or send what was fetched,
// each after a question.
class TMagentoForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMagentoForm(QWidget *parent = nullptr);
    ~TMagentoForm() override;

    enum TTask { SendItems = 0, GetItems = 1, GetOrders = 2, GetStock = 3 };

    void BtnOkClick();
    void RadioGroup1Click();
    void Delete1Click();
    void DBGridDblClick(const QModelIndex &index);

    TEShopLink &Link() { return *m_link; }
    // Shows the list of the current choice again (after a task changed it).
    void RefreshList();

    QGroupBox *RadioGroup1;
    QButtonGroup *Tasks;
    QTableView *DBGrid;
    QMenu *PopupMenu1;
    QAction *Delete1;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // Runs a task with the hourglass; an error ends it with its message.
    template <typename Task> bool RunTask(Task task);
    void ShowFailedOrders();

    std::unique_ptr<TEShopLink> m_link;
    TEShopListModel *m_model;
    bool m_itemsFetched = false;
    bool m_ordersFetched = false;
    bool m_itemsToSend = false;
    bool m_firstPress = false;
};
