/*
 * Builds the overview: a bar with the protocol list and the interface number, a grid of picture
 * buttons for the chain, and a row of printer-setting buttons with labels. Each picture button
 * emits opened() on a double click or on the first Enter press. The view routes that through
 * OpenObject, either to OnProtocol or to one of the callbacks given by SetDialogs. A dialog that
 * returns true leads to Changed, which redraws the view from the document and emits
 * documentChanged. OnInitialUpdate refills the list and chooses which buttons show, from the
 * document's protocol, module type, online flag and driver texts, while eventFilter steers the
 * keyboard between the list and the buttons.
 */
#include "app/ptp_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <stdexcept>

#include "app/help.h"
#include "app/main_frame.h"
#include "pages/ui/protocol_sheet_dialog.h"
#include "resources/pictures/pictures.h"
#include "view/driver_properties.h"
#include "view/frame_commands.h"
#include "view/protocol_sheet.h"

namespace {

// The renderer is parented to owner, so it is deleted with the button; an invalid picture throws,
// so a button is never built without a drawable normal picture.
QSvgRenderer* loadPicture(const QString& name, QObject* owner) {
    auto* renderer = new QSvgRenderer(pictures::Load(name), owner);
    if (!renderer->isValid())
        throw std::runtime_error("picture \"" + name.toStdString() + "\" cannot be read");
    return renderer;
}

// The main Return key and the keypad Enter both count as Enter.
bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Builds a horizontal sunken frame used as a separator; the object name lets the line be found by
// name.
QFrame* etchedLine(const QString& name, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// --- CPictureButton ---

CPictureButton::CPictureButton(const QString& caption, const QString& picture, const QString& focused, QWidget* parent)
    : QAbstractButton(parent) {
    // The caption is also the object name, which is what CPtpView::Button compares against.
    setObjectName(caption);
    setText(caption);
    setAccessibleName(caption);
    m_picture = loadPicture(picture, this);
    m_focusedName = focused;
    // The focused picture is only checked for existing data here; its renderer is built later, in
    // paintEvent, the first time the button paints with the focus.
    if (!focused.isEmpty() && pictures::Load(focused).isEmpty())
        throw std::runtime_error("picture \"" + focused.toStdString() + "\" cannot be read");
    // With a fixed size policy the layout gives the button exactly its sizeHint, the picture's
    // default size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CPictureButton::sizeHint() const { return m_picture->defaultSize(); }

bool CPictureButton::ShowsFocusedPicture() const { return !m_focusedName.isEmpty() && hasFocus(); }

void CPictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focused renderer is created at the first paint that needs it and is then reused on every
    // later paint.
    if (ShowsFocusedPicture() && !m_focused) m_focused = loadPicture(m_focusedName, this);
    QSvgRenderer* picture = ShowsFocusedPicture() ? m_focused : m_picture;
    // The picture keeps its proportions, centred in the button; a pressed button shifts it a little.
    QSizeF size = picture->defaultSize();
    // Example: a 64×48 picture in a 100×100 button scales to 100×75, and centring leaves 12.5 px
    // above and below it.
    size.scale(QSizeF(rect().size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    if (isDown()) target.translate(1, 1);
    // A disabled button uses the same picture drawn at 40 % opacity rather than a separate
    // picture.
    if (!isEnabled()) painter.setOpacity(0.4);
    picture->render(&painter, target);
    if (hasFocus() && m_focusedName.isEmpty()) {
        // a button without a focused picture shows the focus as a dotted outline
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1 px dotted rectangle fully inside the widget instead of
        // half clipped at its edge.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void CPictureButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double click is accepted for any mouse button so it does not reach the parent, but only
    // the left button opens.
    event->accept();
    if (event->button() == Qt::LeftButton) emit opened();
}

void CPictureButton::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event)) {
        // only the first press opens: holding the key down opens nothing more
        event->accept();
        if (!event->isAutoRepeat()) emit opened();
        return;
    }
    // Other keys, including Space, get QAbstractButton's usual handling; the view connects only
    // opened(), so a plain click opens nothing.
    QAbstractButton::keyPressEvent(event);
}

// --- CPtpView ---

CPictureButton* CPtpView::AddButton(const QString& caption, const QString& picture, const QString& focused) {
    // The button is parented to the view, and its opened signal calls OpenObject with that button,
    // so one method serves every button.
    auto* button = new CPictureButton(caption, picture, focused, this);
    connect(button, &CPictureButton::opened, this, [this, button] { OpenObject(button); });
    return button;
}

QLabel* CPtpView::AddLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

CPtpView::CPtpView(QWidget* parent) : QWidget(parent) {
    setObjectName("overview");
    // The form is drawn on the window colour, the labels on the same.
    QPalette form = palette();
    form.setColor(QPalette::Window, form.color(QPalette::Base));
    form.setColor(QPalette::WindowText, form.color(QPalette::Text));
    setPalette(form);
    // Without autoFillBackground the changed Window colour would not be painted behind the
    // children.
    setAutoFillBackground(true);

    // The protocol list and, for the CP 831-2, the interface number.
    m_pProtocolList = new QComboBox(this);
    m_pProtocolList->setObjectName("protocolList");
    m_pProtocolList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // the wheel neither takes the focus nor, without it, the protocol (see eventFilter)
    m_pProtocolList->setFocusPolicy(Qt::StrongFocus);
    // activated fires only on a choice made by the user, not on setCurrentIndex, so refilling the
    // list in OnInitialUpdate does not start a protocol change.
    connect(m_pProtocolList, &QComboBox::activated, this, &CPtpView::OnProtocolSelected);
    m_pProtocolList->installEventFilter(this);
    // Keys typed in the open list go to its popup view, not to the combo box, so the filter is
    // installed on both.
    m_pProtocolList->view()->installEventFilter(this);
    auto* listLabel = new QLabel("Pro&tokoll:", this);
    listLabel->setObjectName("protocolListLabel");
    // The buddy makes the "&t" mnemonic (Alt+T) move the focus to the list.
    listLabel->setBuddy(m_pProtocolList);
    m_pInterfaceLabel = new QLabel("Schnittstelle:", this);
    m_pInterfaceLabel->setObjectName("interfaceLabel");
    m_pInterfaceNo = new QLabel(this);
    m_pInterfaceNo->setObjectName("interfaceNo");
    // Both interface labels start hidden; OnInitialUpdate shows them when ShowsInterfaceNumber
    // says so.
    m_pInterfaceLabel->hide();
    m_pInterfaceNo->hide();
    auto* bar = new QHBoxLayout;
    bar->addWidget(listLabel);
    bar->addWidget(m_pProtocolList);
    bar->addSpacing(12);
    bar->addWidget(m_pInterfaceLabel);
    bar->addWidget(m_pInterfaceNo);
    bar->addStretch(1);

    // The chain, left to right: own CPU, protocol, line, partner CPU or printer; the driver
    // below the protocol; the printer's settings in a row of their own.
    m_pCpu = AddButton("AG1", "ag");
    m_pProto = AddButton("PROTO", "protokoll", "protokoll_focus");
    m_pLine = AddButton("LINIE", "linie");
    // The partner CPU and the printer share grid cell (1,4), and ShowPrinterLayout shows exactly
    // one of them.
    m_pPartner = AddButton("AG2", "ag");
    m_pPrinter = AddButton("DRUCKER", "drucker");
    m_pDriver = AddButton("TREIBER", "treiber", "treiber_focus");
    m_pPage = AddButton("SEITE", "seite", "seite_focus");
    m_pChars = AddButton("ZEICHEN", "zeichen", "zeichen_focus");
    m_pControl = AddButton("STEUER", "steuer", "steuer_focus");
    m_pMessages = AddButton("MELD", "meldungen", "meldungen_focus");
    // the CPUs and the printer open nothing and take no focus
    for (CPictureButton* b : {m_pCpu, m_pPartner, m_pPrinter}) b->setFocusPolicy(Qt::NoFocus);
    // what a double click (or Enter on the focused picture) opens
    const std::pair<CPictureButton*, const char*> opens[] = {
        {m_pProto, "Doppelklick: die Parameter des Protokolls (Strg+Alt+O)"},
        {m_pDriver, "Doppelklick: den ladbaren Treiber laden oder ansehen"},
        {m_pPage, "Doppelklick: das Seitenlayout des Druckers"},
        {m_pChars, "Doppelklick: den Zeichensatz des Druckers"},
        {m_pControl, "Doppelklick: die Steuerzeichen des Druckers"},
        {m_pMessages, "Doppelklick: die Meldungstexte"},
    };
    for (const auto& [button, tip] : opens) button->setToolTip(QString::fromUtf8(tip));
    // The line button is last in the tab order; its filter sends Tab back to the list and the
    // arrow keys into the chain.
    m_pLine->installEventFilter(this);

    auto* protoLabel = AddLabel("protocolLabel", "Protokoll");
    m_pDriverLoadLabel = AddLabel("driverLoadLabel", "Treiber laden");
    m_pDriverInfoLabel = AddLabel("driverInfoLabel", "Treiber Info");
    m_pPageLabel = AddLabel("pageLabel", "Seitenlayout");
    m_pCharsLabel = AddLabel("charsLabel", "Zeichensatz");
    m_pControlLabel = AddLabel("controlLabel", "Steuerzeichen");
    m_pMessagesLabel = AddLabel("messagesLabel", "Meldungen");

    auto* chain = new QGridLayout;
    chain->setHorizontalSpacing(0);
    chain->setVerticalSpacing(4);
    chain->addWidget(protoLabel, 0, 2, Qt::AlignHCenter | Qt::AlignBottom);
    chain->addWidget(m_pCpu, 1, 0, Qt::AlignCenter);
    // the module sits beside its CPU: a plain line in the pictures' ink joins them
    auto* backplane = etchedLine("cpuLine", this);
    backplane->setFrameShadow(QFrame::Plain);
    backplane->setLineWidth(2);
    QPalette ink = backplane->palette();
    ink.setColor(QPalette::WindowText, QColor(0x26, 0x32, 0x3f));
    backplane->setPalette(ink);
    backplane->setMinimumWidth(40);
    chain->addWidget(backplane, 1, 1);
    chain->addWidget(m_pProto, 1, 2, Qt::AlignCenter);
    chain->addWidget(m_pLine, 1, 3, Qt::AlignCenter);
    chain->addWidget(m_pPartner, 1, 4, Qt::AlignCenter);
    // This is the same cell as the partner CPU; only one of the two is visible at a time.
    chain->addWidget(m_pPrinter, 1, 4, Qt::AlignCenter);
    chain->addWidget(m_pDriver, 2, 2, Qt::AlignHCenter | Qt::AlignTop);
    chain->addWidget(m_pDriverLoadLabel, 3, 2, Qt::AlignHCenter | Qt::AlignTop);
    // The load and info labels share cell (3,2); OnInitialUpdate shows at most one of them, chosen
    // by module type.
    chain->addWidget(m_pDriverInfoLabel, 3, 2, Qt::AlignHCenter | Qt::AlignTop);
    // Gives the line column 16 px more than the line picture needs.
    chain->setColumnMinimumWidth(3, m_pLine->sizeHint().width() + 16);

    auto* settings = new QGridLayout;
    settings->setHorizontalSpacing(24);
    settings->setVerticalSpacing(4);
    const std::pair<CPictureButton*, QLabel*> printerItems[] = {
        {m_pPage, m_pPageLabel}, {m_pChars, m_pCharsLabel}, {m_pControl, m_pControlLabel}, {m_pMessages, m_pMessagesLabel}};
    int column = 0;
    for (const auto& [button, label] : printerItems) {
        settings->addWidget(button, 0, column, Qt::AlignHCenter | Qt::AlignBottom);
        settings->addWidget(label, 1, column, Qt::AlignHCenter | Qt::AlignTop);
        // Each printer button sits above its label in its own column of at least 96 px with 24 px
        // between columns, so the four columns need at least 4×96 + 3×24 = 456 px.
        settings->setColumnMinimumWidth(column, 96);
        ++column;
    }
    m_pPrinterRule = etchedLine("printerLine", this);

    // Wraps a layout between two equal stretches so it stays horizontally centred at any width;
    // the returned row takes ownership of the inner layout once it is added to the outer layout.
    auto centred = [](QLayout* inner) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addLayout(inner);
        row->addStretch(1);
        return row;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(etchedLine("barLine", this));
    // This stretch and the one at the end share the spare height equally, keeping the diagram
    // vertically centred.
    layout->addStretch(1);
    layout->addLayout(centred(chain));
    layout->addSpacing(16);
    layout->addWidget(m_pPrinterRule);
    layout->addSpacing(8);
    layout->addLayout(centred(settings));
    layout->addStretch(1);

    // Tab goes from the list along the buttons that open something, then to the line.
    setTabOrder(m_pProtocolList, m_pProto);
    setTabOrder(m_pProto, m_pDriver);
    setTabOrder(m_pDriver, m_pPage);
    setTabOrder(m_pPage, m_pChars);
    setTabOrder(m_pChars, m_pControl);
    setTabOrder(m_pControl, m_pMessages);
    // The line is last in the chain; its filter sends Tab on to the list, which closes the cycle.
    setTabOrder(m_pMessages, m_pLine);

    // Before any document is shown, the driver items are hidden and the plain chain (partner CPU,
    // no printer) is shown.
    m_pDriver->hide();
    m_pDriverLoadLabel->hide();
    m_pDriverInfoLabel->hide();
    ShowPrinterLayout(false);
}

// Performs a linear search over the ten picture buttons by object name, which is the caption given
// to AddButton; labels are not searched.
CPictureButton* CPtpView::Button(const QString& caption) const {
    for (CPictureButton* b : {m_pCpu, m_pPartner, m_pProto, m_pLine, m_pPrinter, m_pMessages, m_pPage, m_pChars,
                              m_pControl, m_pDriver})
        if (b->objectName() == caption) return b;
    return nullptr;
}

void CPtpView::ShowPrinterLayout(bool shown) {
    // The partner CPU shows only while the printer group does not.
    m_pPartner->setVisible(!shown);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pPrinter, m_pMessages, m_pPage, m_pChars, m_pControl,
                                                     m_pMessagesLabel, m_pPageLabel, m_pCharsLabel, m_pControlLabel,
                                                     m_pPrinterRule})
        w->setVisible(shown);
}

