#pragma once
// One exchange rate typed by hand for an active currency and a day; opened from the
// rates window, whose list it reopens. A rate already stored for that currency and day
// is replaced.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_AddKurs; }

class Tfrm_AddKurs : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_AddKurs(QWidget* Owner = nullptr);
    ~Tfrm_AddKurs() override;
    std::unique_ptr<Ui::Tfrm_AddKurs> ui;

    Q_INVOKABLE void FormShow();
    // false: refused or failed (said); the dialog stays open with its values
    Q_INVOKABLE bool AddClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

extern Tfrm_AddKurs* frm_AddKurs;
