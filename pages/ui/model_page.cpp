/*
 * CModelPage ties Qt controls to named fields and toggles of a rules::SheetModel, keeping one
 * Binding per control in m_bindings in the order the page binds them. Lists, checkboxes, toggles
 * and radios pass a click straight to the model and then call changed(), which shows any verdict
 * and emits modelChanged so the sheet refreshes its pages. Edit fields reach the model only in
 * fieldLeft(), when the focus leaves them, or in commit(). refresh() walks every binding with
 * m_refreshing set and the widget's signals blocked, so updates made by the model are not read
 * back as user input. m_leaving keeps the focus moves caused by a field check, its message box and
 * the returned focus from starting another check.
 */
#include "pages/ui/model_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include "host/messages.h"
#include "resources/strings.h"
#include "widgets/iso_editbox.h"
#include "widgets/spin_button.h"

using rules::FieldState;

namespace {
// Eats the mouse events on their way to a button whose focus a refused field took back: the
// click that moved the focus there must not also press the button. Gone once the events that
// are under way have been delivered.
class ClickEater : public QObject {
public:
    // Parenting the filter to the button ties its lifetime to the button. The zero-delay single
    // shot deletes it once the event loop has delivered the events already queued.
    explicit ClickEater(QWidget* button) : QObject(button) {
        button->installEventFilter(this);
        QTimer::singleShot(0, button, [this] { delete this; });
    }
    // Returning true swallows press, release and double-click; every other event reaches the
    // button.
    bool eventFilter(QObject*, QEvent* e) override {
        const auto t = e->type();
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    }
};

QString qs(const std::string& s) { return QString::fromStdString(s); }
// The model's display form wins when the field has one; otherwise the stored text is shown.
QString shownText(const FieldState& f) { return qs(f.shown ? *f.shown : f.text); }
// The code a radio field holds: decimal, or hexadecimal after "0x" (the send modes); -1 for
// a text that is no code.
int codeOf(const std::string& text) {
    bool ok = false;
    const QString t = qs(text);
    // "0x1A" gives 26 and "12" gives 12. "0xZZ" and an empty text fail to parse and give -1.
    const int v = t.startsWith("0x") ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok ? v : -1;
}
}  // namespace

CModelPage::CModelPage(rules::SheetModel& model, int index, QWidget* parent)
    : QWidget(parent), m_model(model), m_index(index) {
    // info() indexes the model's pages with m_index, so the index must lie within the sheet's
    // pages.
    setObjectName(info().className);
}

void CModelPage::showVerdictOf(const rules::Verdict& v) {
    if (!v.hasMessage()) return;
    // A message id goes to the host message service, with an empty caption when there is no
    // caption id. Otherwise the plain text is shown under a fixed caption resource.
    if (v.messageId != 0)
        host::showMessage(v.captionId ? res::text(v.captionId) : std::string(), v.messageId, v.inserts);
    else
        host::plainMessage(res::text(10470), v.plainText);
}

void CModelPage::changed(const rules::SheetModel::SetResult& r) {
    showVerdictOf(r.verdict);
    emit modelChanged();  // the sheet refreshes every page, this one included
}

CModelPage::Binding& CModelPage::add(Binding::Kind kind, std::string name, QWidget* widget) {
    Binding b;
    b.kind = kind;
    b.name = std::move(name);
    b.widget = widget;
    // Callers use the returned reference at once. A later push_back may reallocate m_bindings and
    // leave the reference dangling.
    m_bindings.push_back(std::move(b));
    return m_bindings.back();
}

CIsoEditbox* CModelPage::bindEdit(const char* name, rules::Field field) {
    auto* edit = new CIsoEditbox(this);
    edit->setObjectName(name);
    // A field the model lacks leaves the edit without a pattern, and refreshBinding then hides it.
    if (auto f = m_model.field(name)) edit->SetPattern(qs(f->pattern));
    connect(edit, &CIsoEditbox::focusLeft, this, [this, edit, n = std::string(name)](QWidget* to) {
        // While a check or refusal runs, m_leaving is set, so the focus returning to or leaving
        // this edit starts no second check.
        if (!m_leaving) fieldLeft(n, edit, to);
    });
    // The field is stored so that focusField can find this edit from a verdict.
    add(Binding::Edit, name, edit).field = field;
    return edit;
}

CSpinButton* CModelPage::bindSpin(CIsoEditbox* edit, const char* name) {
    auto* spin = new CSpinButton(edit, this);
    spin->setObjectName(QString(name) + "Spin");
    // This is only the starting range; every refresh sets it again from the model.
    if (auto f = m_model.field(name)) spin->setRange(f->spinMin, f->spinMax);
    add(Binding::Spin, name, spin);
    return spin;
}

