#pragma once
// "Установить рабочее время": the working day the tasks page's scheduler shades. It
// shows the scheduler's hours; "Принять" applies the two editors' times to the
// scheduler at once, then offers to keep them as this workstation's default (the
// SCHEDULER key of the current user, read at every log-in) and closes.
//
// Use: create with no owner into frm_SetWorkTime, show modally, delete. It acts on the
// main window's scheduler directly and returns nothing.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_SetWorkTime; }

class Tfrm_SetWorkTime : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SetWorkTime(QWidget* Owner = nullptr);
    ~Tfrm_SetWorkTime() override;

    // the current user's key of the default working day: values work_start, work_finish
    static const QString SchedulerKey;

    std::unique_ptr<Ui::Tfrm_SetWorkTime> ui;

    void FormShow();              // the editors take the scheduler's hours
    void SetTimeButtonClick();    // "Принять"

protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_SetWorkTime* frm_SetWorkTime;
