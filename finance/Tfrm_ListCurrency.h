#pragma once
// The whole currency classifier: adding, editing and deleting its rows, and putting a
// currency into use ("Выбрать", a double click or Enter), which places it last among
// the currencies in use. Every change needs the reference-list right.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListCurrency; }

class Tfrm_ListCurrency : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListCurrency(QWidget* Owner = nullptr);
    ~Tfrm_ListCurrency() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListCurrency> ui;

    Q_INVOKABLE void ChooseClick() override;   // activates the current currency

protected:
    void ApplyGate(bool Allowed) override;
    void CheckRow(ado::DataSet& Data) override;
};

extern Tfrm_ListCurrency* frm_ListCurrency;

// The classifier's codes: a letter code is three Latin capitals, a numeric code three
// digits (leading zeros allowed). Empty text: none. Throws ado::Error with the message.
void CheckCurrencyCodes(const QString& LetterCode, const QString& NumericCode);
