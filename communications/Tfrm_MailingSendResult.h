#pragma once
// "Результат рассылки": one line per recipient of a run, "отправлено" or the server's
// reply (or why the message did not go).
#include "MailingSend.h"
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_MailingSendResult; }

class Tfrm_MailingSendResult : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_MailingSendResult(QWidget* Owner = nullptr);
    ~Tfrm_MailingSendResult() override;
    std::unique_ptr<Ui::Tfrm_MailingSendResult> ui;

    void SetOutcomes(const QList<communications::MailingSendOutcome>& Outcomes);
};

extern Tfrm_MailingSendResult* frm_MailingSendResult;
