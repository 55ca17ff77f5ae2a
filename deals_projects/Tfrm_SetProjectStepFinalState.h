#pragma once
// "Выберите завершающий статус": the final status a project step is closed with. A lone
// final status is taken without showing the window.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetProjectStepFinalState; }
namespace ado { class Query; }

class Tfrm_SetProjectStepFinalState : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int StepFinalStateId READ ChooseStepFinalState)
public:
    explicit Tfrm_SetProjectStepFinalState(QWidget* Owner = nullptr);
    ~Tfrm_SetProjectStepFinalState() override;

    // the lone final status, else the one chosen in the list (0: none)
    int ChooseStepFinalState();

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ContinueClick();   // "Продолжить"

    static const QString NothingChosenText;

    std::unique_ptr<Ui::Tfrm_SetProjectStepFinalState> ui;
    ado::Query* ADOQueryProjectStepStates = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenStates();
};

extern Tfrm_SetProjectStepFinalState* frm_SetProjectStepFinalState;
