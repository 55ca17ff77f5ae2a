#pragma once
// "МАСТЕР ФОРМ": the layout configurations the current user may use, the forms of the
// selected configuration (opened in design mode, reset to their built-in layout) and
// the users who have access to it with their rights. The form configurator and the
// save-configuration and access dialogs reach it through frm_FormConfigMaster while it
// is open.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_FormConfigMaster; }
namespace ado { class Command; class Query; class StoredProc; }
namespace grid { class Column; class Grid; class TableView; }

class Tfrm_FormConfigMaster : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_FormConfigMaster(QWidget* Owner = nullptr);
    ~Tfrm_FormConfigMaster() override;

    std::unique_ptr<Ui::Tfrm_FormConfigMaster> ui;

    // the user's configurations: ID, AUTHOR, NAME_CONFIG, IS_DEFAULT
    ado::Query* ADOQuery1 = nullptr;
    // the forms of the selected configuration (forms 12 and 13 left out)
    ado::Query* ADOQuery_SELECT_ALL_FORMS = nullptr;
    // the current user's own access row for the selected configuration
    ado::Query* ADOQuery_SELECT_CONFIG_PARAMS = nullptr;
    // the access list of the selected configuration, edited in place
    ado::Query* ADOQuery_SELECT_USER_ACCESS = nullptr;
    // the current user's default configurations
    ado::Query* ADOQuery_SELECT_DEFAULT_CONFIG = nullptr;
    ado::Command* ADOCommand_RESET_FORM_CONFIG = nullptr;
    ado::Command* ADOCommand_DEL_MANAGER_FORM_CONFIG = nullptr;
    ado::StoredProc* ADOStoredProc_DEL_CONFIG_GLOBAL = nullptr;

    grid::Grid* cxGridConfigs = nullptr;
    grid::TableView* FormConfigDBTableView = nullptr;
    grid::Grid* cxGridConfigForms = nullptr;
    grid::TableView* cxGridConfigFormsDBTableView1 = nullptr;
    grid::Grid* cxGridUserAccess = nullptr;
    grid::TableView* cxGridUserAccessDBTableView1 = nullptr;

    // the current user's rights on the selected configuration
    bool UserIsAdmin = false;
    bool UserCanEdit = false;

    // what the companions read: the selected configuration and layout row (0 / "" when none)
    int SelectedConfigId() const;
    QString SelectedConfigName() const;
    int SelectedFormId() const;
    int SelectedLayoutRowId() const;

public Q_SLOTS:
    void FormShow();
    void ADOQuery1AfterScroll();
    void ButtonEdit_findPropertiesChange();
    void AddConfigButtonClick();
    void dxBarButton1Click();          // "Сохранить" over the list: the edited name
    void RefreshConfigButtonClick();
    void DelConfigButtonClick();
    void EditFormButtonClick();
    void ResetFormButtonClick();
    void RefreshFormButtonClick();
    void AddUserButtonClick();
    void SaveUserButtonClick();
    void RefreshUserButtonClick();
    void DelUserButtonClick();
    void CloseButtonClick();
    // false keeps the window open
    bool FormCloseQuery();
    void FormClose();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void OpenConfigs();
    // the configuration list reopened on the same configuration; Reload: the selected
    // configuration's forms and access list are read again as well
    void ReopenConfigs(bool Reload);
    void ApplyRights();
    void AccessEditing(grid::Column* Column, bool& Allow);
    void AccessValueChanged(grid::Column* Column);
    void PostAccessRow();
    void PostConfigName();
    QString CurrentAccessValue(const char* Field) const;
    int ConfigAuthor() const;
    // the list as the server has it after a failed write, the failure said
    void ShowFailureAndReload(const std::exception& Error, ado::Query* List);

    bool m_shown = false;
    bool m_loading = false;      // moves of the list do not load the configuration
    bool m_closing = false;
    bool m_namePostQueued = false;   // Enter in the name editor: one post on the next turn
};

extern Tfrm_FormConfigMaster* frm_FormConfigMaster;
