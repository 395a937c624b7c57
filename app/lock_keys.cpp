#include "app/lock_keys.h"

#ifdef PTP_HAVE_X11
#include <QGuiApplication>
#include <X11/XKBlib.h>
#endif

namespace {

#ifdef PTP_HAVE_X11
// An indicator of the core keyboard by its name, as the X server names it; off when the
// server has no such indicator.
bool indicatorOn(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on == True;
}
#endif

}  // namespace

LockKeys ReadLockKeys() {
    LockKeys keys;
#ifdef PTP_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) {
        keys.caps = indicatorOn(display, "Caps Lock");
        keys.num = indicatorOn(display, "Num Lock");
        keys.scroll = indicatorOn(display, "Scroll Lock");
    }
#endif
    return keys;
}
