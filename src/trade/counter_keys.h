#pragma once
// The keyboard of the counter entry windows: Enter and the arrow keys move the focus along the
// window's tab order, and Enter in the last box of a line presses that line's button. The keys
// are taken before the box sees them, so a push button never acts as a dialog default.

#include <QObject>
#include <QHash>
#include <functional>

class QWidget;

class CounterKeys : public QObject {
    Q_OBJECT
public:
    // move(true) is Tab, move(false) Shift+Tab: the window's focusNextPrevChild.
    explicit CounterKeys(QObject *parent, std::function<void(bool next)> move);

    // Enter moves on; forward and back are the two arrow keys that move on and back.
    void addTab(QWidget *box, int forward, int back);
    // Enter runs the action instead.
    void addAction(QWidget *box, std::function<void()> enter, int forward, int back);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Rule {
        std::function<void()> enter;  // empty: move on
        int forward = 0;
        int back = 0;
    };
    void add(QWidget *box, Rule rule);

    std::function<void(bool)> move_;
    QHash<QObject *, Rule> rules_;
};
