#pragma once
// "ПРИМЕЧАНИЯ" of the task card: dated notes on the task. A note is added empty and
// typed in the list; every post stamps the last change; a note is deleted by its
// author or by a user who may edit the task.
#include "TaskCardPageBase.h"
#include <memory>

namespace Ui { class TTaskNotesPage; }
namespace ado { class DataSource; class Query; }
namespace grid { class BandedTableView; }
class QAction;

class TTaskNotesPage : public TTaskPageBase {
    Q_OBJECT
public:
    TTaskNotesPage(QWidget* Card, QWidget* Parent);
    ~TTaskNotesPage() override;

    void PageShown() override;
    void RowChanged() override;
    bool PostPending(QString& Error) override;

    void AddClick();       // "Добавить"
    void SaveClick();      // "Сохранить изменения", Enter in the list
    void RefreshClick();   // "Обновить"
    void DeleteClick();    // "Удалить"
    void ExportClick();    // "Экспорт списка"

    std::unique_ptr<Ui::TTaskNotesPage> ui;
    ado::Query* ADOQuery_prim = nullptr;
    ado::DataSource* DataSource_prim = nullptr;
    grid::BandedTableView* cxGridNotesDBBandedTableView1 = nullptr;
    QAction* dxBarButtonNotesAdd = nullptr;
    QAction* dxBarButtonNotesSave = nullptr;
    QAction* dxBarButtonNotesRefresh = nullptr;
    QAction* dxBarButtonNotesDelete = nullptr;
    QAction* dxBarButtonNotesExport = nullptr;

    // the stamp of a change: date and time as text, a blank, the user's name
    static QString ChangeStamp();

private:
    void OpenForTask();
    void Save();   // throws what the post throws
};
