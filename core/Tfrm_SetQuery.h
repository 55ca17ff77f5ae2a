#pragma once
// The question window: a question and the buttons "Да" and "Нет" ("Нет" is the default).
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetQuery; }

class Tfrm_SetQuery : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SetQuery(QWidget* Owner = nullptr);
    ~Tfrm_SetQuery() override;
    void Memo1Text(const QString& text);
    bool Answer = false;
    void cxButton1Click();
    void cxButton2Click();
    std::unique_ptr<Ui::Tfrm_SetQuery> ui;
};

extern Tfrm_SetQuery* frm_SetQuery;
