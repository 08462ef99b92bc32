#ifndef TARNVALE_TESTS_SUPPORT_TRAY_H
#define TARNVALE_TESTS_SUPPORT_TRAY_H

// A system tray (trayer) on the test display while the object lives. Window
// tests only.
class Tray {
public:
    Tray();
    ~Tray();
    bool Running() const;

private:
    long pid = 0;
};

// A window manager (openbox) on the test display while the object lives.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    bool Running() const { return pid > 0; }

private:
    long pid = 0;
};

#endif
