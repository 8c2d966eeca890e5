#include "ui/dialog/DialogControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "ui/dialog/Static.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

namespace {

bool IsClass(const DialogItem& item, const char* name) {
    return item.className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QWidget* MakeButton(const DialogItem& item, QWidget* parent) {
    switch (item.style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
            auto* box = new QCheckBox(item.text, parent);
            const DWORD type = item.style & BS_TYPEMASK;
            box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            return box;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return new QRadioButton(item.text, parent);
        case BS_GROUPBOX:
            return new QGroupBox(item.text, parent);
        default: {
            auto* button = new QPushButton(item.text, parent);
            // Enter on a focused push button presses it, as the dialog manager does.
            button->setAutoDefault(true);
            button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            return button;
        }
    }
}

QWidget* MakeEdit(const DialogItem& item, QWidget* parent) {
    auto* edit = new QLineEdit(item.text, parent);
    if (item.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    edit->setReadOnly(item.style & ES_READONLY);
    if (item.style & ES_CENTER)
        edit->setAlignment(Qt::AlignCenter);
    else if (item.style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

}  // namespace

DialogControls::DialogControls(CWnd* dialog, QWidget* parent, const std::vector<DialogItem>& items,
                               const DialogBaseUnits& units)
    : m_dialog(dialog), m_parent(parent) {
    m_slots.reserve(items.size());
    for (const DialogItem& item : items) {
        Slot& slot = m_slots.emplace_back();
        slot.item = item;
        slot.widget = Make(item, parent);
        Place(slot, MapDialogItem(item.x, item.y, item.cx, item.cy, units));
        Connect(slot);
    }
    ChainTabOrder();
}

DialogControls::~DialogControls() {
    for (Slot& slot : m_slots) {
        for (const QMetaObject::Connection& connection : slot.connections)
            QObject::disconnect(connection);
        if (!slot.widget)
            continue;
        if (slot.bound) {
            slot.widget->hide();
            if (CWnd* window = CWnd::FromWidget(slot.widget))
                window->DestroyWithParent();
        } else
            delete slot.widget.data();
    }
}

QWidget* DialogControls::Make(const DialogItem& item, QWidget* parent) {
    if (IsClass(item, "Button"))
        return MakeButton(item, parent);
    if (IsClass(item, "Edit"))
        return MakeEdit(item, parent);
    if (IsClass(item, "msctls_progress32")) {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    if (IsClass(item, "Static")) {
        auto* label = new CStatic(parent);
        label->setText(item.text);
        return label;
    }
    // A class of the program's own: an empty control of that id, for a member to take over.
    return new QWidget(parent);
}

void DialogControls::Place(Slot& slot, const QRect& geometry) {
    QWidget* widget = slot.widget;
    SetDlgCtrlID(widget, slot.item.id);
    SetWindowStyle(widget, slot.item.style & ~WS_VISIBLE);
    widget->setGeometry(geometry);
    widget->setEnabled(!(slot.item.style & WS_DISABLED));
    if (widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy((slot.item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    widget->setVisible(slot.item.style & WS_VISIBLE);
}

void DialogControls::Connect(Slot& slot) {
    QWidget* widget = slot.widget;
    const int id = slot.item.id;
    CWnd* dialog = m_dialog;
    const auto notify = [dialog, id, widget](UINT code) {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code),
                            reinterpret_cast<LPARAM>(widget));
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        slot.connections.push_back(
            QObject::connect(button, &QAbstractButton::clicked, [notify] { notify(BN_CLICKED); }));
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        slot.connections.push_back(
            QObject::connect(edit, &QLineEdit::textChanged, [notify] { notify(EN_CHANGE); }));
}

bool DialogControls::Bind(int id, QWidget& control) {
    for (Slot& slot : m_slots) {
        if (slot.item.id != id)
            continue;
        if (slot.widget == &control)
            return true;
        QWidget* made = slot.widget;
        const QRect geometry = made ? made->geometry() : QRect();
        const QVariant text = made ? made->property("text") : QVariant();
        for (const QMetaObject::Connection& connection : slot.connections)
            QObject::disconnect(connection);
        slot.connections.clear();
        control.setParent(m_parent);
        // The member takes the made control's place in the order of siblings, which group
        // walks follow.
        if (made)
            control.stackUnder(made);
        if (made && !slot.bound)
            delete made;
        if (text.isValid() && control.property("text").isValid())
            control.setProperty("text", text);
        slot.widget = &control;
        slot.bound = true;
        Place(slot, geometry);
        if (CWnd* window = CWnd::FromWidget(&control))
            window->SubclassDlgControl();
        Connect(slot);
        ChainTabOrder();
        return true;
    }
    return false;
}

void DialogControls::ChainTabOrder() {
    QWidget* previous = nullptr;
    for (const Slot& slot : m_slots) {
        if (!slot.widget || slot.widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, slot.widget);
        previous = slot.widget;
    }
}

QWidget* DialogControls::FirstTabStop() const {
    for (const Slot& slot : m_slots) {
        const QWidget* widget = slot.widget;
        if (widget && (slot.item.style & WS_TABSTOP) && widget->isVisibleTo(m_parent) &&
            widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
            return slot.widget;
    }
    return nullptr;
}

int DialogControls::DefaultButtonId() const {
    for (const Slot& slot : m_slots) {
        if (slot.item.className.compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0 &&
            (slot.item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return slot.item.id;
    }
    return IDOK;
}

}  // namespace Ux
