#pragma once
// "Ответственные": the users of the tasks page's scheduler, a line each in the
// scheduler's order, ticked while the user's column shows. Ticking or unticking a line
// shows or hides that column at once; nothing is stored.
//
// Use: create with no owner into frm_SelectVisibleManagerSchluder, set
// cxSchedulerDBStorage1 to the scheduler's storage, show modally, delete.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SelectVisibleManagerSchluder; }
namespace views { class SchedulerStorage; }

class Tfrm_SelectVisibleManagerSchluder : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SelectVisibleManagerSchluder(QWidget* Owner = nullptr);
    ~Tfrm_SelectVisibleManagerSchluder() override;

    // the storage whose resources are listed (set by the caller before the show)
    views::SchedulerStorage* cxSchedulerDBStorage1 = nullptr;

    std::unique_ptr<Ui::Tfrm_SelectVisibleManagerSchluder> ui;

    void FormShow();                  // a line per resource, ticked when visible
    void CheckListBox_fieldsClick();  // the current line's resource visible exactly when ticked
    void cxButton2Click();            // "Закрыть"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_filling = false;
};

extern Tfrm_SelectVisibleManagerSchluder* frm_SelectVisibleManagerSchluder;
