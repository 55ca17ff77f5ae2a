/*
 * A tool window for changing the layout of the card in EditedForm and storing it in the form
 * configuration chosen in frm_FormConfigMaster. FormShow runs at each show and decides
 * IsConfigMode, without which SaveButtonClick writes nothing. ConfigButton1Click starts the
 * customization on the card's layout control, and DefaultButtonClick puts the default layouts
 * back. SaveFormConfig takes the layout from the card and writes it to the selected
 * LIST_FORM_CONFIG row. EditedForm has to be set before the window is shown, as FormShow reads it.
 */
#include "Tfrm_DockConfig.h"
#include "CardForms.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_FormConfigMaster.h"
#include "ado/Query.h"
#include "layout/CustomizationForm.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_DockConfig.h"
#include <QDateTime>
#include <QPainter>
#include <stdexcept>

Tfrm_DockConfig* frm_DockConfig = nullptr;

namespace {

// closes the query, sets its parameters and opens it again
void reopen(ado::Query& query, std::initializer_list<std::pair<QString, QVariant>> parameters)
{
    // The query is closed first because new parameter values only take effect when it is opened
    // again.
    query.close();
    for (const auto& [name, value] : parameters)
        query.paramByName(name).setValue(value);
    query.open();
}

// Ends a save with a message for the user: SaveFormConfig throws through here and SaveButtonClick
// shows the text.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// the marks of the status items: 0 may edit, 1 may not, 2 administers, 3 does not
QPixmap accessMark(int image)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // 0 and 2 give a green circle with a tick. Any other number gives a grey one with a cross, so
    // an unexpected value shows as not granted.
    const bool granted = image == 0 || image == 2;
    p.setPen(Qt::NoPen);
    p.setBrush(granted ? QColor(60, 150, 60) : QColor(170, 170, 170));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2));
    if (granted) {
        p.drawLine(QPointF(4.5, 8.5), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(11.5, 5));
    } else {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return picture;
}

} // namespace

Tfrm_DockConfig::Tfrm_DockConfig(QWidget* Owner)
    : QWidget(Owner, Qt::Tool), ui(std::make_unique<Ui::Tfrm_DockConfig>())
{
    ui->setupUi(this);
    ui->HelpButton->hide();
    ADOQuery_CONFIG = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_CONFIG->setObjectName(QStringLiteral("ADOQuery_CONFIG"));
    ADOQuery_CONFIG->setSql(QStringLiteral("SELECT * FROM LIST_FORM_CONFIG WHERE ID_CONFIG = :ID_CONFIG"));
    // The edit in SaveFormConfig is written back to this table, with the row found by ID_CONFIG.
    ADOQuery_CONFIG->setUpdateTable(QStringLiteral("LIST_FORM_CONFIG"));
    ADOQuery_CONFIG->setKeyFields({QStringLiteral("ID_CONFIG")});
    connect(ui->ConfigButton, &QToolButton::clicked, this, &Tfrm_DockConfig::ConfigButton1Click);
    connect(ui->SaveButton, &QToolButton::clicked, this, &Tfrm_DockConfig::SaveButtonClick);
    connect(ui->DefaultButton, &QToolButton::clicked, this, &Tfrm_DockConfig::DefaultButtonClick);
    ui->IsEditable->setToolTip(QStringLiteral("Изменять"));
    ui->IsAdmin->setToolTip(QStringLiteral("Управлять"));
    resize(315, 63);
    // the core's form configurator from now on
    if (!NeighbourServices().FormConfigurator)
        NeighbourServices().FormConfigurator = this;
}

Tfrm_DockConfig::~Tfrm_DockConfig()
{
    if (NeighbourServices().FormConfigurator == this)
        NeighbourServices().FormConfigurator = nullptr;
    if (frm_DockConfig == this)
        frm_DockConfig = nullptr;
}

void Tfrm_DockConfig::SetCurrentConfigCaption(const QString& Caption) { ui->LabelCurrentConfig->setText(Caption); }

void Tfrm_DockConfig::SetAccessMarks(int IsEditableImage, int IsAdminImage)
{
    ui->IsEditable->setPixmap(accessMark(IsEditableImage));
    ui->IsAdmin->setPixmap(accessMark(IsAdminImage));
}

void Tfrm_DockConfig::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FormShow();
}

void Tfrm_DockConfig::FormShow()
{
    m_ChangesSaved = false;
    auto* configurable = dynamic_cast<TConfigurableForm*>(EditedForm.data());
    // Three things must hold: the form is a TConfigurableForm, its class is a known card form, and
    // it is in design mode. The cast gives null for a missing form, and the && then skips the
    // calls that would need it.
    IsConfigMode = configurable && CardFormByClass(CardFormClassName(EditedForm)) && configurable->DesignMode;
    // The caption and marks are emptied before the early return, so a card outside design mode
    // does not show those of the card edited before.
    ui->LabelCurrentConfig->clear();
    ui->IsEditable->clear();
    ui->IsAdmin->clear();
    if (!IsConfigMode || !frm_FormConfigMaster || !DataModule1)
        return;
    try {
        DataModule1->ShowCurrentFormConfig(frm_FormConfigMaster->SelectedConfigName(),
                                           frm_FormConfigMaster->SelectedConfigId());
    } catch (const std::exception&) {
        // the caption stays; the marks cannot be read
    }
}

