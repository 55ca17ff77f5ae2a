#pragma once
// The reference lists: in administration mode the extra lists administrators made, in
// pick mode every list, one of which is chosen for a custom field. A list's values are
// edited in the values window; its registry row ("Категория" in place, the rest in the
// parameters window) is stamped with who changed it and when.
#include <QDialog>
#include <QPointer>
#include <memory>

class QMenu;
namespace Ui { class Tfrm_AdminAddSpr; }
namespace ado { class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_AdminAddSpr : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Mode MEMBER Mode)
    Q_PROPERTY(QObject* TargetQuery READ targetQuery WRITE setTargetQuery)
public:
    explicit Tfrm_AdminAddSpr(QWidget* Owner = nullptr);
    ~Tfrm_AdminAddSpr() override;

    // 1: pick a list (every list); 2: administration (the extra lists, DEFAULT_SPR 2)
    int Mode = 2;
    // pick mode: a query with a parameter ID, reopened on the chosen list by "Выбрать"
    QPointer<ado::Query> TargetQuery;

    std::unique_ptr<Ui::Tfrm_AdminAddSpr> ui;
    ado::Query* ADOQuery1 = nullptr;   // SETTING_LIST_SPR, every row; the mode filters the loaded rows
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBBandedTableView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;       // the toolbar's commands but the group-by panel

    QObject* targetQuery() const;
    void setTargetQuery(QObject* Query);

    // ID of the current row, 0 when none is shown
    int CurrentListId() const;
    // the rows shown: the mode's own, and those whose name holds the search text
    void ApplyFilter();

public Q_SLOTS:
    void FormShow();
    void dxBarButtonCreateClick();      // "Создать новый"
    void dxBarButtonOpenClick();        // "Открыть", a double click on a cell
    void dxBarButtonSettingsClick();    // "Изменить настройки"
    void dxBarButtonGroupPanelClick();  // "Панель группировки"
    void dxBarButtonRefreshClick();     // "Обновить"
    void ToolButton1Click();            // "Выбрать"
    void ButtonEdit_findChange();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void OpenList();
    // posts a pending edit of the current row; false (and said why) when it failed
    bool PostEdit();
    bool m_shown = false;
};

extern Tfrm_AdminAddSpr* frm_AdminAddSpr;
