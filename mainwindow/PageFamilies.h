#pragma once
// The handler families that every list page of the main window repeats: the edit
// check before a cell is edited (with the page's read-only indicator), the reload that
// returns to the current row, ticking and clearing the whole list, sending one row or
// all ticked rows to the recycle bin, the keyword search with its strip, and the
// colour markers. Each family is one routine of Tfrm_MainWindow over a page
// description; a page's members are thin handlers that call the routine with their
// page:
//
//     void Tfrm_MainWindow::BarButton_trash5Click() { SendRowToTrash(PageOf(TPageId::Finance)); }
//
// A page issue adds its members by giving its page an id, filling its description in
// BuildPageFamilies (Tfrm_MainWindow_PageFamilies.cpp), and writing its handlers the
// same way. A field a page leaves empty switches off what needs it.
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QWidget;
class TBarStaticItem;
class Tfrm_MainWindow;
namespace ado { class DataSet; class Query; }
namespace grid { class TableView; }

enum class TPageId {
    Companies,          // counterparties
    Tasks,
    Deals,
    Projects,
    ProjectParameters,  // the parameters under each project (and the steps grid's unshown twin)
    ProjectSteps,
    Documents,
    AttachedFiles,
    Finance,
    StockDocuments,
    StockGoods,         // the goods lines of the stock documents
    Mailings,
};

struct TPageDescription {
    using Command = void (Tfrm_MainWindow::*)();

    int ModuleId = -1;                  // rights, recycle bin (ModuleId of the system)
    ado::Query* List = nullptr;         // the page's list dataset
    grid::TableView* View = nullptr;    // the view that shows it
    QString Table;                      // the entity table: ticks and markers are written there
    QString KeyField;                   // the key of the table, a field of the list
    QString KeyColumn;                  // the view's column bound to the key
    QString CompanyColumn;              // the view's column bound to ID_COMPANY

    // --- edit check ---
    QString CheckColumn;                // the tick column (ID_CH): any user may tick any row
    QString PublicColumn;               // a row whose cell here is 'True' is open to everyone
    // Where a detail level reads its ids: ID_COMPANY, and RecordField (when set), of the
    // current row of this list, instead of the view's columns.
    ado::DataSet* MasterList = nullptr;
    QString RecordField;
    TBarStaticItem* Indicator = nullptr;   // the page's read-only indicator

    // the reload that keeps the current row, run after ticking the list and clearing
    // the user's markers
    Command Reload = nullptr;

    // --- recycle bin ---
    QString TrashRefusal = QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.");

    // --- keyword search ---
    int SearchKind = 0;                 // the search window's kind
    QWidget* SearchPanel = nullptr;     // the strip shown while a search is in force
    QLabel* SearchLabel = nullptr;      // the searched column's caption
    QCheckBox* SearchCheckBox = nullptr;   // "Отменить условия поиска"
    Command ListReload = nullptr;       // the list built again without the search
    ado::Query* DetailList = nullptr;   // searched with it (the stock documents' goods lines)
    grid::TableView* DetailView = nullptr;

    // --- page commands: save, export, columns, keys, card ---
    QAction* SaveButton = nullptr;      // "Сохранить"/"СОХРАНИТЬ": enabled while the list is edited
    Command Save = nullptr;             // the page's save (Enter in a cell editor)
    bool SaveOnlyModified = false;      // the post only when the list was modified (counterparties)
    bool SaveCancelDisables = true;     // AfterCancel disables the save button too
    QString SaveFailure = QStringLiteral("Ошибка  сохранения: ");
    QString ExportFileName;             // "Экспорт таблицы": the file offered
    QString ListCaption;                // "Выбрать поля": the list's name in the chooser
    bool ChooserGuarded = true;         // a failure to open the chooser is said
    Command Card = nullptr;             // "Подробнее": the row's card
    Command Add = nullptr;              // "Добавить"
    Command Trash = nullptr;            // "В корзину" (Delete, while TrashButton is enabled)
    QAction* TrashButton = nullptr;
    bool BrowseKeys = true;             // Enter, Delete, Insert and F5 while browsing the view

    // --- colour markers ---
    QString MarkerColumn;               // the view's column bound to MARKER_ON
    QString ColourColumn;               // the view's column of the marking user's colour
    QString MarkerKeyField;             // the key the marker is written by (empty: KeyField)
};