void Tfrm_DockConfig::ConfigButton1Click()
{
    if (!EditedForm || !DataModule1)
        return;
    layout::LayoutControl* control = DataModule1->FormLayoutControl(EditedForm);
    if (!control)
        return;
    // The unique connection keeps repeated clicks from attaching the slot again, which would
    // relabel the customization window several times per signal.
    connect(control, &layout::LayoutControl::OnCustomization, this, &Tfrm_DockConfig::AdjustCustomizationForm,
            Qt::UniqueConnection);
    try {
        control->startCustomization();
        // Called after the start, because the labelling needs the customization window and returns
        // at once while there is none.
        AdjustCustomizationForm();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_DockConfig::AdjustCustomizationForm()
{
    // The control is looked up again at each call, since EditedForm may have changed or gone since
    // the signal was connected.
    layout::LayoutControl* control = EditedForm && DataModule1 ? DataModule1->FormLayoutControl(EditedForm) : nullptr;
    layout::CustomizationForm* form = control ? control->customizationForm() : nullptr;
    if (!form)
        return;
    using F = layout::CustomizationForm;
    form->setWindowTitle(QStringLiteral("Настройка полей формы"));
    form->setPaneCaption(F::VisiblePane, QStringLiteral("Видимые поля формы"));
    form->setPaneCaption(F::AvailablePane, QStringLiteral("Доступные поля формы"));
    const QList<QPair<F::Command, QString>> texts = {
        {F::ExpandAll, QStringLiteral("Развернуть все")},
        {F::CollapseAll, QStringLiteral("Свернуть все")},
        {F::AddGroup, QStringLiteral("Добавить группу")},
        {F::AddItem, QStringLiteral("Добавить элемент")},
        {F::AddEmptySpace, QStringLiteral("Добавить пустую область")},
        {F::AddLabel, QStringLiteral("Добавить метку")},
        {F::AddSeparator, QStringLiteral("Добавить разделитель")},
        {F::AddSplitter, QStringLiteral("Добавить сплиттер")},
        {F::Delete, QStringLiteral("Удалить (Del)")},
        {F::TreeView, QStringLiteral("Вид дерева/списка")},
        {F::Close, QStringLiteral("Закрыть")},
    };
    for (const auto& [command, text] : texts)
        form->setText(command, text);
}

void Tfrm_DockConfig::DefaultButtonClick()
{
    if (!EditedForm || !DataModule1)
        return;
    // the layout the card had when it was shown; nothing reaches the database
    try {
        DataModule1->RestoreFormDefaultLayouts(EditedForm);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_DockConfig::SaveButtonClick()
{
    m_ChangesSaved = true;
    if (!IsConfigMode)
        return;
    // The save overwrites the stored layout in its row and keeps no copy, so the user is asked
    // first.
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите перезаписать выбранную конфигурацию?")))
        return;
    try {
        SaveFormConfig();
    } catch (const std::exception& e) {
        // the row stays as the server has it
        m_ChangesSaved = false;
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    DataModule1->ShowPlainMessage(QStringLiteral("Выбранная конфигурация успешно перезаписана!"));
}

void Tfrm_DockConfig::SaveFormConfig()
{
    // Everything that can refuse the save is checked before the row is put into edit: an open card
    // and master, the right to change the configuration, the matching form and a layout that is
    // not empty. Each refusal leaves as an exception, so the caller has a single place to report
    // it.
    Tfrm_FormConfigMaster* master = frm_FormConfigMaster;
    if (!EditedForm || !master)
        fail(QStringLiteral("Мастер форм не открыт: макет формы некуда сохранить."));
    if (!master->UserCanEdit)
        fail(QStringLiteral("У Вас нет прав на изменение выбранной конфигурации."));
    // the card must be the form of the selected layout row
    const TCardForm* row = CardFormById(master->SelectedFormId());
    if (!row || row->ClassName != CardFormClassName(EditedForm))
        fail(QStringLiteral("Открытая форма не соответствует выбранной в мастере форм."));
    QByteArray stream;
    DataModule1->StoreFormLayout(stream, EditedForm);
    if (stream.isEmpty())
        fail(QStringLiteral("У формы нет настраиваемого макета."));
    // The row is read afresh for each save, so one deleted in the meantime is noticed here and not
    // at the post.
    reopen(*ADOQuery_CONFIG, {{QStringLiteral("ID_CONFIG"), master->SelectedLayoutRowId()}});
    if (ADOQuery_CONFIG->isEmpty())
        fail(QStringLiteral("Настройка формы не найдена: конфигурация могла быть удалена."));
    ADOQuery_CONFIG->edit();
    try {
        // 0 is stored as the manager when there is no connection window to give the current user.
        ADOQuery_CONFIG->fieldByName(QStringLiteral("ID_MANAGER"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
        ADOQuery_CONFIG->fieldByName(QStringLiteral("DATE_CHANGED")).setValue(QDateTime::currentDateTime());
        ADOQuery_CONFIG->fieldByName(QStringLiteral("TEXT_CONFIG")).setValue(stream);
        ADOQuery_CONFIG->post();
    } catch (...) {
        // The pending edit is dropped so that the query does not stay in edit mode with half-set
        // values. The exception then goes on to SaveButtonClick, which shows it.
        ADOQuery_CONFIG->cancel();
        throw;
    }
    m_ChangesSaved = true;
    // The master is refreshed only after the post, so that it can read the row as it was just
    // written.
    master->RefreshFormButtonClick();
}
