#pragma once
// "Параметры": the registry row of an extra reference list, the current row of the
// list of frm_AdminAddSpr, edited in place. The list's SELECT is not typed: it is made
// from the table or view named, which must exist in the database.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_UpdateAddSpr; }
namespace ado { class Query; }

class Tfrm_UpdateAddSpr : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_UpdateAddSpr(QWidget* Owner = nullptr);
    ~Tfrm_UpdateAddSpr() override;

    std::unique_ptr<Ui::Tfrm_UpdateAddSpr> ui;

    // the list's SELECT for a table or view of the database; empty when there is none
    static QString ListSqlTextOf(const QString& TableName);

public Q_SLOTS:
    void FormShow();
    void cxButton1Click();   // "Сохранить"

protected:
    void showEvent(QShowEvent* Event) override;

private:
    ado::Query* Row() const;   // the list of frm_AdminAddSpr, on the row edited
    void Write(const QString& Field, const QString& Text);
    void ShowSqlText();
    bool m_shown = false;
};

extern Tfrm_UpdateAddSpr* frm_UpdateAddSpr;
