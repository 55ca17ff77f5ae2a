#pragma once
// "Создать справочник": a new extra reference list. The database makes the table
// ADD_SPR_<technical name> and registers it in one step; the caller's list of lists is
// then read again and stands on the new list.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_CreateNewAddSpr; }
namespace ado { class DataSet; }

class Tfrm_CreateNewAddSpr : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* CallerQuery READ callerQuery WRITE setCallerQuery)
public:
    explicit Tfrm_CreateNewAddSpr(QWidget* Owner = nullptr);
    ~Tfrm_CreateNewAddSpr() override;

    // the list of lists of the caller: reopened and moved to its last row after a list was made
    QPointer<ado::DataSet> CallerQuery;
    std::unique_ptr<Ui::Tfrm_CreateNewAddSpr> ui;

    QObject* callerQuery() const;
    void setCallerQuery(QObject* Query);

public Q_SLOTS:
    void cxButton1Click();   // "Создать"
};

extern Tfrm_CreateNewAddSpr* frm_CreateNewAddSpr;
