#pragma once
// "Действие": what happens after a counterparty was added. Each of the four buttons
// sets one next-action flag of InsertDialog (AddNextRequested, OpenCardRequested,
// CreateTaskRequested or CloseRequested), clears the other three and closes the
// window; closing it otherwise leaves the flags as they were.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_SelectTipRun; }

class Tfrm_SelectTipRun : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* InsertDialog MEMBER InsertDialog)
public:
    explicit Tfrm_SelectTipRun(QWidget* Owner = nullptr);
    ~Tfrm_SelectTipRun() override;

    QPointer<QObject> InsertDialog;
    std::unique_ptr<Ui::Tfrm_SelectTipRun> ui;

    // sets the flag named and clears the other three, then closes
    void Choose(const char* Flag);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

extern Tfrm_SelectTipRun* frm_SelectTipRun;
