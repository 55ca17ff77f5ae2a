#pragma once
// The reference-list window "Список значений": the ID / NAME rows of one list, from
// which the user chooses a value for the caller's controls and field.
#include "ado/DataSet.h"
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

namespace Ui { class Tfrm_ShowSpr; }
namespace ado { class Query; }

class Tfrm_ShowSpr : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ShowSpr(QWidget* Owner = nullptr);
    ~Tfrm_ShowSpr() override;

    // --- set by the caller before the window is shown ---
    QString SqlText;                          // the list's SELECT (columns ID and NAME)
    QWidget* TargetControl = nullptr;         // receives the chosen NAME as text
    QWidget* TargetControl2 = nullptr;        // receives the chosen NAME as text
    std::optional<ado::Field> TargetField;    // receives the chosen NAME as value
    ado::DataSet* TargetDataSet = nullptr;    // put into edit state before the value is written

    // --- handlers ---
    void FormShow();
    // "Выбрать", a double click or Enter in the list: writes the current row's NAME into
    // the targets and closes; nothing is posted. Does nothing while "Выбрать" is disabled.
    void ToolButton1Click();

    std::unique_ptr<Ui::Tfrm_ShowSpr> ui;
    std::unique_ptr<ado::Query> ADOQuery1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeHookFields();
    class HeaderModel;
    HeaderModel* m_model = nullptr;
};

extern Tfrm_ShowSpr* frm_ShowSpr;

namespace admin {
// installs the administration subsystem's entry points into the core's neighbour
// services, and the list window's hook
void InstallAdminServices();
}
