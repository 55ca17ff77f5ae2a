#pragma once
// "ДОПОЛНИТЕЛЬНО" of the task card: the task's custom fields in one card, read from the
// task's own row, editable only when the user may edit the task.
#include "TaskCardPageBase.h"
#include <memory>

namespace Ui { class TTaskAddFieldsPage; }
namespace ado { class DataSource; class Query; }
namespace grid { class CardView; }
class QAction;

class TTaskAddFieldsPage : public TTaskPageBase {
    Q_OBJECT
public:
    TTaskAddFieldsPage(QWidget* Card, QWidget* Parent);
    ~TTaskAddFieldsPage() override;

    void CardShown() override;
    void PageShown() override;
    void RowChanged() override;
    bool PostPending(QString& Error) override;
    void PostClick();   // the navigator's post

    std::unique_ptr<Ui::TTaskAddFieldsPage> ui;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;
    ado::DataSource* DataSource_ADD_FIELD = nullptr;
    grid::CardView* GridDBCardView_ADD_FIELD = nullptr;
    QAction* cxDBNavigator1Post = nullptr;

protected:
    void ApplyEditable(bool Editable) override;

private:
    void OpenForTask();
    bool m_built = false;
};
