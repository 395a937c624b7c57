#pragma once
// The state of the keyboard's lock keys (caps lock, num lock, scroll lock) for the status bar's
// indicators. Known only where the window system tells it: on X11 from the keyboard's
// indicators; elsewhere (offscreen, or a window system that keeps it to itself) all are off.
struct LockKeys {
    bool caps = false, num = false, scroll = false;
};

LockKeys ReadLockKeys();
