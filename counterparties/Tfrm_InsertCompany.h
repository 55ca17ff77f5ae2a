#pragma once
// The new counterparty dialog: a legal entity or a private person added by hand.
// Before a counterparty is added it looks for counterparties that already look like
// it (CountDuplicateCounterparties), and each key field can search the whole
// counterparty table for its value (SearchCounterparties); both read all users'
// counterparties, names and responsible users only, leaving out the recycle bin.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_InsertCompany; }
namespace ado { class Query; }

class Tfrm_InsertCompany : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_InsertCompany(QWidget* Owner = nullptr);
    ~Tfrm_InsertCompany() override;

    std::unique_ptr<Ui::Tfrm_InsertCompany> ui;
    ado::Query* ADOQuery_sech = nullptr;     // read-only; its text is replaced per count and list

    // true when no counterparty outside the recycle bin matches any of the conditions;
    // the INN is sought in the requisites of the kind chosen in the dialog
    bool CountDuplicateCounterparties(const QString& Name, const QString& WebAddress, const QString& Email,
                                      const QString& Phone, const QString& Inn);
    // the field search of kind 1..11 (0 counts as 1): the message when nothing is found,
    // else the found counterparties in Tfrm_Sech_company; a failing query raises
    void SearchCounterparties(int SearchKind, const QString& Text);

    bool LegalEntityChosen() const;

private:
    void ConnectSearches();
    void ShowKeywordChooser();
};

extern Tfrm_InsertCompany* frm_InsertCompany;