QComboBox* CModelPage::bindList(const char* name) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(list, &QComboBox::activated, this, [this, list, n = std::string(name)](int i) {
        // activated reports user choices only, and index -1 (no item) is never sent to the model.
        if (m_refreshing || i < 0) return;
        changed(m_model.set(n, list->itemText(i).toStdString()));
    });
    add(Binding::List, name, list);
    return list;
}

QCheckBox* CModelPage::bindCheck(QCheckBox* box, const char* name, bool inverted) {
    box->setObjectName(name);
    connect(box, &QCheckBox::clicked, this, [this, n = std::string(name), inverted](bool on) {
        if (m_refreshing) return;
        // For example, with inverted set, checking the box stores "0".
        changed(m_model.set(n, on != inverted ? "1" : "0"));
    });
    add(Binding::Check, name, box).flag = inverted;
    return box;
}

QCheckBox* CModelPage::bindToggle(QCheckBox* box, rules::Toggle toggle) {
    connect(box, &QCheckBox::clicked, this, [this, toggle](bool on) {
        if (m_refreshing) return;
        changed(m_model.setToggle(toggle, on));
    });
    // A toggle binding has no field name; refreshBinding reads it through m_model.toggle instead.
    add(Binding::Toggle, {}, box).toggle = toggle;
    return box;
}

QRadioButton* CModelPage::bindRadio(QRadioButton* radio, const char* name, int code) {
    // Each radio is its own: the model decides which one is checked.
    radio->setAutoExclusive(false);
    connect(radio, &QRadioButton::clicked, this, [this, n = std::string(name), code] {
        if (m_refreshing) return;
        // The code is sent in decimal; codeOf reads the stored text back whether it is decimal or
        // "0x" hex.
        changed(m_model.set(n, std::to_string(code)));
    });
    add(Binding::Radio, name, radio).code = code;
    return radio;
}

void CModelPage::bindDisplay(CIsoEditbox* edit, const char* name) {
    // No focusLeft handler is connected, so a display never sends text to the model.
    edit->setReadOnly(true);
    edit->setObjectName(name);
    add(Binding::Display, name, edit);
}

void CModelPage::follow(QWidget* w, const char* name, bool enabledToo) {
    add(Binding::Follow, name, w).flag = enabledToo;
}

void CModelPage::followToggle(QWidget* w, rules::Toggle toggle, bool enabledToo) {
    Binding& b = add(Binding::FollowToggle, {}, w);
    b.toggle = toggle;
    b.flag = enabledToo;
}

void CModelPage::refreshBinding(Binding& b) {
    // Toggle bindings take visibility and state from a ToggleState, not from a field.
    if (b.kind == Binding::Toggle || b.kind == Binding::FollowToggle) {
        const rules::ToggleState t = m_model.toggle(b.toggle);
        if (b.kind == Binding::Toggle) {
            auto* box = static_cast<QCheckBox*>(b.widget);
            box->setChecked(t.checked);
            box->setEnabled(t.enabled);
            box->setVisible(t.present);
        } else {
            // A follower is shown only while its toggle is both present and checked, and takes the
            // toggle's enabled state only when flag is set.
            b.widget->setVisible(t.present && t.checked);
            if (b.flag) b.widget->setEnabled(t.enabled);
        }
        return;
    }
    const auto f = m_model.field(b.name);
    if (!f) {
        b.widget->setVisible(false);
        return;
    }
    // Every field kind first takes the field's visible and enabled state; the cases below may
    // override it.
    b.widget->setVisible(f->visible);
    b.widget->setEnabled(f->enabled);
    switch (b.kind) {
    case Binding::Edit: {
        auto* edit = static_cast<CIsoEditbox*>(b.widget);
        const QString text = shownText(*f);
        // Typing the model has not seen yet stays, unless the model's value moved on.
        if (text != b.lastShown || edit->text() == b.lastShown || !f->enabled) {
            if (edit->text() != text) edit->setText(text);  // setText would drop the selection
            b.lastShown = text;
        }
        break;
    }
    case Binding::Display:
        // A display only shows what other controls make of the value; it never takes input.
        static_cast<CIsoEditbox*>(b.widget)->setText(shownText(*f));
        // This overrides the field's enabled state set above.
        b.widget->setEnabled(false);
        break;
    case Binding::Spin: static_cast<CSpinButton*>(b.widget)->setRange(f->spinMin, f->spinMax); break;
    case Binding::List: {
        auto* list = static_cast<QComboBox*>(b.widget);
        QStringList items;
        for (const auto& c : f->choices) items << qs(c);
        QStringList now;
        for (int i = 0; i < list->count(); ++i) now << list->itemText(i);
        // The items are rebuilt only when their texts differ, so an unchanged list keeps its popup
        // state.
        if (now != items) {
            list->clear();
            list->addItems(items);
        }
        list->setCurrentIndex(items.indexOf(qs(f->text)));  // -1: a stored value the list lacks
        break;
    }
    // "1" is on. The flag inverts this, so an inverted box with a stored "0" shows checked.
    case Binding::Check: static_cast<QCheckBox*>(b.widget)->setChecked((f->text == "1") != b.flag); break;
    case Binding::Radio: {
        auto* radio = static_cast<QRadioButton*>(b.widget);
        bool offered = false, enabled = f->enabled;
        // A radio is offered only if the field's options list its code. It is enabled only if the
        // field and every matching option are enabled.
        for (const auto& o : f->options)
            if (o.code == b.code) {
                offered = true;
                enabled = enabled && o.enabled;
            }
        // A stored text that is no code gives -1, which leaves each radio with a non-negative code
        // unchecked.
        radio->setChecked(codeOf(f->text) == b.code);
        radio->setVisible(f->visible && offered);
        radio->setEnabled(enabled);
        break;
    }
    case Binding::Follow:
        // A follower bound with enabledToo false is re-enabled here, whatever the field's enabled
        // state.
        if (!b.flag) b.widget->setEnabled(true);
        break;
    default: break;
    }
}

