#pragma once
// The template of a project about to be made: the templates in the order the new
// project dialog lists them; "Продолжить" selects the same entry in that dialog's own
// template list.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SeTipProcess; }

class Tfrm_SeTipProcess : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SeTipProcess(QWidget* Owner = nullptr);
    ~Tfrm_SeTipProcess() override;

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ContinueClick();   // "Продолжить"

    std::unique_ptr<Ui::Tfrm_SeTipProcess> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

extern Tfrm_SeTipProcess* frm_SeTipProcess;
