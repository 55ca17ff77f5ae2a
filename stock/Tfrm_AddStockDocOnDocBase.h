#pragma once
// "Новый документ резерва": a reserve stock document (kind 5) made from a sales
// document. The dialog asks the reserve's type, state and number; a hidden stock
// document card, made when the dialog shows, takes the sales document's header and, on
// "Добавить", stores the reserve with the sales document's goods lines (whole or not at
// all), then shows itself as a stored document.
//
// Caller protocol (the document card's reserve command): construct with no owner into
// frm_AddStockDocOnDocBase, set BaseDocId and ManagerId, show modally, delete.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_AddStockDocOnDocBase; }
namespace ado { class Query; }
class Tfrm_StockDocCard;

class Tfrm_AddStockDocOnDocBase : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int BaseDocId MEMBER BaseDocId)
    Q_PROPERTY(int ManagerId MEMBER ManagerId)
public:
    explicit Tfrm_AddStockDocOnDocBase(QWidget* Owner = nullptr);
    ~Tfrm_AddStockDocOnDocBase() override;
    std::unique_ptr<Ui::Tfrm_AddStockDocOnDocBase> ui;

    int BaseDocId = 0;      // ID_DOC of the sales document
    int ManagerId = 0;      // its responsible user

    ado::Query* ADOQueryDocType = nullptr;   // the enabled reserve types

    Q_INVOKABLE void FormShow();
    void LastNumberClick();                  // "[Напомнить последний]"
    void AddClick();                         // "Добавить"
    Tfrm_StockDocCard* Card() const { return StockDocCard.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Tfrm_StockDocCard> StockDocCard;
    bool m_shown = false;
};

extern Tfrm_AddStockDocOnDocBase* frm_AddStockDocOnDocBase;