QWidget* CPtpView::BackFromList() const {
    // isHidden tests the widget's own hide flag, so a button that OnInitialUpdate has hidden is
    // skipped and the search falls back to the protocol button, which this file never hides.
    if (m_pDoc && m_pDoc->m_nProtocol == kProtPrinter && !m_pMessages->isHidden()) return m_pMessages;
    if (m_pDoc && m_pDoc->m_nModuleType == kCP731 && isLoadableDriver(m_pDoc->m_nProtocol) && !m_pDriver->isHidden())
        return m_pDriver;
    return m_pProto;
}

bool CPtpView::eventFilter(QObject* watched, QEvent* event) {
    // A wheel turned while the pointer passes over the closed list would change the protocol
    // and ask whether its data may go: only a list the user works in takes the wheel.
    if (watched == m_pProtocolList && event->type() == QEvent::Wheel && !m_pProtocolList->hasFocus()) return true;
    // Only key presses are handled below; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_pProtocolList) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // an arrow key opens the closed list instead of changing the protocol
            m_pProtocolList->showPopup();
            return true;
        case Qt::Key_Tab:
            // Tab is sent to the protocol button directly instead of following the widget focus
            // chain; Shift+Tab uses BackFromList because the last visible button depends on the
            // layout.
            m_pProto->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Backtab:
            BackFromList()->setFocus(Qt::BacktabFocusReason);
            return true;
        default: break;
        }
    } else if (watched == m_pProtocolList->view()) {
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab on the open list takes the highlighted protocol first, then moves on
            const int row = m_pProtocolList->view()->currentIndex().row();
            m_pProtocolList->hidePopup();
            if (row >= 0) {
                m_pProtocolList->setCurrentIndex(row);
                // setCurrentIndex does not emit activated, so OnProtocolSelected is called
                // directly to run the change and its question.
                OnProtocolSelected(row);
            }
            if (key->key() == Qt::Key_Tab)
                m_pProto->setFocus(Qt::TabFocusReason);
            else
                BackFromList()->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    } else if (watched == m_pLine) {
        switch (key->key()) {
        case Qt::Key_Tab:
            // On the line, Tab wraps to the list, Left and Up act like Shift+Tab from the list,
            // and Right and Down go to the protocol button.
            m_pProtocolList->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
            BackFromList()->setFocus(Qt::BacktabFocusReason);
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
            m_pProto->setFocus(Qt::TabFocusReason);
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CPtpView::event(QEvent* event) {
    // F1 belongs to the overview while it has the focus, not to the menu's "Hilfethemen..."
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Accepting the ShortcutOverride keeps the F1 shortcut from firing, so F1 arrives as a key
        // press and is handled in keyPressEvent.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CPtpView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Help goes through the main frame when the view sits in one, otherwise straight to the
        // document's current help file; with neither, F1 is swallowed and does nothing.
        if (auto* frame = qobject_cast<CMainFrame*>(window()))
            frame->OpenHelp(kHelpTopic);
        else if (m_pDoc)
            OpenHelpTopic(m_pDoc->App().currentHelp, kHelpTopic);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPtpView::OpenObject(CPictureButton* button) {
    // With no document set, nothing opens.
    if (!m_pDoc || !button) return;
    // PROTO goes to OnProtocol; the CPUs, the line and the printer match no dialog and fall
    // through to return below.
    if (button == m_pProto) return OnProtocol();
    const std::function<bool(CPtpDoc&, QWidget*)>* dialog = nullptr;
    if (button == m_pPage) dialog = &m_dialogs.pageLayout;
    else if (button == m_pChars) dialog = &m_dialogs.characterSet;
    else if (button == m_pControl) dialog = &m_dialogs.controlCharacters;
    else if (button == m_pMessages) dialog = &m_dialogs.messageTexts;
    else if (button == m_pDriver) dialog = &m_dialogs.driver;
    // The second test catches a dialog callback that was never set in SetDialogs.
    if (!dialog || !*dialog) return;
    // Each dialog gets the top-level window as its parent and reports whether it changed the
    // document.
    if ((*dialog)(*m_pDoc, window())) Changed();
}

bool CPtpView::OpenFocusedObject() {
    // Uses the window's focus widget, so the method works when it is called from a menu command
    // while the focus is in the view.
    auto* button = qobject_cast<CPictureButton*>(window()->focusWidget());
    // The button must belong to this view and not be hidden, so a hidden button that still holds
    // the focus opens nothing.
    if (!button || button->parentWidget() != this || button->isHidden()) return false;
    if (button != m_pProto && button != m_pPage && button != m_pChars && button != m_pControl &&
        button != m_pMessages && button != m_pDriver)
        return false;
    OpenObject(button);
    return true;
}

void CPtpView::Changed() {
    // The view is redrawn before documentChanged is emitted, so listeners see it already in step
    // with the document; callers ensure m_pDoc is set.
    OnInitialUpdate(*m_pDoc);
    emit documentChanged();
}

void CPtpView::OnProtocol() {
    if (!m_pDoc) return;
    if (isLoadableDriver(m_pDoc->m_nProtocol)) {
        // A loadable driver brings its own dialog.
        if (CallDriverProperty(*m_pDoc, window())) Changed();
        return;
    }
    // An empty result means there is no sheet to show, and nothing happens.
    auto model = OpenProtocolSheet(*m_pDoc);
    if (!model) return;
    SheetOptions options;
    options.language = m_pDoc->App().language;
    // The help file is captured when the sheet opens, so the sheet's help does not depend on the
    // view afterwards.
    options.openHelp = [help = m_pDoc->App().currentHelp](int topic) { OpenHelpTopic(help, topic); };
    CProtocolSheet sheet(*model, window(), options);
    // Only an accepted sheet writes its model back into the document.
    if (sheet.exec() != QDialog::Accepted) return;
    TakeProtocolSheet(*m_pDoc, *model);
    Changed();
}

void CPtpView::OnProtocolSelected(int index) {
    if (!m_pDoc || index < 0) return;
    // The item data holds the protocol code stored by OnInitialUpdate, not the row number.
    const int code = m_pProtocolList->itemData(index).toInt();
    if (m_pDoc->ChangeProtocol(code) == CPtpDoc::ProtocolChange::Changed) emit documentChanged();
    // The redraw runs even when nothing changed, so the list returns to the document's protocol.
    OnInitialUpdate(*m_pDoc);  // a declined or failed change selects the current protocol again
}

void CPtpView::OnInitialUpdate(const CPtpDoc& doc) {
    // Every update starts from the plain chain: partner CPU shown, printer and driver hidden.
    ShowPrinterLayout(false);
    m_pDriver->hide();
    m_pDriverLoadLabel->hide();
    m_pDriverInfoLabel->hide();

    // Clearing and refilling the list emits no activated, so it does not loop back into
    // OnProtocolSelected.
    m_pProtocolList->clear();
    for (const auto& item : doc.m_ProtocolList) m_pProtocolList->addItem(QString::fromStdString(item.text), item.code);
    // findData returns -1 when the protocol is not in the list, which leaves the list with no
    // selection.
    m_pProtocolList->setCurrentIndex(m_pProtocolList->findData(doc.m_nProtocol));

    const bool interfaceNo = ShowsInterfaceNumber(doc);
    m_pInterfaceLabel->setVisible(interfaceNo);
    m_pInterfaceNo->setVisible(interfaceNo);
    m_pInterfaceNo->setText(QString::fromStdString(InterfaceNumberText(doc)));

    if (doc.m_nProtocol == kProtPrinter) ShowPrinterLayout(true);

    // A nonzero online flag makes the view read-only: the list is disabled and the driver section
    // below is skipped.
    m_bReadOnly = doc.m_bOnline != 0;
    m_pProtocolList->setEnabled(!m_bReadOnly);
    if (!m_bReadOnly && isLoadableDriver(doc.m_nProtocol)) {
        // kCP731 gets the "load" label and kCP8312 the "info" label; other module types with a
        // loadable driver show neither the driver button nor a label.
        if (doc.m_nModuleType == kCP731) {
            m_pDriver->show();
            m_pDriverLoadLabel->show();
        } else if (doc.m_nModuleType == kCP8312) {
            m_pDriver->show();
            m_pDriverInfoLabel->show();
        }
        // a driver that prints uses the printer's settings and messages
        if (doc.DriverHasTexts()) ShowPrinterLayout(true);
    }
}

void CPtpView::Activate() {
    // window() returns the view itself when it has no parent, so this also works for a view shown
    // alone.
    if (QWidget* w = window()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}
