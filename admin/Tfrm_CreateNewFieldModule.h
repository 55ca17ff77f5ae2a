#pragma once
// "Добавление дополнительного информационного поля в модуль данных": a new custom
// field of a module. The database adds the column ADD_<technical name> to the module's
// table for a user whose right it checks, and the field is registered in the same
// transaction: a field is registered exactly when its column exists. The new field
// shows in the other windows after the program restarts.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_CreateNewFieldModule; }
namespace ado { class Query; }
namespace grid { class ButtonEditor; }

class Tfrm_CreateNewFieldModule : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ModuleId MEMBER ModuleId)
public:
    explicit Tfrm_CreateNewFieldModule(QWidget* Owner = nullptr);
    ~Tfrm_CreateNewFieldModule() override;

    // the caller's module, preselected
    int ModuleId = 0;

    std::unique_ptr<Ui::Tfrm_CreateNewFieldModule> ui;
    grid::ButtonEditor* DBButtonEdit_spr = nullptr;   // the chosen list's name; clear, choose
    ado::Query* ADOQuery_spr = nullptr;               // SETTING_LIST_SPR by :ID, the chosen list

    // whether the type text is one of the text types (the only ones with a length and a list)
    static bool IsTextType(const QString& TypeText);
    // the chosen list's ID, 0 when none
    int ChosenListId() const;

public Q_SLOTS:
    void FormShow();
    void ComboBox_typeChange();
    void ComboBox_module_nameChange();
    void DBButtonEdit_sprButtonClick(int Index);   // 0 clears the choice, 1 opens the list picker
    void cxButton_createClick();                   // "Создать"

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ImageCheck();
    void DropList();
    void ShowChosenList();
    // the steps of "Создать"; false when one refused (and said why)
    bool CreateField();
    bool m_shown = false;
};

extern Tfrm_CreateNewFieldModule* frm_CreateNewFieldModule;
