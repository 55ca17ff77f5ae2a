#pragma once
// "Контактное лицо": surname (F), first name (N) and patronymic (O) of one of the two
// contact persons the new-counterparty dialog is about to create. "Принять" (or Enter
// in "Отчество:") hands them to CallerDialog as its properties FamPart<slot>,
// NamePart<slot>, OtchPart<slot> and writes "F N O" into its field Memo_Contact_men
// (slot 1) or Memo_Contact_men2 (slot 2).
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetFIO; }

class Tfrm_SetFIO : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ContactSlot MEMBER ContactSlot)
    Q_PROPERTY(QObject* CallerDialog MEMBER CallerDialog)
public:
    explicit Tfrm_SetFIO(QWidget* Owner = nullptr);
    ~Tfrm_SetFIO() override;

    int ContactSlot = 1;
    QObject* CallerDialog = nullptr;

    std::unique_ptr<Ui::Tfrm_SetFIO> ui;

public Q_SLOTS:
    void Button1Click();
};

extern Tfrm_SetFIO* frm_SetFIO;
