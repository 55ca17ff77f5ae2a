#pragma once
// "Поиск": the counterparties whose last task starts before a chosen day, and those
// without any task. "Искать" rebuilds the main window's counterparty list over every
// counterparty the user may read (no scope), adds the date condition while CheckBox_Data
// is ticked, shows the page's strip Panel_filtr with CheckBox_filtr ticked, opens the
// list and closes the window. Errors of the search reach the caller.
//
// Use: create with no owner, set Mode (1 from the counterparty page's search commands),
// show modally, delete; or through its window hook "Tfrm_Filtr" (Mode as a property).
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_Filtr; }

class Tfrm_Filtr : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Mode MEMBER Mode)
public:
    explicit Tfrm_Filtr(QWidget* Owner = nullptr);
    ~Tfrm_Filtr() override;

    int Mode = 0;   // 1: the counterparty page's strip is shown before the search

    std::unique_ptr<Ui::Tfrm_Filtr> ui;

    void FormShow();          // the date: today
    void cxButton1Click();    // "Искать", also Enter in the date editor
    void cxButton2Click();    // "Отмена"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tfrm_Filtr* frm_Filtr;
