#pragma once
// "Выбор типа операции": the chooser a new payment card shows as it opens. Its three
// buttons set the card's type selector to an income, an expense or a transfer; each
// button's picture shows only while the mouse is over it. Closing it without a choice
// leaves the card's type as it is (an income). One long-lived instance, shown again
// for every new payment.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetTipMony; }
class QAbstractButton;

class Tfrm_SetTipMony : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SetTipMony(QWidget* Owner = nullptr);
    ~Tfrm_SetTipMony() override;

    void ToolButton1Click();   // "Приход"
    void cxButton1Click();     // "Расход"
    void cxButton2Click();     // "Перевод"
    void ToolButton1MouseMove();
    void cxButton1MouseMove();
    void cxButton2MouseMove();
    void ToolButton1MouseLeave();
    void cxButton1MouseLeave();
    void cxButton2MouseLeave();

    std::unique_ptr<Ui::Tfrm_SetTipMony> ui;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Choose(int Type);
    void ShowPicture(QAbstractButton* Button, bool On);
};

extern Tfrm_SetTipMony* frm_SetTipMony;
