#pragma once
// "ФАЙЛЫ" of the task card: the files attached to the task, stored in the database by
// a background upload (one at a time per card), opened from their stored path, their
// folder opened, restored from the stored bytes, renamed and sent to the recycle bin.
#include "AttachmentUpload.h"
#include "TaskCardPageBase.h"
#include <memory>

namespace Ui { class TTaskFilesPage; }
namespace ado { class DataSource; class Query; }
namespace grid { class TableView; }
class QAction;
class QMenu;
class TFileDialog;

class TTaskFilesPage : public TTaskPageBase {
    Q_OBJECT
public:
    TTaskFilesPage(QWidget* Card, QWidget* Parent);
    ~TTaskFilesPage() override;

    void PageShown() override;
    void CardShown() override;

    void AttachClick();      // "Прикрепить"
    void OpenClick();        // "Открыть по ссылке"
    void FolderClick();      // "Открыть папку"
    void RestoreClick();     // "Восстановить на диск"
    void ColumnsClick();     // "Поля таблицы"
    void SaveClick();        // "Сохранить"
    void RefreshClick();     // "Обновить"
    void TrashClick();       // "В корзину"
    void ExportClick();      // "Экспорт списка"
    void GroupBoxClick();    // the last button: the grid's group-by box shown or hidden

    std::unique_ptr<Ui::TTaskFilesPage> ui;
    ado::Query* ADOQuery_files = nullptr;
    ado::DataSource* DataSource_files = nullptr;
    grid::TableView* cxGridFilesDBTableView1 = nullptr;
    TFileDialog* OpenDialog_ATTACH_FILE = nullptr;
    QMenu* PopupMenuFiles = nullptr;
    QAction* dxBarButtonAttach = nullptr;
    QAction* dxBarButtonOpen = nullptr;
    QAction* dxBarButtonFolder = nullptr;
    QAction* dxBarButtonRestore = nullptr;
    QAction* dxBarButtonColumns = nullptr;
    QAction* dxBarButtonSave = nullptr;
    QAction* dxBarButtonRefresh = nullptr;
    QAction* dxBarButtonTrash = nullptr;
    QAction* dxBarButtonExport = nullptr;
    QAction* dxBarButtonGroupBox = nullptr;

    // the card's one upload: UploadFilePath is the file being stored
    TWindowUpload Upload;

private:
    void OpenForTask(int Task);
    int FocusedKey();
    QString FocusedPath();
    int m_task = 0;   // the task the list was opened for
};
