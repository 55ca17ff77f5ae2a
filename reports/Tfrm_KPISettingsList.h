#pragma once
// "Ключевые показатели эффективности": the KPI profiles. Each opens in the card
// "Конфигуратор KPI" over this list's dataset. Adding, deleting and opening profiles
// need the general right KPI_EDIT; without it the list is read-only under a banner.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_KPISettingsList; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
class QMenu;

class Tfrm_KPISettingsList : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_KPISettingsList(QWidget* Owner = nullptr);
    ~Tfrm_KPISettingsList() override;
    std::unique_ptr<Ui::Tfrm_KPISettingsList> ui;

    ado::Query* ADOQueryKPI;          // the profiles, with the names of their creator and updater
    ado::DataSource* DataSourceKPI;
    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;
    QMenu* PopupMenu1;                // "Добавить", "Подробнее", "Удалить"

    // the list's own notifications of the profile dataset (the card takes them over
    // while it is open and gives them back when it closes)
    void ADOQueryKPIAfterEdit();
    void ADOQueryKPIAfterPost();

public Q_SLOTS:
    void FormShow();
    void dxBarButtonAddClick();       // "Добавить"
    void dxBarButtonDetailsClick();   // "Подробнее"
    void dxBarButtonRefreshClick();   // "Обновить"
    void dxBarButtonSaveClick();      // "Сохранить"
    void dxBarButtonDeleteClick();    // "Удалить"

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    // the card over the current row (inserted or existing); then the list read again
    void OpenCard(const QString& Failure);
    void Reload(int KeepKey);
    bool m_shown = false;
    bool m_closing = false;
};

extern Tfrm_KPISettingsList* frm_KPISettingsList;
