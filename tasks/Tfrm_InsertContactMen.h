#pragma once
// "Новое контактное лицо": one contact person of a counterparty with up to two phones
// and one e-mail, each typed in or chosen from the counterparty's channels (the phone
// and e-mail pickers fill the fields and set Phone1Id / Phone2Id / EmailId through
// frm_InsertContactMen). "Добавить" writes the person and its channels in one
// transaction and reopens CallerContactQuery on its last row.
#include <QDialog>
#include <QTime>
#include <memory>

namespace Ui { class Tfrm_InsertContactMen; }
namespace ado { class Query; class StoredProc; }

class Tfrm_InsertContactMen : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* CallerContactQuery MEMBER CallerContactQuery)
    Q_PROPERTY(int Phone1Id MEMBER Phone1Id)
    Q_PROPERTY(int Phone2Id MEMBER Phone2Id)
    Q_PROPERTY(int EmailId MEMBER EmailId)
    Q_PROPERTY(QString RelationHint READ RelationHint WRITE SetRelationHint)
public:
    explicit Tfrm_InsertContactMen(QWidget* Owner = nullptr);
    ~Tfrm_InsertContactMen() override;

    int CompanyId = 0;
    QObject* CallerContactQuery = nullptr;   // an ado::DataSet, may be null
    int Phone1Id = 0;
    int Phone2Id = 0;
    int EmailId = 0;
    QString RelationHint() const;            // the hint of "Должность:"
    void SetRelationHint(const QString& Hint);

    std::unique_ptr<Ui::Tfrm_InsertContactMen> ui;
    ado::Query* ADOQuery_tip_telephones = nullptr;
    ado::StoredProc* ADD_CONTACT_NAME_VALUE = nullptr;
    ado::StoredProc* add_telephones_value = nullptr;
    ado::StoredProc* ADD_EMAIL_LIST = nullptr;

    // the full name: trimmed parts joined by single blanks
    static QString JoinFullName(const QString& Surname, const QString& Name, const QString& Patronymic);
    // the contact time as stored: "H:mm:ss" whatever the locale
    static QString TimeText(const QTime& Time);

public Q_SLOTS:
    void Button_addClick();
    void SpeedButton_tel1Click();
    void SpeedButton_tel2Click();
    void SpeedButton_emailClick();
    void Button_discriptClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void RebuildFullName();
    void NoteChanged();
    void OpenPicker(const QString& ClassName, int Mode);
    void StorePhone(int PhoneId, const QString& Code1, const QString& Code2, const QString& Number,
                    const QString& Type, int PersonId);
};

extern Tfrm_InsertContactMen* frm_InsertContactMen;