void CModelPage::refresh() {
    // The flag makes the handlers ignore signals from any widget, not only the one blocked at the
    // moment.
    m_refreshing = true;
    for (auto& b : m_bindings) {
        QSignalBlocker block(b.widget);
        refreshBinding(b);
    }
    m_refreshing = false;
}

rules::SheetModel::FocusGoesTo CModelPage::whereTo(QWidget* to) const {
    using To = rules::SheetModel::FocusGoesTo;
    // A null target or one in another window counts as leaving the sheet.
    if (!to || to->window() != window()) return To::Elsewhere;
    if (isAncestorOf(to)) return To::SamePage;
    // The sheet's OK and Help buttons are recognised by their object names within the same window.
    if (to->objectName() == "ok") return To::OkButton;
    if (to->objectName() == "help") return To::HelpButton;
    return To::Elsewhere;
}

void CModelPage::fieldLeft(const std::string& name, CIsoEditbox* edit, QWidget* to) {
    // Disabled and read-only edits are skipped. The model decides from the destination whether the
    // text is checked now or later.
    if (!edit->isEnabled() || edit->isReadOnly() || !m_model.checksWhenLeft(name, whereTo(to))) return;
    m_leaving = true;
    const auto r = m_model.set(name, edit->text().toStdString());
    if (r.why != rules::SheetModel::Refusal::None) {
        refuse(edit, r);
        // A refusal takes the focus back to the edit. If the focus was going to a button, the
        // click that moved it there is eaten so the button does not act.
        if (auto* button = qobject_cast<QAbstractButton*>(to)) new ClickEater(button);
    }
    m_leaving = false;
    // This is emitted whether the text was taken or refused, so every page shows the model's
    // state.
    emit modelChanged();
}

void CModelPage::refuse(CIsoEditbox* edit, const rules::SheetModel::SetResult& r) {
    // The previous value is restored at the end, so a refusal called from fieldLeft leaves
    // m_leaving set until fieldLeft clears it.
    const bool leaving = m_leaving;
    m_leaving = true;  // the message box and the focus coming back are no leaving of the field
    showVerdictOf(r.verdict);
    // Without a corrected text the typed text stays in the field, selected.
    if (!r.correctedText.empty()) edit->setText(qs(r.correctedText));
    edit->setFocus();
    edit->selectAll();
    m_leaving = leaving;
}

bool CModelPage::commit() {
    for (auto& b : m_bindings) {
        if (b.kind != Binding::Edit) continue;
        auto* edit = static_cast<CIsoEditbox*>(b.widget);
        // Only edits the user can see and change, and whose text differs from the model's last
        // one, are sent.
        if (!edit->isVisibleTo(this) || !edit->isEnabled() || edit->text() == b.lastShown) continue;
        const auto r = m_model.set(b.name, edit->text().toStdString());
        if (r.why == rules::SheetModel::Refusal::None) continue;
        refuse(edit, r);
        emit modelChanged();
        // The first refusal stops the loop: edits after it are not sent.
        return false;
    }
    emit modelChanged();
    return true;
}

void CModelPage::focusField(rules::Field field) {
    if (field == rules::Field::None) return;
    for (auto& b : m_bindings)
        if (b.kind == Binding::Edit && b.field == field) {
            auto* edit = static_cast<CIsoEditbox*>(b.widget);
            edit->setFocus();
            edit->selectAll();
            return;
        }
}
