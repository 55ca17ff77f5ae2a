#pragma once
// "История входящих вызовов": the incoming calls of this run, added by the softphone, from
// which a caller's number is taken back into the softphone. Created once at start.
#include <QDialog>
#include <QTime>
#include <memory>

namespace Ui { class Tfrm_ListIncomingCalls; }

class Tfrm_ListIncomingCalls : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ListIncomingCalls(QWidget* Owner = nullptr);
    ~Tfrm_ListIncomingCalls() override;

    std::unique_ptr<Ui::Tfrm_ListIncomingCalls> ui;

    // a row "пропущен" for a call that rang; its index
    int AddCall(const QString& Caption, const QString& Company, const QString& Contact, const QTime& Rang,
                const QString& CompanyId, const QString& ContactId);
    // the "статус" of one row; false when there is no such row
    bool SetStatus(int Row, const QString& Status);

public Q_SLOTS:
    void FLvCallListHistoryDblClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

extern Tfrm_ListIncomingCalls* frm_ListIncomingCalls;
