#pragma once
// "Значение параметра": the value of one project parameter, taken from the parameter's
// standard values (edited in place here, stored under the parameter), or typed as a
// date, a free text or a number. Kind 1 writes it into the open project card's
// parameter row and leaves the row in edit; kinds 2 and 3 hand it back as
// SelectedValue with modal result 1 and the caller writes it.
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_SelectValuePrametrs; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class TableView; }

class Tfrm_SelectValuePrametrs : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ParameterId MEMBER ParameterId)
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(QVariant SelectedValue MEMBER SelectedValue)
public:
    explicit Tfrm_SelectValuePrametrs(QWidget* Owner = nullptr);
    ~Tfrm_SelectValuePrametrs() override;

    // --- public fields ---
    int ParameterId = 0;                    // ID_LIST_PROPERTIES_PROGECT
    int CallerKind = 0;                     // 1 project card, 2 projects page, 3 CallerDataSet
    QPointer<ado::DataSet> CallerDataSet;
    QVariant SelectedValue;                 // kinds 2 and 3: the chosen text

    // the text the active page gives
    QString PageValue();

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void SelectClick();          // "Выбрать"
    void TextChanged();                      // the text page's count and warning

    static const QString TooLongText;

    std::unique_ptr<Ui::Tfrm_SelectValuePrametrs> ui;
    ado::Query* ADOQuery_SPR_VALUES_PROPERTIES = nullptr;
    ado::DataSource* DataSource_SPR_VALUES = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    void PostValueRow();
    void MoneyEdited();
    bool m_shown = false;
};

extern Tfrm_SelectValuePrametrs* frm_SelectValuePrametrs;
