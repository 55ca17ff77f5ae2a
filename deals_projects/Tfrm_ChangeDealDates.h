#pragma once
// "Перенести сделку": moves the start of the focused deal of a deal list, or of every
// marked deal the user may edit.
//
// Caller protocol: post the pending edit of the list; construct with no owner into
// frm_ChangeDealDates; set CallerDealQuery and CallerView; tick and enable
// CheckBoxAllMarked for the marked deals; show modally; delete.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_ChangeDealDates; }
namespace ado { class Query; }
namespace grid { class TableView; }

class Tfrm_ChangeDealDates : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* CallerDealQuery READ callerDealQuery WRITE setCallerDealQuery)
    Q_PROPERTY(QObject* CallerView READ callerView WRITE setCallerView)
public:
    explicit Tfrm_ChangeDealDates(QWidget* Owner = nullptr);
    ~Tfrm_ChangeDealDates() override;

    QPointer<ado::Query> CallerDealQuery;
    QPointer<grid::TableView> CallerView;

    void FormShow();
    void ButtonTomorrowClick();   // "Завтра"
    void ButtonMoveClick();       // "Перенести"

    std::unique_ptr<Ui::Tfrm_ChangeDealDates> ui;

    QObject* callerDealQuery() const;
    void setCallerDealQuery(QObject* Query);
    QObject* callerView() const;
    void setCallerView(QObject* View);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // the focused deal alone, when the user may edit it
    void MoveFocusedDeal(const QDate& Start);
    bool m_shown = false;
};

extern Tfrm_ChangeDealDates* frm_ChangeDealDates;
