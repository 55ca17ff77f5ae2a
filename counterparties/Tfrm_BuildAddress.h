#pragma once
// "Новый адрес": composes an address from the classifiers (country, postal code, city,
// region, district, street type, street) and the house details, and hands it and the
// chosen city, country and region to the caller's controls on "Собрать". Each
// classifier can take a new value from the box beside it.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_BuildAddress; }
namespace ado { class Query; }
class QComboBox;
class QLineEdit;

class Tfrm_BuildAddress : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* AddressEdit READ addressEdit WRITE setAddressEdit)
    Q_PROPERTY(QObject* CityEdit READ cityEdit WRITE setCityEdit)
    Q_PROPERTY(QObject* CountryEdit READ countryEdit WRITE setCountryEdit)
    Q_PROPERTY(QObject* RegionEdit READ regionEdit WRITE setRegionEdit)
public:
    explicit Tfrm_BuildAddress(QWidget* Owner = nullptr);
    ~Tfrm_BuildAddress() override;
    std::unique_ptr<Ui::Tfrm_BuildAddress> ui;

    QPointer<QWidget> AddressEdit, CityEdit, CountryEdit, RegionEdit;

    // the classifiers in the order the address is composed
    enum Classifier { Country, Index, City, Region, Area, Street, StreetType, ClassifierCount };
    ado::Query* List(Classifier c) const { return m_lists[c]; }
    QComboBox* Box(Classifier c) const;
    // the chosen keys (0: nothing chosen), the builder's one-row working record
    int ChosenKey(Classifier c) const;

    Q_INVOKABLE void FormShow();             // opens the classifier lists
    void Recompose();                        // the memo from the choices and the house details
    Q_INVOKABLE void BuildClick();           // "Собрать"
    void AddClassifierValue(Classifier c);   // the add button beside a drop-down
    // the text composed from the parts' shown texts, in the composition's order
    static QString Compose(const QStringList& Parts);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QObject* addressEdit() const { return AddressEdit.data(); }
    void setAddressEdit(QObject* o) { AddressEdit = qobject_cast<QWidget*>(o); }
    QObject* cityEdit() const { return CityEdit.data(); }
    void setCityEdit(QObject* o) { CityEdit = qobject_cast<QWidget*>(o); }
    QObject* countryEdit() const { return CountryEdit.data(); }
    void setCountryEdit(QObject* o) { CountryEdit = qobject_cast<QWidget*>(o); }
    QObject* regionEdit() const { return RegionEdit.data(); }
    void setRegionEdit(QObject* o) { RegionEdit = qobject_cast<QWidget*>(o); }
    QLineEdit* NewValueBox(Classifier c) const;
    ado::Query* m_lists[ClassifierCount] = {};
    bool m_opened = false;
};

extern Tfrm_BuildAddress* frm_BuildAddress;
