#pragma once
// The next-task offer "Действие": shown on top after a task was added when the
// counterparty has no open task left; modal result 1 adds the next task, 2 not.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SelectTipRun_Task; }

class Tfrm_SelectTipRun_Task : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SelectTipRun_Task(QWidget* Owner = nullptr);
    ~Tfrm_SelectTipRun_Task() override;

    void cxButton1Click();   // "Добавить следующую задачу"
    void cxButton4Click();   // "Просто закрыть форму"

    std::unique_ptr<Ui::Tfrm_SelectTipRun_Task> ui;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
public:
    void reject() override;
};

extern Tfrm_SelectTipRun_Task* frm_SelectTipRun_Task;
