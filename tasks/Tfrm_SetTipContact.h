#pragma once
// The task-type picker: shown first by the new task dialog; "Продолжить" writes the
// box's text, chosen or typed, into the open dialog's type box.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetTipContact; }
namespace ado { class Query; }

class Tfrm_SetTipContact : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SetTipContact(QWidget* Owner = nullptr);
    ~Tfrm_SetTipContact() override;

    void FormShow();
    void ToolButton1Click();   // "Продолжить"

    std::unique_ptr<Ui::Tfrm_SetTipContact> ui;
    ado::Query* ADOQuery1 = nullptr;   // every task type

protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_SetTipContact* frm_SetTipContact;
