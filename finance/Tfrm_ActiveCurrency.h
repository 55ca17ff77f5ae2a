#pragma once
// The currencies in use, in their order of priority: raising and lowering a currency,
// taking it out of use, its word forms, its exchange rates and the classifier. The
// server keeps the priorities 1..n: each change is one call that renumbers under a
// lock of the classifier.
#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_ActiveCurrency; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
class QAbstractButton;

class Tfrm_ActiveCurrency : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ActiveCurrency(QWidget* Owner = nullptr);
    ~Tfrm_ActiveCurrency() override;
    std::unique_ptr<Ui::Tfrm_ActiveCurrency> ui;

    ado::Query* ADOQuery_ACTIVE_CURRENCY = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* viewCurrency = nullptr;

    // the focused currency (0: none)
    int FocusedCurrencyId() const;
    // reopens the list and focuses the same currency again
    void ReloadKeeping();
    // gives the active currencies the priorities 1..n, keeping their order
    void RenumberPriorities();

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void AddClick();           // "Добавить": the classifier
    Q_INVOKABLE void SettingsClick();      // "Настройки": the word forms
    Q_INVOKABLE void RatesClick();         // "Курс": the rates of the focused currency
    Q_INVOKABLE void RaiseClick();         // "Повысить приоритет"
    Q_INVOKABLE void LowerClick();         // "Понизить приоритет"
    Q_INVOKABLE void DeleteClick();        // "Удалить": out of use
    Q_INVOKABLE void RefreshClick();       // "Обновить"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Move(int Step);
    void RunOnCurrency(const QString& Sql, int Id);
    void ApplyGate();
    void Locate(const QVariant& Id);
    bool m_shown = false;
};

extern Tfrm_ActiveCurrency* frm_ActiveCurrency;
