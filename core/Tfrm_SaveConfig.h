#pragma once
// Creates a new named layout configuration for the current user (the forms
// master's "Добавить"): the name is asked, GET_ID_CONFIG makes the configuration
// with a layout row per configurable form and the author's access, and the
// master's list is refreshed.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SaveConfig; }
namespace ado { class StoredProc; }

class Tfrm_SaveConfig : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SaveConfig(QWidget* Owner = nullptr);
    ~Tfrm_SaveConfig() override;
    void AddButtonClick();
    void CancelButtonClick();

    // GET_ID_CONFIG (ID_MANAGER, NAME_CONFIG); @RETURN_VALUE: the new configuration
    ado::StoredProc* ADOStoredProc1 = nullptr;
    // the id the last "Добавить" got (0: none)
    int NewConfigId = 0;
    std::unique_ptr<Ui::Tfrm_SaveConfig> ui;
};

extern Tfrm_SaveConfig* frm_SaveConfig;
