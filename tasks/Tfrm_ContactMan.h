#pragma once
// "Контактные лица": the contact persons of one counterparty, a row per phone. The
// caller binds ADOQuery1 to its own counterparty source (CallerDataSource, or the
// query's "DataSource" property): id_company is its current ID_COMPANY. "Добавить"
// opens the new-person dialog, "Подробнее" (ToolButton2) the person's card, "Выбрать"
// (ToolButton1) writes the name into TargetField when PickIntoField is 1.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ContactMan; }
namespace ado { class DataSource; class Query; }
namespace grid { class TableView; }
class QAction;
class QLabel;
class QToolBar;

class Tfrm_ContactMan : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int PickIntoField MEMBER PickIntoField)
    Q_PROPERTY(QString TargetField MEMBER TargetField)
    Q_PROPERTY(QObject* TargetFieldDataSet MEMBER TargetFieldDataSet)
    Q_PROPERTY(QObject* CallerDataSource MEMBER CallerDataSource)
public:
    explicit Tfrm_ContactMan(QWidget* Owner = nullptr);
    ~Tfrm_ContactMan() override;

    int PickIntoField = 0;
    QString TargetField;                   // a field of TargetFieldDataSet, already in edit
    QObject* TargetFieldDataSet = nullptr;
    QObject* CallerDataSource = nullptr;   // an ado::DataSource over the caller's counterparty

    std::unique_ptr<Ui::Tfrm_ContactMan> ui;
    ado::Query* ADOQuery1 = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QToolBar* dxBarManager1Bar1 = nullptr;   // "Управление списком"
    QAction* dxBarButtonAdd = nullptr;
    QAction* ToolButton2 = nullptr;          // "Подробнее"
    QAction* dxBarButtonRefresh = nullptr;
    QLabel* Label_empty = nullptr;

public Q_SLOTS:
    void AddClick();
    void DetailsClick();
    void RefreshClick();
    void ChooseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void UpdateEmptyText();
    int CurrentInt(const char* Field) const;
};

extern Tfrm_ContactMan* frm_ContactMan;
