#pragma once
// "Скрыть модули": the signed-in user's own choice of the main window's modules to hide
// (a matter of layout only, no right is granted or taken). Created anew for every opening.
#include <QDialog>
#include <array>
#include <memory>

namespace Ui { class Tfrm_HideModules; }

class Tfrm_HideModules : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_HideModules(QWidget* Owner = nullptr);
    ~Tfrm_HideModules() override;

    // the offered modules in the order of the rows: caption and bit of the hidden-module set
    struct TModuleBit {
        const char* Caption;
        int Bit;
    };
    static const std::array<TModuleBit, 7> Modules;

    std::unique_ptr<Ui::Tfrm_HideModules> ui;

    // the OR of the bits of the rows whose "Скрыть" is ticked
    int CheckedMask() const;

public Q_SLOTS:
    void FormShow();
    void cxButton1Click();   // "Сохранить"

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    // stores the set and lays the main window out again; false when the update failed
    // (the error box has said why)
    bool Save(int Mask);
};

extern Tfrm_HideModules* frm_HideModules;
