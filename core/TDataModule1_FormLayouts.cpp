// Form layout configurations: a card's default layout from the user's
// configuration, its layout moved between its layout control and a stream, the
// card opened in design mode for the configurator, the configurator shown over the
// card, and the close-time question of a card in design mode.
#include "CardForms.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "layout/LayoutControl.h"
#include "layout/ToolWindowLease.h"
#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// a component of the form or of the main window, by its name
template <typename T>
T* componentOf(QWidget* form, bool mainWindow, const QString& name)
{
    QObject* owner = form;
    if (mainWindow)
        owner = dynamic_cast<QObject*>(MainWindowLink);
    T* found = owner ? owner->findChild<T*>(name) : nullptr;
    if (!found)
        fail(QStringLiteral("Не найден компонент %1.").arg(name));
    return found;
}

// shows the form modally and waits until it is closed
void showModal(QWidget* form)
{
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    form->setWindowModality(Qt::ApplicationModal);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    QEventLoop loop;
    QPointer<QWidget> watched(form);
    struct HideWatch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watch;
    watch.loop = &loop;
    form->installEventFilter(&watch);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    loop.exec();
    if (watched)
        watched->removeEventFilter(&watch);
}

} // namespace

layout::LayoutControl* TDataModule1::FormLayoutControl(QWidget* Form)
{
    const TCardForm* row = CardFormByClass(CardFormClassName(Form));
    if (!row)
        return nullptr;
    return Form->findChild<layout::LayoutControl*>(row->LayoutControls.first());
}

namespace {
// each layout control of the form's class with the key of its built-in layout
void forEachDefaultLayout(QWidget* Form, const std::function<void(layout::LayoutControl*, const QString&)>& visit)
{
    const TCardForm* row = CardFormByClass(CardFormClassName(Form));
    if (!row)
        return;
    for (int i = 0; i < row->LayoutControls.size(); ++i)
        if (auto* control = Form->findChild<layout::LayoutControl*>(row->LayoutControls[i]))
            visit(control, FormsKey + QLatin1Char('\\') + row->RegistryKeys[i]);
}
} // namespace

void TDataModule1::SaveFormDefaultLayouts(QWidget* Form)
{
    forEachDefaultLayout(Form, [](layout::LayoutControl* control, const QString& key) { control->saveToRegistry(key); });
}

void TDataModule1::RestoreFormDefaultLayouts(QWidget* Form)
{
    forEachDefaultLayout(Form, [](layout::LayoutControl* control, const QString& key) { control->restoreFromRegistry(key); });
}

void TDataModule1::LoadDefaultFormConfig(int FormId, QWidget* Form)
{
    try {
        // the new-deal dialog asks for 20; its configurations are stored under 15
        ado::Query* q = ADOQuery_SELECT_DEFAULT_CONFIG;
        Reopen(*q, {{QStringLiteral("ID_MANAGER"), currentUserId()},
                    {QStringLiteral("ID_FORM"), CardFormStoredId(FormId)}});
        const ado::Field id = q->fieldByName(QStringLiteral("ID_DEFAULT"));
        if (q->isEmpty() || id.isNull())
            fail(QStringLiteral("GET_DEFAULT_CONFIG не вернула номер конфигурации."));
        const int configId = id.asInteger();
        if (configId <= 0)
            return;
        ado::Query* config = ADOQuery_GET_DEFAULT_CONFIG;
        Reopen(*config, {{QStringLiteral("ID_CONFIG"), configId}});
        if (config->isEmpty())
            fail(QStringLiteral("Конфигурация %1 не найдена.").arg(configId));
        if (config->fieldByName(QStringLiteral("CONFIG_EXISTS")).asString() != QLatin1String("False"))
            ApplyFormLayout(config->fieldByName(QStringLiteral("TEXT_CONFIG")).value().toByteArray(), Form);
    } catch (const std::exception& e) {
        // the form keeps the layout it had
        ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации формы!") + ExceptionText(e));
    }
}

void TDataModule1::ApplyFormLayout(const QByteArray& LayoutStream, QWidget* Form)
{
    if (layout::LayoutControl* control = FormLayoutControl(Form))
        LoadLayoutFromStream(control, LayoutStream);
}

void TDataModule1::StoreFormLayout(QByteArray& LayoutStream, QWidget* Form)
{
    if (layout::LayoutControl* control = FormLayoutControl(Form))
        LayoutStream = control->saveLayout();
}

