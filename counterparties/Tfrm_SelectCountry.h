/*
 * Declares the countries window, which adds only its list description and a focused-cell colour to
 * the behaviour it inherits from TReferenceListWindow.
 */
#pragma once
// The countries.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectCountry; }

class Tfrm_SelectCountry : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectCountry(QWidget* Owner = nullptr);
    ~Tfrm_SelectCountry() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectCountry> ui;
    static QColor FocusedCellColor();
protected:
    void AfterOpen() override;
};

extern Tfrm_SelectCountry* frm_SelectCountry;
