#pragma once
// The goods catalogue "Справочник товаров": the tree of goods groups on the left, the
// goods of the current group (at most 1000) with their remains and reserves on the
// right, a keyword search over every group, the group and goods commands, and the
// choice panel of the pick modes.
//
// Caller protocol: PickGoodsFromCatalogue (stock::InstallGoodsCatalogue) creates it with
// no owner, sets PickMode and the target fields, shows it modally and deletes it.
// Construction, show, the datasets, "Остаток" and the search are here; the commands of
// the groups and the goods in Tfrm_ListTovar_Commands.cpp.
#include "ado/Decimal.h"
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_ListTovar; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Column; class DBTreeList; class Grid; class TableView; }
class QAction;
class QMenu;
class Tfrm_StockDocCard;

class Tfrm_ListTovar : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QObject* TargetQuery READ targetQuery WRITE setTargetQuery)
    Q_PROPERTY(int TargetId MEMBER TargetId)
    Q_PROPERTY(QObject* CallerCard READ callerCard WRITE setCallerCard)
    Q_PROPERTY(int TargetLineId MEMBER TargetLineId)
public:
    explicit Tfrm_ListTovar(QWidget* Owner = nullptr);
    ~Tfrm_ListTovar() override;
    std::unique_ptr<Ui::Tfrm_ListTovar> ui;

    // --- public fields, set by PickGoodsFromCatalogue ---
    int PickMode = 0;                  // 0: the plain catalogue
    QPointer<ado::DataSet> TargetQuery;
    int TargetId = 0;
    QPointer<QWidget> CallerCard;
    int TargetLineId = 0;
    // the goods list's text as built, kept at show; the search and its reset start from it
    QString BaseGoodsSql;

    // --- components ---
    ado::Query* ADOQueryTovarGroup = nullptr;
    ado::Query* ADOQueryTovar = nullptr;
    ado::DataSource* DataSourceTovar = nullptr;
    ado::Query* ADOQuery1 = nullptr;                  // the remains of the group's goods
    ado::Query* ADOQueryCount = nullptr;
    ado::Query* ADOQueryNDS = nullptr;
    ado::Query* ADOQueryActiveCurrency = nullptr;
    ado::Query* ADOQueryGoodType = nullptr;
    ado::Query* ADOQueryCheckTovarBeforeDelete = nullptr;
    ado::Query* ADOQuery_Composition = nullptr;      // the components of the goods picked for a stock document
    grid::DBTreeList* cxDBTreeList1 = nullptr;
    grid::Grid* cxGridItems = nullptr;
    grid::TableView* cxGridItemsDBTableView = nullptr;
    grid::Column* cxGridItemsDBTableViewREMAINS = nullptr;   // "Остаток"
    QAction* dxBarButtonAddMainRow = nullptr;        // "Раздел"
    QAction* dxBarButtonAddChildRow = nullptr;       // "Подраздел"
    QAction* dxBarButtonSelectFields = nullptr;      // "Выбрать поля таблицы"
    QAction* dxBarButtonCreateField = nullptr;       // "Создать новое"
    QAction* dxBarButtonMarkAll = nullptr;           // "Отметить список"
    QAction* dxBarButtonUnmarkAll = nullptr;         // "Снять отметки"
    QAction* dxBarButtonMoveMarked = nullptr;        // "Переместить в группу" of "Отметки"
    QAction* dxBarButtonDeleteMarked = nullptr;      // "Удалить все выделенные"
    QMenu* PopupMenuGroups = nullptr;
    QMenu* PopupMenuGoods = nullptr;

    static const QString GridRegistryKey;            // "SOFTWARE\Quillary CRM\DBGridFields\14"
    static const QString GridViewName;               // "MainGrid14_ver70"
    static constexpr int TopRows = 1000;

    void FormShow();
    bool FormCloseQuery();
    // the text of "Остаток" of a record of the goods list ("" when it has no good)
    QString RemainsText(int Record) const;
    // the goods list is showing a keyword search (not following the tree)
    bool Searching() const { return m_searching; }

    // --- the search ---
    void SearchClick();

    // --- groups (Tfrm_ListTovar_Commands.cpp) ---
    void AddSectionClick();                 // "Раздел"
    void AddSubsectionClick();              // "Подраздел"
    void SaveGroupClick();                  // "Сохранить" of the groups
    void RefreshGroupsClick();              // "Обновить" of the groups
    void DeleteGroupClick();                // "Удалить" of the groups
    void ReloadGroupTree(int GroupId);
    // --- goods ---
    void AddGoodClick();                    // "Добавить"
    void CardClick();                       // "Подробнее"
    void RefreshGoodsClick();               // "Обновить"
    void SaveGoodsClick();                  // "Сохранить"
    void DeleteGoodClick();                 // "Удалить"
    void DeleteMarkedClick();               // "Удалить все выделенные"
    void MoveGoodClick();                   // "Переместить в группу"
    void MoveMarkedClick();                 // "Переместить в группу" of "Отметки"
    void FindGroupClick();                  // "Найти в группе"
    void UnitButtonClick();                 // the unit column's button
    void SelectFieldsClick();               // "Выбрать поля таблицы"
    void CreateFieldClick();                // "Создать новое"
    void ExportClick();                     // "Экспорт"
    void MarkAllClick(bool Marked);         // "Отметить список" / "Снять отметки"
    void ChooseClick();                     // "Выбрать"
    void AddCheckedClick();                 // "Добавить" of the choice panel
    // the picked goods into the caller's target (the pick modes, Tfrm_ListTovar_Pick.cpp)
    void AddCheckedGoodsToTarget();
    // a line of the good in the card's stock document (a component under ParentId, a
    // null ParentId for a good of its own); returns the new line's key, errors reach the
    // caller
    int AddGoodToStockDocument(int GoodId, Tfrm_StockDocCard* Card, const QVariant& Qnt, const QVariant& ParentId);
    // whether the good may be deleted; a refusal goes to Refusals (when given) and to the
    // message window (when ShowRefusal)
    bool CheckGoodsBeforeDelete(int GoodId, bool ShowRefusal, const QString& Name, QStringList* Refusals);
    // the goods of the records into another group, chosen in the group picker
    void MoveCheckedGoodsToGroup(const QList<int>& Records);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* targetQuery() const;
    void setTargetQuery(QObject* Query);
    QObject* callerCard() const;
    void setCallerCard(QObject* Card);

    void BuildDataSets();
    void BuildTree();
    void BuildGrid();
    void BuildCommands();
    void ApplyRights();
    // the current group's key (0 when none)
    int CurrentGroupId() const;
    // the goods list and the remains for a group (or -1 with the search condition)
    void OpenGoods(int GroupId, const QString& Keyword);
    void OpenRemains(int GroupId);
    void GroupMoved();
    bool PostPending();
    void SortTree();
    // a group row under Parent, stored at once; a failure said after FailureText
    void AddGroupRow(const QVariant& Parent, const QString& FailureText);
    // --- the pick modes (Tfrm_ListTovar_Pick.cpp) ---
    // the records to add: the marked ones, else the focused one (none: empty)
    QList<int> PickedRecords() const;
    int FocusedPickRecord() const;                          // -1: no focused good
    QVariant PickedValue(int Record, const QString& Field) const;
    bool SaleEmbargo(int Record) const;
    void AddToProject(const QList<int>& Records);           // mode 1
    void ReplaceProjectLine(int Record);                    // mode 2
    void AddToDocument(const QList<int>& Records);          // mode 3
    void ReplaceDocumentLine(int Record);                   // mode 4
    void AddToStockDocument(const QList<int>& Records);     // mode 5
    void AddToComposition(const QList<int>& Records);       // mode 10

    bool m_shown = false;
    bool m_closed = false;
    bool m_searching = false;
    bool m_resorting = false;
    bool m_inDoubleClick = false;
    bool m_canEdit = false;
    int m_goodsGroup = 0;                  // the group the goods list was opened for
    QString m_keyword;
    QHash<int, ado::Decimal> m_remains;    // REMAINS_TOVAR of ADOQuery1 by ID_TOVAR
};

extern Tfrm_ListTovar* frm_ListTovar;

namespace stock {
// PickGoodsFromCatalogue of the neighbour services and the catalogue's creation hook
void InstallGoodsCatalogue();
}
