#include "Tfrm_InsertCompany.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertCompany.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

Tfrm_InsertCompany* frm_InsertCompany = nullptr;

namespace {
// shows the keyword chooser the first time the user clicks into or types in the keyword box
class TKeywordBoxWatcher : public QObject {
public:
    TKeywordBoxWatcher(QObject* parent, std::function<void()> onUse) : QObject(parent), m_onUse(std::move(onUse)) {}
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            m_onUse();
        return QObject::eventFilter(watched, event);
    }
private:
    std::function<void()> m_onUse;
};
} // namespace

Tfrm_InsertCompany::Tfrm_InsertCompany(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertCompany>())
{
    ui->setupUi(this);
    ADOQuery_sech = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_sech->setObjectName(QStringLiteral("ADOQuery_sech"));
    ADOQuery_sech->setReadOnly(true);
    ui->RadioButton_Yur->setVisible(false);
    ui->RadioButton_Fiz->setVisible(false);
    ui->suiComboBox1->setVisible(false);
    ui->suiComboBox1->setCurrentIndex(0);
    ConnectSearches();
}

Tfrm_InsertCompany::~Tfrm_InsertCompany()
{
    if (frm_InsertCompany == this)
        frm_InsertCompany = nullptr;
}

bool Tfrm_InsertCompany::LegalEntityChosen() const
{
    return ui->ImageComboBox_YUR_FIZ->currentIndex() != 1;
}

void Tfrm_InsertCompany::ShowKeywordChooser()
{
    ui->suiComboBox1->setVisible(true);
}

void Tfrm_InsertCompany::ConnectSearches()
{
    // each searchable field: its glyph button and Enter run the search of its kind
    struct Entry { QLineEdit* field; QToolButton* button; int kind; std::function<QString()> text; };
    auto cityAndNumber = [](QLineEdit* city, QLineEdit* number) {
        return [city, number] { return city->text() + number->text(); };
    };
    auto own = [](QLineEdit* e) { return [e] { return e->text(); }; };
    const Entry entries[] = {
        {ui->Memo_name, ui->SearchButton_Memo_name, 1, own(ui->Memo_name)},
        {ui->Edit_fam, ui->SearchButton_Edit_fam, 1, own(ui->Edit_fam)},
        {ui->Edit_telepone, ui->SearchButton_Edit_telepone, 3, cityAndNumber(ui->Edit_code_citi_1, ui->Edit_telepone)},
        {ui->Edit_telepone2, ui->SearchButton_Edit_telepone2, 3, cityAndNumber(ui->Edit_code_citi_2, ui->Edit_telepone2)},
        {ui->Edit_tel_kl1, ui->SearchButton_Edit_tel_kl1, 3, own(ui->Edit_tel_kl1)},
        {ui->Edit_tel_kl2, ui->SearchButton_Edit_tel_kl2, 3, own(ui->Edit_tel_kl2)},
        {ui->Edit_email, ui->SearchButton_Edit_email, 4, own(ui->Edit_email)},
        {ui->Edit_email_cl1, ui->SearchButton_Edit_email_cl1, 4, own(ui->Edit_email_cl1)},
        {ui->Edit_email_cl2, ui->SearchButton_Edit_email_cl2, 4, own(ui->Edit_email_cl2)},
        {ui->Edit_www, ui->SearchButton_Edit_www, 10, own(ui->Edit_www)},
        {ui->textEditInn, ui->SearchButton_textEditInn, 11, own(ui->textEditInn)},
    };
    for (const Entry& e : entries) {
        auto run = [this, e] { SearchCounterparties(e.kind, e.text()); };
        connect(e.button, &QToolButton::clicked, this, run);
        connect(e.field, &QLineEdit::returnPressed, this, run);
    }
    // the keyword box searches in the field chosen beside it
    auto keyword = [this] { SearchCounterparties(ui->suiComboBox1->currentIndex() + 1, ui->Edit1_key->text()); };
    connect(ui->SearchButton_Edit1_key, &QToolButton::clicked, this, keyword);
    connect(ui->Edit1_key, &QLineEdit::returnPressed, this, keyword);
    ui->Edit1_key->installEventFilter(new TKeywordBoxWatcher(this, [this] { ShowKeywordChooser(); }));
    // closing the chooser's list puts the focus back into the keyword box
    connect(ui->suiComboBox1, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ui->Edit1_key->setFocus(); });
}
