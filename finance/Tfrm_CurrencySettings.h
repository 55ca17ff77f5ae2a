#pragma once
// The codes and word forms of one currency. "Сохранить" checks the codes, writes the row
// and reloads the currencies in use; closing without it discards the edits.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_CurrencySettings; }
namespace ado { class Query; }
class QLineEdit;

class Tfrm_CurrencySettings : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CurrencyId MEMBER CurrencyId)
public:
    explicit Tfrm_CurrencySettings(QWidget* Owner = nullptr);
    ~Tfrm_CurrencySettings() override;
    std::unique_ptr<Ui::Tfrm_CurrencySettings> ui;

    int CurrencyId = 0;
    ado::Query* ADOQuery_CURRENCY_SETTINGS = nullptr;

    Q_INVOKABLE void FormShow();
    // false: refused or failed (said), the dialog stays open with its values
    Q_INVOKABLE bool SaveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QLineEdit*> TextEdits() const;
    bool m_shown = false;
};

extern Tfrm_CurrencySettings* frm_CurrencySettings;
