#pragma once
// Which kind of stock document is wanted: five buttons, one per kind. A button sets
// Entity (1..5) and closes with result 1; any other close gives result 2 and Entity 0.
#include <QDialog>
#include <memory>

class QPushButton;
namespace Ui { class Tfrm_SetStockDocEntity; }

class Tfrm_SetStockDocEntity : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Entity MEMBER Entity)
public:
    explicit Tfrm_SetStockDocEntity(QWidget* Owner = nullptr);
    ~Tfrm_SetStockDocEntity() override;
    std::unique_ptr<Ui::Tfrm_SetStockDocEntity> ui;

    int Entity = 0;

    // the five buttons in their order, kind 1 first
    QList<QPushButton*> KindButtons() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_chosen = false;
};