void TDataModule1::LoadLayoutFromStream(layout::LayoutControl* LayoutControl, const QByteArray& LayoutStream)
{
    if (!LayoutControl)
        return;
    LayoutControl->restoreLayout(LayoutStream);
    // places of editors the form no longer has go, and so do empty custom-field items
    LayoutControl->removeItemsWithoutControl();
}

void TDataModule1::OpenFormInDesignMode(int FormType, const QByteArray& LayoutStream, bool ConfigEditable,
                                        const QString& LayoutExists)
{
    const TCardForm* row = CardFormById(FormType);
    const TCardFormFactory factory = row ? CardFormFactory(FormType) : TCardFormFactory();
    if (!factory)
        return;
    // the form clears its global pointer when it is deleted
    std::unique_ptr<QWidget> form(factory());
    if (!form)
        return;
    if (row->DesignModule >= 0) {
        auto* source = componentOf<ado::DataSource>(form.get(), row->DesignFromMainWindow, row->DesignDataSource);
        auto* dataSet = componentOf<ado::DataSet>(form.get(), row->DesignFromMainWindow, row->DesignDataSet);
        AddCustomFieldItems(FormLayoutControl(form.get()), false, row->DesignModule, ADOQuery_select_add_fields, source,
                            dataSet, row->DesignCaption);
    }
    // after the custom-field items exist, so that their stored places take effect
    if (LayoutExists == QLatin1String("True"))
        ApplyFormLayout(LayoutStream, form.get());
    if (auto* configurable = dynamic_cast<TConfigurableForm*>(form.get()))
        configurable->DesignMode = true;
    if (auto* button = form->findChild<QAbstractButton*>(QStringLiteral("ConfigButton")))
        button->setEnabled(ConfigEditable);
    showModal(form.get());
}

void TDataModule1::ShowFormConfigurator(QWidget* Form)
{
    TFormConfiguratorLink* configurator = NeighbourServices().FormConfigurator;
    QWidget* window = nullptr;
    try {
        window = configurator ? configurator->Window() : nullptr;
        if (!window || !Form)
            fail(QStringLiteral("Конфигуратор форм не установлен."));
        window->hide();
        configurator->SetEditedForm(Form);
        // lent to the card: the card's modal loop does not block it
        layout::ToolWindowLease::lend(window, Form);
        window->show();
    } catch (const std::exception&) {
        ShowPlainMessage(QStringLiteral("Невозможно открыть окно конфигуратора форм!"));
        return;
    }
    window->raise();
    window->activateWindow();
}

void TDataModule1::ShowCurrentFormConfig(const QString& ConfigName, int ConfigId)
{
    TFormConfiguratorLink* configurator = NeighbourServices().FormConfigurator;
    if (!configurator)
        return;
    configurator->SetCurrentConfigCaption(QStringLiteral("Текущая конфигурация: ") + ConfigName);
    ado::Query* q = ADOQuery_MANAGER_CONFIG;
    Reopen(*q, {{QStringLiteral("ID_CONFIG"), ConfigId}, {QStringLiteral("ID_MANAGER"), currentUserId()}});
    // no access row: the marks cannot be read, and the caller is told
    if (q->isEmpty())
        fail(QStringLiteral("Нет доступа к конфигурации %1.").arg(ConfigId));
    const int editable = q->fieldByName(QStringLiteral("IS_EDITABLE")).asString() == QLatin1String("True") ? 0 : 1;
    const int admin = q->fieldByName(QStringLiteral("IS_ADMIN")).asString() == QLatin1String("True") ? 2 : 3;
    configurator->SetAccessMarks(editable, admin);
}

void TDataModule1::ConfirmSaveFormConfig(bool DesignMode, bool ConfigEditable, bool& CanClose)
{
    if (!DesignMode || !ConfigEditable)
        return;
    TFormConfiguratorLink* configurator = NeighbourServices().FormConfigurator;
    if (configurator && !configurator->ChangesSaved()) {
        // a failed save leaves the edits unsaved and the close where it was
        if (AskYesNo(QStringLiteral("Сохранить изменения?")))
            configurator->SaveFormConfig();
    }
    CanClose = true;
    if (configurator)
        configurator->SetChangesSaved(true);
}

bool TDataModule1::UserHasDefaultFormConfig(int UserId)
{
    ado::Query* q = ADOQuery_DEFAULT_CONFIG;
    Reopen(*q, {{QStringLiteral("ID_MANAGER"), UserId}});
    return !q->isEmpty() && !q->fieldByName(QStringLiteral("ID_CONFIG")).isNull();
}
