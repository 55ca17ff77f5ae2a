#pragma once
// The exchange rates to the rouble: today's on opening, a period's, or all; typed by
// hand, imported from the central bank's service, deleted, exported; and, for a payment
// card, the rate picker that writes the chosen rate into the card's editor.
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_ListExchange; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
class QAbstractButton;

class Tfrm_ListExchange : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool PickMode MEMBER PickMode)
    Q_PROPERTY(int CurrencyId MEMBER CurrencyId)
    Q_PROPERTY(QObject* RateEdit READ rateEdit WRITE setRateEdit)
public:
    explicit Tfrm_ListExchange(QWidget* Owner = nullptr);
    ~Tfrm_ListExchange() override;
    std::unique_ptr<Ui::Tfrm_ListExchange> ui;

    bool PickMode = false;          // true: every currency's rates; false: CurrencyId's only
    int CurrencyId = 0;
    QPointer<QWidget> RateEdit;     // receives the chosen rate as text

    ado::Query* ADOQuery_SELECT = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QWidget* CHOICE_PANEL = nullptr;

    Q_INVOKABLE void SearchClick();     // the period's rates
    Q_INVOKABLE void TodayClick();      // "Сегодня"
    Q_INVOKABLE void AllClick();        // "Все"
    Q_INVOKABLE void RefreshClick();    // "Обновить": the same condition, the same row
    Q_INVOKABLE void DeleteClick();     // "Удалить"
    Q_INVOKABLE void AddClick();        // "Добавить курс на дату"
    Q_INVOKABLE void ExcelClick();      // "MS Excel"
    Q_INVOKABLE void ImportClick();     // "Импорт курсов с сайта ЦБ РФ"
    Q_INVOKABLE void ChooseClick();     // "Выбрать", Enter, double click

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Condition { Period, All };
    void Reopen();
    QObject* rateEdit() const { return RateEdit.data(); }
    void setRateEdit(QObject* o) { RateEdit = qobject_cast<QWidget*>(o); }
    Condition m_condition = Condition::Period;
    QDate m_from, m_to;
    bool m_shown = false;
};

extern Tfrm_ListExchange* frm_ListExchange;
