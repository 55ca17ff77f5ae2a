#pragma once
// "Отправка рассылки": the progress of a mailing's run ("n из m"); "Отмена" stops it
// before the next message. The window starts the run when it is shown and closes itself
// when the run has ended.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_MailingSendProgress; }
namespace communications { class TMailingRun; }

class Tfrm_MailingSendProgress : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_MailingSendProgress(QWidget* Owner = nullptr);
    ~Tfrm_MailingSendProgress() override;
    std::unique_ptr<Ui::Tfrm_MailingSendProgress> ui;

    // the run shown (not owned); started by the first show
    void SetRun(communications::TMailingRun* Run, const QString& MailingName);
    void ButtonCancelClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void reject() override;   // the close box and Esc cancel as "Отмена" does

private:
    void ShowProgress(int Done, int Total);
    communications::TMailingRun* m_run = nullptr;
    bool m_started = false;
};

extern Tfrm_MailingSendProgress* frm_MailingSendProgress;
