#include "CardDialogSupport.h"
#include "NeighbourServices.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>
#include <exception>

void FitInsideScreen(QWidget* Window)
{
    if (Window->layout())
        Window->layout()->activate();
    if (QScreen* screen = Window->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize frame = Window->frameGeometry().size() - Window->size();
        Window->resize(Window->size().boundedTo(area.size() - frame));
        Window->move(area.center() - Window->frameGeometry().center() + Window->frameGeometry().topLeft());
    }
}

void DisableEditors(QWidget* Root)
{
    for (QWidget* w : Root->findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
            w->setEnabled(false);
}

void HideFormConfigurator()
{
    try {
        if (TFormConfiguratorLink* configurator = NeighbourServices().FormConfigurator)
            if (QWidget* window = configurator->Window(); window && window->isVisible())
                window->hide();
    } catch (const std::exception&) {
    }
}
