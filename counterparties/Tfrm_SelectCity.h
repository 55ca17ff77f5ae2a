#pragma once
// The cities, each with its country (by name) and its time zone (as the offset). In the
// choosing mode (PickMode 1) the chosen city goes to the caller's city edit and field,
// and its country to the caller's country edit and field only where those are empty.
// The country box narrows the list to one country's cities (ApplyCountryFilter).
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectCity; }

class Tfrm_SelectCity : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QObject* CityEdit READ cityEdit WRITE setCityEdit)
    Q_PROPERTY(QObject* CountryEdit READ countryEdit WRITE setCountryEdit)
    Q_PROPERTY(QString CityField MEMBER CityField)
    Q_PROPERTY(QObject* CityFieldDataSet READ cityFieldDataSet WRITE setCityFieldDataSet)
    Q_PROPERTY(QString CountryField MEMBER CountryField)
    Q_PROPERTY(QObject* CountryFieldDataSet READ countryFieldDataSet WRITE setCountryFieldDataSet)
    Q_PROPERTY(QString Country READ country WRITE setCountry)
public:
    explicit Tfrm_SelectCity(QWidget* Owner = nullptr);
    ~Tfrm_SelectCity() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectCity> ui;

    int PickMode = 0;
    QPointer<QWidget> CityEdit, CountryEdit;
    QString CityField, CountryField;
    QPointer<ado::DataSet> CityFieldDataSet, CountryFieldDataSet;

    // the country box's text as the list's filter (empty box: nothing happens)
    Q_INVOKABLE void ApplyCountryFilter();
    Q_INVOKABLE void ClearCountryFilter();
    Q_INVOKABLE void ChooseClick() override;
    // the country cell's button: the countries window writes into the row's COUNTRY
    void CountryButtonClick();
    // which filter is in force: 0 none, 1 by name, 2 by country
    int FilterState() const { return m_filter; }

protected:
    void AfterOpen() override;
    void CheckRow(ado::DataSet& Data) override;
    void ApplyKeyword(const QString& Text) override;
    void OnDoubleClick() override;
    void OnEnterOnRow() override;
    void showEvent(QShowEvent* event) override;

private:
    QObject* cityEdit() const { return CityEdit.data(); }
    void setCityEdit(QObject* o) { CityEdit = qobject_cast<QWidget*>(o); }
    QObject* countryEdit() const { return CountryEdit.data(); }
    void setCountryEdit(QObject* o) { CountryEdit = qobject_cast<QWidget*>(o); }
    QObject* cityFieldDataSet() const;
    void setCityFieldDataSet(QObject* o);
    QObject* countryFieldDataSet() const;
    void setCountryFieldDataSet(QObject* o);
    QString country() const;
    void setCountry(const QString& Text);
    void LoadTimeZones();
    int m_filter = 0;
};

extern Tfrm_SelectCity* frm_SelectCity;
