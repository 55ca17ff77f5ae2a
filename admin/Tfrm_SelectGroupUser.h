#pragma once
// "Классификаторы группы пользователей": the user groups, named and described in
// place; a group is added through the new-group dialog, deleted with its own rights
// rows, and handed to the rights editor.
#include <QDialog>
#include <memory>

class QMenu;
namespace Ui { class Tfrm_SelectGroupUser; }
namespace ado { class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_SelectGroupUser : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SelectGroupUser(QWidget* Owner = nullptr);
    ~Tfrm_SelectGroupUser() override;

    std::unique_ptr<Ui::Tfrm_SelectGroupUser> ui;
    ado::Query* ADOQuery1 = nullptr;             // every group (ID_GROUP, DISCRIPT_GROUP1, DISCRIPT_GROUP2)
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;                 // the grid's menu: the toolbar's five commands

    // the groups read again, standing on Key when it is there
    void OpenGroups(int Key = 0);
    // ID_GROUP of the focused row, 0 when none
    int CurrentGroupId() const;

public Q_SLOTS:
    void FormShow();
    void dxBarButtonAddClick();      // "Добавить"
    void dxBarButtonRightsClick();   // "Уровень доступа", a double click on the grid
    void dxBarButtonSaveClick();     // "Сохранить"
    void dxBarButtonRefreshClick();  // "Обновить"
    void dxBarButtonDeleteClick();   // "Удалить"
    void ButtonEdit_findChange();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    // posts a pending edit; false (and said why) when it could not be written
    bool PostEdit();
    bool m_refused = false;
};

extern Tfrm_SelectGroupUser* frm_SelectGroupUser;
